// calibration/gui/USlidingLoad.cpp
#include "calibration/gui/USlidingLoad.h"

#include "calibration/SlidingLoad.h"
#include "calibration/gui/FormCalFull.h"
#include "calibration/gui/XYGraphics.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "files/DataFileReader.h"
#include "platform/AnsiText.h"
#include "platform/Messages.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QSlider>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <bit>
#include <cmath>

namespace quib {

namespace {

// The main window's frequency marker line (wParam 1 show at the frequency, 0 remove).
constexpr uint32_t WM_FREQUENCY_MARKER = WM_USER + 10;
constexpr const char* SLDFilter = "sliding load data (*.sld)|*.sld";
// AutoSave and AutoLoad use this one name in the program folder, whichever port the window was
// opened for.
constexpr const char* AutoSaveName = "QUIB.sld";

std::string FormatG3(double x) { return Format("%5.3g", {x}); }

// Gives the list of sweeps of the current direction: SlidingLoadPort 1 picks entry 1, any other
// value entry 0. The reference points into the shared calibration state, so adding or clearing
// here changes what the next window will find. SlidingLoadPort must be set before the first call,
// which CreateForPort takes care of.
std::vector<TComplexArray>& Positions() {
    return Calibration.SlidingLoadData[Calibration.SlidingLoadPort == 1 ? 1 : 0];
}

// Takes the text from the last dot on, dot included: "A.B.S1P" gives ".s1p". A name without a dot
// gives an empty string, which matches no known extension.
std::string LowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : LowerCaseAscii(name.substr(dot));
}

}  // namespace

// Builds widgets, menus and connections only. The saved settings and measurements are brought in
// afterwards by CreateForPort and FormCreate, so a window made by the constructor alone has no fit
// arrays and no axis limits yet.
TFSlidingLoad::TFSlidingLoad(QWidget* owner) : QMainWindow(owner) {
    // Closing the window also deletes it, so the owner must not keep using a pointer to it after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    G = new TXYGraphics;
    G->X_Caption = "Real";
    G->Y_Left_Caption = "Imaginary";
    G->X_Color = G->Y_Left_Color = clBlue;
    // With automatic ranges off, the axis limits come from the zoom slider through TSChange.
    G->X_Auto = G->Y_Left_Auto = false;
    G->XY_LeftPerCent = 10;
    G->XY_RightPerCent = 90;
    G->XY_TopPerCent = 10;
    G->XY_BottomPerCent = 80;
    G->XY_LeftPixels = 16;
    G->XY_SymbolSize = 8;
    G->setMinimumSize(200, 200);
    T = new QSlider(Qt::Horizontal);
    T->setTickPosition(QSlider::NoTicks);
    TS = new QSlider(Qt::Vertical);
    // TSChange turns these values into axis limits from 10 (at -10) down to 0.001 (at 30).
    TS->setRange(-10, 30);
    SB = new QStatusBar;
    setStatusBar(SB);
    QWidget* client = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(client);
    QHBoxLayout* row = new QHBoxLayout;
    row->addWidget(G, 1);
    row->addWidget(TS);
    column->addLayout(row, 1);
    column->addWidget(T);
    setCentralWidget(client);

    QMenu* file = menuBar()->addMenu("File");
    Save = file->addAction("Save ALL Measurements to sld-file");
    Load = file->addAction("Load Measurements from sld-file");
    file->addSeparator();
    SaveS1P = file->addAction("Save current Measurements to S1P-Files");
    LoadS1P = file->addAction("Load S1P-File(s)");
    file->addSeparator();
    QAction* close1 = file->addAction("Close");
    QMenu* settings = menuBar()->addMenu("Settings");
    Grid = settings->addAction("Show Grid");
    settings->addSeparator();
    CAuto = settings->addAction("Autoscale");
    Autocopy = settings->addAction("Auto-Copy C, R, Err => Mem8-10");
    AutosaveAutoload = settings->addAction("Autosave/Autoload Data");
    // Qt flips a checkable action before it emits triggered, so the click handlers read the new
    // state with isChecked().
    for (QAction* a : {Grid, CAuto, Autocopy, AutosaveAutoload}) a->setCheckable(true);
    QMenu* data = menuBar()->addMenu("Data");
    CopyRErr = data->addAction("Copy C, R, Err => Mem8-10");
    QMenu* clear = data->addMenu("Clear");
    Last1 = clear->addAction("Last");
    All1 = clear->addAction("All");
    Sweep1 = menuBar()->addAction("Sweep");
    Apply1 = menuBar()->addAction("Apply");

    connect(Save, &QAction::triggered, this, [this] { SaveClick(); });
    connect(Load, &QAction::triggered, this, [this] { LoadClick(); });
    connect(SaveS1P, &QAction::triggered, this, [this] { SaveS1PClick(); });
    connect(LoadS1P, &QAction::triggered, this, [this] { LoadS1PClick(); });
    connect(close1, &QAction::triggered, this, [this] { close(); });
    connect(Grid, &QAction::triggered, this, [this] { GridClick(); });
    connect(CAuto, &QAction::triggered, this, [this] { CAutoClick(); });
    connect(Autocopy, &QAction::triggered, this, [this] { AutocopyClick(); });
    connect(AutosaveAutoload, &QAction::triggered, this, [this] { AutosaveAutoloadClick(); });
    connect(CopyRErr, &QAction::triggered, this, [this] { CopyRErrClick(); });
    connect(Last1, &QAction::triggered, this, [this] { Last1Click(); });
    connect(All1, &QAction::triggered, this, [this] { All1Click(); });
    connect(Sweep1, &QAction::triggered, this, [this] { Sweep1Click(); });
    connect(Apply1, &QAction::triggered, this, [this] { Apply1Click(); });
    // From here on a change of either slider redraws the chart, which is why CreateForPort blocks
    // the signals while it sets the start values.
    connect(T, &QSlider::valueChanged, this, [this] { TChange(); });
    connect(TS, &QSlider::valueChanged, this, [this] { TSChange(); });

    OpenSLD.Filter = SaveSLD.Filter = SLDFilter;
    OpenSLD.DefaultExt = SaveSLD.DefaultExt = "sld";
    OpenSLD.Title = "Load Sliding Load Measurements";
    SaveSLD.Title = "Save Sliding Load Measurements";
    OpenS1P.Filter = "Touchstone s1p (*.s1p)|*.s1p";
    OpenS1P.DefaultExt = "s1p";
    OpenS1P.Title = "Load S1P-File";
    SaveS1PDlg.Filter = "Touchstone (*.s1p)|*.s1p";
    SaveS1PDlg.DefaultExt = "s1p";
    SaveS1PDlg.Title = "Save current Measurements to S1P-Files";

    // Only WM_USER is handled: it reports that the sweep started by Sweep1Click has finished.
    Messages = new TMessageWindow(this, [this](TMessage& message) {
        if (message.Msg == WM_USER) WMSweepDone(message);
    });
}

// Opens the window in a fixed order: the port is stored first because Positions() and the fit
// depend on it, then the sliders get their saved values, then FormCreate fills the arrays and
// draws. SlidingLoadForm is set only after FormCreate has run.
TFSlidingLoad* TFSlidingLoad::CreateForPort(QWidget* owner, int32_t port2) {
    TFSlidingLoad* form = new TFSlidingLoad(owner);
    TCalibrationState& c = Calibration;
    c.SlidingLoadPort = port2 != 0 ? 1 : 0;
    form->setWindowTitle(c.SlidingLoadPort == 1 ? "QX7MRL Sliding Load Utility: Port 2"
                                                : "QX7MRL Sliding Load Utility: Port 1");
    // Without the block, setting the sliders would run TChange and TSChange before FormCreate has
    // sized the arrays for the current sweep.
    const bool updating = form->T->blockSignals(true);
    // The maximum must be set before the value, since a slider limits its value to its range. A
    // saved point 150 with a sweep of 101 points becomes 100.
    form->T->setMaximum(std::max(Sweep.NumPoints - 1, 0));
    form->T->setValue(c.SlidingLoadPointPos);
    form->TS->blockSignals(true);
    form->TS->setValue(c.SlidingLoadZoomPos);
    form->TS->blockSignals(false);
    form->T->blockSignals(updating);
    form->FormCreate();
    SlidingLoadForm = form;
    return form;
}

// Runs FormClose when the window is destroyed without a close event. The sliders it reads still
// exist here, because Qt deletes child widgets later, in the base class destructor. The global
// pointer is cleared only if it still means this window.
TFSlidingLoad::~TFSlidingLoad() {
    if (!Closing) FormClose();
    if (SlidingLoadForm == this) SlidingLoadForm = nullptr;
}

uint32_t TFSlidingLoad::Handle() const { return Messages->Handle(); }

// Brings the saved settings into the menus and the chart, sizes the shared arrays to the current
// sweep, fits what was measured earlier and then loads the automatic file if that is switched on.
void TFSlidingLoad::FormCreate() {
    TCalibrationState& c = Calibration;
    ApplyWindowBounds(this, Files.WindowBounds[wtSLF]);
    Grid->setChecked(c.SlidingLoadShowGrid);
    CAuto->setChecked(c.SlidingLoadAutoScale);
    Autocopy->setChecked(c.SlidingLoadAutoCopy);
    AutosaveAutoload->setChecked(c.SlidingLoadAutoSave);
    G->SetGrids(c.SlidingLoadShowGrid, c.SlidingLoadShowGrid, false);
    G->X_Auto = G->Y_Left_Auto = c.SlidingLoadAutoScale;
    // A negative point count is raised to 0 before the conversion, which would otherwise turn it
    // into a huge unsigned size.
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    c.SlidingLoadFreqMHz.assign(n, 0);
    c.SlidingLoadCentre.assign(n, TComplex{});
    c.SlidingLoadRadius.assign(n, 0);
    c.SlidingLoadRmsError.assign(n, 0);
    // Positions kept from an earlier sweep are cut or padded to the present number of points, so
    // one index means the same point in each array.
    for (TComplexArray& position : Positions()) position.resize(n);
    // Converts Hz to MHz, so 1500000000 becomes 1500. Points without a frequency keep the 0
    // assigned above.
    for (size_t i = 0; i < n && i < Sweep.Frequencies.size(); ++i) c.SlidingLoadFreqMHz[i] = Sweep.Frequencies[i] * 1e-6;
    // The qualified name calls the calibration function. The member FitAll has the same name and
    // would return at once when there are no positions.
    quib::FitAll(c.SlidingLoadPort);
    // Sets the axis limits from the slider unless autoscale is on, then draws the selected point
    // through TChange.
    TSChange();
    if (c.SlidingLoadAutoSave) AutoLoad();
    setAcceptDrops(true);
    KeepOnScreen(this);
}

// Saves what the next window needs and gives control back to the Full Calibration window. It must
// run once per window: Closing is set first, and both closeEvent and the destructor test it.
// AutoSave, the slider values and the bounds are all read while the widgets still exist.
void TFSlidingLoad::FormClose() {
    Closing = true;
    TCalibrationState& c = Calibration;
    Files.WindowBounds[wtSLF] = WindowBoundsOf(this);
    if (c.SlidingLoadAutoSave) AutoSave();
    setAcceptDrops(false);
    PostMessage(App.MainWindowHandle, WM_FREQUENCY_MARKER, 0, 0);
    c.SlidingLoadPointPos = T->value();
    c.SlidingLoadZoomPos = TS->value();
    if (FormCalFull) FormCalFull->EnableCalibrationWindow(true, false);
}

void TFSlidingLoad::closeEvent(QCloseEvent* event) {
    if (!Closing) FormClose();
    event->accept();
}

void TFSlidingLoad::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The common step after a position was added, removed or loaded. The fit comes before the optional
// copy, so the copy follows the new circles and not those of the earlier set.
void TFSlidingLoad::AfterPositionsChanged() {
    FitAll();
    if (Calibration.SlidingLoadAutoCopy) CopyRErrClick();
}

// Takes over a finished sweep. The raw values arrive in SlidingLoadCentre, the same array that
// holds the fitted centres, so they must be copied out before AfterPositionsChanged starts the
// next fit. If that array is shorter than the sweep, the remaining points keep their default
// value.
void TFSlidingLoad::WMSweepDone(TMessage&) {
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    TComplexArray position(n);
    std::copy_n(Calibration.SlidingLoadCentre.begin(), std::min(n, Calibration.SlidingLoadCentre.size()), position.begin());
    Positions().push_back(std::move(position));
    AfterPositionsChanged();
    // Written last, because the fit ends in TChange, which puts its own text in the status bar.
    SB->showMessage(AnsiToQString("Position " + IntToStr(int64_t(Positions().size())) + " measured"));
}

// Only starts the measurement. The result comes back later through the message window to
// WMSweepDone. Without a Full Calibration window nothing happens.
void TFSlidingLoad::Sweep1Click() {
    if (FormCalFull) FormCalFull->MeasureSlidingLoad(true);
}

// Refits the current port and redraws. With no positions it returns early, leaving the earlier
// results and the chart untouched.
void TFSlidingLoad::FitAll() {
    if (Positions().empty()) return;
    quib::FitAll(Calibration.SlidingLoadPort);
    T->setMaximum(std::max(Sweep.NumPoints - 1, 0));
    // Called directly because setMaximum makes the slider report a change only if its value had to
    // be lowered.
    TChange();
}

// Shows the point under the slider in the status bar and the chart, and moves the main window's
// marker to its frequency. Each result array is checked for its own length, and a missing entry
// counts as 0.
void TFSlidingLoad::TChange() {
    const TCalibrationState& c = Calibration;
    const int32_t p = T->value();
    // The first position stands for the sweep length. Without positions nothing is drawn and no
    // marker is sent.
    if (Positions().empty() || p < 0 || static_cast<size_t>(p) >= Positions().front().size()) return;
    const size_t i = static_cast<size_t>(p);
    const double mhz = i < c.SlidingLoadFreqMHz.size() ? c.SlidingLoadFreqMHz[i] : 0;
    const TComplex centre = i < c.SlidingLoadCentre.size() ? c.SlidingLoadCentre[i] : TComplex{};
    const double error = i < c.SlidingLoadRmsError.size() ? c.SlidingLoadRmsError[i] : 0;
    SB->showMessage(AnsiToQString("n = " + IntToStr(p) + "  freq  = " + FloatToStr(mhz) + " MHz" + "  S0    = " +
                                  FormatG3(centre.Re) + " j* " + FormatG3(centre.Im) + "  rms error = " + FormatG3(error)));
    ShowPoint(p);
    // The message parameter carries the bits of a 32-bit float, not a rounded integer: 1 MHz
    // travels as 0x49742400. A float has 24 significant bits, so around 1.3 GHz the frequency is
    // passed in steps of 128 Hz.
    const float hz = static_cast<float>(mhz * 1e6);
    PostMessage(App.MainWindowHandle, WM_FREQUENCY_MARKER, 1, static_cast<intptr_t>(std::bit_cast<uint32_t>(hz)));
}

// Rebuilds the chart for one point: the measured values as open circles, the fitted centre as a
// filled disc, the fitted circle, and a circle whose radius is the rms error.
void TFSlidingLoad::ShowPoint(int32_t p) {
    const TCalibrationState& c = Calibration;
    const size_t i = static_cast<size_t>(std::max(p, 0));
    // Removing all traces makes the new ones start at index 0, which the fixed indices 0 to 3
    // below rely on.
    G->ClearTraces();
    G->XY_SymbolSize = 20;
    TPointArray positions;
    for (const TComplexArray& position : Positions())
        if (i < position.size()) positions.push_back({position[i].Re, position[i].Im});
    const TComplex centre = i < c.SlidingLoadCentre.size() ? c.SlidingLoadCentre[i] : TComplex{};
    const double radius = i < c.SlidingLoadRadius.size() ? c.SlidingLoadRadius[i] : 0;
    const double error = i < c.SlidingLoadRmsError.size() ? c.SlidingLoadRmsError[i] : 0;
    // Makes 201 points in steps of 1.8 degrees. The last one repeats the first, so the line
    // closes; k = 50 gives the point straight above the centre. A radius of 0 puts them all on the
    // centre.
    const auto circle = [&centre](double r) {
        TPointArray points;
        for (int k = 0; k <= 200; ++k) {
            const double a = k * 2 * M_PI / 200;
            points.push_back({centre.Re + r * std::cos(a), centre.Im + r * std::sin(a)});
        }
        return points;
    };
    G->AddTrace(false, clBlack, positions);
    G->SetTraceStyle(0, clBlack, false, 1, false, true, true);
    G->AddTrace(false, clRed, {{centre.Re, centre.Im}});
    G->SetTraceStyle(1, clRed, false, 7, false, true, true);
    G->AddTrace(false, clGreen, circle(radius));
    G->SetTraceStyle(2, clGreen, false, 1, true, false, true);
    G->AddTrace(false, clRed, circle(error));
    G->SetTraceStyle(3, clRed, false, 1, true, false, true);
}

void TFSlidingLoad::TSChange() {
    if (!Calibration.SlidingLoadAutoScale) {
        const double a = std::pow(10.0, -TS->value() / 10.0);
        G->X_0 = G->Y_Left_0 = -a;
        G->X_1 = G->Y_Left_1 = a;
        // Needed for an empty chart, where TChange returns without drawing.
        G->update();
    }
    TChange();
}

// An empty text from SlidingLoadShortfall means the centres can be applied. Otherwise the text is
// shown and the window stays open so that more positions can be measured.
void TFSlidingLoad::Apply1Click() {
    const std::string shortfall = SlidingLoadShortfall(Calibration.SlidingLoadPort);
    if (!shortfall.empty()) {
        ShowMessage(shortfall);
        return;
    }
    ApplySlidingLoad(Sweep.MeasDirection);
    close();
}

void TFSlidingLoad::CopyRErrClick() { CopySlidingLoadToMemories(); }

// Removes the newest position of the current port. When that was the only one, the chart is
// cleared and neither a fit nor a copy follows.
void TFSlidingLoad::Last1Click() {
    std::vector<TComplexArray>& positions = Positions();
    if (positions.empty()) return;
    positions.pop_back();
    if (positions.empty()) {
        G->ClearTraces();
        return;
    }
    AfterPositionsChanged();
}

void TFSlidingLoad::All1Click() {
    Positions().clear();
    G->ClearTraces();
}

void TFSlidingLoad::GridClick() {
    Calibration.SlidingLoadShowGrid = Grid->isChecked();
    G->SetGrids(Grid->isChecked(), Grid->isChecked(), false);
}

// The setting must be stored before TSChange, which reads it. Switching autoscale off this way
// brings back the limits of the zoom slider.
void TFSlidingLoad::CAutoClick() {
    Calibration.SlidingLoadAutoScale = CAuto->isChecked();
    G->X_Auto = G->Y_Left_Auto = CAuto->isChecked();
    TSChange();
}

void TFSlidingLoad::AutocopyClick() { Calibration.SlidingLoadAutoCopy = Autocopy->isChecked(); }

// Takes effect the next time a window opens (load) or this one closes (save).
void TFSlidingLoad::AutosaveAutoloadClick() { Calibration.SlidingLoadAutoSave = AutosaveAutoload->isChecked(); }

void TFSlidingLoad::SaveClick() {
    SaveSLD.FileName.clear();
    if (!SaveSLD.Execute() || SaveSLD.FileName.empty()) return;
    if (!SaveSLDFile(SaveSLD.FileName)) MessageDlg("The file " + SaveSLD.FileName + " could not be written.", mtError, {mbOK});
}

void TFSlidingLoad::LoadClick() {
    OpenSLD.FileName.clear();
    if (!OpenSLD.Execute() || OpenSLD.FileName.empty()) return;
    LoadSLDFile(OpenSLD.FileName, true);
}

void TFSlidingLoad::AutoSave() { SaveSLDFile(ProgramFolder() + AutoSaveName); }

// Passes false so that an automatic file that does not match the current sweep does not bring up a
// message while the window opens.
void TFSlidingLoad::AutoLoad() { LoadSLDFile(ProgramFolder() + AutoSaveName, false); }

// Has three outcomes: an accepted file is fitted and drawn, a file with a mismatch text clears the
// chart and shows the text if wanted, and any other failure returns false with the chart left as
// it is.
bool TFSlidingLoad::LoadSLDFile(const std::string& fileName, bool showErrors) {
    const TSLDLoad load = quib::LoadSLDFile(fileName, TSLDCheck::Full);
    if (load.Accepted) {
        AfterPositionsChanged();
        return true;
    }
    if (!load.Mismatch.empty()) {
        if (showErrors) ShowMessage(load.Mismatch);
        G->ClearTraces();
    }
    return false;
}

// Asks for the GridOnly check where the menu uses Full. A rejected file leaves the chart as it
// was.
void TFSlidingLoad::LoadDroppedSLD(const std::string& fileName) {
    const TSLDLoad load = quib::LoadSLDFile(fileName, TSLDCheck::GridOnly);
    if (load.Accepted)
        AfterPositionsChanged();
    else if (!load.Mismatch.empty())
        ShowMessage(load.Mismatch);
}

// Reads the file into the sweep data and appends it as one more position. The caller must run
// AfterPositionsChanged afterwards, as no fit is made here.
bool TFSlidingLoad::LoadS1PFile(const std::string& fileName) {
    std::string name = fileName;
    if (!ReadDataFile(OnePortFile, 1, name)) return false;
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    TComplexArray position(n);
    // The values are taken from the second block of n entries: with 101 points, point 0 is entry
    // 101 and point 100 is entry 201. Entries beyond the end stay at their default value.
    for (size_t i = 0; i < n && n + i < Sweep.DataSpaces.size(); ++i) position[i] = Sweep.DataSpaces[n + i];
    Positions().push_back(std::move(position));
    TCalibrationState& c = Calibration;
    c.SlidingLoadFreqMHz.assign(n, 0);
    for (size_t i = 0; i < n && i < Sweep.Frequencies.size(); ++i) c.SlidingLoadFreqMHz[i] = Sweep.Frequencies[i] * 1e-6;
    return true;
}

void TFSlidingLoad::LoadS1PClick() {
    OpenS1P.FileName.clear();
    if (!OpenS1P.Execute() || OpenS1P.FileName.empty()) return;
    if (LoadS1PFile(OpenS1P.FileName)) AfterPositionsChanged();
}

void TFSlidingLoad::SaveS1PClick() {
    SaveS1PDlg.FileName.clear();
    if (!SaveS1PDlg.Execute() || SaveS1PDlg.FileName.empty()) return;
    if (!SaveSlidingLoadS1P(SaveS1PDlg.FileName))
        MessageDlg("The files of " + SaveS1PDlg.FileName + " could not all be written.", mtError, {mbOK});
}

// Files are handled in the order given. Each s1p file adds a position and is fitted at once, so
// dropping three of them runs three fits.
void TFSlidingLoad::WMDropFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        const std::string ext = LowerExtension(file);
        if (ext == ".s1p") {
            if (LoadS1PFile(file)) AfterPositionsChanged();
        } else if (ext == ".sld") {
            LoadDroppedSLD(file);
        }
    }
}

void TFSlidingLoad::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFSlidingLoad::dropEvent(QDropEvent* event) {
    std::vector<std::string> files;
    // Addresses that are not local files are skipped, since the readers take file names.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    event->acceptProposedAction();
    WMDropFiles(files);
}

}  // namespace quib
