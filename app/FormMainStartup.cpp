// The main window's part of the start-up: the USB library, the custom traces' parser and the
// trace controls, the capture devices, the power-level feature.
#include "app/FormMain.h"

#include "core/DebugLog.h"
#include "core/FrequencyPlan.h"
#include "core/TraceLabels.h"
#include "instrument/CaptureThread.h"
#include "instrument/InstrumentStartup.h"
#include "instrument/LibUSBBinding.h"
#include "instrument/SoundDevices.h"
#include "instrument/USBDevices.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyGrid.h"
#include "platform/AnsiText.h"
#include "platform/ScreenSaver.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/TraceState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace quib {

namespace {

// Where the trace controls stand: three columns of two traces above the bottom edge, between the
// copy tool (and the level label) on the left and the sweep buttons on the right.
constexpr int TraceRowHeight = 20;
constexpr int CheckBoxWidth = 17;
constexpr int TraceColumnGap = 12;

}  // namespace

void TFormMain::InitLibUSBAndDataSpaces() {
    InitLibUSB();
    InitCustomParser();
    if (!TraceCheckBoxes[1]) CreateTraceControls();
    ShowTraceControls();
    ShowSweepRange();
}

void TFormMain::CreateTraceControls() {
    AnnotationLabels[0] = new QLabel(Client);
    AnnotationLabels[0]->hide();
    AnnotationLabels[0]->installEventFilter(this);
    for (int n = 1; n <= 6; ++n) {
        const QString trace = QStringLiteral("Trace %1").arg(n);
        RefLabels[n] = new QLabel(Client);
        RefLabels[n]->setToolTip(trace);
        DivLabels[n] = new QLabel(Client);
        DivLabels[n]->setToolTip(trace);
        const QString annotation = QStringLiteral("Annotation Trace%1").arg(n);
        AnnotationLabels[n] = new QLabel(annotation, Client);
        AnnotationLabels[n]->setToolTip(annotation + QStringLiteral(".  Double-click to change."));
        AnnotationLabels[n]->adjustSize();
        // Annotations are shown when the user places them.
        AnnotationLabels[n]->hide();
        AnnotationLabels[n]->installEventFilter(this);
        TraceCheckBoxes[n] = new QCheckBox(Client);
        TraceCheckBoxes[n]->setFixedWidth(CheckBoxWidth);
        connect(TraceCheckBoxes[n], &QCheckBox::clicked, this, [this, n] { CTraceClick(n); });
        TraceFormatLabels[n] = new QLabel(Client);
        for (QLabel* label : {RefLabels[n], DivLabels[n], TraceSourceLabels[n], TraceFormatLabels[n]}) {
            label->installEventFilter(this);
            label->setCursor(Qt::PointingHandCursor);
        }
        // Controls made after the window is shown stay hidden until they are shown themselves.
        TraceCheckBoxes[n]->show();
        TraceFormatLabels[n]->show();
    }
    AttachAnnotationMenu();
    AttachAnnotationCommands();
}

void TFormMain::ShowTraceControls() {
    Traces.MainControlsUpdating = true;
    for (int n = 1; n <= 6; ++n) TraceCheckBoxes[n]->setChecked(Traces.TraceEnabled[n]);
    Traces.MainControlsUpdating = false;
    SetTraceHint(0);
    UpdateLabels();
}

void TFormMain::LayoutTraceControls() {
    LayoutCopyTool();
    // The level label follows the copy tool on the bottom edge.
    int left = ComboTo ? ComboTo->geometry().right() + 1 + TraceColumnGap : 2;
    LPower->move(left, LPower->y());
    if (!LPower->isHidden()) left = LPower->geometry().right() + 1 + TraceColumnGap;
    if (!TraceCheckBoxes[1]) return;
    const int bottom = Client->height();
    const int rowHeight = std::max(TraceRowHeight, TraceCheckBoxes[1]->sizeHint().height());
    // The format labels stand right of the widest source label; each column is as wide as its
    // two traces' labels.
    int widest = 0;
    for (int n = 1; n <= 6; ++n) {
        TraceSourceLabels[n]->adjustSize();
        TraceFormatLabels[n]->adjustSize();
        widest = std::max(widest, TraceSourceLabels[n]->width());
    }
    for (int column = 0; column < 3; ++column) {
        int format = 0;
        for (int row = 0; row < 2; ++row) {
            const int n = 2 * column + row + 1;
            const int top = bottom - (2 - row) * rowHeight;
            TraceCheckBoxes[n]->setGeometry(left, top, CheckBoxWidth, rowHeight);
            TraceSourceLabels[n]->move(left + CheckBoxWidth + 2, top + 2);
            TraceFormatLabels[n]->move(TraceSourceLabels[n]->x() + widest + 3, top + 2);
            format = std::max(format, TraceFormatLabels[n]->width());
        }
        left += CheckBoxWidth + 2 + widest + 3 + format + TraceColumnGap;
    }
    TraceControlsRight = left - TraceColumnGap;
}

void TFormMain::ShutdownInstrument() {
    CloseDataClients();
    Timer1->stop();
    Timer2->stop();
    SaveFrequencyList();
    // The capture threads read through the USB library (the emulated codec lives in it): they
    // end before it goes.
    ShutdownCapture(3);
    HoldOffScreenSaver(false);
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen && Instrument.USB_EnergyMode == 2) {
        try {
            SetUSBPower(0);
        } catch (const EUSBError&) {
            // An instrument that is gone is off anyway.
        }
    }
    SaveSettingsOnClose();
    ReleaseLibraries();
    UnloadLibUSB();
    StopDebugLog();
}

bool TFormMain::FindSoundDevices() { return quib::FindSoundDevices(); }

void TFormMain::SetPowerLevelsAvailable(bool value) { quib::SetPowerLevelsAvailable(value); }

}  // namespace quib
