// tools/UPSweepChart.cpp
// The power sweep's result plot: what it draws, its pop-up menu (zoom, guide-line fits, the four
// memories, files, clipboard, bitmap, print) and its settings; the window's main menu.
#include "tools/UPSweep.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "files/SettingsFile.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ToolsState.h"
#include "tools/ToolPicture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTableWidget>

#include <cmath>
#include <fstream>
#include <sstream>

namespace quib {

namespace {

// Fills the window's menus, turns the power sweep's stored results into a plot scene, and moves
// data between the measurement, four memories, files and the clipboard. The handlers share no plot
// data of their own: they change the levels, memories, colours and option bits in Tools, then call
// Repaint. PBPaint builds a fresh scene from that state through BuildScene and ComputeRanges, so a
// change needs no other step to reach the plot. Measurement entries count only up to
// Tools.PSweepLastResult, where -1 means none. Memory data and offsets are indexed from 0, while
// show flags and memory colours are indexed from 1.
QColor ToQColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The insertion reads the stream's buffer directly, so the state of the input stream reflects
// whether the file could be opened. A missing file gives false; an empty file gives true with
// empty bytes and is left to the parser. The previous content of bytes is replaced in both cases.
bool ReadWholeFile(const std::string& name, std::string& bytes) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return bool(in);
}

}  // namespace

// The plot box must exist before this runs, because the last line installs the handler that opens
// the pop-up on it. Entries for memories pass 1 to 4; 0 stands for all memories when clearing and
// for the measurement when loading.
void TFPSweep::CreateMenus() {
    QMenu* file = menuBar()->addMenu("File");
    Exit1 = file->addAction("exit", this, [this] { close(); });
    SaveAttenuationList1 = file->addAction("save attenuation list", this, [this] { SaveListClick(); });
    LoadAttenuationList1 = file->addAction("load attenuation list", this, [this] { LoadListClick(); });
    SaveMeasurementData1 = file->addAction("save measurement data", this, [this] { SaveMeasurementDataClick(); });
    Sweep1 = menuBar()->addAction("Sweep", this, [this] { SweepClick(); });
    CalibrateLevel1 = menuBar()->addAction("Calibrate Level", this, [this] { CalibrateLevelClick(); });

    PopupPaint = new QMenu(this);
    PopupPaint->addAction("unzoom", this, [this] { UnzoomClick(); });
    PopupPaint->addAction("fit straight guide line to zoomed range (fixed slope)", this, [this] { FitGuideClick(true); });
    PopupPaint->addAction("fit straight guide line to zoomed range", this, [this] { FitGuideClick(false); });
    QMenu* toMem = PopupPaint->addMenu("data to mem");
    // m is captured by value, so each entry keeps the number it was created with after the loop
    // has moved on.
    for (int m = 1; m <= 4; ++m) toMem->addAction(QString::number(m), this, [this, m] { DataToMemClick(m); });
    PopupPaint->addAction("y-offset mems in zoomed range to match guideline", this, [this] { OffsetMemsToGuideClick(); });
    PopupPaint->addAction("clear y-offsets", this, [this] { ClearOffsetsClick(); });
    QMenu* clear = PopupPaint->addMenu("clear mem");
    for (int m = 1; m <= 4; ++m) clear->addAction(QString::number(m), this, [this, m] { ClearMemClick(m); });
    clear->addAction("all", this, [this] { ClearMemClick(0); });
    PopupPaint->addAction("clear data", this, [this] { ClearDataClick(); });
    QMenu* saveMem = PopupPaint->addMenu("save memory data to file");
    for (int m = 1; m <= 4; ++m) saveMem->addAction(QString::number(m), this, [this, m] { SaveMemoryClick(m); });
    PopupPaint->addAction("save measurement data to file", this, [this] { SaveMeasurementDataClick(); });
    QMenu* load = PopupPaint->addMenu("load data from file to");
    for (int m = 1; m <= 4; ++m) load->addAction("Mem" + QString::number(m), this, [this, m] { LoadDataClick(m); });
    load->addAction("Measurement", this, [this] { LoadDataClick(0); });
    PopupPaint->addAction("Graph to Clipboard", this, [this] { GraphToClipboardClick(); });
    PopupPaint->addAction("Graph to Bitmap", this, [this] { GraphToBitmapClick(); });
    PopupPaint->addAction("Print Graph", this, [this] { PrintGraphClick(); });
    PB->OnContextMenu = [this](QPoint at) { PopupPaint->popup(at); };
}

// ---- What is drawn ---------------------------------------------------------------------------

TPlotRanges TFPSweep::ComputeRanges() const {
    std::array<bool, 4> shown{};
    for (size_t m = 0; m < 4; ++m) shown[m] = Tools.PSMem[m + 1];
    std::optional<std::pair<double, double>> fixed;
    // The typed limits count only while bit 16 of the options is set; otherwise the optional stays
    // empty and the range comes from the data.
    if (Tools.PSSweepPOpts & 16) fixed = std::pair{Tools.PSSweepX1, Tools.PSSweepX2};
    return ComputePlotRanges(Tools.PSweepLevels, Tools.PSweepLastResult, Instrument.MaxTX_Power, Tools.PSweepMems,
                             Tools.PSweepMemRefLevel, shown, Instrument.ShowAttenuation, fixed);
}

TPSweepPlotScene TFPSweep::BuildScene() const {
    TPSweepPlotScene s;
    s.Ranges = ComputeRanges();
    s.Complex = Tools.PSweepResult == PSweepComplexResult;
    s.Relative = Instrument.ShowAttenuation;
    const int32_t opts = Tools.PSSweepPOpts;
    s.Grid = opts & 1;
    s.Points = opts & 2;
    s.Lines = opts & 4;
    s.Guide = opts & 8;
    s.LineWidth = Tools.PS_linewidth;
    s.CaptionRe = Tools.PSSweepCapRe;
    s.CaptionIm = Tools.PSSweepCapIm;
    s.XColor = ToQColor(Tools.PSXColor);
    s.ReColor = ToQColor(Tools.PSColorR);
    s.ImColor = ToQColor(Tools.PSColorI);
    s.GuideColor = ToQColor(Tools.PSColGuide);
    const bool relative = Instrument.ShowAttenuation;
    for (size_t m = 0; m < 4; ++m) {
        // The show flag sits one place higher than the data: the first memory has its entries at
        // index 0 and its flag and colours at index 1. Hidden and empty memories add no series.
        if (!Tools.PSMem[m + 1] || Tools.PSweepMems[m].empty()) continue;
        TPSweepPlotScene::TSeries series;
        for (const TLevelEntry& e : Tools.PSweepMems[m]) {
            // Each memory is placed with the reference level stored along with it, whereas the
            // measurement below uses the current MaxTX_Power. Recalibrating the level therefore
            // does not move a memory on an absolute axis.
            const double x = XValue(e, relative, Tools.PSweepMemRefLevel[m]);
            // The offset is applied to the real part only, and only while drawing. The stored
            // entries stay as measured, so clearing the offset restores the curve exactly.
            series.Re.emplace_back(x, e.Re + Tools.PSweepMemOffset[m]);
            series.Im.emplace_back(x, e.Im);
        }
        series.ReColor = ToQColor(Tools.PSMemColorR[m + 1]);
        series.ImColor = ToQColor(Tools.PSMemColorI[m + 1]);
        s.Series.push_back(std::move(series));
    }
    TPSweepPlotScene::TSeries measurement;
    const TLevelAy& levels = Tools.PSweepLevels;
    // PSweepLastResult is an index, not a count: 4 draws five points and -1 draws none. The second
    // condition protects against a level table that is shorter than the last index suggests.
    for (int64_t i = 0; i <= Tools.PSweepLastResult && i < int64_t(levels.size()); ++i) {
        const double x = XValue(levels[size_t(i)], relative, Instrument.MaxTX_Power);
        measurement.Re.emplace_back(x, levels[size_t(i)].Re);
        measurement.Im.emplace_back(x, levels[size_t(i)].Im);
    }
    measurement.ReColor = s.ReColor;
    measurement.ImColor = s.ImColor;
    s.Series.push_back(std::move(measurement));
    if (s.Guide && Analysis.GuideCompiled()) {
        const auto [x1, x2] = VisibleX();
        // This method is const and so sees Analysis as const; the cast allows the call to GuideAt.
        // The line is sampled at 101 evenly spaced points of the visible range: from -60 to 0, i =
        // 50 gives x = -30.
        auto& analysis = const_cast<TPowerSweepAnalysis&>(Analysis);
        for (int i = 0; i <= 100; ++i) {
            const double x = x1 + (x2 - x1) * i / 100;
            s.GuideLine.emplace_back(x, analysis.GuideAt(x));
        }
    }
    return s;
}

// Drawing the guide, fitting it and shifting memories to it all take their range from here, so
// they agree on what counts as the zoomed part.
std::pair<double, double> TFPSweep::VisibleX() const {
    if (Graph.Zoomed()) {
        const std::array<double, 2> x = Graph.VisibleX();
        // The two ends of the zoomed axis may come in either order; callers rely on the smaller
        // one being first.
        return {std::min(x[0], x[1]), std::max(x[0], x[1])};
    }
    const TPlotRanges r = ComputeRanges();
    return {r.XMin, r.XMax};
}

void TFPSweep::PBPaint(QPainter& painter, QSize size) { RenderPSweepPlot(Graph, painter, size, BuildScene()); }

void TFPSweep::Repaint() { PB->update(); }

// ---- Zoom and guide line ---------------------------------------------------------------------

void TFPSweep::UnzoomClick() {
    Graph.Unzoom();
    Repaint();
}

// Fits over the visible x range and puts the resulting expression into the guide field. If the fit
// fails, the field and the compiled guide stay as they were and only the status text changes.
void TFPSweep::FitGuideClick(bool fixedSlope) {
    const auto [x1, x2] = VisibleX();
    const TGuideFit fit = FitGuideLine(Tools.PSweepLevels, Tools.PSweepLastResult, Instrument.MaxTX_Power,
                                       Instrument.ShowAttenuation, x1, x2, fixedSlope);
    if (fit.Ok) {
        // Marks the text change as the window's own, so handlers that test Filling ignore it. The
        // explicit compile below then takes the new text over.
        Filling = true;
        EGuide->setText(AnsiToQString(fit.Expression));
        Filling = false;
        // This compiles the analysis expression before the guide, so the new guide line takes
        // effect only if the analysis expression is valid too.
        CompileExpressions();
        Repaint();
    }
    ShowStatus(fit.Status);
}

// ---- Memories --------------------------------------------------------------------------------

void TFPSweep::DataToMemClick(int m) {
    if (m < 1 || m > 4) return;
    const size_t k = size_t(m - 1);
    // The reference level is stored with the copy because the entries alone do not fix their
    // absolute position once MaxTX_Power changes.
    Tools.PSweepMemRefLevel[k] = float(Instrument.MaxTX_Power);
    Tools.PSweepMemOffset[k] = 0;
    const TLevelAy& levels = Tools.PSweepLevels;
    // Turns the last index into a count within the table: last index 4 of 10 levels copies 5
    // entries, and -1 copies none, which empties the memory.
    const size_t count = size_t(std::clamp<int64_t>(int64_t(Tools.PSweepLastResult) + 1, 0, int64_t(levels.size())));
    Tools.PSweepMems[k].assign(levels.begin(), levels.begin() + int64_t(count));
    Repaint();
}

void TFPSweep::ClearMemClick(int m) {
    for (int k = 1; k <= 4; ++k) {
        if (m != 0 && m != k) continue;
        Tools.PSweepMems[size_t(k - 1)].clear();
        Tools.PSweepMemOffset[size_t(k - 1)] = 0;
    }
    Repaint();
}

void TFPSweep::ClearDataClick() {
    Graph.Unzoom();
    // Dropping the last index first means no old value counts as a result while the table is
    // rebuilt from the grid and the result list is emptied.
    Tools.PSweepLastResult = -1;
    GridToLevels();
    ClearResults();
    Repaint();
}

void TFPSweep::OffsetMemsToGuideClick() {
    const auto [x1, x2] = VisibleX();
    for (size_t k = 0; k < 4; ++k) {
        // The entries are passed without their present offset, so the answer replaces the old
        // offset instead of adding to it, and repeating the command does not accumulate. Without
        // an answer the memory keeps the offset it had.
        const std::optional<double> offset = MemoryOffsetToGuide(
            Tools.PSweepMems[k], Tools.PSweepMemRefLevel[k], Instrument.ShowAttenuation, x1, x2, Analysis);
        if (offset) Tools.PSweepMemOffset[k] = float(*offset);
    }
    Repaint();
}

void TFPSweep::ClearOffsetsClick() {
    Tools.PSweepMemOffset = {};
    Repaint();
}

void TFPSweep::SaveMemoryClick(int m) {
    if (m < 1 || m > 4) return;
    const size_t k = size_t(m - 1);
    if (Tools.PSweepMems[k].empty()) {
        ShowStatus("Mem " + IntToStr(m) + " empty, nothing to save.");
        return;
    }
    TSaveDialog save;
    save.Filter = "(*.dat)|*.dat";
    save.DefaultExt = "dat";
    if (!save.Execute() || !ConfirmOverwrite(save.FileName)) return;
    std::string error;
    // The entries are written unshifted, with the reference level and offset beside them, so that
    // loading can restore all three.
    if (!WriteFileAtomically(save.FileName,
                             FormatMemoryFile(Tools.PSweepMems[k], Tools.PSweepMemRefLevel[k], Tools.PSweepMemOffset[k]),
                             &error))
        MessageDlg("File " + save.FileName + " could not be written: " + error, mtError, {mbOK});
}

void TFPSweep::LoadDataClick(int m) {
    TOpenDialog open;
    open.Filter = "(*.dat)|*.dat";
    if (!open.Execute()) return;
    std::string bytes;
    bool ok = ReadWholeFile(open.FileName, bytes);
    if (ok && m >= 1 && m <= 4) {
        const size_t k = size_t(m - 1);
        ok = ParseMemoryFile(bytes, Tools.PSweepMems[k], Tools.PSweepMemRefLevel[k], Tools.PSweepMemOffset[k]);
    } else if (ok) {
        // The parser works on local copies of the reference level and last index. They are stored
        // only after it succeeds, so a rejected file does not disturb the calibration.
        double ref = Instrument.MaxTX_Power;
        int32_t last = Tools.PSweepLastResult;
        ok = ParseMeasurementFile(bytes, Tools.PSweepLevels, ref, last);
        if (ok) {
            Instrument.MaxTX_Power = ref;
            Tools.PSweepLastResult = last;
            // LevelsToGrid sets Filling while it writes; without that, the grid's change handler
            // would put PSweepLastResult back to -1 and the loaded results would vanish from the
            // plot.
            LevelsToGrid();
            ClearResults();
            for (int32_t i = 0; i <= last; ++i) ShowResult(i);
            FormResize();
        }
    }
    // A file that cannot be read leaves the data as it was.
    if (!ok) MessageDlg("Error reading file " + open.FileName + ".", mtError, {mbOK});
    Repaint();
}

// ---- Export ----------------------------------------------------------------------------------

void TFPSweep::GraphToClipboardClick() { CopyChartToClipboard(PB->Picture()); }

void TFPSweep::GraphToBitmapClick() {
    TSaveDialog save;
    save.Filter = "Bitmap files (*.bmp)|*.bmp";
    save.DefaultExt = "bmp";
    save.FileName = "*.bmp";
    if (!save.Execute()) return;
    Files.BMPDir = MakeFileMask(save.FileName);
    raise();
    Repaint();
    // The format is named explicitly, so the file is a bitmap whatever extension was typed.
    if (!PB->Render(PB->size()).save(QString::fromStdString(save.FileName), "BMP"))
        MessageDlg("File " + save.FileName + " could not be written.", mtError, {mbOK});
}

void TFPSweep::PrintGraphClick() { PrintChart(PB->Picture(), "Power Sweep"); }

// ---- Plot settings ---------------------------------------------------------------------------

void TFPSweep::ShapeClick(int m, bool imaginary) {
    TColorDialog dialog;
    // A reference into the settings, so the assignment after the dialog changes the stored colour
    // directly and cancelling leaves it alone. m is used as the index itself, so callers pass 1 to
    // 4.
    TColor& color = imaginary ? Tools.PSMemColorI[size_t(m)] : Tools.PSMemColorR[size_t(m)];
    dialog.Color = color;
    if (!dialog.Execute()) return;
    color = TColor(dialog.Color);
    ApplyShapeColors();
    Repaint();
}

void TFPSweep::PlotSettingChange() {
    // While the window fills its controls one by one, storing their state would overwrite settings
    // that have not been shown yet.
    if (Filling) return;
    // The option word is rebuilt from all five boxes on each change; BuildScene and ComputeRanges
    // read the same bits. Grid, lines and fixed range together give 1 + 4 + 16 = 21.
    Tools.PSSweepPOpts = (CBGrid->isChecked() ? 1 : 0) | (CBPoints->isChecked() ? 2 : 0) |
                         (CBLines->isChecked() ? 4 : 0) | (CBGuide->isChecked() ? 8 : 0) | (CFix->isChecked() ? 16 : 0);
    Tools.PSSweepCapRe = QStringToAnsi(Ere->text());
    Tools.PSSweepCapIm = QStringToAnsi(Eim->text());
    Repaint();
}

void TFPSweep::EXChange(QLineEdit* edit) {
    if (Filling) return;
    double value;
    // Text that is not a number leaves the old limit in force and returns the focus to the field.
    if (!TryStrToFloat(QStringToAnsi(edit->text()), value)) {
        ErrorBeep();
        edit->setFocus();
        return;
    }
    (edit == EX1 ? Tools.PSSweepX1 : Tools.PSSweepX2) = value;
    Repaint();
}

void TFPSweep::MemShowChange() {
    if (Filling) return;
    // The check boxes are indexed from 0 and the stored flags from 1.
    for (size_t m = 0; m < 4; ++m) Tools.PSMem[m + 1] = M[m]->isChecked();
    Repaint();
}

}  // namespace quib
