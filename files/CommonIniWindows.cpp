// files/CommonIniWindows.cpp: the keys of the common settings file that hold the windows'
// bounds and the settings of the tool windows. A window takes its settings from the program
// state when it is created; the file carries them from one run to the next.
#include "files/CommonIni.h"
#include "files/CommonIniGroups.h"

#include "core/NumberFormat.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <vector>

namespace quib {

namespace {

// The main window's font size, which the print preview's marker size takes when the file has
// none.
constexpr int32_t MainWindowFontSize = 8;

void BoundsKeys(TSettingsIO& io, TWindowTag tag) {
    const std::string name = WindowTagNames[tag];
    if (tag == wtFPW) {
        io.Int(name + ".L=", Instrument.FPWLeft);
        io.Int(name + ".T=", Instrument.FPWTop);
        io.Int(name + ".W=", Instrument.FPWWidth);
        io.Int(name + ".H=", Instrument.FPWHeight);
        return;
    }
    // The windows that keep their bounds beside their other settings.
    TWindowBounds& b = tag == wtFCS ? Calibration.CalSettingsBounds
                       : tag == wtFP ? Calibration.PortExtBounds
                                     : Files.WindowBounds[tag];
    io.Int(name + ".L=", b.Left);
    io.Int(name + ".T=", b.Top);
    io.Int(name + ".W=", b.Width);
    io.Int(name + ".H=", b.Height);
}

void ColumnWidthKeys(TSettingsIO& io) {
    IntList(io, "CrystColWidth", Tools.CrystColWidth);
    IntList(io, "FListColWidth", Sweep.FListColWidth);
    IntList(io, "MultColWidth", Sweep.MultColWidth);
    IntList(io, "GridsColWidth", Display.GridsColWidth);
}

void PowerSweepKeys(TSettingsIO& io) {
    TLevelAy& levels = Tools.PSweepLevels;
    int32_t count = static_cast<int32_t>(levels.size());
    // New entries are zero; the kept ones keep their other fields.
    if (io.Int("PowerLevels=", count) && count >= 0 && count <= MaxPowerLevels) levels.resize(size_t(count));
    for (size_t i = 0; i < levels.size(); ++i) io.Real(IndexedKey("PowerLev", int(i)), levels[i].Target);
    io.Text("PSweepExpr=", Tools.PSweepExpr);
    io.Flag("PSweepNotNorm=", Tools.PSweepNotNorm);
    io.Flag("PSweepPhaseRemove=", Tools.PSweepPhaseRemove);
    io.Int("PSweepResult=", Tools.PSweepResult);
    io.Int("PSSweepPOpts=", Tools.PSSweepPOpts);
    io.Text("PSweepGExpr=", Tools.PSweepGExpr);
    io.Text("PSSweepCapRe=", Tools.PSSweepCapRe);
    io.Text("PSSweepCapIm=", Tools.PSSweepCapIm);
    io.Real("PSSweepX1=", Tools.PSSweepX1);
    io.Real("PSSweepX2=", Tools.PSSweepX2);
    io.Color("PSXColor=", Tools.PSXColor);
    io.Color("PSColorR=", Tools.PSColorR);
    io.Color("PSColorI=", Tools.PSColorI);
    io.Color("PSColGuide=", Tools.PSColGuide);
    for (int n = 1; n <= 4; ++n) io.Color(IndexedKey("PSMemColorR", n), Tools.PSMemColorR[size_t(n)]);
    for (int n = 1; n <= 4; ++n) io.Color(IndexedKey("PSMemColorI", n), Tools.PSMemColorI[size_t(n)]);
    io.Mask("PSMem=", Tools.PSMem, 1, 4);
    io.Int("PSweepTab=", Tools.PSweepTab);
    io.Flag("PSWarning=", Tools.PSWarning);
    io.Flag("PSWasMaximized=", Tools.PSWasMaximized);
    io.Text("PS_dll=", Tools.PS_dll);
    io.Int("PS_dll_chan=", Tools.PS_dll_chan);
    io.Int("PS_linewidth=", Tools.PS_linewidth);
}

void AnnotationKeys(TSettingsIO& io) {
    for (int n = 0; n <= 7; ++n) {
        TAnnotation& a = Display.Annotations[size_t(n)];
        // A label the file does not place goes to its place in the default column.
        int32_t left = io.Reading() ? 30 : a.Left;
        io.Int(IndexedKey("AnnoL", n), left);
        int32_t top = io.Reading() ? 30 + 20 * n : a.Top;
        io.Int(IndexedKey("AnnoT", n), top);
        bool shown = io.Reading() ? false : a.Shown;
        io.Flag(IndexedKey("AnnoS", n), shown);
        std::string caption = io.Reading() ? "Annotation" + IntToStr(n) : a.Caption;
        io.Escaped(IndexedKey("AnnoC", n), caption);
        if (!io.Reading()) continue;
        a.Left = left;
        a.Top = top;
        a.Shown = shown;
        a.Caption = caption.substr(0, 255);
    }
}

void SpecTesterKeys(TSettingsIO& io) {
    io.Escaped("SpecSComment=", Tools.SpecSComment);
    io.Flag("SpecSCmt=", Tools.SpecSCmt);
    io.Flag("SpecSLegend=", Tools.SpecSLegend);
    io.Flag("SpecSResult=", Tools.SpecSResult);
    io.Int("SpecSRShort=", Tools.SpecSRShort);
    io.Flag("SpecSPF=", Tools.SpecSPF);
    io.Flag("SpecSFixedCol=", Tools.SpecSFixedCol);
    io.Flag("SpecLog=", Tools.SpecLog);
    io.Text("SpecLogPath=", Tools.SpecLogPath);
    io.Flag("SpecTimed=", Tools.SpecTimed);
    io.Real("SpecTime=", Tools.SpecTime);
    io.Int("SpecTU", Tools.SpecTU);
    io.Flag("SpecStopTimer=", Tools.SpecStopTimer);
    io.Text("SpecDLL=", Tools.SpecDLL);
    io.Text("SpecStr=", Tools.SpecLegendText);
    io.Text("DataStr=", Tools.SpecResultText);
}

void PrintKeys(TSettingsIO& io) {
    TPrintSettings& p = Traces.Print;
    io.Int("PCopies=", p.Copies);
    io.Int("PHAlign=", p.HAlign);
    io.Int("PVAlign=", p.VAlign);
    io.Flag("PSDate=", p.ShowDate);
    io.Flag("PSTime=", p.ShowTime);
    io.Text("PTitle=", p.Title);
    io.Text("PComment=", p.Comment);
    io.Int("PLSPT=", p.Orientation);
    int32_t size = io.Reading() ? MainWindowFontSize : p.MarkerSize;
    io.Int("PMSize=", size);
    p.MarkerSize = size;
    io.Int("PMTrans=", p.Transparent);
}

void GeneratorMemoryKeys(TSettingsIO& io) {
    io.Int("EnfSweep=", Sweep.EnfSweep);
    // A data client acquires every S-parameter whatever the file says.
    if (io.Reading() && App.DataClientMode) Sweep.EnfSweep = 15;
    for (int n = 1; n <= 9; ++n) io.Real(IndexedKey("SigGenF", n), Sweep.SigGenFreqMemories[size_t(n)]);
    for (int n = 1; n <= 9; ++n) io.Int(IndexedKey("SigGenA", n), Sweep.SigGenLevelMemories[size_t(n)]);
    for (int n = 1; n <= 9; ++n) io.Int(IndexedKey("DDS2A", n), Instrument.TXLevelMemories[size_t(n)]);
}

void ImportKeys(TSettingsIO& io) {
    io.Int("I_FData=", Files.I_FData);
    io.Int("I_FCol=", Files.I_FCol);
    io.Int("I_FU=", Files.I_FU);
    io.Real("I_F1=", Files.I_F1);
    io.Real("I_F2=", Files.I_F2);
    io.Int("I_FFU=", Files.I_FFU);
    io.Int("I_FG=", Files.I_FG);
    io.Int("I_DDest=", Files.I_DDest);
    io.Int("I_DFmt=", Files.I_DFmt);
    io.Int("I_DSrc=", Files.I_DSrc);
    io.Text("I_Expr", Files.I_Expr);
}

void ModelFittingKeys(TSettingsIO& io) {
    TToolsState& t = Tools;
    io.Int("OptMode=", t.OptMode);
    io.Text("OptExpr=", t.OptExpr);
    io.Int("OptFrom=", t.OptFrom);
    io.Int("OptTo=", t.OptTo);
    io.Text("OptImage=", t.OptImage);
    io.Hex("OptIText=", t.OptIText);
    bool restrict = io.Reading() ? false : t.OptRestrictF;
    io.Flag("OptRestrictF=", restrict);
    t.OptRestrictF = restrict;
    io.Real("OptF1=", t.OptF1);
    io.Real("OptF2=", t.OptF2);
    io.Flag("OptRT=", t.OptRT);
    for (int n = 1; n <= 10; ++n) io.Text(IndexedKey("OptAlias", n), t.OptAlias[size_t(n - 1)]);
    for (int n = 1; n <= 10; ++n) io.Real(IndexedKey("OptVal", n), t.OptVal[size_t(n - 1)]);
    for (int n = 1; n <= 10; ++n) io.Real(IndexedKey("OptD", n), t.OptD[size_t(n - 1)]);
    for (int n = 1; n <= 10; ++n) io.Flag(IndexedKey("Opt", n), t.OptFit[size_t(n - 1)]);
    for (int n = 1; n <= 20; ++n) io.Text(IndexedKey("Opt", n, "SubA="), t.OptimizerSubAliases[size_t(n - 1)]);
    for (int n = 1; n <= 20; ++n) io.Text(IndexedKey("Opt", n, "Sub="), t.OptSub[size_t(n - 1)]);
    io.Int("OptSplitter=", t.OptSplitter);
    io.Flag("OptStayOnTop=", t.OptStayOnTop);
    io.Text("OptSExpr=", t.OptSExpr);
    io.Text("OptDistExpr=", t.OptDistExpr);
    io.Int("OptSMode=", t.OptSMode);
    io.Real("OptYP0=", t.OptYP0);
    io.Real("OptYPn=", t.OptYPn);
    io.Real("OptZP0=", t.OptZP0);
    io.Real("OptZPn=", t.OptZPn);
    io.Int("OptSplineOrder=", t.OptSplineOrder);
    io.Flag("OptSRestrictF=", t.OptSRestrictF);
    io.Real("OptSF1=", t.OptSF1);
    io.Real("OptSF2=", t.OptSF2);
    io.Flag("OptDRestrictF=", t.OptDRestrictF);
    io.Real("OptDF1=", t.OptDF1);
    io.Real("OptDF2=", t.OptDF2);

    // The three node lists have one length; a shorter one is written as far as all three go.
    int32_t nodes = static_cast<int32_t>(std::min({t.OptSF.size(), t.OptSY.size(), t.OptSZ.size()}));
    if (io.Int("OptSN=", nodes)) {
        if (nodes < 0 || nodes > MaxSplineNodes) nodes = static_cast<int32_t>(t.OptSF.size());
        t.OptSF.resize(size_t(nodes));
        t.OptSY.resize(size_t(nodes));
        t.OptSZ.resize(size_t(nodes));
    } else if (io.Reading()) {
        // A file from before the splines: neither the nodes nor the two check boxes.
        return;
    }
    for (int i = 0; i < nodes; ++i) io.Real(IndexedKey("OptSF", i), t.OptSF[size_t(i)]);
    for (int i = 0; i < nodes; ++i) io.Real(IndexedKey("OptSY", i), t.OptSY[size_t(i)]);
    for (int i = 0; i < nodes; ++i) io.Real(IndexedKey("OptSZ", i), t.OptSZ[size_t(i)]);
    // The same two keys once more, now the boundary check boxes.
    io.Flag("OptYP0=", t.CFY);
    io.Flag("OptZP0=", t.CFZ);
}

void CustomPlotKeys(TSettingsIO& io) {
    TToolsState& t = Tools;
    io.Text("CPExprX=", t.CPExprX);
    io.Text("CPExprY=", t.CPExprY);
    io.Text("CPLabX=", t.CPLabX);
    io.Text("CPLabY=", t.CPLabY);
    io.Text("CPLabZ=", t.CPLabZ);
    io.Flag("CPLogX=", t.CPLogX);
    io.Int("CPLogY=", t.CPLogY);
    io.Int("CPLogZ=", t.CPLogZ);
    io.Color("CPColX=", t.CPColX);
    io.Color("CPColY=", t.CPColY);
    io.Color("CPColz=", t.CPColz);
    io.Color("CPColBack=", t.CPColBack);
    io.Flag("CPDrawGrid=", t.CPDrawGrid);
    io.Flag("CPDrawPoints=", t.CPDrawPoints);
    io.Flag("CPDrawLines=", t.CPDrawLines);
    io.Flag("CPWasMaximized=", t.CPWasMaximized);
    io.Flag("CPPreview=", t.CPPreview);
    io.Flag("CPXNum=", t.CPXNum);
    io.Flag("CPXFix=", t.CPXFix);
    io.Real("CPX0=", t.CPX0);
    io.Real("CPX1=", t.CPX1);
    io.Flag("CPYNum=", t.CPYNum);
    io.Flag("CPYFix=", t.CPYFix);
    io.Real("CPY0=", t.CPY0);
    io.Real("CPY1=", t.CPY1);
    io.Flag("CPZNum=", t.CPZNum);
    io.Flag("CPZFix=", t.CPZFix);
    io.Real("CPZ0=", t.CPZ0);
    io.Real("CPZ1=", t.CPZ1);
    io.Flag("CPGuide=", t.CPGuide);
    io.Text("CPGuideExpr=", t.CPGuideExpr);
    io.Color("CPColGuide=", t.CPColGuide);
    io.Int("CP_PW=", t.CP_PW);
    io.Text("CP_Title=", t.CP_Title);
    io.Color("CP_TColor=", t.CP_TColor);
    io.Int("CP_LineWidth=", t.CP_LineWidth);
}

}  // namespace

void FontKeys(TSettingsIO& io, const std::string& prefix, TFontSetting& font, bool withColor) {
    io.Text(prefix + "Name=", font.Name);
    io.Int(prefix + "Size=", font.Size);
    io.Int(prefix + "Style=", font.Style);
    if (withColor) io.Color(prefix + "Color=", font.Color);
}

void WindowKeys(TSettingsIO& io) {
    BoundsKeys(io, wtMainF);
    io.Int("WasMaximized=", Files.WasMaximized);
    for (int tag = wtFH; tag <= wtFPR; ++tag) BoundsKeys(io, TWindowTag(tag));
    io.Int("PrintWasMaximized=", Files.PrintWasMaximized);
    for (int tag = wtFCH; tag <= wtSLF; ++tag) BoundsKeys(io, TWindowTag(tag));

    io.Int("tpos=", Calibration.SlidingLoadPointPos);
    io.Int("tspos=", Calibration.SlidingLoadZoomPos);
    io.Flag("ShowGrid", Calibration.SlidingLoadShowGrid);
    io.Flag("AutoScaleOn", Calibration.SlidingLoadAutoScale);
    io.Flag("AutoCopyOn=", Calibration.SlidingLoadAutoCopy);
    io.Flag("AutoSaveLoad=", Calibration.SlidingLoadAutoSave);
    io.Flag("SLIDING_LOAD=", Calibration.SlidingLoadEnabled);
    io.Int("DirTreeWidth=", Files.DirTreeWidth);
    io.Int("CalDirTreeWidth=", Files.CalDirTreeWidth);
    io.Int("CalKitDirTreeWidth=", Calibration.CalKitDirTreeWidth);

    // The tables' current widths; the reader takes the stored ones further down the file
    // instead, so these lines are written only.
    if (!io.Reading()) ColumnWidthKeys(io);
}

void ToolKeys(TSettingsIO& io) {
    io.Flag("MatcherOn=", Tools.MatcherOn);
    io.Flag("CalculatorOn=", Tools.CalculatorOn);
    for (int n = 1; n <= 4; ++n) {
        TToolsState::TExternalTool& tool = Tools.ToolTable[size_t(n)];
        io.Flag(IndexedKey("Tool", n, "On="), tool.On);
        io.Text(IndexedKey("Tool", n, "Name="), tool.Name);
        io.Text(IndexedKey("Tool", n, "Path="), tool.Path);
        io.Text(IndexedKey("Tool", n, "Argument="), tool.Argument);
        io.Flag(IndexedKey("Tool", n, "AutoSave="), tool.AutoSave);
    }

    io.Int("DataLogging=", App.DataLogging);
    io.Int("DataLoggingMode=", App.DataLoggingMode);
    io.Text("DataLoggingPath=", App.DataLoggingPath);
    io.Int("PostProcessing=", Instrument.PostProcessingMode);
    io.Text("PostDLL=", Instrument.PostDLL);
    io.Text("PrintComment=", Files.PrintComment);
    io.Text("CalComment=", Files.CalComment);
    io.Text("CalStdComment=", Calibration.CalStdComment);
    io.Text("CalStdName=", Calibration.CalStdName);
    io.Text("CalStdType=", Calibration.CalStdType);
    io.Text("LastCalName=", Files.LastCalName);
    io.Text("LastCalComment=", Files.LastCalComment);
    io.Text("SParComment=", Files.SParComment);
    io.Flag("OverlayUnzoomed=", Display.OverlayUnzoomed);
    io.Int("LCR_Post", Traces.LCRDigits);

    io.Int("CrystalSource=", Tools.CrystalSource);
    io.Real("CrystalZ0=", Tools.CrystalZ0);
    ColumnWidthKeys(io);
    IntList(io, "CalColWidth", Files.CalColWidth);
    io.Text("CalDir=", Files.CalDir);
    IntList(io, "CalStdColWidth", Calibration.CalStdColWidth);
    IntList(io, "IStateColWidth", Files.IStateColWidth);
    IntList(io, "powercolwidth", Tools.PowerColWidth);
    IntList(io, "resultcolwidth", Tools.ResultColWidth);

    PowerSweepKeys(io);

    io.Flag("snp_auto=", Files.SnpAuto);
    io.Flag("snp_user=", Files.SnpUser);
    io.Flag("snp_keep_f_unit=", Files.SnpKeepFUnit);
    io.Text("CalStdDir=", Calibration.CalStdDir);
    // The site of the kit downloads: only after every key the settings files have always had.
    io.Text("CalKitSite=", Calibration.KitDownloadSite);
}

void LabelKeys(TSettingsIO& io) {
    io.Int("CurTextLeft=", Traces.CursorLabelLeft);
    io.Int("CurTextTop=", Traces.CursorLabelTop);
    FontKeys(io, "Cur", Traces.CursorFont, false);
    int32_t cursor = Traces.CursorTrace;
    // A trace number follows that trace; anything else switches the readout off.
    if (io.Int("CursorOn=", cursor)) Traces.CursorTrace = cursor >= 1 && cursor <= 6 ? cursor : -1;
    FontKeys(io, "Par", Scripting.LParserFont, false);
    FontKeys(io, "Mar", Traces.MarkerCaptionFont, false);
    FontKeys(io, "PTitle", Traces.Print.PrintTitleFont, true);
    FontKeys(io, "PComment", Traces.Print.PrintCommentFont, true);
    FontKeys(io, "AnnoTitle", Display.AnnotationTitleFont, true);
    FontKeys(io, "Anno", Display.AnnotationFont, true);
    AnnotationKeys(io);

    io.Real("IncFC=", Display.IncFC);
    io.Real("IncFS=", Display.IncFS);

    TBackgroundPicture& svg = Display.BackgroundPicture;
    io.Flag("svg_autoload=", svg.Autoload);
    io.Real("svg_x=", svg.X);
    io.Real("svg_y=", svg.Y);
    io.Real("svg_zoom=", svg.Zoom);
    io.Real("svg_xzoom=", svg.XZoom);
    io.Int("svg_opacity=", svg.Opacity);
    io.Int("svg_crop=", svg.Crop);
    io.Flag("svg_transparent=", svg.Transparent);
    io.Real("svg_angle=", svg.Angle);
    io.Int("svg_box=", svg.Box);
    io.Int("svg_pos=", svg.Pos);
    io.Text("svg_filename=", svg.FileName);
    io.Text("drawletname=", svg.DrawletName);
    io.Int("gridoptionspage=", Display.GridOptionsPage);

    io.Int("MarCapLeft=", Traces.MarCapLeft);
    io.Int("MarCapTop=", Traces.MarCapTop);
    io.Flag("MarCapTransparent=", Traces.MarCapTransparent);
    io.Int("LPar.Top=", Scripting.RealtimePar.Top);
    io.Int("LPar.Left=", Scripting.RealtimePar.Left);
    io.Text("LPar.Expr=", Scripting.RealtimePar.Expr);
    io.Text("LPar.Pre=", Scripting.RealtimePar.Pre);
    io.Int("LPar.mode=", Scripting.RealtimePar.Mode);
    io.Text("LPar.Post=", Scripting.RealtimePar.Post);
    io.Int("LPar.Digits=", Scripting.RealtimePar.Digits);
    io.Int("LPar.Size=", Scripting.RealtimePar.Size);
    io.Flag("LParIsOn=", Scripting.LParIsOn);
}

bool KitAndToolKeys(TSettingsIO& io) {
    std::vector<T_LLC_Pars>& llc = Calibration.LLCStandards;
    int32_t count = static_cast<int32_t>(llc.size());
    if (io.Int("NumLLCStandards=", count)) {
        if (count >= 0 && count <= MaxLLCStandards) llc.resize(size_t(count));
    } else if (io.Reading()) {
        // A file written before the low-loss standards: everything from here on keeps its value.
        return false;
    }
    for (size_t i = 0; i < llc.size(); ++i) {
        const int n = int(i);
        io.Text(IndexedKey("LLC", n, "_Name="), llc[i].Name);
        io.Text(IndexedKey("LLC", n, "_ESR_Expr="), llc[i].ESR);
        io.Real(IndexedKey("LLC", n, "_C="), llc[i].CNom);
        io.Real(IndexedKey("LLC", n, "_delay="), llc[i].Delay);
        io.Real(IndexedKey("LLC", n, "_fStart="), llc[i].FFrom);
        io.Real(IndexedKey("LLC", n, "_fStop="), llc[i].FTo);
        io.Flag(IndexedKey("LLC", n, "_on="), llc[i].InUse);
    }

    io.Flag("PEVisible=", Calibration.PortExtShowDelays);
    io.Real("PVF=", Calibration.PortExtVF);
    io.Real("CVF=", Calibration.CVF);
    io.Flag("GenCal=", Calibration.GenCal);
    io.Flag("ReCal=", Calibration.ReCal);
    io.Text("Sim11=", Calibration.Sim11);
    io.Text("Sim21=", Calibration.Sim21);
    io.Text("Sim12=", Calibration.Sim12);
    io.Text("Sim22=", Calibration.Sim22);

    int32_t corner = Sweep.FMeterPos;
    if (io.Int("FMeterPos=", corner) && corner >= 0 && corner <= 3) Sweep.FMeterPos = corner;
    corner = Sweep.SigGenPos;
    if (io.Int("SigGenPos=", corner) && corner >= 0 && corner <= 3) Sweep.SigGenPos = corner;
    io.Flag("AutoCheckSoft=", App.AutoCheckSoft);

    SpecTesterKeys(io);
    PrintKeys(io);
    GeneratorMemoryKeys(io);
    ImportKeys(io);
    ModelFittingKeys(io);
    io.Flag("StorageScreen=", Display.StorageScreenActive);
    CustomPlotKeys(io);

    io.Flag("APWasMaximized=", Tools.APWasMaximized);
    io.Color("allan_col=", Tools.allan_col);
    io.Color("allan_back_col=", Tools.allan_back_col);
    io.Flag("allan_grid=", Tools.allan_grid);
    io.Int("allan_linewidth=", Tools.allan_linewidth);

    for (int n = 0; n <= 23; ++n) {
        TDropTargetSetting& target = Files.DropTargets[size_t(n)];
        io.Text(IndexedKey("F10_LA", n), target.Alias);
        io.Text(IndexedKey("F10_LF", n), target.Source);
        io.Color(IndexedKey("F10_LM", n), target.Color);
    }
    return true;
}

}  // namespace quib
