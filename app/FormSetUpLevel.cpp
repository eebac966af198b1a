// The test capture and the level tabs: the instrument is tuned to a fixed test frequency so both
// channels carry the IF tone, and the tabs show the live signal of every channel with its
// extremes, so the user can set the volumes and see which channel is the reference.
#include "app/FormSetUp.h"

#include "app/SetupRules.h"
#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "instrument/CaptureStart.h"
#include "instrument/CaptureThread.h"
#include "instrument/CodecLibrary.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "measure/CaptureTiming.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace quib {

namespace {

constexpr TColor MainTraceColor = MakeColor(0, 0, 255);
constexpr TColor AuxTraceColor = MakeColor(255, 0, 0);
constexpr TColor WindowColor = MakeColor(255, 255, 255);

// A TColor carries red in its low byte, green in the second and blue in the third, so 0x0000FF
// comes out as pure red.
QColor ToQColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The text is built by the caller before the level is tested, so keep costly formatting out of the
// arguments.
void LogCapture(const std::string& text) {
    if (Core.DebugLevel > 0) WriteDebugLog(text);
}

}  // namespace

// Two buttons stand for the one capture. The start paths that fail call this with false, so
// neither button stays pressed without a running capture.
void TFormSetUp::ShowTestAudioButtons(bool down) {
    RecordSpeedButton->setChecked(down);
    SpeedButtonAudio2->setChecked(down);
    RecordSpeedButton->setText(down ? "Stop Audio" : "Test Audio");
    SpeedButtonAudio2->setText(down ? "Stop" : "TestAudio");
}

// This button hands over to RecordSpeedButtonClick, which reads the checked state of
// RecordSpeedButton alone. The state therefore has to be copied across before the call, or the
// wrong branch would run.
void TFormSetUp::SpeedButtonAudio2Click() {
    SetUSBPowerLevels(0x3FFF, 0x3FFF);
    R0Click();
    const bool down = SpeedButtonAudio2->isChecked();
    SpeedButtonAudio2->setText(down ? "Stop" : "TestAudio");
    RecordSpeedButton->setChecked(down);
    RecordSpeedButtonClick();
}

void TFormSetUp::RecordSpeedButtonClick() {
    R0Click();
    // One working connection is enough, USB or parallel port. Without either, both buttons are
    // released again and nothing about the capture is touched.
    if (!Instrument.USBDeviceOpen && !Instrument.LPTDriverReady) {
        ShowStatus("Error: Driver or connection problem!");
        ShowTestAudioButtons(false);
        return;
    }
    // The test uses its own buffer size, set before the capture is started. USBTestAudio ends with
    // ReapplyBufferSize both after stopping and after a failed start.
    App.CaptureBufferSamples = TestCaptureBufferSamples(Sweep.SamplesPerPeriod, App.NominalSampleRate);
    const bool down = RecordSpeedButton->isChecked();
    SpeedButtonAudio2->setChecked(down);
    if (down) {
        SpeedButtonAudio2->setText("Stop");
    } else {
        SpeedButtonAudio2->setText("TestAudio");
        SetUSBPowerLevels(0x3FFF, 0x3FFF);
    }
    TrackBarLeftChange();
    // Brings the control byte and the signal path in line with the Thru/Reflect button before the
    // test starts. Outside USB mode this also sends the DDS frequencies that are current at that
    // moment; the test frequency follows later.
    SpeedButton1Click();
    if (!IsParallelPortControl(App.ControlMode))
        USBTestAudio();
    else
        LPTTestAudio();
}

// Tunes both DDS to the test frequency: RF 5 MHz and the LO one IF (plus the tuning offset)
// beside it.
static void TuneTestFrequency() {
    // LOInjection scales the IF, so its sign decides on which side of the RF the LO lies. With an
    // IF of 12000 Hz and no offset, DDS1 gets 5012000 Hz for an injection of 1 and 4988000 Hz for
    // -1.
    Core.DDS2Freq = 5e6;
    Core.DDS1Freq = (App.IFFrequency + App.IFOffset) * Core.LOInjection + 5e6;
}

void TFormSetUp::StopTestCapture() {
    // Cleared before the shutdown, so that level blocks still waiting in the message queue are
    // dropped by WMLevelBlock.
    CaptureRunning = false;
    ShutdownCapture(1);
    ShowStatus("Sound Device Stopped!");
    RecordSpeedButton->setText("Test Audio");
    TimerTestAudio->stop();
    SetCaptureControlsEnabled(false, true);
}

// The capture threads send their blocks to this window under two message numbers, which is how
// main and aux data are told apart. The result is that of WaitCaptureStart; on false a thread may
// already have been launched, so the callers run ShutdownCapture.
bool TFormSetUp::StartTestCapture(bool withAux) {
    StartCaptureThread(CaptureThreadMain, Instrument.MainDeviceID, App.Resolution, WindowHandle, WM_SETUP_LEVEL_MAIN,
                       nullptr, 0, "Main");
    if (withAux)
        StartCaptureThread(CaptureThreadAux, Instrument.AuxDeviceID, App.AuxResolution, WindowHandle,
                           WM_SETUP_LEVEL_AUX, nullptr, 0, "Aux");
    // WaitCaptureStart wants places for two start values, but the level display has no use for
    // them and they are dropped on return.
    int64_t mainStart = 0;
    int64_t auxStart = 0;
    return WaitCaptureStart(CaptureThreadMain.get(), withAux ? CaptureThreadAux.get() : nullptr, mainStart, auxStart);
}

void TFormSetUp::ShowTestCaptureRunning() {
    // From here on WMLevelBlock accepts blocks. The timer started below then shows what they
    // delivered.
    CaptureRunning = true;
    SetCaptureControlsEnabled(true, true);
    ShowStatus("Sound Device opened successfully. Go to Audio Level Tab to see the audio stream.");
    RecordSpeedButton->setText("Stop Audio");
    Sweep.Delta = 0;
    TimerTestAudio->start();
}

// Runs for both directions of the button: unchecked means stop. This path captures the main device
// alone, so just the first two level arrays are reset.
void TFormSetUp::LPTTestAudio() {
    if (!RecordSpeedButton->isChecked()) {
        StopTestCapture();
        return;
    }
    const uint8_t mask = SpeedButton1->isChecked() ? Sweep.TransmissionControlBits : Sweep.ReflectionControlBits;
    // The RF level shares the control byte with the path bits on BuiltInModel0; other types get
    // the bare mask. A mask of 0x20 with level 3 gives 0x23, and the cast keeps the low eight
    // bits.
    Core.ControlByte = uint8_t(mask + (App.InstrumentType == BuiltInModel0 ? App.RFLevel : 0));
    Core.ControlByteRest = Core.ControlByte;
    // The boxes show four periods: with 8 samples per period a trace has 32 points.
    LevelSampleCount = 4 * Sweep.SamplesPerPeriod;
    LayoutLevelTabs();
    // A value of -1 marks a place without a sample. PaintLevelBox skips negative values, so the
    // boxes stay without a trace until the first block arrives.
    LevelArrays[0].assign(size_t(LevelSampleCount), -1);
    LevelArrays[1].assign(size_t(LevelSampleCount), -1);
    // This just stores the two frequencies in Core; SetDDSFrequencies below has to follow for the
    // instrument to get them.
    TuneTestFrequency();
    SetS11S21Switch();
    SetDDSFrequencies();
    if (StartTestCapture(false)) {
        ShowTestCaptureRunning();
    } else {
        CaptureRunning = false;
        ShowStatus("ERROR: Sound Device does not support chosen settings!");
        ShowTestAudioButtons(false);
        ShutdownCapture(1);
    }
}

void TFormSetUp::USBTestAudio() {
    if (!RecordSpeedButton->isChecked()) {
        // The capture ends before the device is loaded and sent its idle segment. StopTestCapture
        // then shuts down once more and resets the status, the timer and the controls.
        ShutdownCapture(1);
        CaptureRunning = false;
        LogCapture("Audio Capture Thread stopped");
        LoadUSBDevice();
        SendUSBIdleSegment();
        StopTestCapture();
        ReapplyBufferSize();
        return;
    }
    LevelSampleCount = 4 * Sweep.SamplesPerPeriod;
    LayoutLevelTabs();
    for (auto& levels : LevelArrays) levels.assign(size_t(LevelSampleCount), -1);
    TuneTestFrequency();
    // The capture is tried only if the frequencies could be set. Both kinds of failure end in the
    // same message and cleanup below.
    bool ok = SetDDSFrequencies();
    LogCapture("Starting Audio Capture Thread");
    if (ok) ok = StartTestCapture(App.AuxAudioAvailable);
    if (ok) {
        LogCapture("Audio Capture Thread started successfully");
        ShowTestCaptureRunning();
        return;
    }
    LogCapture("Audio Capture Thread could not be started");
    ShowStatus("ERROR: Sound Device could not be opened!");
    ShowTestAudioButtons(false);
    ReapplyBufferSize();
    ShutdownCapture(1);
}

void TFormSetUp::WMLevelBlock(TMessage& message, bool aux) {
    // The block is freed with the message whatever happens here.
    const TCapBuffer* block = message.BlockValue<TCapBuffer>();
    // Blocks that arrive before the start is confirmed or after a stop are ignored, so they cannot
    // overwrite freshly cleared arrays.
    if (!CaptureRunning || !block) return;
    TLevelBlock levels;
    ReadLevelBlock(*block, aux ? App.AuxResolution : App.Resolution, LevelSampleCount, levels);
    // The arrays are ordered main left, main right, aux left, aux right, and PaintLevelBox relies
    // on this order. Each block replaces the previous trace as a whole.
    LevelArrays[aux ? 2 : 0] = std::move(levels.Left);
    LevelArrays[aux ? 3 : 1] = std::move(levels.Right);
    (aux ? AuxMin : MainMin) = levels.Min;
    (aux ? AuxMax : MainMax) = levels.Max;
}

// Blocks merely store their values; this timer shows them, so the repaint rate does not depend on
// how fast blocks come in.
void TFormSetUp::TimerTestAudioTimer() {
    LabelMin->setText(AnsiToQString("Min=" + IntToStr(MainMin)));
    LabelMax->setText(AnsiToQString("Max=" + IntToStr(MainMax)));
    LabelAuxMin->setText(AnsiToQString("Min=" + IntToStr(AuxMin)));
    LabelAuxMax->setText(AnsiToQString("Max=" + IntToStr(AuxMax)));
    QWidget* page = PageControl1->currentWidget();
    // The labels above are kept current on whichever tab is in front, but the status line belongs
    // to other messages unless a level tab is showing.
    if (page != TabAudioLevel && page != TabAuxAudioLevel) return;
    // StatusPrefix carries the frequency offset set by the tuning buttons and is empty otherwise.
    ShowStatus(StatusPrefix + "Min=" + IntToStr(MainMin) + "     Max=" + IntToStr(MainMax) +
               "        Aux Min=" + IntToStr(AuxMin) + "     Aux Max=" + IntToStr(AuxMax));
    if (page == TabAudioLevel) {
        PaintBox1->update();
        PaintBox2->update();
    } else {
        PaintBox3->update();
        PaintBox4->update();
    }
}

// The box number must be 0 to 3, as it indexes the table unchecked. Boxes 0 and 1 are left and
// right of the main input, 2 and 3 those of the aux input.
void TFormSetUp::PaintLevelBox(int box) {
    TPaintBox* boxes[] = {PaintBox1, PaintBox2, PaintBox3, PaintBox4};
    TPaintBox* target = boxes[box];
    QPainter painter(target);
    const int w = target->width();
    const int h = target->height();
    painter.fillRect(0, 0, w, h, ToQColor(WindowColor));
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.drawLine(w / 2, 0, w / 2, h);
    painter.drawLine(0, h / 2, w, h / 2);

    const bool auxTab = box >= 2;
    const int channel = box % 2;  // 0 left, 1 right
    // Spreads the samples over the full width: 101 samples in a box 300 wide lie 3 pixels apart,
    // the last one at 300. The lower limit of 1 prevents a division by zero for a count of 1.
    const double horizontal = double(w) / std::max(LevelSampleCount - 1, 1);
    // Sample values are drawn on a scale of 256, larger ones further down. In a box 200 high, 128
    // lands at 100, on the centre line.
    const double vertical = h / 256.0;
    const auto trace = [&](const std::vector<int32_t>& values, TColor color) {
        painter.setPen(ToQColor(color));
        QPoint last;
        bool open = false;
        for (size_t i = 0; i < values.size(); ++i) {
            // A missing sample breaks the line, so no stroke bridges the gap. The next valid point
            // just sets a new starting place.
            if (values[i] < 0) {
                open = false;
                continue;
            }
            const QPoint p(ClipToPixel(i * horizontal), ClipToPixel(values[i] * vertical));
            if (open) painter.drawLine(last, p);
            last = p;
            open = true;
        }
    };
    // The other input's trace first, faint, under this box's own.
    const TColor ownColor = auxTab ? AuxTraceColor : MainTraceColor;
    const TColor otherColor = BlendColors(auxTab ? MainTraceColor : AuxTraceColor, WindowColor, 30);
    // For box 3 the channel is 1, so its own trace is array 3 and the other input's is array 1:
    // right is compared with right.
    const size_t own = size_t((auxTab ? 2 : 0) + channel);
    const size_t other = size_t((auxTab ? 0 : 2) + channel);
    // The main tab leaves out the aux trace when there is no aux input. The aux tab draws the main
    // trace regardless.
    if (auxTab || App.AuxAudioAvailable) trace(LevelArrays[other], otherColor);
    trace(LevelArrays[own], ownColor);
}

void TFormSetUp::LayoutLevelTabs() {
    for (QFrame* panel : {PAudioLevel, PAuxAudioLevel}) {
        const bool aux = panel == PAuxAudioLevel;
        TPaintBox* upper = aux ? PaintBox3 : PaintBox1;
        TPaintBox* lower = aux ? PaintBox4 : PaintBox2;
        QLabel* leftLabel = aux ? LAuxLeft : LLeft;
        QLabel* rightLabel = aux ? LAuxRight : LRight;
        const int buttonRow = aux ? 0 : SpeedButton1->sizeHint().height() + 4;
        // The height covers a label and its box. A panel 400 high with a button row of 30 gives
        // (400 - 30) / 2 - 2 = 183, of which a label of 16 leaves 167 for drawing.
        const int boxHeight = std::max((panel->height() - buttonRow) / 2 - 2, 10);
        const int boxWidth = std::max(panel->width() - 4, 10);
        const int labelHeight = leftLabel->sizeHint().height();
        leftLabel->move(2, 0);
        upper->setGeometry(2, labelHeight, boxWidth, boxHeight - labelHeight);
        // QRect::bottom() is the last row inside the rectangle, so one more is the first free row
        // below it.
        rightLabel->move(2, upper->geometry().bottom() + 1);
        lower->setGeometry(2, rightLabel->y() + labelHeight, boxWidth, boxHeight - labelHeight);
        if (aux) continue;
        const int y = lower->geometry().bottom() + 4;
        SpeedButtonAudio2->move(2, y);
        SpeedButton1->move(SpeedButtonAudio2->x() + SpeedButtonAudio2->sizeHint().width() + 8, y);
        // The buttons are placed from the right edge inwards, so Button1 ends up rightmost and
        // ButtonPP leftmost. In a panel 400 wide, buttons of 30 start at 366, 334 and so on.
        int x = panel->width() - 2;
        for (QPushButton* b : {Button1, ButtonM, ButtonMM, ButtonP, ButtonPP}) {
            x -= b->width() + 2;
            b->move(x, y);
        }
    }
}

void TFormSetUp::FormResize() {
    LayoutLevelTabs();
    LayoutCalTab();
}

void TFormSetUp::TabAudioLevelShow() {
    EnableMainWindow(false);
    // The texts follow the reference setting, which is why the label clicks call this method again
    // after swapping the channels.
    if (Sweep.LeftChannel) {
        LLeft->setText("Left = Reference");
        LRight->setText("Right = Thru/Reflect");
    } else {
        LRight->setText("Right = Reference");
        LLeft->setText("Left = Thru/Reflect");
    }
    if (Sweep.AuxLeftChannel) {
        LAuxLeft->setText("Aux Left = Aux Reference");
        LAuxRight->setText("Aux Right = Aux Thru");
    } else {
        LAuxRight->setText("Aux. Right = Aux. Reference");
        LAuxLeft->setText("Aux. Left = Thru");
    }
    for (QLabel* label : {LAuxLeft, LAuxRight}) label->setStyleSheet("color: red");
    // The new texts differ in width, so the labels are resized before LayoutLevelTabs places them.
    for (QLabel* label : {LLeft, LRight, LAuxLeft, LAuxRight}) label->adjustSize();
    const bool mainCodec = TestCodec(Instrument.SoundDevice);
    GroupVol->setVisible(mainCodec);
    if (mainCodec) ShowCodecLevel(Instrument.SoundDevice, TrackVol, GroupVol, Instrument.CoreLevel);
    // The aux codec is tested only when aux audio is available; otherwise its volume group is
    // simply hidden.
    const bool auxCodec = App.AuxAudioAvailable && TestCodec(Instrument.AuxSoundDevice);
    GroupAuxVol->setVisible(auxCodec);
    if (auxCodec) ShowCodecLevel(Instrument.AuxSoundDevice, TrackAuxVol, GroupAuxVol, Instrument.CoreAuxLevel);
    LayoutLevelTabs();
}

// The slider shows the level the codec records with now, and the setting follows it. Showing
// the tab writes nothing: the sweeps so far were measured at this level, and a stored setting
// pushed into the codec here (100 is the top of the codec's range, far above unity gain on
// most sound servers) would clip every later sweep. Only a move of the slider sets the level.
void TFormSetUp::ShowCodecLevel(const std::string& device, QSlider* slider, QGroupBox* group, int32_t& setting) {
    const int32_t level = GetCodecVolumeSetting(device);
    // A level below 1 is taken as having no level control. The slider and the stored setting then
    // keep their values.
    if (level < 1) {
        group->setTitle("Level control not supported!");
        return;
    }
    // With its signals open, setValue would emit valueChanged just as a move by the user does, and
    // the shown level could be written back to the codec.
    slider->blockSignals(true);
    slider->setValue(level);
    slider->blockSignals(false);
    group->setTitle(AnsiToQString("Level = " + IntToStr(level)));
    setting = level;
}

void TFormSetUp::LLeftClick() {
    // Swaps between entries 0 and 1. The change handler is then called directly, and the tab is
    // refreshed so its labels match.
    ComboRef->setCurrentIndex(1 - ComboRef->currentIndex());
    ComboRefChange();
    TabAudioLevelShow();
}

void TFormSetUp::LAuxLeftClick() {
    ComboAuxRef->setCurrentIndex(1 - ComboAuxRef->currentIndex());
    ComboAuxRefChange();
    TabAudioLevelShow();
}

void TFormSetUp::SpeedButton1Click() {
    const bool thru = SpeedButton1->isChecked();
    const uint8_t mask = thru ? Sweep.TransmissionControlBits : Sweep.ReflectionControlBits;
    Core.ControlByteRest = uint8_t(mask + App.RFLevel);
    // The caption names the path the next press selects, not the current one: while Thru is active
    // it reads "Reflect".
    SpeedButton1->setText(thru ? "Reflect" : "Thru");
    // In USB mode the path is switched by a command of its own. Otherwise it is part of the
    // control byte, which is stored and followed by a new DDS setting.
    if (App.ControlMode == ControlModeUSB) {
        SetUSBS11S21Switch(thru ? Sweep.TransmissionSwitchBit : Sweep.ReflectionSwitchBit);
    } else {
        Core.ControlByte = Core.ControlByteRest;
        SetDDSFrequencies();
    }
}

// ---- Hidden tuning buttons --------------------------------------------------------------------

void TFormSetUp::TuneLevelTab(double deltaF, bool showOffset) {
    // The offset outlives the button press: TuneTestFrequency adds it again at the next test. The
    // RF stays where it is and the LO alone moves.
    App.IFOffset = deltaF;
    Core.DDS1Freq = (App.IFFrequency + App.IFOffset) * Core.LOInjection + Core.DDS2Freq;
    SetDDSFrequencies();
    StatusPrefix = showOffset ? Format("Frequency Offset=%7.3f Hz", {App.IFOffset}) + "    " : std::string();
}

static double TuningStep() { return LOTuningStep(Core.DDS1Mult, Core.DDS1Clock, Core.Premultiplier); }

// The double buttons move ten steps, the single ones one. With a step of 0.1 Hz, PP from zero
// gives 1.0 Hz and M then brings it to 0.9 Hz.
void TFormSetUp::ButtonPPClick() { TuneLevelTab(App.IFOffset + 10 * TuningStep(), true); }
void TFormSetUp::ButtonPClick() { TuneLevelTab(App.IFOffset + TuningStep(), true); }
void TFormSetUp::ButtonMMClick() { TuneLevelTab(App.IFOffset - 10 * TuningStep(), true); }
void TFormSetUp::ButtonMClick() { TuneLevelTab(App.IFOffset - TuningStep(), true); }
// Returns to zero offset and clears the prefix, so the status line shows the levels alone.
void TFormSetUp::Button1Click() { TuneLevelTab(0, false); }

}  // namespace quib
