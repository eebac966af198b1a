// The main window's keyboard commands: the window sees every key its controls get before them
// (app/KeyCommands.h says which command a key stands for) and runs the command here.
#include "app/FormMain.h"

#include "app/KeyCommands.h"
#include "app/ShellHooks.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/OSInfo.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "display/gui/FormMeas.h"
#include "instrument/UUSB.h"
#include "measure/SweepControl.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace quib {

namespace {

constexpr TColor White = 0xFFFFFF;

// The key values of the table for a key of the window system.
int32_t TableKey(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F9) return KeyF1 + (qtKey - Qt::Key_F1);
    if (qtKey == Qt::Key_Left) return KeyLeft;
    if (qtKey == Qt::Key_Right) return KeyRight;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    return 0;
}

// The character a key typed: Ctrl with a letter types its control character, Enter a carriage
// return; 0 when it typed none.
char TypedChar(const QKeyEvent& e) {
    const Qt::KeyboardModifiers m = e.modifiers();
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
        return char(e.key() - Qt::Key_A + 1);
    if (m & Qt::AltModifier) return 0;
    if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) return '\r';
    const QString text = e.text();
    if (text.size() != 1 || text.at(0).unicode() < 32 || text.at(0).unicode() > 126) return 0;
    return char(text.at(0).unicode());
}

// Sees the keys of the window's controls before they do. A key goes first to the control with
// the focus (the window itself when none has it) and then up through its parents: it is taken
// at its first stop only.
class TKeyPreview final : public QObject {
public:
    explicit TKeyPreview(TFormMain& form) : QObject(&form), Form(form) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &Form) return false;
        QWidget* focus = QApplication::focusWidget();
        const bool firstStop = focus && focus->window() == &Form ? widget == focus : widget == &Form;
        if (!firstStop) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const Qt::KeyboardModifiers m = key.modifiers();
        bool consumed = Form.FormKeyDown(TableKey(key.key()), m & Qt::ShiftModifier, m & Qt::ControlModifier,
                                         m & Qt::AltModifier);
        if (const char c = TypedChar(key)) consumed = Form.FormKeyPress(c) || consumed;
        return consumed;
    }

private:
    TFormMain& Form;
};

// A new "Debug.txt" that the next start opens at level 5.
const char* const DebugFileNotice =
    "A debug file with name Debug.txt will be created.\r\n"
    "Close QUIB, restart and close again in order to generate extended debug information.";

}  // namespace

void TFormMain::CreateKeyPreview() { new TKeyPreview(*this); }

bool TFormMain::FormKeyDown(int32_t key, bool shift, bool ctrl, bool alt) {
    TKeyConditions c;
    c.SigGenPanelVisible = SigGenPanelVisible();
    c.DirectionMenuOffered = Direction1->menuAction()->isEnabled() && Direction1->menuAction()->isVisible();
    c.SweepRunning = SweepButtonsDown();
    c.InstrumentType = App.InstrumentType;
    c.OldSystem = IsPreVista();
    const TKeyAction action = KeyDownCommand(key, {shift, ctrl, alt}, c);
    switch (action.Command) {
        case TKeyCommand::LoadCalibratorLibrary:
            LoadCalibratorDLL();
            SkipNextEnter = true;
            break;
        case TKeyCommand::LoadDefaultState: {
            const std::string& name = Files.DefaultStates[size_t(action.Arg)];
            if (name.empty()) {
                ShowStatus("Default instrument state #" + IntToStr(action.Arg) + " not defined. Cannot load.");
            } else if (!CheckFileExists(name)) {
                ShowStatus("Instrument state file " + name + " not found. Cannot load.");
            } else if (CallHook(ShellHooks.LoadInstrumentState, false, name, true)) {
                FormResize();
                ShowStatus("Instrument state file " + name + " loaded successfully.");
            }
            break;
        }
        case TKeyCommand::WhiteGrids:
            Display.GridColor = White;
            Display.SmithGridColor = White;
            Display.SmithYGridColor = White;
            Display.PolarGridColor = White;
            Display.TraceLineWidth = 2;
            Display.RedrawRequested = true;
            break;
        case TKeyCommand::ToggleSoundMixer:
            App.MixerOn = App.MixerOn ? 0 : 1;
            ShowMessage(App.MixerOn ? "Sound mixer will be activated on next program start.\rQUIB will be terminated now."
                                    : "Sound mixer will be deactivated on next program start.\rQUIB will be terminated now.");
            close();
            break;
        case TKeyCommand::ToggleSelectIsMute:
            App.SelectIsMute = !App.SelectIsMute;
            ShowMessage(App.SelectIsMute
                            ? "SelectIsMute will be activated on next program start.\rQUIB will be terminated now."
                            : "SelectIsMute will be deactivated on next program start.\rQUIB will be terminated now.");
            close();
            break;
        case TKeyCommand::ShowFlashChecksum:
            if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen) {
                int64_t checksum = -1;
                try {
                    checksum = GetUSBFlashChecksum();
                } catch (const EUSBError&) {
                    // The device is gone: nothing to show.
                }
                if (checksum >= 0)
                    ShowStatus("Firmware V" + IntToStr(Instrument.FirmwareVersion[0]) + "." +
                               IntToStr(Instrument.FirmwareVersion[1]) + " detected. Checksum=0x" +
                               IntToHex(uint64_t(checksum), 8));
            }
            break;
        case TKeyCommand::ShowScriptWindow:
            if (ShellHooks.ShowScriptWindow) ShellHooks.ShowScriptWindow(true);
            break;
        case TKeyCommand::ToggleDataServer: {
            const bool running = CallHook(ShellHooks.SetDataServer, false, !CallHook(ShellHooks.DataServerActive, false));
            ShowStatus(running ? "TCP/IP data server running" : "TCP/IP data server OFF");
            break;
        }
        case TKeyCommand::ToggleTCPServers: {
            const bool running = CallHook(ShellHooks.SetTCPServers, false, !Scripting.TCPRemoteActive);
            Scripting.TCPRemoteActive = running;
            ShowStatus(running ? "TCP/IP servers running" : "TCP/IP servers OFF");
            break;
        }
        case TKeyCommand::Forward: ForwdClick(); break;
        case TKeyCommand::Reverse: BackwdClick(); break;
        case TKeyCommand::Help: Help2Click(); break;
        case TKeyCommand::ToMemory: toMemory1Click(); break;
        case TKeyCommand::ThreePort: N3Port2Click(); break;
        case TKeyCommand::SaveScreen: SaveScreen1Click(); break;
        case TKeyCommand::Print: Print1Click(); break;
        case TKeyCommand::MultiplierQuickChange: ShowMultiplierQuickChange(); break;
        default: break;
    }
    return action.Consumed;
}

bool TFormMain::FormKeyPress(char c) {
    TKeyConditions conditions;
    conditions.SigGenPanelVisible = SigGenPanelVisible();
    conditions.PowerLevelsAvailable = App.PowerLevelsAvailable;
    const TKeyAction action = KeyPressCommand(c, conditions);
    switch (action.Command) {
        case TKeyCommand::SingleSweep:
            if (UninterruptibleSweep()) {
                if (SpeedButtonSweep->isChecked()) {
                    SpeedButtonSweep->setChecked(false);
                    Sweep.StopAfterSweep = true;
                    ShowStatus("Please wait until the sweep has terminated!");
                } else if (!Sweep.StopAfterSweep) {
                    SpeedButtonSweep->setChecked(true);
                    SpeedButtonSweepClick();
                }
                break;
            }
            SpeedButtonSweep->setChecked(!SpeedButtonSweep->isChecked());
            SpeedButtonSweepClick();
            break;
        case TKeyCommand::Enter:
            if (SkipNextEnter) {
                SkipNextEnter = false;
                break;
            }
            SpeedButtonCont->setChecked(!SpeedButtonCont->isChecked());
            SpeedButtonContClick();
            break;
        case TKeyCommand::Calibrate: Calibrate1Click(); break;
        case TKeyCommand::PowerLevels: PowerLevelsClick(); break;
        case TKeyCommand::PortExtensions: PortExtensions1Click(); break;
        case TKeyCommand::GridOptions: Gridoptions1Click(); break;
        case TKeyCommand::TraceSettings: Display1Click(); break;
        case TKeyCommand::Averaging: AverageandAutosave1Click(); break;
        case TKeyCommand::CalibrationKit: CalKitSettings1Click(); break;
        // Their windows open from their menu items: a disabled item (no window yet) runs nothing.
        case TKeyCommand::MatchingTool: MatchingTool1->trigger(); break;
        case TKeyCommand::CrystalAnalyzer: CrystalAnalyzer1->trigger(); break;
        case TKeyCommand::ThreePortAnalyzer: N3PortAnalyzer1->trigger(); break;
        case TKeyCommand::Help: Help2Click(); break;
        case TKeyCommand::Calculator: ComplexCalculator1Click(); break;
        case TKeyCommand::FrequencyAxis: OpenFrequencyAxisDialog(); break;
        case TKeyCommand::RepaintTwice: {
            QElapsedTimer timer;
            timer.start();
            repaint();
            repaint();
            if (Core.DebugLevel > 10)
                WriteDebugLog("Command duration = " + Format("%.2f", {double(timer.nsecsElapsed()) / 1e6}) + " ms");
            break;
        }
        case TKeyCommand::AddTrace: AddTrace2Click(); break;
        case TKeyCommand::RemoveTrace: RemoveLastShownTrace(); break;
        case TKeyCommand::SelectTrace: race15Click(action.Arg); break;
        case TKeyCommand::CursorOff: CurOffClick(); break;
        case TKeyCommand::WriteDebugFile:
            if (!Core.DebugLogOn) {
                std::string why;
                if (WriteFileAtomically(ProgramFolder() + "Debug.txt", "DebugLevel=5\r\n", &why))
                    ShowMessage(DebugFileNotice);
                else
                    MessageBox("Debug.txt could not be written: " + why, "Error", MB_OK | MB_ICONERROR);
            }
            break;
        case TKeyCommand::ToggleStorageScreen:
            SSactiveClick();
            ShowStatus(Display.StorageScreenActive ? "Storage screen activated." : "Storage screen deactivated.");
            break;
        case TKeyCommand::ClearStorage: ClearStorageClick(); break;
        case TKeyCommand::ToggleCalWarning:
            App.ShowCalWarning = !App.ShowCalWarning;
            ShowMessage(App.ShowCalWarning ? "Calibration warning upon entering setup will be SHOWN."
                                           : "Calibration warning upon entering setup will be SUPPRESSED.");
            break;
        default: break;
    }
    return action.Consumed;
}

void TFormMain::RemoveLastShownTrace() {
    for (int32_t n = 6; n >= 1; --n) {
        if (!Traces.TraceEnabled[size_t(n)]) continue;
        // Through the display settings' own box, whose handler hides the trace's controls too.
        TFormMeas* meas = FormMeasWindow();
        meas->CheckT[size_t(n)]->setChecked(false);
        meas->CheckTClick(n);
        return;
    }
}

}  // namespace quib
