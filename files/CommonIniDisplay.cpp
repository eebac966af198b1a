// files/CommonIniDisplay.cpp: the keys of the common settings file that hold the traces, the
// diagrams, the markers and the sweep range.
#include "files/CommonIni.h"
#include "files/CommonIniGroups.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/TraceLabels.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <cmath>

namespace quib {

namespace {

constexpr int32_t DisplayFormatCount = 36;
constexpr int32_t TraceSourceCount = 97;
// The diagram background of a transparent main window: the colour that is made see-through.
constexpr TColor TransparentKeyColor = 65793;

// An integer that indexes something: taken only when it lies in [low, high].
bool IntInRange(TSettingsIO& io, const std::string& key, int32_t& value, int32_t low, int32_t high) {
    int32_t v = value;
    if (!io.Int(key, v) || v < low || v > high) return false;
    value = v;
    return true;
}

// A counted list of reals: "Num...=" with the count, then Prefix + index for each value. A count
// that is negative or larger than Limit counts as missing: the list keeps its length.
void RealList(TSettingsIO& io, const char* countKey, const char* prefix, TFloatArray& values) {
    int32_t count = static_cast<int32_t>(values.size());
    if (io.Int(countKey, count) && count >= 0 && count <= MaxSmithLines) values.resize(size_t(count));
    for (size_t i = 0; i < values.size(); ++i) io.Real(IndexedKey(prefix, int(i)), values[i]);
}

void TimeDomainKeys(TSettingsIO& io) {
    for (int n = 1; n <= 6; ++n) io.Int(IndexedKey("FFTSource", n), Traces.FFTSource[n]);
    for (int n = 1; n <= 6; ++n) io.Int(IndexedKey("FFTWindow", n), Traces.FFTWindow[n]);
    for (int n = 1; n <= 6; ++n) io.Flag(IndexedKey("FFT_TPF", n), Traces.FFT_TPF[n]);
    for (int n = 1; n <= 6; ++n) io.Int(IndexedKey("FFTMode", n), Traces.FFTMode[n]);
    io.Int("TimeUnit=", Core.TimeUnitIndex);
    io.Exp("TStart=", Display.TStart);
    io.Exp("TStop=", Display.TStop);
    io.Exp("GateStart=", Display.GateStart);
    io.Exp("GateStop=", Display.GateStop);
    for (int n = 1; n <= 6; ++n) io.Flag(IndexedKey("GateOn", n), Traces.GateOn[n]);
    io.Real("ShorteningFactor=", Core.ShorteningFactor);
    io.Real("ShorteningFactorMultiplier=", Core.ShorteningFactorMultiplier);
    io.Int("TimeImpulsNorm=", Traces.TimeImpulsNorm);
}

void CustomTraceKeys(TSettingsIO& io) {
    for (int n = 1; n <= 6; ++n) {
        io.Escaped(IndexedKey("ParserExpr", n), Scripting.CustomExpressions[size_t(n - 1)]);
        std::string caption = Traces.CustomTraceCaptions[size_t(n)];
        if (io.Text(IndexedKey("ParserCaption", n), caption)) Traces.CustomTraceCaptions[size_t(n)] = caption.substr(0, 8);
    }
    for (int n = 1; n <= 10; ++n) io.Text(IndexedKey("ParserSubExpr", n), Scripting.CustomExpressions[size_t(5 + n)]);
    for (int n = 1; n <= 34; ++n) io.Text(IndexedKey("ParserAlias", n), Scripting.CustomAliases[size_t(n - 1)]);
}

void TraceAndColourKeys(TSettingsIO& io) {
    io.Mask("NumGraphs=", Traces.TraceEnabled, 1, 6);
    io.Mask("CheckBoxes=", Traces.TraceCheckBoxShown, 1, 6);
    // Every enabled trace has its check box, whatever the file says.
    if (io.Reading())
        for (int n = 1; n <= 6; ++n) Traces.TraceCheckBoxShown[size_t(n)] = Traces.TraceCheckBoxShown[size_t(n)] || Traces.TraceEnabled[size_t(n)];
    io.Mask("EnableMarkers=", Traces.TraceMarkersEnabled, 1, 6);
    for (int n = 1; n <= 6; ++n) io.Color(IndexedKey("GraphColor", n), Traces.TraceColor[size_t(n)]);
    io.Int("DefaultW=", Display.DefaultW);
    io.Int("DefaultH=", Display.DefaultH);
    io.Int("GridLineWidth", Display.GridLineWidth);
    io.Int("TraceLineWidth=", Display.TraceLineWidth);
    IntInRange(io, "ZoomMode=", Display.ZoomMode, 0, 2);
    io.Int("ZoomShading=", Display.ZoomShading);
    io.Color("GridColor=", Display.GridColor);
    io.Color("SmithGridColor=", Display.SmithGridColor);
    io.Color("SmithYGridColor=", Display.SmithYGridColor);
    io.Color("SmithRGridColor=", Display.SmithRGridColor);
    io.Color("SmithcQColor=", Display.SmithcQColor);
    io.Flag("TransScr=", Display.TransScr);
    io.Color("BackColor=", Display.BackColor);
    if (io.Reading()) Display.DiagramBackColor = Display.TransScr ? TransparentKeyColor : Display.BackColor;
    io.Color("HiColor=", Display.HiColor);
    io.Color("HiColorS=", Display.HiColorS);
    // A band list that cannot be loaded is forgotten.
    if (io.Text("bandfile=", Display.bandfile) && !LoadBandFile(Display.bandfile)) Display.bandfile.clear();
    io.Flag("showbands=", Display.showbands);
    io.Color("RefColor=", Display.RefColor);
    io.Color("GateColor=", Display.GateColor);
    io.Color("TextColor=", Display.TextColor);
    // The realtime label's colour is 0 (the text colour) or a trace number 1..6.
    TColor parserColor = TColor(Scripting.LParserColor);
    if (io.Color("LParserColor=", parserColor)) Scripting.LParserColor = int32_t(parserColor);
    io.Flag("ExtendBackColor=", Display.ExtendBackColor);
    io.Flag("RefLineThere=", Display.RefLineThere);
}

void FormatAndSourceKeys(TSettingsIO& io, const TCommonIniReading& reading) {
    const int32_t version = reading.LayoutVersion;
    // A layout the program does not know keeps the formats: their codes may mean anything.
    if (!io.Reading() || version == 0 || version == 1) {
        for (int n = 1; n <= 6; ++n) {
            int32_t format = Traces.DisplayType[size_t(n)];
            if (!io.Int(IndexedKey("DisplayType", n), format)) continue;
            // The older layout had no format 18 yet.
            if (version == 0 && format >= 18) ++format;
            if (format >= 0 && format < DisplayFormatCount) Traces.DisplayType[size_t(n)] = format;
        }
    }
    for (int n = 1; n <= 6; ++n) IntInRange(io, IndexedKey("TraceType", n), Traces.TraceType[size_t(n)], 0, TraceSourceCount - 1);
    // The older layout had six sources fewer after code 26.
    if (io.Reading() && version == 0)
        for (int n = 1; n <= 6; ++n)
            if (Traces.TraceType[size_t(n)] > 26 && Traces.TraceType[size_t(n)] + 6 < TraceSourceCount) Traces.TraceType[size_t(n)] += 6;

    int32_t settings = (Display.RectShown ? 1 : 0) | (Display.SmithShown ? 2 : 0) | (Display.PolarShown ? 4 : 0) |
                       (Display.LCRShown ? 8 : 0) | ((Traces.ComboFromIndex & 0xFF) << 8) | ((Traces.ComboToIndex & 0xFF) << 16);
    if (io.Int("DisplaySettings=", settings)) {
        Display.RectShown = settings & 1;
        Display.SmithShown = settings & 2;
        Display.PolarShown = settings & 4;
        Display.LCRShown = settings & 8;
        Traces.ComboFromIndex = (settings >> 8) & 0xFF;
        Traces.ComboToIndex = (settings >> 16) & 0xFF;
    }
}

void ScaleAndGridKeys(TSettingsIO& io) {
    io.Flag("RefCircleThere=", Display.RefCircleThere);
    io.Real("RefCircR=", Display.RefCircR);
    io.Color("RefCircColor=", Display.RefCircColor);
    io.Int("yDivs=", Display.yDivs);
    io.Int("rDivs=", Display.rDivs);
    io.Int("phiDivs=", Display.phiDivs);
    for (int n = 1; n <= 6; ++n) io.Real(IndexedKey("AngStart", n), Traces.AngStart[size_t(n)]);
    for (int n = 1; n <= 6; ++n) io.Real(IndexedKey("AngStop", n), Traces.AngStop[size_t(n)]);
    for (int n = 1; n <= 6; ++n) io.Exp(IndexedKey("YPerDiv", n), Traces.YPerDiv[size_t(n)]);
    // A scale of no size (or a negative one) cannot be drawn, and the scale dialog would insist
    // on a positive value for a trace it is not editing: it becomes 1 per division.
    if (io.Reading())
        for (int n = 1; n <= 6; ++n)
            if (!(Traces.YPerDiv[size_t(n)] > 0) || !std::isfinite(Traces.YPerDiv[size_t(n)])) Traces.YPerDiv[size_t(n)] = 1;
    for (int n = 1; n <= 6; ++n) io.Exp(IndexedKey("YRefLevel", n), Traces.YRefLevel[size_t(n)]);
    for (int n = 1; n <= 6; ++n) io.Fixed(IndexedKey("YRefPos", n), Traces.YRefPos[size_t(n)]);
    for (int n = 1; n <= 6; ++n) io.Int(IndexedKey("YMult", n), Traces.YMult[size_t(n)]);
    io.Fixed("YRefLine=", Display.YRefLine[0]);
    io.Fixed("YRefLine_=", Display.YRefLine[1]);
    io.Int("xDivs=", Display.xDivs);
    io.Flag("FGridMarkings=", Display.FGridMarkings);
    io.Flag("FREQADAPTEDGRID=", Display.FREQADAPTEDGRID);
    io.Int("LOGxDivs=", Display.LOGxDivs);
    io.Flag("VGrid=", Display.VGrid);
    io.Flag("HGrid=", Display.HGrid);
    io.Color("PolarGridColor=", Display.PolarGridColor);
    io.Int("PolarPhiMarkings=", Display.PolarPhiMarkings);
    io.Flag("PolarRGrid=", Display.PolarRGrid);
    io.Flag("PolarPhiGrid=", Display.PolarPhiGrid);
}

void SweepRangeKeys(TSettingsIO& io) {
    // The diagrams show the whole sweep range.
    if (io.Fixed("FStart=", Sweep.FStart)) Display.DispFStart = Sweep.FStart;
    if (io.Fixed("FStop=", Sweep.FStop)) Display.DispFStop = Sweep.FStop;
    IntInRange(io, "SweepType=", Sweep.SweepType, 1, 3);
    if (io.Int("fUnit=", Core.fUnit)) Sweep.fUnit = Core.fUnit;
    io.Int("cUnit=", Core.cUnit);
    io.Int("sUnit=", Core.sUnit);
    io.Flag("ProgressBarOn=", Sweep.ProgressBarOn);
    io.Color("ProgressBarColor=", Display.ProgressBarColor);
    io.Int("ProgressTextOn=", Sweep.ProgressTextOn);
    io.Int("SetUpPanel=", App.SetUpPanel);
    int32_t memAuto = (Files.AutosaveMemorySpaces ? 1 : 0) | (Files.AutoretrieveMemorySpaces ? 2 : 0);
    if (io.Int("MemAuto=", memAuto)) {
        // Retrieving at start needs saving at the end.
        Files.AutoretrieveMemorySpaces = memAuto & 2;
        Files.AutosaveMemorySpaces = (memAuto & 1) || Files.AutoretrieveMemorySpaces;
    }
    io.Flag("NoGraphUpdate=", Sweep.NoGraphUpdate);
    io.Int("SyncInf=", App.SyncInf);
    io.Flag("NoAutoState=", App.NoAutoState);
    io.Flag("SyncFStart=", Instrument.SyncFStart);
}

}  // namespace

std::string IndexedKey(const char* prefix, int index, const char* suffix) {
    return std::string(prefix) + IntToStr(index) + suffix;
}

void GeneralKeys(TSettingsIO& io, TCommonIniReading& reading) {
    // Written as 1; a file without it (or with no number there) has the older layout.
    int32_t version = io.Reading() ? 0 : 1;
    io.Int("IniFiletype=", version);
    reading.LayoutVersion = version;
    if (io.Text("IStateComment=", Files.StateComment)) StripDisplayStatePrefix();
    io.Int("ScreenDepth=", Files.ScreenDepth);
    if (io.Reading() && Files.ScreenDepth > 0) ChangeDisplayResolution(0, 0, Files.ScreenDepth);
    IntInRange(io, "Screensaver=", Traces.ScreenSaverMode, 0, 2);

    io.Exp("RealZ0=", Display.RenormZ0.Re);
    io.Exp("ImagZ0=", Display.RenormZ0.Im);
    TimeDomainKeys(io);
    CustomTraceKeys(io);
    TraceAndColourKeys(io);
    FormatAndSourceKeys(io, reading);
    ScaleAndGridKeys(io);
    SweepRangeKeys(io);
}

void MarkerKeys(TSettingsIO& io) {
    io.Real("MarkerBWLevel=", Traces.MarkerBWLevel);
    io.Text("MarkerBWLevelStr=", Traces.MarkerBWLevelStr);
    io.Real("MarkerBNLevel=", Traces.MarkerBNLevel);
    io.Text("MarkerBNLevelStr=", Traces.MarkerBNLevelStr);
    io.Real("MarkerDownLLevel=", Traces.MarkerDownLLevel);
    io.Real("MarkerDownRLevel=", Traces.MarkerDownRLevel);
    io.Real("MarkerUpLLevel=", Traces.MarkerUpLLevel);
    io.Real("MarkerUpRLevel=", Traces.MarkerUpRLevel);
    io.Real("MarkerAbsLevel=", Traces.MarkerAbsLevel);

    for (int n = 1; n <= 12; ++n) {
        io.Flag(IndexedKey("IsMarker", n), Traces.MarkerEnabled[size_t(n)]);
        io.Int(IndexedKey("MarkerType", n), Traces.MarkerKind[size_t(n)]);
        io.Exp(IndexedKey("fMarker", n), Traces.MarkerFreq[size_t(n)]);
        io.Exp(IndexedKey("pMarker", n), Traces.MarkerPos[size_t(n)]);
    }
    // The reference markers index the marker arrays.
    IntInRange(io, "RefMarker=", Traces.RefMarker, 1, 12);
    IntInRange(io, "TRefMarker=", Traces.TRefMarker, 1, 12);
    IntInRange(io, "PhiRefMarker=", Traces.PhiRefMarker, 1, 12);
    io.Flag("IsRefMarker=", Traces.IsRefMarker);
    io.Flag("IsRefPhiMarker=", Traces.IsRefPhiMarker);
    io.Int("MarkerDPI=", Core.MarkerDPI);
    IntInRange(io, "MarkerSmith=", Traces.MarkerSmith, 0, 2);
    io.Flag("MarkerUniColor=", Display.MarkerUniColor);
    io.Color("MarkerColor=", Display.MarkerColor);

    // The scale memory, format by format, trace by trace within a format.
    for (int f = 0; f < DisplayFormatCount; ++f)
        for (int t = 1; t <= 6; ++t) {
            TScaleMemoryEntry& e = Traces.ScaleMemory[size_t(t)][size_t(f)];
            const std::string index = IntToStr(t) + "_" + IntToStr(f) + "=";
            io.Real("DMem.YpDiv" + index, e.YpDiv);
            io.Int("DMem.Ymult" + index, e.Ymult);
            io.Real("DMem.YrefLevel" + index, e.YrefLevel);
            io.Real("DMem.YRefPos" + index, e.YRefPos);
            io.Flag("DMem.valid" + index, e.valid);
        }

    int32_t average = (Traces.AveragingOn ? 1 : 0) + (Traces.PeakHoldOn ? 2 : 0);
    if (io.Int("Average=", average)) {
        // Both together is no choice of the window: neither runs.
        Traces.AveragingOn = average == 1;
        Traces.PeakHoldOn = average == 2;
    }
    io.Int("AverageSource=", Traces.AverageSource);
    io.Int("AverageTarget=", Traces.AverageTarget);
    for (int n = 1; n <= 4; ++n) {
        io.Flag(IndexedKey("AutoSave", n), Traces.AutoSave[size_t(n)]);
        io.Int(IndexedKey("AutoSaveSource", n), Traces.AutoSaveSource[size_t(n)]);
        io.Int(IndexedKey("AutoSaveTarget", n), Traces.AutoSaveTarget[size_t(n)]);
    }
    io.Flag("Hilbert=", Traces.Hilbert);
    io.Int("HSrc=", Traces.HSrc);
    io.Int("HDest=", Traces.HDest);
    for (int n = 1; n <= 6; ++n) io.Int(IndexedKey("DoSmooth", n), Sweep.DoSmooth[size_t(n)]);
}

void SmithGridKeys(TSettingsIO& io) {
    io.Flag("Z-Grid=", Display.ZGridOn);
    io.Flag("Y-Grid=", Display.YGridOn);
    io.Flag("C-Grid=", Display.VSWRCirclesOn);
    io.Flag("CQ-Grid=", Display.QCirclesOn);
    io.Flag("SmithMarkings=", Display.SmithMarkings);
    io.Int("SmithMarkingType=", Display.SmithMarkingType);
    RealList(io, "NumReSmithLines=", "ReSmithLine", Display.ReSmithLines);
    RealList(io, "NumImSmithLines=", "ImSmithLine", Display.ImSmithLines);
    if (io.Reading()) BuildSmithLabels();
    io.Int("CircType=", Display.CircType);
    RealList(io, "NumVCircs=", "VCirc", Display.VSWRCircles);
    RealList(io, "NumQCircs=", "QCirc", Display.QCircles);

    IntInRange(io, "YGridMarkingL=", Display.LeftScaleTrace, 0, 6);
    IntInRange(io, "YGridMarkingR=", Display.RightScaleTrace, 0, 6);
    io.Int("YTopMarking=", Display.ScaleHeaderMode);
    io.Int("YMarkingColor=", Display.ScaleTextColorMode);
}

void VersionKeys(TSettingsIO& io) {
    io.Char("MaxChar=", Traces.MaxChar);
    io.Char("MinChar=", Traces.MinChar);
    io.Char("LeftChar=", Traces.LeftChar);
    io.Char("RightChar=", Traces.RightChar);

    // The program's version is for the reader of the file, not for the program.
    if (!io.Reading()) {
        std::string version = GetFileVersionText("", "%d.%d.%d.%d");
        io.Text("VersionString=", version);
    }
    std::string tablesVersion = MultiplierTablesVersion;
    // Tables stored by an older program: the multiplier loading offers the built-in table of
    // "QUIB3A.mul" once.
    if (io.Text("MulVersionString=", tablesVersion) && tablesVersion != MultiplierTablesVersion && App.StartingUp)
        App.MultiplierUpdateMask = 4;
}

}  // namespace quib
