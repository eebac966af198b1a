// The main window's smaller commands: the shell's menu items and label menus, the external
// tools, the links, the help, the two-port buffer, leaving zoom mode, the export shortcuts,
// "Enforce Sweep", the presets and the debug file.
#include "app/FormMain.h"

#include "app/MainCommands.h"
#include "calibration/gui/UPort.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/Help.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "display/diagrams/DiagramZoom.h"
#include "files/DataExport.h"
#include "instrument/PostProcessLibrary.h"
#include "platform/AnsiText.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>

namespace quib {

namespace {

// Double clicks on the status bar and the port extensions label.
class TShellClicks final : public QObject {
public:
    // The form is both parent and reference target, so the filter is deleted with the form.
    explicit TShellClicks(TFormMain& form) : QObject(&form), Form(form) {}
    // One filter serves three widgets and tells them apart by comparing the watched pointer. It
    // consumes nothing: each event goes on to the base class, so the widgets still see their
    // clicks.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (watched == Form.StatusBar1) Form.StatusBar1DblClick();
            if (watched == Form.LabelDel) Form.LPExtsDblClick();
        }
        // The event type is tested first because the cast to QMouseEvent is valid only for mouse
        // events. The left-button test keeps other buttons from switching the direction. A double
        // click brings two releases and therefore two calls.
        if (event->type() == QEvent::MouseButtonRelease && watched == Form.LabelDir &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Form.LabelDirClick();
        return QObject::eventFilter(watched, event);
    }

private:
    TFormMain& Form;
};

// A label's menu on its right-click.
void AttachMenu(QWidget* label, QMenu* menu) {
    // Qt emits customContextMenuRequested only under this policy. The signal's position is
    // relative to the label, while popup() expects screen coordinates, hence the mapping. With the
    // menu as context object, the connection ends when either of the two is deleted.
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(label, &QWidget::customContextMenuRequested, menu,
                     [label, menu](const QPoint& at) { menu->popup(label->mapToGlobal(at)); });
}

// Asked by DispClick before any of the presets, whichever kind was chosen, so the text has to
// cover them all.
const char* const PresetQuestion =
    "Preset will clean up your QUIB installation folder and terminate the QUIB software.\r"
    "If you have user files in the installation folder, save them NOW to some other location, else they "
    "may be LOST.\r"
    "The preset effect will be seen as soon as you restart the QUIB application.\r"
    "You may have to redo the instrument setup (in case of selected preset options \"Hardware\" or \"FULL\")"
    "\r\rDo you want to proceed?";

}  // namespace

// Runs once, after the main menu's fixed items and the indicator labels exist, since it inserts
// next to the former and attaches menus to the latter. UpdateToolMenus and EnforceClick use the
// items made here without a null test, so they must not run earlier.
void TFormMain::CreateShellMenus() {
    // File.
    SaveScreen = new QMenu("SaveScreen", this);
    // SaveScreen and Print are both inserted before Exit, so they end up directly above it in this
    // order.
    File1->insertMenu(Exit1, SaveScreen);
    SaveScreen1 = SaveScreen->addAction("to &File", this, [this] { SaveScreen1Click(); });
    SaveScreen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    oClipBoard1 = SaveScreen->addAction("to &Clipboard", this, [this] { oClipBoard1Click(); });
    oClipBoard1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Print1 = new QAction("&Print", this);
    File1->insertAction(Exit1, Print1);
    Print1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
    // Slot 0 is a filler that makes the index the menu position 1 to 4. The value handed on comes
    // from presetKinds and is not always that position: the fourth item, FULL, passes 255.
    const char* const presets[5] = {"", "Display etc.", "Hardware settings only", "Multipliers", "FULL"};
    const int32_t presetKinds[5] = {0, 1, 2, 3, 255};
    for (size_t i = 1; i <= 4; ++i) {
        // Copied into the lambda by value, since the local table no longer exists when the item is
        // clicked.
        const int32_t kind = presetKinds[i];
        PresetItems[i] = Preset1->addAction(presets[i], this, [this, kind] { DispClick(kind); });
    }

    // Measure.
    const char* const enforceNames[6] = {"none", "S21", "S11", "S12", "S22", "all"};
    // The position in enforceNames is the item number that EnforceSweepMaskAfter and
    // EnforceItemChecked receive, so reordering the names would change what each item does.
    for (int32_t i = 0; i < 6; ++i) {
        EnforceItems[size_t(i)] = EnforceSweep1->addAction(enforceNames[i], this, [this, i] { EnforceClick(i); });
        EnforceItems[size_t(i)]->setCheckable(true);
    }

    CreateModeMenus();

    // Tools.
    Tools1->addSeparator();
    // The null entry at index 0 lets the tool number serve as index in toolHandlers, CustomTools
    // and Tools.ToolTable alike. The loop starts at 1 and never connects it.
    const std::array<void (TFormMain::*)(), 5> toolHandlers{nullptr, &TFormMain::custom11Click, &TFormMain::custom21Click,
                                                            &TFormMain::custom31Click, &TFormMain::custom41Click};
    for (size_t n = 1; n <= 4; ++n) {
        CustomTools[n] = Tools1->addAction("custom" + QString::number(n), this, toolHandlers[n]);
        // Hidden under a provisional name until UpdateToolMenus applies the tool table's name and
        // On state.
        CustomTools[n]->setVisible(false);
    }
    connect(CopyDisplayDatatoS2PBuffer1, &QAction::triggered, this, [this] { CopyDisplayDatatoS2PBuffer1Click(); });
    connect(Restoreu1, &QAction::triggered, this, [this] { Restoreu1Click(); });

    // Help and the links.
    Help2 = new QAction("&Help", this);
    Help1->insertAction(About1, Help2);
    connect(Help2, &QAction::triggered, this, [this] { Help2Click(); });
    SoftwareUpdates1 = Help1->addMenu("Software Updates");
    AutoSoft = SoftwareUpdates1->addAction("Auto-check for updates upon program start", this, [this] { AutoSoftClick(); });
    AutoSoft->setCheckable(true);
    // setChecked does not emit triggered, so this only shows the stored setting and does not run
    // AutoSoftClick.
    AutoSoft->setChecked(App.AutoCheckSoft);
    // Alt+H is the help's; the links' menu takes the E.
    Home2 = menuBar()->addMenu("Hom&e");
    // The link items are created empty and hidden, each bound to its index into Core.LinkList. The
    // text and visibility have to be set once the links are known, and the same goes for the menu
    // itself, which is hidden below.
    for (size_t i = 0; i < LinkItems.size(); ++i) {
        LinkItems[i] = Home2->addAction(QString(), this, [this, i] { Home1Click(int32_t(i)); });
        LinkItems[i]->setVisible(false);
    }
    Home2->menuAction()->setVisible(false);

    // Zoom: leaving it from the main menu and from the diagram's menu.
    LeaveZoomModekeepallScales1 =
        new QAction("Leave Zoom Mode, keep &all Scales", this);
    // Placed directly before the existing unzoomkeepy item.
    Diagrams1->insertAction(unzoomkeepy, LeaveZoomModekeepallScales1);
    connect(LeaveZoomModekeepallScales1, &QAction::triggered, this, [this] { LeaveZoomModekeepallScalesClick(); });

    // The indicators' menus.
    PopupDebug = new QMenu(this);
    dbgoff = PopupDebug->addAction("deactivate and rename debug file to debug.bak", this, [this] { dbgoffClick(); });
    // Each of the following indicator menus belongs to the form and opens on a right-click on its
    // label; AttachMenu only connects the two and takes no ownership.
    AttachMenu(LDebug, PopupDebug);
    PopupPost = new QMenu(this);
    off4 = PopupPost->addAction("Off", this, [this] { off4Click(); });
    AttachMenu(LPost, PopupPost);
    PopupOffset = new QMenu(this);
    frequencyoffsetmodeOFF =
        PopupOffset->addAction("frequency offset mode OFF", this, [this] { frequencyoffsetmodeOFFClick(); });
    AttachMenu(LOffset, PopupOffset);
    PopupLogging = new QMenu(this);
    Off2 = PopupLogging->addAction("Off", this, [this] { Off2Click(); });
    AttachMenu(LLogging, PopupLogging);
    PopupTemp = new QMenu(this);
    Off6 = PopupTemp->addAction("Off", this, [this] { Off6Click(); });
    AttachMenu(LTemp, PopupTemp);
    PopupDelay = new QMenu(this);
    DelayOff1 = PopupDelay->addAction("Delay Off", this, [this] { DelayOff1Click(); });
    FormPortDelayValuesONOFF1 =
        PopupDelay->addAction("Delay Values ON/OFF", this, [this] { FormPortDelayValuesONOFF1Click(); });
    AttachMenu(LabelDel, PopupDelay);
    // One object is installed on all three widgets. It is parented to the form, so no pointer has
    // to be kept.
    auto* clicks = new TShellClicks(*this);
    StatusBar1->installEventFilter(clicks);
    LabelDel->installEventFilter(clicks);
    LabelDir->installEventFilter(clicks);
    LabelDir->setToolTip(QStringLiteral("click to change measurement direction"));
}

// ---- Tools, links, help ------------------------------------------------------------------------

void TFormMain::UpdateToolMenus() {
    // The matching tool and the two buffer commands share a single switch, so they appear and
    // vanish together.
    MatchingTool1->setVisible(Tools.MatcherOn);
    Restoreu1->setVisible(Tools.MatcherOn);
    CopyDisplayDatatoS2PBuffer1->setVisible(Tools.MatcherOn);
    // The calculator's item may not have been created, which is why it alone is tested for null.
    if (ComplexCalculator1) ComplexCalculator1->setVisible(Tools.CalculatorOn);
    // Row n of the tool table belongs to item n for n from 1 to 4; row 0 is not used here. The
    // text is set even for a hidden tool, so its name is right once it is switched on.
    for (size_t n = 1; n <= 4; ++n) {
        CustomTools[n]->setVisible(Tools.ToolTable[n].On);
        CustomTools[n]->setText(AnsiToQString(Tools.ToolTable[n].Name));
    }
}

void TFormMain::RunExternalTool(int32_t n) {
    // Numbers outside 1 to 4 are ignored without a message; this also protects the table access
    // below.
    if (n < 1 || n > 4) return;
    std::string error;
    // quib:: selects the free function, because the member of the same name hides it inside this
    // class. On failure it has filled in the error text that is shown here.
    if (!quib::RunExternalTool(Tools.ToolTable[size_t(n)], error)) MessageBox(error, "Error", MB_OK | MB_ICONERROR);
}

void TFormMain::Home1Click(int32_t link) {
    // With three links in the list, 0 to 2 open their address, while 3 or a negative number does
    // nothing.
    if (link >= 0 && size_t(link) < Core.LinkList.size()) OpenWithDesktop(Core.LinkList[size_t(link)].URL);
}

void TFormMain::Help2Click() {
    // Mode 2 is settled entirely in this block: a missing or unset PDF ends in the message and
    // does not fall back to the viewer.
    if (Core.HelpMode == 2) {
        if (!Core.HelpPDFPath.empty() && CheckFileExists(Core.HelpPDFPath)) {
            RunAndWait(Core.HelpPDFPath);
            return;
        }
        ShowMessage("Error:\rNo pdf help file specified or pdf help file not found.\rGo to \"Help-Configure Help\" and "
                    "select an appropriate file.");
        return;
    }
    // The manual in a form the desktop shows (there is no help viewer of the old kind).
    if (Core.HelpMode == 1 && !Core.HelpViewerPath.empty() && CheckFileExists(Core.HelpViewerPath) &&
        OpenWithDesktop(Core.HelpViewerPath))
        return;
    // Reached when the mode is neither 1 nor 2, when the viewer path is empty or its file is
    // missing, and when the desktop could not open the file.
    ShowMessage("Error:\rNo help viewer specified or help viewer not found.\rGo to \"Help-Configure Help\" and select "
                "an appropriate viewer.");
}

// ---- Files -------------------------------------------------------------------------------------

void TFormMain::RealImag7Click() { SaveS2PFile(0); }
// The export commands differ only in the number handed to SaveS2PFile: 0 for RealImag7, 1 for
// MagPhase1 and 2 for DBPhase1.
void TFormMain::MagPhase1Click() { SaveS2PFile(1); }
void TFormMain::DBPhase1Click() { SaveS2PFile(2); }

// ---- The two-port buffer -----------------------------------------------------------------------

void TFormMain::CopyDisplayDatatoS2PBuffer1Click() { CopyDisplayDataToS2PBuffer(); }

// RestoreUnmatched does the work and reports how it ended; this method only turns the result into
// a message. Just the Restored case asks for a redraw.
void TFormMain::Restoreu1Click() {
    switch (RestoreUnmatched()) {
        case TRestoreUnmatched::NothingValid:
            MessageBox("No valid data in 2-port buffer!", "ERROR: Nothing to unmatch!", MB_OK);
            break;
        case TRestoreUnmatched::PointCountChanged:
            ShowStatus("Nothing to unmatch!");
            break;
        case TRestoreUnmatched::Restored:
            ShowStatus("restored to 50 Ohms source and load impedances");
            Display.RedrawRequested = true;
            break;
    }
}

// ---- Zoom, delays, status bar ------------------------------------------------------------------

void TFormMain::LeaveZoomModekeepallScalesClick() {
    // Leaving twice would restore a window that is no longer zoomed, so the command does nothing
    // without an active zoom.
    if (!Display.ZoomActive) return;
    SetZoomMenus(false);
    // The sweep kept its range and points while zoomed: the displayed window goes back to them.
    LeaveZoomKeepYScale();
    ShowStatus("Leaving Zoom Mode!");
    // The labels and the sweep range are refreshed after the restore, so that they show the full
    // window and not the zoomed one.
    UpdateLabels();
    ShowSweepRange();
    // Only built-in models controlled over USB are marked for a reload; for other instruments or
    // control modes the flag keeps its value.
    if (App.InstrumentType >= BuiltInModelFirst && App.ControlMode == ControlModeUSB)
        Sweep.USBReloadNeeded = true;
}

void TFormMain::DelayOff1Click() {
    if (!FormPort) return;
    // setChecked does not emit clicked, so the box's handler is called by hand to make the change
    // take effect. Without that call the box would be clear but the click's action would not have
    // run.
    FormPort->CheckPort->setChecked(false);
    FormPort->CheckPortClick();
}

void TFormMain::FormPortDelayValuesONOFF1Click() {
    if (FormPort) FormPort->DisplayClick();
}

// Runs the same command as the menu item, so the window also comes to the front if it is already
// open.
void TFormMain::LPExtsDblClick() { PortExtensions1Click(); }

void TFormMain::LabelDirClick() {
    // A test set that switches by itself leaves the direction to the sweeps.
    if (!LabelDir->isEnabled()) return;
    // Toggles between the two directions: a value of 2 leads to ForwdClick, any other value, such
    // as 0, to BackwdClick.
    if (Sweep.MeasDirection == 2)
        ForwdClick();
    else
        BackwdClick();
}

// These wrappers exist because the handler table in CreateShellMenus takes members without
// arguments; each supplies its tool number.
void TFormMain::custom11Click() { RunExternalTool(1); }
void TFormMain::custom21Click() { RunExternalTool(2); }
void TFormMain::custom31Click() { RunExternalTool(3); }
void TFormMain::custom41Click() { RunExternalTool(4); }

void TFormMain::StatusBar1DblClick() { StatusBar1->clearMessage(); }

// ---- Measurement housekeeping --------------------------------------------------------------------

void TFormMain::EnforceClick(int32_t item) {
    // The new mask depends on both the clicked item and the old mask. All six checks are then set
    // from the result, because Qt has already toggled the clicked item by itself and a choice such
    // as "none" or "all" can affect the others.
    Sweep.EnfSweep = EnforceSweepMaskAfter(item, Sweep.EnfSweep);
    for (int32_t i = 0; i < 6; ++i) EnforceItems[size_t(i)]->setChecked(EnforceItemChecked(i, Sweep.EnfSweep));
}

void TFormMain::frequencyoffsetmodeOFFClick() {
    // The offset mode and the switch for the missing reference channel are reset together, so that
    // the reference is used again as the message says.
    Sweep.OfsSweepMode = 0;
    Sweep.NoRef = false;
    ShowStatus("Reference channel reactivated!");
}

void TFormMain::Off2Click() {
    // The label is not hidden here; the window is laid out again after the state has changed.
    App.DataLogging = 0;
    FormResize();
}

void TFormMain::Off6Click() {
    App.DispTemp = false;
    SetTemperatureLabel("");
}

void TFormMain::off4Click() {
    // The mode goes to 0 before the library is released, so code that checks the mode no longer
    // selects post-processing while the unload waits for running jobs.
    Instrument.PostProcessingMode = 0;
    // The library goes once its running jobs are done.
    UnloadPostProcessDLL();
    LPost->hide();
    FormResize();
}

// ---- Housekeeping ------------------------------------------------------------------------------

void TFormMain::AutoSoftClick() { App.AutoCheckSoft = AutoSoft->isChecked(); }

// Nothing is cleaned up here: the chosen kind is only recorded and the window closed. PresetKind
// has to be set before close(), so that it is already known during shutdown. Any answer but OK
// leaves everything as it was.
void TFormMain::DispClick(int32_t kind) {
    if (MessageBox(PresetQuestion, "IMPORTANT NOTICE!", MB_OKCANCEL) != IDOK) return;
    App.PresetKind = kind;
    close();
}

void TFormMain::dbgoffClick() {
    // Without this test a second call would delete Debug.bak although there might be no new
    // Debug.txt to take its place.
    if (!Core.DebugLogOn) return;
    // Logging has to stop before the rename, otherwise the file would still be in use and further
    // lines could start a new one.
    StopDebugLog();
    const std::string folder = ProgramFolder();
    // The old backup is removed first to free the name, so just one earlier log is kept. The names
    // are appended without a separator, so ProgramFolder() has to end with one.
    DeleteFileForced(folder + "Debug.bak");
    MoveFiles(folder + "Debug.txt", folder + "Debug.bak", false);
    FormResize();
}

}  // namespace quib
