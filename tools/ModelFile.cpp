// tools/ModelFile.cpp
#include "tools/ModelFile.h"

#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "state/ToolsState.h"

#include <algorithm>

namespace quib {

namespace {

// The grid sizes the Splines page offers.
constexpr int32_t MinGridPoints = 2;
// Checked before the grid arrays are resized, so a count from a file cannot make the reader
// allocate more than 30 elements per array.
constexpr int32_t MaxGridPoints = 30;

// Joins head, number and tail: ("Opt", 3) gives "Opt3=" and ("Opt", 3, "SubA=") gives "Opt3SubA=".
// The default tail holds the equals sign, so a caller with its own tail must include it.
std::string Key(const char* head, int n, const char* tail = "=") { return Format("%s%d%s", {head, n, tail}); }

// Collects the lines in Out in the order of the calls. That order is part of the format, because
// ReadModelFile asks for the keys in the same sequence.
class TWriter {
public:
    void Text(const std::string& key, const std::string& value) { Out += key + value + LineEnd; }
    void Int(const std::string& key, int64_t value) { Text(key, IntToStr(value)); }
    void Flag(const std::string& key, bool value) { Text(key, value ? "1" : "0"); }
    void Real(const std::string& key, double value) { Text(key, RealToStr23(value)); }
    std::string Out;
};

// An integer setting from a key whose value must lie in First..Last.
void ReadBounded(TTextFile& f, const std::string& key, int32_t& setting, int32_t first, int32_t last) {
    // The number goes through a local first, so one outside the range leaves the setting as it
    // was: "OptMode=3" is refused because the limit passed for it is 2.
    int32_t v = 0;
    if (ReadKeyInteger(f, key, v) && v >= first && v <= last) setting = v;
}

// A Boolean written as 0 or 1; Found tells whether the key was there with an integer.
bool ReadFlag(TTextFile& f, const std::string& key, bool& setting) {
    int32_t v = 0;
    if (!ReadKeyInteger(f, key, v)) return false;
    // An integer other than 1 switches the setting off. Without an integer this line is not
    // reached, so the caller's start value acts as the default.
    setting = v == 1;
    return true;
}

// Cuts after the last slash or backslash, whichever comes later: "a\b/c.png" gives "c.png". A path
// that ends in a separator gives an empty name.
std::string NamePart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Builds the text in memory and touches no file. A key added, moved or given another kind of value
// here needs the same change in ReadModelFile.
std::string ModelFileText(const std::string& pictureName) {
    const TToolsState& t = Tools;
    TWriter w;
    w.Int("OptMode=", t.OptMode);
    w.Text("OptExpr=", t.OptExpr);
    w.Int("OptFrom=", t.OptFrom);
    w.Int("OptTo=", t.OptTo);
    w.Text("OptImage=", NamePart(pictureName));
    // Hex digits keep this text on one line even when it contains line breaks, which would
    // otherwise split the entry.
    w.Text("OptIText=", StrToHex(t.OptIText));
    w.Flag("OptRestrictF=", t.OptRestrictF);
    w.Real("OptF1=", t.OptF1);
    w.Real("OptF2=", t.OptF2);
    // The variable keys count from 1 and the arrays from 0, so "OptAlias1=" belongs to element 0.
    for (int n = 1; n <= 10; ++n) w.Text(Key("OptAlias", n), t.OptAlias[size_t(n - 1)]);
    for (int n = 1; n <= 10; ++n) w.Real(Key("OptVal", n), t.OptVal[size_t(n - 1)]);
    for (int n = 1; n <= 10; ++n) w.Real(Key("OptD", n), t.OptD[size_t(n - 1)]);
    for (int n = 1; n <= 10; ++n) w.Flag(Key("Opt", n), t.OptFit[size_t(n - 1)]);
    for (int k = 1; k <= 20; ++k) w.Text(Key("Opt", k, "SubA="), t.OptimizerSubAliases[size_t(k - 1)]);
    for (int k = 1; k <= 20; ++k) w.Text(Key("Opt", k, "Sub="), t.OptSub[size_t(k - 1)]);
    w.Text("OptSExpr=", t.OptSExpr);
    w.Int("OptSMode=", t.OptSMode);
    w.Real("OptYP0=", t.OptYP0);
    w.Real("OptYPn=", t.OptYPn);
    w.Real("OptZP0=", t.OptZP0);
    w.Real("OptZPn=", t.OptZPn);
    w.Int("OptSplineOrder=", t.OptSplineOrder);
    w.Flag("OptSRestrictF=", t.OptSRestrictF);
    w.Real("OptSF1=", t.OptSF1);
    w.Real("OptSF2=", t.OptSF2);
    // The three grid arrays have one length; a shorter one is written as far as all three go.
    const size_t n = std::min({t.OptSF.size(), t.OptSY.size(), t.OptSZ.size()});
    // The count precedes the values because the reader sizes its arrays from it. Grid keys count
    // from 0: three points give "OptSF0=" to "OptSF2=".
    w.Int("OptSN=", int64_t(n));
    for (size_t i = 0; i < n; ++i) w.Real(Key("OptSF", int(i)), t.OptSF[i]);
    for (size_t i = 0; i < n; ++i) w.Real(Key("OptSY", int(i)), t.OptSY[i]);
    for (size_t i = 0; i < n; ++i) w.Real(Key("OptSZ", int(i)), t.OptSZ[i]);
    w.Flag("OptYP0=", t.CFY);
    w.Flag("OptZP0=", t.CFZ);
    return w.Out;
}

bool ReadModelFile(const std::string& fileName) {
    TTextFile f;
    if (!OpenTextFile(f, fileName)) return false;
    TToolsState& t = Tools;
    t.OptIText.clear();
    std::string s;
    ReadBounded(f, "OptMode=", t.OptMode, 0, 2);
    ReadKeyString(f, "OptExpr=", t.OptExpr);
    ReadBounded(f, "OptFrom=", t.OptFrom, 0, 28);
    ReadBounded(f, "OptTo=", t.OptTo, 0, 2);
    if (ReadKeyString(f, "OptImage=", s)) t.OptImage = NamePart(s);
    if (ReadKeyString(f, "OptIText=", s)) t.OptIText = HexToStr(s);
    // Starting from false makes a missing key switch the restriction off. Passing the setting
    // itself would keep its old value, as happens with "OptSRestrictF=" further down.
    bool restrict = false;
    ReadFlag(f, "OptRestrictF=", restrict);
    t.OptRestrictF = restrict;
    ReadKeyFloat(f, "OptF1=", t.OptF1);
    ReadKeyFloat(f, "OptF2=", t.OptF2);
    for (int n = 1; n <= 10; ++n) ReadKeyString(f, Key("OptAlias", n), t.OptAlias[size_t(n - 1)]);
    for (int n = 1; n <= 10; ++n) ReadKeyFloat(f, Key("OptVal", n), t.OptVal[size_t(n - 1)]);
    for (int n = 1; n <= 10; ++n) ReadKeyFloat(f, Key("OptD", n), t.OptD[size_t(n - 1)]);
    for (int n = 1; n <= 10; ++n) {
        // Starts from the current setting, so a missing key writes the old value back.
        bool on = t.OptFit[size_t(n - 1)];
        ReadFlag(f, Key("Opt", n), on);
        t.OptFit[size_t(n - 1)] = on;
    }
    for (int k = 1; k <= 20; ++k) {
        std::string& alias = t.OptimizerSubAliases[size_t(k - 1)];
        // Without this an alias of the previously loaded model would stay attached to a
        // sub-expression of the new one.
        if (!ReadKeyString(f, Key("Opt", k, "SubA="), alias)) alias.clear();
    }
    for (int k = 1; k <= 20; ++k) {
        std::string& text = t.OptSub[size_t(k - 1)];
        if (!ReadKeyString(f, Key("Opt", k, "Sub="), text)) text.assign(1, '1');
    }
    ReadKeyString(f, "OptSExpr=", t.OptSExpr);
    ReadBounded(f, "OptSMode=", t.OptSMode, 0, 3);
    ReadKeyFloat(f, "OptYP0=", t.OptYP0);
    ReadKeyFloat(f, "OptYPn=", t.OptYPn);
    ReadKeyFloat(f, "OptZP0=", t.OptZP0);
    ReadKeyFloat(f, "OptZPn=", t.OptZPn);
    ReadBounded(f, "OptSplineOrder=", t.OptSplineOrder, 1, 3);
    ReadFlag(f, "OptSRestrictF=", t.OptSRestrictF);
    ReadKeyFloat(f, "OptSF1=", t.OptSF1);
    ReadKeyFloat(f, "OptSF2=", t.OptSF2);
    int32_t n = 0;
    // The range test comes before the resizing, so a refused count leaves all three arrays with
    // their sizes and values. After an accepted count, a missing grid key leaves its element at
    // the old value, or at zero where the resizing added it.
    if (ReadKeyInteger(f, "OptSN=", n) && n >= MinGridPoints && n <= MaxGridPoints) {
        t.OptSF.resize(size_t(n));
        t.OptSY.resize(size_t(n));
        t.OptSZ.resize(size_t(n));
        for (int i = 0; i < n; ++i) ReadKeyFloat(f, Key("OptSF", i), t.OptSF[size_t(i)]);
        for (int i = 0; i < n; ++i) ReadKeyFloat(f, Key("OptSY", i), t.OptSY[size_t(i)]);
        for (int i = 0; i < n; ++i) ReadKeyFloat(f, Key("OptSZ", i), t.OptSZ[size_t(i)]);
    }
    // The same two keys once more: now the check boxes, which only the last lines hold as
    // integers (a search that wraps around finds the real-valued line and leaves them alone).
    ReadFlag(f, "OptYP0=", t.CFY);
    ReadFlag(f, "OptZP0=", t.CFZ);
    return true;
}

}  // namespace quib
