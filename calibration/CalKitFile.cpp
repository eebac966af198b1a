// calibration/CalKitFile.cpp
#include "calibration/CalKitFile.h"

#include "calibration/CalKitModel.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/TextFiles.h"
#include "state/CoreState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quib {

namespace {

TCalKitView* KitView = nullptr;

// Keys count only at the start of a line: comments, names and expressions are free text and
// may contain another key's text, which must not be taken for it.
bool KitString(TTextFile& f, const std::string& key, std::string& value) {
    return ReadKeyString(f, key, value, TKeyMatch::LineStart);
}

bool KitInteger(TTextFile& f, const std::string& key, int32_t& value) {
    return ReadKeyInteger(f, key, value, TKeyMatch::LineStart);
}

bool KitFloat(TTextFile& f, const std::string& key, double& value) {
    return ReadKeyFloat(f, key, value, TKeyMatch::LineStart);
}

// One line of the file: the key (with its "=") and the value.
class TKitWriter {
public:
    void Text(const std::string& key, const std::string& value) { Out += key + value + LineEnd; }
    void Int(const std::string& key, int64_t value) { Text(key, IntToStr(value)); }
    void Real(const std::string& key, double value) { Text(key, RealToStr23(value)); }
    std::string Out;
};

std::string Num(int64_t n) { return IntToStr(n); }

// "_s=" and "_s_j=", the index suffixes of the spline keys. (Appended piece by piece: GCC 12
// warns wrongly about the chained form.)
std::string SplineSuffix(int64_t s) {
    std::string r("_");
    r += IntToStr(s);
    r += '=';
    return r;
}

std::string PointSuffix(int64_t s, int64_t j) {
    std::string r("_");
    r += IntToStr(s);
    r += '_';
    r += IntToStr(j);
    r += '=';
    return r;
}

std::string FileBase(const std::string& fileName) {
    return ExtractFilePath(fileName) + GetFileBaseName(fileName);
}

bool FileExists(const std::string& fileName) { return GetFileSize64(fileName) >= 0; }

// The pictures in use become the kit's: first the type's defaults, then the kit's own.
void InstallKitPictures(const std::string& fileName) {
    const std::string folder = ProgramFolder();
    const std::string base = FileBase(fileName);
    const std::string inUse = folder + KitPictureInUse;
    const std::string& type = Calibration.CalStdType;
    const bool defaults = !type.empty() && IsPlainKitType(type);
    const std::string defaultBase = folder + DefaultCalKitsFolder + type;

    DeleteFileForced(inUse + ".jpg");
    if (defaults) CopyFileIfExists(defaultBase + ".jpg", inUse + ".jpg", false);
    if (FileExists(base + ".jpg")) CopyFileWritable(base + ".jpg", inUse + ".jpg", false);
    for (const char* suffix : StandardPictureSuffixes) {
        DeleteFileForced(inUse + suffix);
        if (defaults) CopyFileIfExists(defaultBase + suffix, inUse + suffix, false);
        CopyFileIfExists(base + suffix, inUse + suffix, false);
    }
}

void ReadLLCStandards(TTextFile& f) {
    Calibration.LLCStandards.clear();
    for (int32_t k = 0; k < MaxLLCStandards; ++k) {
        T_LLC_Pars llc;
        if (!KitString(f, "LLC_name" + Num(k) + "=", llc.Name)) break;
        KitString(f, "LLC_ESR" + Num(k) + "=", llc.ESR);
        KitFloat(f, "LLC_C" + Num(k) + "=", llc.CNom);
        KitFloat(f, "LLC_CM" + Num(k) + "=", llc.CMeas);
        KitFloat(f, "LLC_del" + Num(k) + "=", llc.Delay);
        int32_t on = 0;
        KitInteger(f, "LLC_on" + Num(k) + "=", on);
        llc.InUse = on == 1;
        SetLLCRecommendedRange(llc);
        Calibration.LLCStandards.push_back(llc);
    }
}

enum class TSplineStatement { Missing, None, Models };

// The spline models of the file into the staging list.
TSplineStatement ReadSplineModels(TTextFile& f) {
    TASPL& pending = Calibration.PendingSplineModels;
    pending.clear();
    int32_t high = -1;
    if (!KitInteger(f, "sps_high=", high)) return TSplineStatement::Missing;
    const int32_t count = std::clamp(high + 1, 0, MaxKitSplines);
    pending.resize(static_cast<size_t>(count));
    for (int32_t s = 0; s < count; ++s) {
        TSPL& m = pending[static_cast<size_t>(s)];
        const std::string suffix = SplineSuffix(s);
        KitString(f, "sps_alias" + suffix, m.Alias);
        KitInteger(f, "sps_n" + suffix, m.Count);
        KitInteger(f, "sps_mode" + suffix, m.Mode);
        KitInteger(f, "sps_order" + suffix, m.Order);
        KitFloat(f, "sps_yp0" + suffix, m.Start1);
        KitFloat(f, "sps_ypn" + suffix, m.End1);
        KitFloat(f, "sps_zp0" + suffix, m.Start2);
        KitFloat(f, "sps_zpn" + suffix, m.End2);
        if (m.Count < 0 || m.Count > MaxKitSplinePoints) m.Count = 0;
        const size_t n = static_cast<size_t>(m.Count);
        m.Points1.assign(n, {});
        m.Points2.assign(n, {});
        m.Coeffs1.assign(n, {});
        m.Coeffs2.assign(n, {});
        for (size_t j = 0; j < n; ++j) {
            const std::string point = PointSuffix(s, static_cast<int64_t>(j));
            KitFloat(f, "sps_Px" + point, m.Points1[j].X);
            KitFloat(f, "sps_PYy" + point, m.Points1[j].Y);
            KitFloat(f, "sps_PZy" + point, m.Points2[j].Y);
            m.Points2[j].X = m.Points1[j].X;
        }
        m.Changed = 1;
    }
    return count > 0 ? TSplineStatement::Models : TSplineStatement::None;
}

// True when a line of the file begins with a key of the kit (the file is left at its start).
// Missing keys keep or reset single values, so any file at all would otherwise "load" as a kit
// of defaults and become the current kit under its name.
bool HoldsKitKey(TTextFile& f) {
    static constexpr const char* Keys[] = {
        "CalStdType=",        "CalStdComment=",       "CalType=",          "CalStandardModel=", "CVF=",
        "DelayOpen=",         "DelayShort=",          "DelayLoad=",        "R_Load=",           "C_Load=",
        "L_Load=",            "CalDelThru=",          "CalTThru=",         "CalExtModelType1=", "CalExtModelThruTrans=",
        "CalExtModelThruRef=", "CalExtModelDelayThru=", "LLC_name0=",      "sps_high="};
    bool found = false;
    std::string line;
    while (!found && !f.Eof()) {
        f.ReadLine(line);
        for (const char* key : Keys)
            if (line.rfind(key, 0) == 0) found = true;
    }
    f.Rewind();
    return found;
}

void ReadKit(TTextFile& f, const std::string& fileName) {
    TCalibrationState& c = Calibration;
    c.CalStdName = fileName;
    c.CalStdComment.clear();
    if (!KitString(f, "CalStdType=", c.CalStdType)) c.CalStdType.clear();
    KitString(f, "CalStdComment=", c.CalStdComment);
    int32_t value = 0;
    KitInteger(f, "CalType=", value);  // always 0; nothing depends on it
    if (KitInteger(f, "CalStandardModel=", value) && value >= 0 && value <= 2) ChangeCalStandardModel(value, c.ReCal);
    KitFloat(f, "CVF=", c.CVF);

    KitFloat(f, "DelayOpen=", c.DelayOpen);
    KitFloat(f, "DelayShort=", c.DelayShort);
    if (!KitFloat(f, "DelayLoad=", c.DelayLoad)) c.DelayLoad = 0;
    if (!KitFloat(f, "R_Load=", c.R_Load)) c.R_Load = 50;
    KitFloat(f, "C_Load=", c.C_Load);
    if (!KitFloat(f, "L_Load=", c.L_Load)) c.L_Load = 0;
    KitFloat(f, "CalDelThru=", c.CalDelThru);
    if (KitFloat(f, "CalTThru=", c.CalTThru)) c.CalTThru = std::max(1e-20, c.CalTThru);

    for (size_t i = 1; i <= 3; ++i) {
        const std::string n = Num(static_cast<int64_t>(i));
        if (!KitInteger(f, "CalExtModelType" + n + "=", c.CalExtModelType[i])) break;
        if (!KitString(f, "CalExtModelExpr" + n + "=", c.CalExtModelExpr[i])) break;
        if (!KitFloat(f, "CalExtModelDelay" + n + "=", c.CalExtModelDelay[i])) break;
    }
    // Every reflect model is compiled, also those the block did not reach, so that what is
    // compiled always matches the kit's texts and kinds.
    for (int32_t i = 1; i <= 3; ++i) CompileStdModel(i, false);
    KitString(f, "CalExtModelThruTrans=", c.CalExtModelExpr[4]);
    KitString(f, "CalExtModelThruRef=", c.CalExtModelExpr[5]);
    KitFloat(f, "CalExtModelDelayThru=", c.CalExtModelDelay[4]);
    CompileThruModel(0, false);
    CompileThruModel(1, false);

    ReadLLCStandards(f);
    const TSplineStatement splines = ReadSplineModels(f);
    for (size_t k = 0; k < c.LLCStandards.size(); ++k)
        CompileLLCStandard(static_cast<int32_t>(k), c.LLCStandards[k].ESR, false, false);
    if (splines == TSplineStatement::Models) {
        InstallPendingSplineModels();
    } else if (splines == TSplineStatement::None) {
        // A kit without splines must not keep the previous kit's: they would be saved with it.
        for (size_t n = 0; n < Core.SplineTable.size(); ++n) SetKitSplineAlias(static_cast<int32_t>(n), "");
        Core.SplineTable.clear();
    }
}

}  // namespace

std::string CalKitFileText(const std::string& comment) {
    const TCalibrationState& c = Calibration;
    TKitWriter w;
    w.Text("CalStdType=", c.CalStdType);
    w.Text("CalStdComment=", comment);
    w.Int("CalType=", 0);
    w.Int("CalStandardModel=", c.CalStandardModel);
    w.Real("CVF=", c.CVF);
    w.Real("DelayOpen=", c.DelayOpen);
    w.Real("DelayShort=", c.DelayShort);
    w.Real("DelayLoad=", c.DelayLoad);
    w.Real("R_Load=", c.R_Load);
    w.Real("C_Load=", c.C_Load);
    w.Real("L_Load=", c.L_Load);
    w.Real("CalDelThru=", c.CalDelThru);
    w.Real("CalTThru=", c.CalTThru);
    for (size_t i = 1; i <= 3; ++i) {
        const std::string n = Num(static_cast<int64_t>(i));
        w.Int("CalExtModelType" + n + "=", c.CalExtModelType[i]);
        w.Text("CalExtModelExpr" + n + "=", c.CalExtModelExpr[i]);
        w.Real("CalExtModelDelay" + n + "=", c.CalExtModelDelay[i]);
    }
    w.Text("CalExtModelThruTrans=", c.CalExtModelExpr[4]);
    w.Text("CalExtModelThruRef=", c.CalExtModelExpr[5]);
    w.Real("CalExtModelDelayThru=", c.CalExtModelDelay[4]);
    const size_t llcCount = std::min(c.LLCStandards.size(), static_cast<size_t>(MaxLLCStandards));
    for (size_t k = 0; k < llcCount; ++k) {
        const T_LLC_Pars& llc = c.LLCStandards[k];
        const std::string n = Num(static_cast<int64_t>(k)) + "=";
        w.Text("LLC_name" + n, llc.Name);
        w.Text("LLC_ESR" + n, llc.ESR);
        w.Real("LLC_C" + n, llc.CNom);
        w.Real("LLC_CM" + n, llc.CMeas);
        w.Real("LLC_del" + n, llc.Delay);
        w.Int("LLC_on" + n, llc.InUse ? 1 : 0);
    }
    const TSplines& splines = Core.SplineTable;
    w.Int("sps_high=", static_cast<int64_t>(splines.size()) - 1);
    for (size_t s = 0; s < splines.size(); ++s) {
        const TSPL& m = splines[s].Model;
        // Only points that both components hold: the count written is the count that follows.
        const size_t n = std::min({static_cast<size_t>(std::max(m.Count, 0)), m.Points1.size(), m.Points2.size()});
        const std::string suffix = SplineSuffix(static_cast<int64_t>(s));
        w.Text("sps_alias" + suffix, m.Alias);
        w.Int("sps_n" + suffix, static_cast<int64_t>(n));
        w.Int("sps_mode" + suffix, m.Mode);
        w.Int("sps_order" + suffix, m.Order);
        w.Real("sps_yp0" + suffix, m.Start1);
        w.Real("sps_ypn" + suffix, m.End1);
        w.Real("sps_zp0" + suffix, m.Start2);
        w.Real("sps_zpn" + suffix, m.End2);
        for (size_t j = 0; j < n; ++j) {
            const std::string point = PointSuffix(static_cast<int64_t>(s), static_cast<int64_t>(j));
            w.Real("sps_Px" + point, m.Points1[j].X);
            w.Real("sps_PYy" + point, m.Points1[j].Y);
            w.Real("sps_PZy" + point, m.Points2[j].Y);
        }
    }
    return w.Out;
}

bool WriteCalKitFile(const std::string& fileName, const std::string& comment) {
    return WriteFileAtomically(fileName, CalKitFileText(comment));
}

bool LoadCalKitFile(const std::string& fileName) {
    TTextFile f;
    if (!OpenTextFile(f, fileName) || !HoldsKitKey(f)) return false;
    try {
        ReadKit(f, fileName);
        InstallKitPictures(fileName);
    } catch (...) {
        if (KitView) KitView->CalKitChanged();
        throw;
    }
    if (KitView) KitView->CalKitChanged();
    return true;
}

bool OpenKitFile(const std::string& fileName) {
    // Restores both switches on every path, the exception of a recalculation included.
    struct TSwitches {
        bool GenCal = Calibration.GenCal, ReCal = Calibration.ReCal;
        ~TSwitches() {
            Calibration.GenCal = GenCal;
            Calibration.ReCal = ReCal;
        }
    } saved;
    Calibration.GenCal = false;
    Calibration.ReCal = false;
    return LoadCalKitFile(fileName);
}

std::string KitFileNameFor(const std::string& name) { return ReplaceFileExt(name, KitFileExtension); }

bool SaveCalKit(const std::string& name) {
    const std::string fileName = KitFileNameFor(name);
    if (!WriteCalKitFile(fileName, Calibration.CalStdComment)) return false;
    const std::string base = FileBase(fileName);
    const std::string& type = Calibration.CalStdType;
    const bool defaults = !type.empty() && IsPlainKitType(type);
    const std::string defaultBase = ProgramFolder() + DefaultCalKitsFolder + type;
    const std::string inUse = ProgramFolder() + KitPictureInUse;
    DeleteFileForced(base + ".jpg");
    for (const char* suffix : StandardPictureSuffixes) DeleteFileForced(base + suffix);
    if (defaults) {
        CopyFileIfExists(defaultBase + ".jpg", base + ".jpg", false);
        for (const char* suffix : StandardPictureSuffixes) CopyFileIfExists(defaultBase + suffix, base + suffix, false);
    }
    for (const char* suffix : StandardPictureSuffixes) CopyFileIfExists(inUse + suffix, base + suffix, false);
    Calibration.CalStdName = fileName;
    return true;
}

bool IsPlainKitType(const std::string& type) {
    if (type.empty() || type == "." || type == "..") return false;
    return type.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

void SetLLCRecommendedRange(T_LLC_Pars& llc) {
    if (!(llc.CNom > 0)) return;
    const double f0 = 1 / (llc.CNom * 50 * 6 * 1e6);  // MHz; 6 stands for 2 pi, as the kits were made
    llc.FFrom = TruncToSignificant(3, 0.75 * f0) * 1e6;
    llc.FTo = TruncToSignificant(3, 1.5 * f0) * 1e6;
}

bool InstallPendingSplineModels() {
    TASPL& pending = Calibration.PendingSplineModels;
    if (pending.empty()) return false;
    if (pending.size() > static_cast<size_t>(MaxKitSplines)) pending.resize(static_cast<size_t>(MaxKitSplines));
    TSplines& table = Core.SplineTable;
    // Aliases of splines that go away must not stay with the parsers.
    for (size_t n = pending.size(); n < table.size(); ++n) SetKitSplineAlias(static_cast<int32_t>(n), "");
    table.assign(pending.size(), {});
    for (size_t n = 0; n < pending.size(); ++n) {
        table[n].Model = std::move(pending[n]);
        table[n].Model.Changed = 1;
        SetKitSplineAlias(static_cast<int32_t>(n), table[n].Model.Alias);
    }
    pending.clear();
    CompileAllModels();
    for (size_t k = 0; k < Calibration.LLCStandards.size(); ++k)
        CompileLLCStandard(static_cast<int32_t>(k), Calibration.LLCStandards[k].ESR, false, false);
    return true;
}

void SetCalKitView(TCalKitView* view) { KitView = view; }
TCalKitView* CalKitView() { return KitView; }

}  // namespace quib
