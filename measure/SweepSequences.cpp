#include "measure/SweepSequences.h"

#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/UDeembed.h"
#include "core/DdsSerial.h"
#include "core/FrequencyPlan.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "instrument/ProcessLibraries.h"
#include "instrument/UUSB.h"
#include "measure/DataSpaces.h"
#include "measure/SweepControl.h"
#include "measure/SweepDriver.h"
#include "measure/SweepView.h"
#include "platform/Dialogs.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace quib {

namespace {

constexpr const char* PromptCaption = "Multiport S-Parameter Measurement";
constexpr int32_t ForwardMask = 3;     // S11, S21
constexpr int32_t ReverseMask = 12;    // S22, S12
constexpr int32_t AllFour = 15;
// The test-set word a sequence starts its directions from: reflection first, transmission second.
constexpr uint16_t SequenceSwitchWord = 258;

void ShowStatus(const std::string& text) {
    if (TSweepView* view = SweepView()) view->ShowStatus(text);
}

// What a running sequence has taken from the program: the main window's enabled state and the
// display calibration option. Both are given back when the hold ends, on every path: a cancel, a
// failed or stopped pass, an error, the sequence's end.
class TSequenceHold {
public:
    explicit TSequenceHold(TSequenceWindow& window) : Window(&window), SavedCalOption(Calibration.DisplayCalOption) {
        if (Calibration.AcquisitionCalOption < 3) Calibration.DisplayCalOption = Calibration.AcquisitionCalOption;
        Window->SetWindowEnabled(false);
    }
    ~TSequenceHold() {
        RestoreCalOption();
        if (Window) Window->SetWindowEnabled(true);
    }
    TSequenceHold(const TSequenceHold&) = delete;
    TSequenceHold& operator=(const TSequenceHold&) = delete;

    void RestoreCalOption() {
        if (!SavedCalOption) return;
        Calibration.DisplayCalOption = *SavedCalOption;
        SavedCalOption.reset();
    }
    bool Holds(const TSequenceWindow& window) const { return Window == &window; }
    void Forget() { Window = nullptr; }

private:
    TSequenceWindow* Window;
    std::optional<int32_t> SavedCalOption;
};

std::unique_ptr<TSequenceHold> Hold;

void EndHold() { Hold.reset(); }

// The pass the step handed on is running: the engine's sweep-done handler calls the next step.
// A start that failed has ended the sequence already or left the sweep stopped.
bool PassRunning() {
    return Hold && Sweep.SweepRequester == RequesterTwoPortSequence && SweepButtonIsDown();
}

// Ends the hold when a step returns without a running pass.
struct TStepGuard {
    bool HandedOn = false;
    ~TStepGuard() {
        if (!HandedOn) EndHold();
    }
};

// A terminal number as the prompts show it: at most two characters.
std::string TerminalText(int32_t terminal) { return IntToStr(terminal).substr(0, 2); }

bool AskUser(const std::string& text) { return MessageBox(text, PromptCaption, MB_OKCANCEL) == IDOK; }

void MarkBuffersInvalid() {
    Sweep.S2PBufferValid = false;
    if (Sweep.NumPorts > 2) Sweep.S3PBufferValid = false;
}

// The analyzer ports take the extensions of the device terminals on them; the phase table of
// the ideal extensions follows at once, as the points of the next pass use it.
void SetAnalyzerPortExtensions(double port1, double port2) {
    Calibration.PortExtDelay1 = port1;
    Calibration.PortExtDelay2 = port2;
    BuildDelayPhaseTable();
}

void RestoreAnalyzerPortExtensions() {
    SetAnalyzerPortExtensions(Sweep.TerminalPortExtension[1], Sweep.TerminalPortExtension[2]);
}

// The detector at reflection, the test-set word at the sequence's base, the direction chosen.
void PrepareDirection(bool forward) {
    Core.ControlByte = Sweep.ReflectionControlBits;
    if (ActiveSweepDriver().SwitchesPerPass()) SetS11S21Switch();
    Sweep.TestSetSwitchWord = SequenceSwitchWord;
    if (forward)
        SelectForward();
    else
        SelectReverse();
}

// The passes of SweepMask start. Under USB control the switch word follows the mask, so that
// an analyzer with a direction switch measures each direction with its own switch setting.
void StartPasses() {
    if (App.ControlMode == ControlModeUSB) SetTestSetSwitches();
    SetSweepButton(true);
    MarkSweepRunning();
    InitSweep();
}

void StepStart(bool autoTestSet, TStepGuard& guard) {
    if (ActiveSweepDriver().SwitchesPerPass() && Sweep.DDSAutoMult && !Core.ActiveMultipliers.empty()) {
        Core.DDS1Mult = Core.ActiveMultipliers.front().LOMult;
        Core.DDS2Mult = Core.ActiveMultipliers.front().RFMult;
        SetS11S21Switch();
    }
    Sweep.BothDirectionsCalibrated = SelectCalibrationSources();
    Sweep.SequenceStartForward = Sweep.MeasDirection == 0;
    Sweep.SweepMask = autoTestSet ? AllFour : ForwardMask;
    Sweep.SweepMaskAtStart = Sweep.SweepMask;
    PrepareDirection(true);

    if (!AskUser(SequencePrompt(Sweep.PortPair[0], Sweep.PortPair[1], autoTestSet))) {
        if (Sweep.NumPorts > 2) RestoreAnalyzerPortExtensions();
        MarkBuffersInvalid();
        EndHold();
        UpdateSweepDirection();
        MarkSweepStopped();
        return;
    }
    MarkBuffersInvalid();
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    Sweep.S2PForward.assign(2 * n, TComplex{});
    Sweep.S2PReverse.assign(2 * n, TComplex{});
    StartPasses();
    guard.HandedOn = PassRunning();
}

void StepReverse(TStepGuard& guard) {
    PrepareDirection(false);
    if (!AskUser(SequencePrompt(Sweep.PortPair[1], Sweep.PortPair[0], false))) {
        if (Sweep.NumPorts > 2) RestoreAnalyzerPortExtensions();
        EndHold();
        MarkSweepRunning();
        MarkSweepStopped();
        return;
    }
    Sweep.SweepMask = ReverseMask;
    StartPasses();
    guard.HandedOn = PassRunning();
}

void StepAcquired(TSequenceWindow& window) {
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    if (const TComplex* forward = DataSpaceBlock(0)) Sweep.S2PForward.assign(forward, forward + 2 * n);
    if (const TComplex* reverse = DataSpaceBlock(2)) Sweep.S2PReverse.assign(reverse, reverse + 2 * n);
    const uint32_t status = Calibration.CalStatus[static_cast<size_t>(std::clamp(Sweep.MeasDirection, 0, 3))];
    if (Calibration.AcquisitionCalOption == 3 && (status == 63 || status == 55)) Correct12TermAll();
    if (Hold) Hold->RestoreCalOption();
    DeembedPoints(-2, AllFour, false);

    if (window.SavesToFile() && !window.SaveTwoPortFile()) {
        UpdateSweepDirection();
        EndHold();
        ShowStatus("S-parameters acquired successfully, save manually!");
        return;
    }
    EndHold();
    ShowStatus("S-parameters acquired successfully");
    UpdateSweepDirection();
    if (Sweep.NumPorts > 2)
        PostMessage(App.MainWindowHandle, WM_NEXT_PORT_PAIR, 0, 0);
    else
        Sweep.S2PBufferValid = true;
    Display.RedrawRequested = true;
}

}  // namespace

std::string SequencePrompt(int32_t i, int32_t j, bool autoTestSet) {
    return "Terminal " + TerminalText(i) + (autoTestSet ? " <=> Terminal " : " => Terminal ") + TerminalText(j);
}

void StartTwoPortSequence() {
    Sweep.SeqState = 0;
    Sweep.NumPorts = 2;
}

void MeasureSParameters(TSequenceWindow& window) {
    MarkSweepStopped();

    // Without a reachable instrument the sequence cannot go on: it ends here, and whatever an
    // earlier step took (the window, the calibration option) is given back.
    if (!ActiveSweepDriver().InterfaceReady()) {
        EndHold();
        MessageDlg("Error: Driver or connection problem!", mtError, {mbOK});
        return;
    }
    const bool autoTestSet = HasAutoTestSet();
    Sweep.SweepRequester = RequesterTwoPortSequence;
    if (!Hold) Hold = std::make_unique<TSequenceHold>(window);
    TStepGuard guard;

    switch (Sweep.SeqState) {
        case 0: StepStart(autoTestSet, guard); break;
        case 3: StepReverse(guard); break;
        case 15: StepAcquired(window); break;
        default: break;
    }
}

void SParameterSequenceInterrupted() {
    if (!Hold) return;
    if (Sweep.NumPorts > 2) {
        Sweep.PortSequence.clear();
        RestoreAnalyzerPortExtensions();
    }
    EndHold();
}

void ForgetSequenceWindow(TSequenceWindow& window) {
    if (!Hold || !Hold->Holds(window)) return;
    Hold->Forget();
    EndHold();
}

bool SequenceRunning() { return Hold != nullptr; }

bool StartThreePortSequence() {
    if (SweepButtonIsDown()) return false;
    Sweep.NumPorts = 3;
    Sweep.FirstPairPending = true;
    // The extensions each terminal takes: those of the analyzer ports for terminals 1 and 2, and
    // port 2's for terminal 3 until it has one of its own. Taking them over every time keeps the
    // analyzer ports' values, which the sequence's end restores from the terminals.
    std::array<double, 4>& t = Sweep.TerminalPortExtension;
    t[1] = Calibration.PortExtDelay1;
    t[2] = Calibration.PortExtDelay2;
    if (t[3] <= -1e4) t[3] = Calibration.PortExtDelay2;
    Sweep.PortSequence = {{2, 3, t[2], t[3]}, {1, 3, t[1], t[3]}, {1, 2, t[1], t[2]}};
    PostMessage(App.MainWindowHandle, WM_NEXT_PORT_PAIR, 0, 0);
    return true;
}

void CopyPairToThreePortBlocks(int32_t i, int32_t j) {
    if (i < 1 || i > 3 || j < 1 || j > 3) return;
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    auto copy = [n](int32_t from, int32_t r, int32_t c) {
        const TComplex* source = DataSpaceBlock(from);
        TComplex* target = DataSpaceBlock(10 + 3 * r + c);
        if (source && target) std::copy_n(source, n, target);
    };
    copy(1, i, i);  // S11
    copy(2, i, j);  // S12
    copy(0, j, i);  // S21
    copy(3, j, j);  // S22
}

void WMNextPortPair(TSequenceWindow& window) {
    if (!Sweep.FirstPairPending) {
        CopyPairToThreePortBlocks(Sweep.PortPair[0], Sweep.PortPair[1]);
        Sweep.S3PBufferValid = true;
    }
    if (Sweep.PortSequence.empty()) {
        RestoreAnalyzerPortExtensions();
        return;
    }
    const TPortStep step = Sweep.PortSequence.back();
    Sweep.PortSequence.pop_back();
    Sweep.PortPair = {step.PortI, step.PortJ};
    SetAnalyzerPortExtensions(step.ExtensionI, step.ExtensionJ);
    Sweep.SeqState = 0;
    Sweep.FirstPairPending = false;
    MeasureSParameters(window);
}

void UpdateSweepDirection() {
    if (Sweep.SequenceStartForward)
        SelectForward();
    else
        SelectReverse();
}

void SwitchTestSetDirection(int32_t direction) {
    // An external switch follows the direction before any other switching.
    SwitchDLLProcess(direction == 2 ? 1 : 0);
    ActiveSweepDriver().SwitchTestSet(direction);
}

bool TestSetSwitches() { return SwitchDLLLoaded() || ActiveSweepDriver().HasTestSet(); }

void IsolationOff() {
    Calibration.CalStatus[0] &= ~CalIsolation;
    Calibration.CalStatus[2] &= ~CalIsolation;
    if (TCalibrationView* view = CalibrationView()) view->RefreshCalibrationWindow();
    UpdateCalSourceCodes();
    UpdateCalLabel();
}

bool TakeLibraryPoints(int32_t n, int32_t count) {
    if (!Instrument.AnalyzerDLLLoaded || n < 0) return false;
    const TComplexArray& library = Instrument.DLLData;
    if (count <= 0) {
        const int64_t points = Sweep.NumPoints;
        if (n >= points || int64_t(library.size()) < 4 * points || int64_t(Sweep.DataSpaces.size()) < 4 * points)
            return false;
        // The library's blocks in its own order: S11, S21, S22, S12.
        const std::array<int32_t, 4> target{1, 0, 3, 2};
        for (size_t b = 0; b < target.size(); ++b)
            DataSpaceBlock(target[b])[n] = library[size_t(int64_t(b) * points + n)];
    } else {
        if (n >= count || count > GetMaxDataPoints() || int64_t(library.size()) < 4 * int64_t(count)) return false;
        const std::array<size_t, 4> target{1, 0, 3, 2};
        for (size_t b = 0; b < target.size(); ++b) {
            TMemArray& plot = Sweep.PlotSpaces[target[b]];
            plot.resize(size_t(count));
            plot[size_t(n)].Value = library[b * size_t(count) + size_t(n)];
        }
    }
    Sweep.SweepPoint = n;
    Instrument.DLLSweepPosition = n;
    Display.RedrawRequested = true;
    return true;
}

}  // namespace quib
