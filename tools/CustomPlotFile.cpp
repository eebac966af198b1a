// tools/CustomPlotFile.cpp
#include "tools/CustomPlotFile.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "state/ToolsState.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace quib {

namespace {

// One setting of the file: which kind of value it is and where it lives.
struct TFlagRef {
    bool* Value;
};
// Each kind has its own wrapper type so that the variant can tell them apart by type; the kind
// decides both the written form and the way back.
struct TIntRef {
    int32_t* Value;
};
struct TColorRef {
    TColor* Value;
};
struct TRealRef {
    double* Value;
};
struct TTextRef {
    std::string* Value;
};
using TSettingRef = std::variant<TFlagRef, TIntRef, TColorRef, TRealRef, TTextRef>;

// The key includes its equals sign. Without it, "CPGuide" would also fit the start of a
// "CPGuideExpr" line.
struct TSetting {
    const char* Key;
    TSettingRef Ref;
};

// Writing and reading both walk this one list, so a setting added here is handled in both
// directions. The order is the order of the lines in the file. The pointers lead into the global
// Tools, so reading through them changes the live settings.
std::vector<TSetting> Settings() {
    TToolsState& t = Tools;
    return {
        {"CPExprX=", TTextRef{&t.CPExprX}},       {"CPExprY=", TTextRef{&t.CPExprY}},
        {"CPLabX=", TTextRef{&t.CPLabX}},         {"CPLabY=", TTextRef{&t.CPLabY}},
        {"CPLabZ=", TTextRef{&t.CPLabZ}},         {"CPLogX=", TFlagRef{&t.CPLogX}},
        {"CPLogY=", TIntRef{&t.CPLogY}},          {"CPLogZ=", TIntRef{&t.CPLogZ}},
        {"CPColX=", TColorRef{&t.CPColX}},        {"CPColY=", TColorRef{&t.CPColY}},
        {"CPColz=", TColorRef{&t.CPColz}},        {"CPColBack=", TColorRef{&t.CPColBack}},
        {"CPDrawGrid=", TFlagRef{&t.CPDrawGrid}}, {"CPDrawPoints=", TFlagRef{&t.CPDrawPoints}},
        {"CPDrawLines=", TFlagRef{&t.CPDrawLines}}, {"CPWasMaximized=", TFlagRef{&t.CPWasMaximized}},
        {"CPPreview=", TFlagRef{&t.CPPreview}},   {"CPXNum=", TFlagRef{&t.CPXNum}},
        {"CPXFix=", TFlagRef{&t.CPXFix}},         {"CPX0=", TRealRef{&t.CPX0}},
        {"CPX1=", TRealRef{&t.CPX1}},             {"CPYNum=", TFlagRef{&t.CPYNum}},
        {"CPYFix=", TFlagRef{&t.CPYFix}},         {"CPY0=", TRealRef{&t.CPY0}},
        {"CPY1=", TRealRef{&t.CPY1}},             {"CPZNum=", TFlagRef{&t.CPZNum}},
        {"CPZFix=", TFlagRef{&t.CPZFix}},         {"CPZ0=", TRealRef{&t.CPZ0}},
        {"CPZ1=", TRealRef{&t.CPZ1}},             {"CPGuide=", TFlagRef{&t.CPGuide}},
        {"CPGuideExpr=", TTextRef{&t.CPGuideExpr}}, {"CPColGuide=", TColorRef{&t.CPColGuide}},
        {"CP_PW=", TIntRef{&t.CP_PW}},            {"CP_Title=", TTextRef{&t.CP_Title}},
        {"CP_TColor=", TColorRef{&t.CP_TColor}},  {"CP_LineWidth=", TIntRef{&t.CP_LineWidth}},
    };
}

// The visitor needs an overload for each alternative of the variant; a new kind without one does
// not compile.
struct TValueText {
    std::string operator()(TFlagRef r) const { return *r.Value ? "1" : "0"; }
    std::string operator()(TIntRef r) const { return IntToStr(*r.Value); }
    // Colours as the signed numbers of the settings files: button face is -16777201.
    std::string operator()(TColorRef r) const { return IntToStr(static_cast<int32_t>(*r.Value)); }
    std::string operator()(TRealRef r) const { return RealToStr23(*r.Value); }
    // Texts are written without escaping or quoting, so the value is whatever follows the key on
    // its line.
    std::string operator()(TTextRef r) const { return *r.Value; }
};

}  // namespace

// Key and value are joined without a space: a set CPLogX gives the line "CPLogX=1".
std::string CustomPlotSettingsText() {
    std::string text;
    for (const TSetting& s : Settings()) {
        text += s.Key;
        text += std::visit(TValueText{}, s.Ref);
        text += LineEnd;
    }
    return text;
}

bool WriteCustomPlotSettings(const std::string& fileName, std::string* error) {
    // The complete text is built in memory before any file is touched.
    return WriteFileAtomically(fileName, CustomPlotSettingsText(), error);
}

bool ReadCustomPlotSettings(const std::string& fileName) {
    TTextFile f;
    // Leaving here comes before the first assignment, so a file that cannot be opened leaves Tools
    // as it was.
    if (!OpenTextFile(f, fileName)) return false;
    // Every writer puts the key at the start of its line; the values are free text (formulas,
    // captions), so a key inside another line's value is not taken for its own line.
    constexpr TKeyMatch match = TKeyMatch::LineStart;
    // Each key is looked up separately, and a missing one does not stop the rest. Settings found
    // before it stay changed; there is no rollback.
    for (const TSetting& s : Settings()) {
        if (const auto* text = std::get_if<TTextRef>(&s.Ref)) {
            ReadKeyString(f, s.Key, *text->Value, match);
        } else if (const auto* real = std::get_if<TRealRef>(&s.Ref)) {
            ReadKeyFloat(f, s.Key, *real->Value, match);
        } else {
            // Flags, integers and colours share one integer read into a local, so a failed read
            // skips the assignment. The kind then decides the conversion: 2 read for a flag gives
            // false, and a negative colour number is cast back to TColor.
            int32_t value = 0;
            if (!ReadKeyInteger(f, s.Key, value, match)) continue;
            if (const auto* flag = std::get_if<TFlagRef>(&s.Ref))
                *flag->Value = value == 1;
            else if (const auto* number = std::get_if<TIntRef>(&s.Ref))
                *number->Value = value;
            else if (const auto* color = std::get_if<TColorRef>(&s.Ref))
                *color->Value = static_cast<TColor>(value);
        }
    }
    // True says that the file was opened, not that it held any of the keys.
    return true;
}

}  // namespace quib
