// tools/FormMatch.cpp
#include "tools/FormMatch.h"

#include "calibration/PortExtensions.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/gui/EditEvents.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WheelEdit.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quib {

namespace {

// Takes port terminations and device impedances, has the data recalculated for the terminations
// and shows an L network for each side. Edits and unit boxes lead to ReadValues, which converts
// the texts into Port1, Port2, Input, Output and FrequencyMHz and redraws the networks, and then
// to Recalculate, which passes on the two ports. Filling silences the change handlers while code
// writes several controls, and Locked makes port 2 a copy of port 1. InputError, set by a refused
// resistance or capacitance, keeps the window open.
std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

// Both tables follow the order of the entries in the unit boxes, since the box's index picks the
// factor: 2.2 with "kOhm" gives 2200, 4.7 with "nF" gives 4.7e-9.
constexpr double ResistanceFactors[2] = {1, 1000};
constexpr double CapacitanceFactors[3] = {1e-12, 1e-9, 1e-6};

// A combo box without a selection has index -1; the clamp then takes the first unit.
double ResistanceFactor(const QComboBox* unit) { return ResistanceFactors[std::clamp(unit->currentIndex(), 0, 1)]; }
double CapacitanceFactor(const QComboBox* unit) { return CapacitanceFactors[std::clamp(unit->currentIndex(), 0, 2)]; }

QComboBox* ResistanceUnit(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->addItems({"Ohm", "kOhm"});
    return combo;
}

QComboBox* CapacitanceUnit(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->addItems({"pF", "nF", "uF"});
    return combo;
}

// The value of an edit in its unit, or the value it had when the text holds no number.
void ReadInto(const QLineEdit* edit, const QComboBox* unit, bool resistance, double& value) {
    double v = 0;
    if (TryStrToFloat(Text(edit), v)) value = v * (resistance ? ResistanceFactor(unit) : CapacitanceFactor(unit));
}

}  // namespace

// ---- The network picture ---------------------------------------------------------------------

TLNetworkPicture::TLNetworkPicture(bool portOnLeft, QWidget* parent) : QWidget(parent), PortOnLeft(portOnLeft) {
    setFixedSize(260, 110);
}

// Values 1 to 15 describe a network with the shunt at the port; larger ones hold the same element
// bits four places higher and put the shunt at the device. So 32 gives bits 2 with the shunt at
// the device. Zero or less shows no network, and the element flags keep their old values, which
// paintEvent then does not read.
void TLNetworkPicture::ShowVariant(int32_t kind) {
    Shown = kind > 0;
    if (Shown) {
        ShuntAtPort = kind <= 15;
        const int32_t bits = ShuntAtPort ? kind : kind >> 4;
        SeriesInductor = (bits & LSeriesL_A) != 0;
        ShuntInductor = (bits & LShuntL_A) != 0;
    }
    update();
}

void TLNetworkPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int top = 30, ground = 95, w = width();
    p.setPen(QPen(Qt::black, 1));
    p.drawText(QRect(0, 0, 60, 20), Qt::AlignLeft, PortOnLeft ? QStringLiteral("Port") : QStringLiteral("DUT"));
    p.drawText(QRect(w - 60, 0, 60, 20), Qt::AlignRight, PortOnLeft ? QStringLiteral("DUT") : QStringLiteral("Port"));
    p.drawLine(0, ground, w, ground);
    // Without a network the port is drawn as wired straight to the device.
    if (!Shown) {
        p.drawLine(0, top, w, top);
        return;
    }
    // The shunt element stands at the port's end (family A) or at the device's.
    const bool shuntLeft = ShuntAtPort == PortOnLeft;
    // The picture is 260 wide and the series element spans 90 to 170, so the shunt stands outside
    // it at 60 or 200. With the shunt at the port, the input picture uses 60 and the output
    // picture, whose port is on the right, uses 200.
    const int shuntX = shuntLeft ? 60 : w - 60;
    const int seriesFrom = 90, seriesTo = w - 90;
    // Draws four half circles between two points on one horizontal or vertical line; b must lie
    // right of or below a, since the length is signed. From 90 to 170 each turn is 20 wide.
    // Horizontal turns bulge upwards, vertical ones to the right.
    auto inductor = [&p](QPointF a, QPointF b) {
        const bool horizontal = a.y() == b.y();
        const double length = horizontal ? b.x() - a.x() : b.y() - a.y();
        const double turn = length / 4;
        for (int k = 0; k < 4; ++k) {
            const QRectF r = horizontal ? QRectF(a.x() + k * turn, a.y() - turn / 2, turn, turn)
                                        : QRectF(a.x() - turn / 2, a.y() + k * turn, turn, turn);
            p.drawArc(r, horizontal ? 0 : -90 * 16, 180 * 16);
        }
    };
    // The leads stop 4 pixels short of the middle on either side, which leaves a gap of 8 between
    // plates 24 long.
    auto capacitor = [&p](QPointF a, QPointF b) {
        const QPointF mid = (a + b) / 2;
        if (a.y() == b.y()) {
            p.drawLine(a, mid - QPointF(4, 0));
            p.drawLine(mid + QPointF(4, 0), b);
            p.drawLine(mid + QPointF(-4, -12), mid + QPointF(-4, 12));
            p.drawLine(mid + QPointF(4, -12), mid + QPointF(4, 12));
        } else {
            p.drawLine(a, mid - QPointF(0, 4));
            p.drawLine(mid + QPointF(0, 4), b);
            p.drawLine(mid + QPointF(-12, -4), mid + QPointF(12, -4));
            p.drawLine(mid + QPointF(-12, 4), mid + QPointF(12, 4));
        }
    };
    p.setPen(QPen(Qt::black, 1.5));
    // These leads reach from the edges to the series element, and the shunt hangs from one of
    // them.
    p.drawLine(0, top, seriesFrom, top);
    p.drawLine(seriesTo, top, w, top);
    if (SeriesInductor)
        inductor(QPointF(seriesFrom, top), QPointF(seriesTo, top));
    else
        capacitor(QPointF(seriesFrom, top), QPointF(seriesTo, top));
    if (ShuntInductor)
        inductor(QPointF(shuntX, top), QPointF(shuntX, ground));
    else
        capacitor(QPointF(shuntX, top), QPointF(shuntX, ground));
}

// ---- The window ------------------------------------------------------------------------------

TFormMatch::TFormMatch(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Recalculate to new source and load conditions"));
    auto* layout = new QGridLayout(this);

    auto* port1 = new QGroupBox(QStringLiteral("Port 1"), this);
    auto* port2 = new QGroupBox(QStringLiteral("Port 2"), this);
    auto* device = new QGroupBox(QStringLiteral("Device"), this);
    auto* networks = new QGroupBox(QStringLiteral("Matching Networks"), this);
    // The starting texts are set before any signal is connected, so they cause no recalculation;
    // ReadValues at the end of the constructor takes them over.
    Edit1 = new TWheelEdit(QStringLiteral("50"), port1);
    Edit2 = new TWheelEdit(QStringLiteral("0"), port1);
    Edit3 = new TWheelEdit(QStringLiteral("50"), port2);
    Edit4 = new TWheelEdit(QStringLiteral("0"), port2);
    ComboBox1 = ResistanceUnit(port1);
    ComboBox2 = CapacitanceUnit(port1);
    ComboBox3 = ResistanceUnit(port2);
    ComboBox4 = CapacitanceUnit(port2);
    auto portRows = [](QGroupBox* group, QLineEdit* r, QComboBox* ru, QLineEdit* c, QComboBox* cu) {
        auto* grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QStringLiteral("R ="), group), 0, 0);
        grid->addWidget(r, 0, 1);
        grid->addWidget(ru, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("C ="), group), 1, 0);
        grid->addWidget(c, 1, 1);
        grid->addWidget(cu, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("(neg. possible)"), group), 2, 1, 1, 2);
    };
    portRows(port1, Edit1, ComboBox1, Edit2, ComboBox2);
    portRows(port2, Edit3, ComboBox3, Edit4, ComboBox4);

    Edit6 = new QLineEdit(QStringLiteral("50"), device);
    Edit7 = new QLineEdit(QStringLiteral("0"), device);
    Edit8 = new QLineEdit(QStringLiteral("50"), device);
    Edit9 = new QLineEdit(QStringLiteral("0"), device);
    ComboBox5 = ResistanceUnit(device);
    ComboBox6 = CapacitanceUnit(device);
    ComboBox8 = ResistanceUnit(device);
    ComboBox9 = CapacitanceUnit(device);
    auto* dg = new QGridLayout(device);
    dg->addWidget(new QLabel(QStringLiteral("Input:  Rin ="), device), 0, 0);
    dg->addWidget(Edit6, 0, 1);
    dg->addWidget(ComboBox5, 0, 2);
    dg->addWidget(new QLabel(QStringLiteral("Cin ="), device), 0, 3);
    dg->addWidget(Edit7, 0, 4);
    dg->addWidget(ComboBox6, 0, 5);
    dg->addWidget(new QLabel(QStringLiteral("Output:  Rout ="), device), 1, 0);
    dg->addWidget(Edit8, 1, 1);
    dg->addWidget(ComboBox8, 1, 2);
    dg->addWidget(new QLabel(QStringLiteral("Cout ="), device), 1, 3);
    dg->addWidget(Edit9, 1, 4);
    dg->addWidget(ComboBox9, 1, 5);

    Wf = new QLineEdit(QStringLiteral("100"), networks);
    CVI = new QComboBox(networks);
    CVO = new QComboBox(networks);
    for (QComboBox* combo : {CVI, CVO}) combo->addItems({"1", "2", "3", "4"});
    InputNetwork = new TLNetworkPicture(true, networks);
    OutputNetwork = new TLNetworkPicture(false, networks);
    LInShunt = new QLabel(networks);
    LInSeries = new QLabel(networks);
    LOutShunt = new QLabel(networks);
    LOutSeries = new QLabel(networks);
    auto* ng = new QGridLayout(networks);
    ng->addWidget(new QLabel(QStringLiteral("f ="), networks), 0, 0);
    ng->addWidget(Wf, 0, 1);
    ng->addWidget(new QLabel(QStringLiteral("MHz"), networks), 0, 2);
    ng->addWidget(new QLabel(QStringLiteral("Input network, variant"), networks), 1, 0);
    ng->addWidget(CVI, 1, 1);
    ng->addWidget(new QLabel(QStringLiteral("Output network, variant"), networks), 1, 3);
    ng->addWidget(CVO, 1, 4);
    ng->addWidget(InputNetwork, 2, 0, 1, 3);
    ng->addWidget(OutputNetwork, 2, 3, 1, 3);
    ng->addWidget(LInSeries, 3, 0, 1, 3);
    ng->addWidget(LInShunt, 4, 0, 1, 3);
    ng->addWidget(LOutSeries, 3, 3, 1, 3);
    ng->addWidget(LOutShunt, 4, 3, 1, 3);
    ng->addWidget(new QLabel(QStringLiteral("Note, that the matching networks will transform to the conjugate Port1/2 impedances!"),
                             networks),
                  5, 0, 1, 6);

    layout->addWidget(port1, 0, 0);
    layout->addWidget(device, 0, 1, 1, 1);
    layout->addWidget(port2, 0, 2);
    layout->addWidget(networks, 1, 0, 1, 3);

    PopupMenu1 = new QMenu(this);
    Lock1 = PopupMenu1->addAction(QStringLiteral("Lock Zout to Zin"), this, [this] { Lock1Click(); });
    PopupMenu1->addSeparator();
    for (double step : {0.01, 0.1, 1.0, 10.0, 100.0}) {
        // The byte B1 is the plus-minus sign in Western ANSI code pages, and the space after it
        // also ends the hex escape.
        PopupMenu1->addAction(AnsiToQString("\xB1 " + FloatToStr(step)), this, [this, step] {
            // One menu serves four edits; PopupEdit, set just before the menu opens, tells whose
            // step is changed.
            if (PopupEdit >= 1 && PopupEdit <= 4) WheelSteps[size_t(PopupEdit)] = step;
        });
    }
    // Entry 0 is null so that the index is the edit's number, as in WheelStep and WheelSteps.
    const std::array<TWheelEdit*, 5> wheelEdits{nullptr, Edit1, Edit2, Edit3, Edit4};
    for (int n = 1; n <= 4; ++n) {
        TWheelEdit* edit = wheelEdits[size_t(n)];
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit, n](const QPoint& at) {
            PopupEdit = n;
            PopupMenu1->popup(edit->mapToGlobal(at));
        });
        edit->OnMouseWheelUp = [this, n](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
            handled = true;
            WheelStep(n, true);
        };
        edit->OnMouseWheelDown = [this, n](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
            handled = true;
            WheelStep(n, false);
        };
    }
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{Edit1, Edit2, Edit3, Edit4, Edit6, Edit7, Edit8, Edit9}) {
        SetOnKeyPress(edit, [this, edit](char& key) { FilterKey(nullptr, key, IsResistance(edit) ? 2 : 3); });
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChange(edit); });
        SetOnExit(edit, [this, edit] { EditChange(edit); });
    }
    SetOnKeyPress(Wf, [](char& key) { FilterKey(nullptr, key, 2); });
    connect(Wf, &QLineEdit::textChanged, this, [this] { WfChange(); });
    SetOnExit(Wf, [this] { WfChange(); });
    for (QComboBox* unit : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox8, ComboBox9})
        connect(unit, &QComboBox::currentIndexChanged, this, [this] {
            // SetLock changes port 2's unit boxes by code, which sends this signal too; without
            // the test each copied box would recalculate with port 2 only partly copied.
            if (Filling) return;
            // Copies a unit just changed on port 1 to port 2 before the values are read.
            if (Locked) SetLock(true);
            ReadValues();
            Recalculate();
        });
    // Finds only children that exist by now, so group boxes and labels must be created above this
    // point to react to clicks.
    for (QWidget* clickable : findChildren<QGroupBox*>()) clickable->installEventFilter(this);
    for (QWidget* clickable : findChildren<QLabel*>()) clickable->installEventFilter(this);
    // The variant only selects what is drawn and leaves the terminations alone, so nothing is
    // recalculated.
    connect(CVI, &QComboBox::currentIndexChanged, this, [this] { UpdateNetworks(); });
    connect(CVO, &QComboBox::currentIndexChanged, this, [this] { UpdateNetworks(); });

    ApplyWindowBounds(this, Files.WindowBounds[wtFMA]);
    adjustSize();
    setFixedSize(sizeHint());
    ReadValues();
    FormMatch = this;
}

TFormMatch::~TFormMatch() {
    DetachControls(this);
    if (FormMatch == this) FormMatch = nullptr;
}

// Decides which edits have negative entries replaced by 0; capacitances may be negative.
bool TFormMatch::IsResistance(const QLineEdit* edit) const {
    return edit == Edit1 || edit == Edit3 || edit == Edit6 || edit == Edit8;
}

// Reads all the edits, whichever one changed. A text that holds no number leaves its former value
// in place, so one unfinished entry does not disturb the others. The networks are redrawn here, so
// callers need not do it.
void TFormMatch::ReadValues() {
    ReadInto(Edit1, ComboBox1, true, Port1.R);
    ReadInto(Edit2, ComboBox2, false, Port1.C);
    ReadInto(Edit3, ComboBox3, true, Port2.R);
    ReadInto(Edit4, ComboBox4, false, Port2.C);
    // The numbers of edits and unit boxes do not run in step here: Edit6 belongs to ComboBox5 and
    // Edit7 to ComboBox6, while 8 and 9 match.
    ReadInto(Edit6, ComboBox5, true, Input.R);
    ReadInto(Edit7, ComboBox6, false, Input.C);
    ReadInto(Edit8, ComboBox8, true, Output.R);
    ReadInto(Edit9, ComboBox9, false, Output.C);
    double f = 0;
    if (TryStrToFloat(Text(Wf), f)) FrequencyMHz = f;
    UpdateNetworks();
}

void TFormMatch::Recalculate() { RecalculateTerminations(Port1, Port2); }

// The variant counts only entries with a positive Kind, starting at 0. With kinds 0, 3, 0, 32,
// variant 0 shows 3 and variant 1 shows 32. If there are fewer solutions than that, nothing is
// touched and the cleared state made by UpdateNetworks remains.
void TFormMatch::ShowNetwork(const TLNetworks& networks, int32_t variant, TLNetworkPicture* picture, QLabel* shunt,
                             QLabel* series) {
    int32_t found = -1;
    for (const TLVariant& v : networks) {
        if (v.Kind <= 0) continue;
        if (++found != variant) continue;
        // Must decode Kind the same way as ShowVariant, or the labels would name other elements
        // than the picture shows.
        const int32_t bits = v.Kind > 15 ? v.Kind >> 4 : v.Kind;
        picture->ShowVariant(v.Kind);
        shunt->setText(AnsiToQString(bits & LShuntL_A ? LElementText("Lp = ", v.Shunt, "H") : LElementText("Cp = ", v.Shunt, "F")));
        series->setText(
            AnsiToQString(bits & LSeriesL_A ? LElementText("Ls = ", v.Series, "H") : LElementText("Cs = ", v.Series, "F")));
        shunt->show();
        series->show();
        return;
    }
}

void TFormMatch::UpdateNetworks() {
    // Everything is cleared first, so a side without a solution for the chosen variant shows a
    // plain line and no stale values.
    for (TLNetworkPicture* picture : {InputNetwork, OutputNetwork}) picture->ShowVariant(-1);
    for (QLabel* label : {LInShunt, LInSeries, LOutShunt, LOutSeries}) {
        label->hide();
        label->clear();
    }
    if (!(Input.R > 0) || !(Port1.R > 0)) return;
    // Equal resistances would leave the solver without a series element to find.
    const double rin = Input.R == Port1.R ? Port1.R * 1.0001 : Input.R;
    // The solver gets capacitances in picofarads, so the stored farads are multiplied by 1e12:
    // 4.7e-12 becomes 4.7.
    ShowNetwork(SolveLNetworks(Port1.C * 1e12, Port1.R, Input.C * 1e12, rin, FrequencyMHz), CVI->currentIndex(),
                InputNetwork, LInShunt, LInSeries);
    if (!(Output.R > 0) || !(Port2.R > 0)) return;
    // As on the input side, equal values are moved slightly apart: with 50 for both, rout becomes
    // 50.005.
    const double rout = Output.R == Port2.R ? Port2.R * 1.0001 : Output.R;
    ShowNetwork(SolveLNetworks(Port2.C * 1e12, Port2.R, Output.C * 1e12, rout, FrequencyMHz), CVO->currentIndex(),
                OutputNetwork, LOutShunt, LOutSeries);
}

// Runs on each text change and again when the edit is left. A text without a number sets
// InputError and returns before ReadValues, so the last accepted values stay in force.
void TFormMatch::EditChange(QLineEdit* edit) {
    if (Filling) return;
    InputError = false;
    double value = 0;
    if (Text(edit).empty() || !TryStrToFloat(Text(edit), value)) {
        InputError = true;
        ErrorBeep();
        if (isVisible() && !edit->hasFocus()) edit->setFocus();
        return;
    }
    if (IsResistance(edit) && value < 0) {
        // The edit's own change then recalculates.
        edit->setText(QStringLiteral("0"));
        return;
    }
    // Port 2's edits must be copied before ReadValues, or the recalculation would still use its
    // former termination.
    if (Locked && (edit == Edit1 || edit == Edit2)) SetLock(true);
    ReadValues();
    Recalculate();
}

// Zero is refused here like a text without a number. A refused frequency does not set InputError,
// so unlike the other edits it does not keep the window from closing.
void TFormMatch::WfChange() {
    if (Filling) return;
    double value = 0;
    if (Text(Wf).empty() || !TryStrToFloat(Text(Wf), value) || value == 0) {
        ErrorBeep();
        if (isVisible() && !Wf->hasFocus()) Wf->setFocus();
        return;
    }
    ReadValues();
    Recalculate();
}

// Calling it with true while already locked is meant to work: it copies port 1 to port 2 again. It
// neither reads the values nor recalculates, so callers do both afterwards.
void TFormMatch::SetLock(bool on) {
    Locked = on;
    if (on) {
        // Keeps the four copies from running the change handlers on a half-copied port. The flag
        // is set to false at the end, not restored, so SetLock must not be called while another
        // method holds it.
        Filling = true;
        Edit3->setText(Edit1->text());
        Edit4->setText(Edit2->text());
        ComboBox3->setCurrentIndex(ComboBox1->currentIndex());
        ComboBox4->setCurrentIndex(ComboBox2->currentIndex());
        Filling = false;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Edit3, Edit4, ComboBox3, ComboBox4}) w->setEnabled(!on);
    Lock1->setText(on ? QStringLiteral("Unlock") : QStringLiteral("Lock Zout to Zin"));
}

void TFormMatch::Lock1Click() {
    // After unlocking, port 2 keeps the values it was given and can be edited from there.
    SetLock(!Locked);
    ReadValues();
    Recalculate();
}

void TFormMatch::FormClick() {
    if (Locked) SetLock(true);
    ReadValues();
    Recalculate();
}

// Only watches the left button's release: the base call returns false, so the clicked label or
// group box still gets the event.
bool TFormMatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (qobject_cast<QGroupBox*>(watched) || qobject_cast<QLabel*>(watched)))
        FormClick();
    return QWidget::eventFilter(watched, event);
}

void TFormMatch::WheelStep(int n, bool up) {
    const std::array<TWheelEdit*, 5> edits{nullptr, Edit1, Edit2, Edit3, Edit4};
    // While the lock is on, port 2's edits are disabled and the wheel must not move them away from
    // port 1.
    if (n < 1 || n > 4 || !edits[size_t(n)]->isEnabled()) return;
    double value = 0;
    if (!TryStrToFloat(Text(edits[size_t(n)]), value)) return;
    // The step applies to the number shown, so 0.1 means 0.1 nF or 0.1 pF depending on the unit.
    // The new text sends textChanged, and EditChange does the checking, copying and recalculating.
    edits[size_t(n)]->setText(AnsiToQString(FloatToStr(WheelStepValue(value, WheelSteps[size_t(n)], up, 1e-13))));
}

void TFormMatch::FormActivate() {
    Filling = true;
    // Half the sum times 1e-6 is the sweep's centre in MHz: (1e6 + 5e6) * 5e-7 = 3. This replaces
    // a typed frequency at each activation; Filling keeps WfChange out, so the recalculation below
    // runs once.
    Wf->setText(AnsiToQString(FloatToStr((Sweep.FStart + Sweep.FStop) * 5e-7)));
    Filling = false;
    ReadValues();
    Recalculate();
}

void TFormMatch::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
}

void TFormMatch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Losing the activation sends the same event and must not refill the frequency.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFormMatch::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open, and neither the bounds nor the redraw request are
    // written.
    if (InputError) {
        ErrorBeep();
        event->ignore();
        return;
    }
    Files.WindowBounds[wtFMA] = WindowBoundsOf(this);
    Display.RedrawRequested = true;
    event->accept();
}

void TFormMatch::keyPressEvent(QKeyEvent* event) {
    // Goes through close() so that a refused entry blocks Escape as well.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quib
