// app/FormMainMeasure.cpp
// The main window's measurement commands: the direction of the measurement, the two- and
// three-port sequences (measure/SweepSequences.h), the calibration window and its label, and
// the window's messages of the capture and the sequences.
#include "app/FormMain.h"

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
#include "state/SweepState.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QThread>

namespace quib {

namespace {

// Points of an instrument library that knows the main window (message 1125). No instrument
// library can be loaded in this program, so there is never a library data array to read them
// from: the message is dropped.
constexpr uint32_t WM_INSTRUMENT_POINT = 1125;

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

// The main window as the calibration sees it: the calibration label with its menu item
// "Isolation off", and the "12 term correction" indicator. What the calibration asks of the Full
// Calibration window goes on to that window.
class TMainCalibrationView final : public QObject, public TCalibrationView {
public:
    explicit TMainCalibrationView(TFormMain& form) : QObject(&form), Form(form) { SetCalibrationView(this); }
    ~TMainCalibrationView() override {
        if (CalibrationView() == this) SetCalibrationView(nullptr);
    }

    void UpdateCalLabel() override {
        const TCalLabel label = GetCalLabel();
        Form.LabelCal->setText(AnsiToQString(label.Text));
        Form.LabelCal->setToolTip(AnsiToQString(label.Hint));
        Form.LabelCal->adjustSize();
        Form.LabelCal->setVisible(label.Visible);
        const uint32_t status = Calibration.CalStatus[Sweep.MeasDirection == 0 ? 0 : 2];
        Form.Isolationoff1->setVisible((status & CalIsolation) != 0);
    }
    // The correction runs wherever the points are stored; the label changes on the GUI thread.
    void ShowTwelveTermIndicator(bool visible) override {
        if (QThread::currentThread() == thread())
            Form.L12term->setVisible(visible);
        else
            QMetaObject::invokeMethod(this, [this, visible] { Form.L12term->setVisible(visible); }, Qt::QueuedConnection);
    }
    void RefreshCalibrationWindow() override {
        if (TCalibrationSweepView* window = CalibrationSweepView()) window->ShowCalibrationState(false);
    }
    void ClearCalibrationDescription() override { Files.LastCalName.clear(); }

private:
    TFormMain& Form;
};

// The calibration label's double click, while the sweep allows it.
class TLabelCalClicks final : public QObject {
public:
    explicit TLabelCalClicks(TFormMain& form) : QObject(&form), Form(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick && Form.LabelCalDblClickOn) {
            Form.LabelCalDblClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormMain& Form;
};

}  // namespace

void TFormMain::CreateMeasureControls() {
    LabelDir = new QLabel(Sweep.MeasDirection == 0 ? "=>" : "<=", Client);
    LabelDir->adjustSize();
    L12term = new QLabel("12 term correction", PaintBox1);
    L12term->adjustSize();
    L12term->hide();
    Isolationoff1 = PopupCal->addAction("Isolation off");
    Isolationoff1->setVisible(false);

    new TMainSequenceWindow(*this);
    new TMainCalibrationView(*this);
    LabelCal->installEventFilter(new TLabelCalClicks(*this));

    connect(toMemory1, &QAction::triggered, this, [this] { toMemory1Click(); });
    connect(toFile1, &QAction::triggered, this, [this] { toFile1Click(); });
    connect(N3Port2, &QAction::triggered, this, [this] { N3Port2Click(); });
    connect(Calibrate1, &QAction::triggered, this, [this] { Calibrate1Click(); });
    connect(Isolationoff1, &QAction::triggered, this, [this] { Isolationoff1Click(); });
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
    if (StartThreePortSequence()) SaveTwoPortToFile = false;
}

void TFormMain::MeasureSParameters() {
    if (TMainSequenceWindow* window = SequenceWindow(*this)) quib::MeasureSParameters(*window);
}

void TFormMain::SParameterSequenceInterrupted() { quib::SParameterSequenceInterrupted(); }

void TFormMain::WMNextPortPair(TMessage&) {
    if (TMainSequenceWindow* window = SequenceWindow(*this)) quib::WMNextPortPair(*window);
}

void TFormMain::Calibrate1Click() {
    if (App.DataClientMode) {
        ShowStatus("Not allowed in data client mode!");
        return;
    }
    if (TCalibrationWindowView* window = CalibrationWindowView()) window->ShowFromMainWindow(Sweep.MeasDirection == 0);
}

void TFormMain::LabelCalDblClick() { Calibrate1Click(); }

void TFormMain::Isolationoff1Click() { IsolationOff(); }

void TFormMain::WindowMessage(TMessage& message) {
    switch (message.Msg) {
        case WM_NEXT_PORT_PAIR: WMNextPortPair(message); return;
        case WM_MAIN_AUDIO: WMMainAudio(message); return;
        case WM_AUX_AUDIO: WMAuxAudio(message); return;
        case WM_AUDIO_ERROR: WMAudioError(message); return;
        case WM_INSTRUMENT_POINT: return;
        default: HandleSweepMessage(message);
    }
}

void TFormMain::WMMainAudio(TMessage& message) { ProcessAudioMessage(message); }
void TFormMain::WMAuxAudio(TMessage& message) { ProcessAudioMessage(message); }

void TFormMain::WMAudioError(TMessage& message) {
    StopForAudioError(message.WParam, message.LParam);
    MessageBox(AudioErrorReport(message.WParam, message.LParam), "Audio Error", MB_OK);
    close();
}

// The window has no frequency-axis dialog yet: the engine's calls for it find nothing to do.
void TFormMain::SetAxisField(int32_t, const std::string&, bool) {}
void TFormMain::OpenFrequencyAxisDialog() {}

}  // namespace quib
