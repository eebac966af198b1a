// app/FormMain.cpp
#include "app/FormMain.h"

#include "app/ShellHooks.h"

#include "calibration/MasterCal.h"
#include "core/DdsHardware.h"
#include "core/InstrumentLevels.h"
#include "core/TraceLabels.h"
#include "core/gui/WindowHelpers.h"
#include "display/gui/FGrid.h"
#include "display/gui/FormMeas.h"
#include "display/traces/TraceModel.h"
#include "files/WriteJobs.h"
#include "instrument/USBDDSHardware.h"
#include "measure/DataSpaces.h"
#include "measure/SweepControl.h"
#include "platform/AnsiText.h"
#include "platform/Messages.h"
#include "platform/WindowPlacement.h"
#include "state/AppState.h"

#include <QGroupBox>
#include <QShowEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace quib {

// Where the level label stands horizontally; only its height follows the window.
constexpr int TXLevelLabelLeft = 100;

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
    Client = new QWidget(this);
    setCentralWidget(Client);
    StatusBar1 = statusBar();

    for (int n = 1; n <= 6; ++n) {
        QLabel* label = new QLabel(Client);
        label->move(20 + 90 * (n - 1), 2);
        TraceSourceLabels[n] = label;
    }

    LPower = new QLabel(Client);
    LPower->setCursor(Qt::PointingHandCursor);
    LPower->move(TXLevelLabelLeft, 0);
    LPower->hide();
    LAtt_qf6t = new QLabel(Client);
    LAtt_qf6t->hide();

    GroupSigGen = new QGroupBox(" Signal Generator ", Client);
    GroupTX = new QGroupBox("Signal Generator RF Level", GroupSigGen);
    GroupTX->move(8, 20);
    LTXL = new QLabel(GroupTX);
    LTXL->move(8, 20);
    LDTXL = new QLabel(GroupTX);
    LDTXL->move(8, 40);
    GroupTX->resize(220, 64);
    GroupSigGen->resize(240, 96);
    GroupSigGen->hide();

    CreateMainMenu();
    CreateSweepControls();
    CreatePowerLevelControls();
    CreateSigGenControls();
    CreateCounterControls();
    CreateCalibrationWindows();
    CreateStateMenus();
    // A change of the point count interpolates the master calibration onto the new grid.
    SetMasterCalActivator(&ActivateMasterCal);
    CreateDiagramControls();
    CreateTraceCommandMenus();
    CreateDataFileCommands();
    CreateExpressionControls();
    CreateModelFitView();
    CreateMarkerCommands();
    // After the marker commands: the caption's menu is theirs.
    CreateDisplayCommandMenus();
    CreateAnnotationCommands();
    CreateSpecTesterCommands();
    CreateScaleMenuDrawing();
    CreateGridOptionsCommands();
    InitScaleMemory();
    CreateShellMenus();
    CreateToolCommands();
    // Its items join the diagram's menu.
    CreateTimeDomainControls();
    // The indicators join the menus and controls made above.
    CreateIndicatorControls();
    CreateKeyPreview();
    // The set-up windows take the range labels, the progress shape and the diagrams as they are.
    CreateSweepSetup();
    CreateLibraryMenus();
    CreateFileShellCommands();
    DisableCommandsWithoutWindow();

    FormMain = this;
    // Windows without a window of their own open over this one.
    InstallWindowPlacement(this);
    // The window's messages: the captured audio, the end of a sweep, the sweep timer's end, and
    // a background file write that failed.
    new TMessageWindow(this, [this](TMessage& message) {
        if (message.Msg == WM_WRITE_FAILED) {
            if (const std::string* text = message.BlockValue<std::string>()) ShowStatus(*text);
            return;
        }
        WindowMessage(message);
    });
    App.MainWindowHandle = GetWindowHandle(this);
    SetMainWindowView(this);
    SetInstrumentView(this);
    SetSweepView(this);
    SetAudioAnalysisView(this);
    SetMarkerView(this);
    SetTraceHint(0);
    UpdateTXLevelLabels();
    CreateRemoteControl();
}

TFormMain::~TFormMain() {
    Destroying = true;
    DetachControls(this);
    DestroyRemoteControl();
    DestroyCalibrationWindows();
    // The state hooks call this window.
    ShellHooks.LoadInstrumentState = nullptr;
    ShellHooks.WriteInstrumentState = nullptr;
    ShellHooks.SaveMemorySpaces = nullptr;
    DestroySetupDialog();
    DestroyFileShellWindows();
    if (MainWindowView() == this) SetMainWindowView(nullptr);
    if (InstrumentView() == this) SetInstrumentView(nullptr);
    if (SweepView() == this) SetSweepView(nullptr);
    if (AudioAnalysisView() == this) SetAudioAnalysisView(nullptr);
    if (MarkerView() == this) SetMarkerView(nullptr);
    if (DisplayWindowsView() == this) SetDisplayWindowsView(nullptr);
    DestroyFormMeas();
    DestroyFGrid();
    if (CalibrationView() == this) SetCalibrationView(nullptr);
    if (TimeDomainView() == this) SetTimeDomainView(nullptr);
    SetCalCommandView(nullptr);
    if (DDSHardware() == &USBDDSHardware()) SetDDSHardware(nullptr);
    if (FormMain == this) {
        FormMain = nullptr;
        App.MainWindowHandle = 0;
    }
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// A control's own visibility, whether or not the window is on screen yet.
static bool IsShown(const QWidget* widget) { return !widget->isHidden(); }

bool TFormMain::SigGenPanelVisible() const { return IsShown(GroupSigGen); }

void TFormMain::ShowTXLevelLabels(const TTXLevelLabels& labels) {
    LPower->setVisible(labels.TXLabelVisible);
    LAtt_qf6t->setVisible(labels.QF6TLabelVisible);
    // The status bar lies outside the client area, so its bottom edge is directly above it.
    const int bottom = Client->height();
    if (labels.QF6TFamily) {
        LAtt_qf6t->setText(AnsiToQString(labels.QF6TCaption));
        LAtt_qf6t->adjustSize();
        LAtt_qf6t->move(0, bottom - LAtt_qf6t->height());
        return;
    }
    LPower->setText(AnsiToQString(labels.TXCaption));
    LPower->setToolTip(AnsiToQString(labels.TXHint));
    LPower->adjustSize();
    LPower->move(LPower->x(), bottom - LPower->height());
    LTXL->setText(AnsiToQString(labels.SigGenLevelCaption));
    LTXL->adjustSize();
    LDTXL->setText(AnsiToQString(labels.SigGenCodeCaption));
    LDTXL->adjustSize();
}

void TFormMain::SetTraceCaptionHint(int32_t trace, const std::string& hint) {
    if (trace < 1 || trace > 6) return;
    TraceSourceLabels[trace]->setToolTip(AnsiToQString(hint));
}

}  // namespace quib
