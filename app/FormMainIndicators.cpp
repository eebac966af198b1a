// The main window's indicators that follow the program state: the port extension's labels, the
// direction label and menu, the generator's modulation group, the labels the user may have
// dragged below the diagram, the fonts and colours kept in the settings, the copy target box
// and the points an instrument library hands over.
#include "app/FormMain.h"

#include "core/gui/FontSettings.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/traces/LabelRefresh.h"
#include "measure/SweepSequences.h"
#include "platform/AnsiText.h"
#include "platform/Messages.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace quib {

namespace {

// The space a group keeps below its last control.
constexpr int GroupBottomGap = 10;
// All four S-parameters in every sweep: the direction is not the user's to choose.
constexpr int32_t AllSParameters = 15;

void SetFontColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColorOf(color));
    widget->setPalette(palette);
}

int Bottom(const QWidget* w) { return w->y() + w->height(); }

}  // namespace

void TFormMain::CreateIndicatorControls() {
    LPExts = new QLabel(Client);
    LPExts->setCursor(Qt::PointingHandCursor);
    LPExts->setToolTip(QStringLiteral("double-click: Port Extensions"));
    LPExts->hide();
    LPExts->installEventFilter(this);

    // The diagram's menu has an item of its own; the main menu keeps LeaveZoomModekeepallScales1.
    LeaveZoomModekeepallScales = new QAction(QStringLiteral("Leave Zoom Mode, keep &all Scales"), this);
    PopupMarker->insertAction(LeaveZoomModekeepyScale1, LeaveZoomModekeepallScales);
    connect(LeaveZoomModekeepallScales, &QAction::triggered, this, [this] { LeaveZoomModekeepallScalesClick(); });
    for (QAction* item : {LeaveZoomModekeepallScales, LeaveZoomModekeepallScales1})
        item->setVisible(Display.ZoomActive);

    // Before the first redraw no diagram says which markers apply.
    AddRADARMarker->menuAction()->setVisible(Display.RadarShown);
    AddTimeMarker2->menuAction()->setVisible(Display.TimeShown);

    connect(ComboTo, &QComboBox::currentIndexChanged, this, [this] { ComboToChange(); });
    connect(ComboTo, &QComboBox::activated, this, [this] { ComboToClick(); });

    ApplyMarkerCaptionFont();
    ApplyRealtimeLabelFont();
    ApplyProgressBarColor();
}

void TFormMain::PortExtensionChanged() {
    // The port extension window is made before the labels it refreshes.
    if (LPExts) UpdateLabels();
}

void TFormMain::UpdatePortExtLabels() {
    SetFontColor(LPExts, Display.TextColor);
    LPExts->setVisible(PortExtDelaysShown());
    LPExts->setText(AnsiToQString(PortExtDelaysText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    LPExts->adjustSize();
    LabelDel->setText(AnsiToQString(PortExtLabelText(QStringToAnsi(LabelDel->text()))));
    LabelDel->adjustSize();
    LabelDel->setVisible(PortExtLabelShown());
}

void TFormMain::UpdateDirectionControls() {
    bool clickable = true;
    bool menuShown = true;
    if (IsQF6TFamily(App.InstrumentType)) {
        // The second family's test box that switches by itself (its kinds above the third).
        clickable = !Instrument.QF6TTestBoxAuto;
    } else {
        clickable = !App.TestSetAuto;
        menuShown = Sweep.EnfSweep != AllSParameters;
    }
    LabelDir->setEnabled(clickable);
    // Otherwise the menu keeps what the sweep's lock gave it.
    if (!clickable) Direction1->menuAction()->setEnabled(false);
    if (clickable) Direction1->menuAction()->setVisible(menuShown);
}

void TFormMain::LayoutModulationGroup() {
    const TInstrumentState& i = Instrument;
    // The frequency controls end with the row of step buttons.
    const int frequencyBottom = Bottom(BHM);
    const int above = GroupTX->isHidden() ? frequencyBottom : Bottom(GroupTX);
    int panelBottom = above;
    GroupMod->setVisible(i.ModulationAvailable);
    if (i.ModulationAvailable) {
        const bool pulse = i.ModulationMode3Available;
        const bool low = pulse && i.ModulationExtrasAvailable;
        GroupMod->setTitle(pulse ? QStringLiteral("Modulation") : QStringLiteral("Sine Wave Modulation"));
        RadioAM->setText(pulse ? QStringLiteral("AM Sine") : QStringLiteral("AM"));
        RadioFM->setText(pulse ? QStringLiteral("FM Sine") : QStringLiteral("FM"));
        RadioAM->adjustSize();
        RadioFM->adjustSize();
        for (QWidget* w : std::initializer_list<QWidget*>{RadioPulse, TrackRate, LRate, TrackDC, LDC, CMon})
            w->setVisible(pulse);
        TrackLow->setVisible(low);
        LLow->setVisible(low);
        // The monitor box stands left of the last slider's label.
        QWidget* last = !pulse ? static_cast<QWidget*>(EFM) : low ? static_cast<QWidget*>(LLow) : static_cast<QWidget*>(LDC);
        if (pulse) CMon->move(8, last->y() + (last->height() - CMon->sizeHint().height()) / 2);
        GroupMod->move(GroupMod->x(), above + 4);
        GroupMod->resize(GroupMod->width(), Bottom(last) + GroupBottomGap);
        panelBottom = Bottom(GroupMod);
    }
    GroupSigGen->resize(GroupSigGen->width(), panelBottom + GroupBottomGap);
}

void TFormMain::KeepFloatingLabelsInView() {
    // While the window is made its client area is not yet the one the labels were placed for.
    if (!FirstShowDone || !CaptionLabels[0]) return;
    const int limit = Client->height();
    if (Traces.MarCapTop + CaptionLabels[0]->height() > limit) RestoreMarkerCaptionPosition1Click();
    if (LCursor && LCursor->y() + LCursor->height() > limit) defaultposition2Click();
    if (LParser && LParser->y() + LParser->height() > limit) RestoreDefaultPosition3Click();
}

void TFormMain::ApplyMarkerCaptionFont() {
    if (!CaptionLabels[0]) return;
    const QFont chosen = QFontOfSetting(Traces.MarkerCaptionFont, font());
    for (QLabel* column : CaptionLabels) {
        column->setFont(chosen);
        column->adjustSize();
    }
}

void TFormMain::ApplyRealtimeLabelFont() {
    if (!LParser) return;
    LParser->setFont(QFontOfSetting(Scripting.LParserFont, font()));
    LParser->adjustSize();
}

void TFormMain::ApplyProgressBarColor() {
    QPalette palette = ShapeProgress->palette();
    palette.setColor(QPalette::Window, QColorOf(Display.ProgressBarColor));
    ShapeProgress->setPalette(palette);
}

void TFormMain::PaintNumberGlyphs() {
    // The symbols carry their numbers when they are painted: made anew and painted at the next
    // redraw, in the colours of the instrument now selected.
    CreateMarkerSymbols();
    RepaintMarkerSymbols();
}

void TFormMain::ComboToChange() { StatusBar1->clearMessage(); }

void TFormMain::ComboToClick() { StatusBar1->clearMessage(); }

void TFormMain::WMInstrumentPoint(TMessage& message) {
    if (Destroying || !SpeedButtonSweep->isChecked()) return;
    // A parameter beyond 32 bits is no point index and no count: it is taken as the nearest
    // 32-bit number, which the check of the points refuses.
    const auto narrow = [](intptr_t v) {
        return int32_t(std::clamp<intptr_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    TakeLibraryPoints(narrow(message.WParam), narrow(message.LParam));
}

}  // namespace quib
