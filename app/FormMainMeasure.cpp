// app/FormMainMeasure.cpp
// The main window's measurement commands: the direction of the measurement, the two- and
// three-port sequences (measure/SweepSequences.h), the calibration window and its label, and
// the window's messages of the capture and the sequences.
#include "app/FormMain.h"

#include "instrument/AnalyzerDLLInterface.h"
#include "app/SoftwareUpdate.h"

#include "calibration/CalibrationView.h"
#include "calibration/MasterCal.h"
#include "files/DataExport.h"
#include "instrument/CaptureThread.h"
#include "measure/AudioAnalysis.h"
#include "measure/MeasureCommands.h"
#include "measure/SweepControl.h"
#include "measure/SweepSequences.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QThread>

namespace quib {

namespace {

// Points of an instrument library that knows the main window (message 1125).
constexpr uint32_t WM_INSTRUMENT_POINT = 1125;
// The frequency marker line another window asks for (WM_USER + 10).
constexpr uint32_t WM_SHOW_FREQ_MARKER = 1034;
// An instrument library has a new status text for the status bar (WM_USER + 8).
constexpr uint32_t WM_LIBRARY_STATUS = 1032;

const char* const SequenceWindowName = "SequenceWindow";

// The main window as the sequences see it.
class TMainSequenceWindow final : public QObject, public TSequenceWindow {
public:
    explicit TMainSequenceWindow(TFormMain& form) : QObject(&form), Form(form) { setObjectName(SequenceWindowName); }
    ~TMainSequenceWindow() override { ForgetSequenceWindow(*this); }

    void SetWindowEnabled(bool enabled) override { Form.setEnabled(enabled); }
    bool SavesToFile() const override { return Form.SaveTwoPortToFile; }
    bool SaveTwoPortFile() override { return SaveSequenceTwoPortFile() != TSequenceSave::OverwriteRefused; }

private:
    TFormMain& Form;
};

TMainSequenceWindow* SequenceWindow(const TFormMain& form) {
    return dynamic_cast<TMainSequenceWindow*>(form.findChild<QObject*>(SequenceWindowName, Qt::FindDirectChildrenOnly));
}

}  // namespace

void TFormMain::CreateMeasureControls() {
    LabelDir = new QLabel(Sweep.MeasDirection == 0 ? "=>" : "<=", Client);
    LabelDir->adjustSize();

    new TMainSequenceWindow(*this);

    connect(toMemory1, &QAction::triggered, this, [this] { toMemory1Click(); });
    connect(toFile1, &QAction::triggered, this, [this] { toFile1Click(); });
    connect(N3Port2, &QAction::triggered, this, [this] { N3Port2Click(); });
}

void TFormMain::ForwdClick() {
    Sweep.MeasDirection = 0;
    Sweep.MeasSlot = 0;
    Forwd->setChecked(true);
    Backwd->setChecked(false);
    if (LabelDir) LabelDir->setText("=>");
    SwitchTestSetDirection(0);
}

void TFormMain::BackwdClick() {
    Sweep.MeasDirection = 2;
    Sweep.MeasSlot = 2;
    Forwd->setChecked(false);
    Backwd->setChecked(true);
    if (LabelDir) LabelDir->setText("<=");
    SwitchTestSetDirection(2);
}

void TFormMain::toMemory1Click() {
    SaveTwoPortToFile = false;
    StartTwoPortSequence();
    MeasureSParameters();
}

void TFormMain::toFile1Click() {
    SaveTwoPortToFile = true;
    StartTwoPortSequence();
    MeasureSParameters();
}

void TFormMain::N3Port2Click() {
    if (SweepButtonIsDown()) return;
    // The delay of each device terminal is proposed before the pairs are measured.
    if (Calibration.PortExtOn) ShowProposedPortExtensions();
    if (StartThreePortSequence()) SaveTwoPortToFile = false;
}

void TFormMain::MeasureSParameters() {
    if (TMainSequenceWindow* window = SequenceWindow(*this)) quib::MeasureSParameters(*window);
}

void TFormMain::SParameterSequenceInterrupted() { quib::SParameterSequenceInterrupted(); }

void TFormMain::WMNextPortPair(TMessage&) {
    if (TMainSequenceWindow* window = SequenceWindow(*this)) quib::WMNextPortPair(*window);
}


void TFormMain::WindowMessage(TMessage& message) {
    // What an instrument library posted before it was unloaded finds nothing to act on.
    if (!IsCurrentLibraryMessage(message)) return;
    switch (message.Msg) {
        case WM_NEXT_PORT_PAIR: WMNextPortPair(message); return;
        case WM_MAIN_AUDIO: WMMainAudio(message); return;
        case WM_AUX_AUDIO: WMAuxAudio(message); return;
        case WM_AUDIO_ERROR: WMAudioError(message); return;
        case WM_INSTRUMENT_POINT: WMInstrumentPoint(message); return;
        case WM_SHOW_FREQ_MARKER: WMShowFreqMarker(message); return;
        case WM_LIBRARY_STATUS: WMLibraryStatus(message); return;
        case WM_NEW_VERSION_MESSAGE: WMNewVersion(message); return;
        default: HandleSweepMessage(message);
    }
}

// The status bar shows the text as it stands when the message arrives, the one text of the bar.
void TFormMain::WMLibraryStatus(TMessage& message) {
    // The text as the library showed it when it posted.
    if (const TLibraryMessage* library = message.BlockValue<TLibraryMessage>())
        Instrument.InstrumentLibraryStatus = library->StatusText;
    ShowStatus(Instrument.InstrumentLibraryStatus);
}

void TFormMain::WMMainAudio(TMessage& message) { ProcessAudioMessage(message); }
void TFormMain::WMAuxAudio(TMessage& message) { ProcessAudioMessage(message); }

void TFormMain::WMAudioError(TMessage& message) {
    if (StopForLostAnalyzer()) return;
    StopForAudioError(message.WParam, message.LParam);
    MessageBox(AudioErrorReport(message.WParam, message.LParam), "Audio Error", MB_OK);
    close();
}


}  // namespace quib
