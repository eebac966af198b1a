// calibration/gui/UZentrimDiag.cpp
#include "calibration/gui/UZentrimDiag.h"

#include "core/CalibratorLibrary.h"
#include "core/InstrumentLevels.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "state/FilesState.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quib {

namespace {

// Lets the user set the switch lines of an electronic calibrator and shows the resulting paths. A
// radio button selects a row of the Lines table, which sets four boxes together, while a click on
// a box changes one line. Both ways end in C01Click, which loads the calibrator library if it can,
// sends the state of the boxes and recolours the circles. The boxes hold the line state; nothing
// is read back from the device. Activating the window sends the checked standard again, and
// closing it unloads the library.
constexpr const char* OnStyle = "background: red; border: 1px solid black; border-radius: 8px";
constexpr const char* OffStyle = "background: white; border: 1px solid black; border-radius: 8px";

// The lines of each standard: CE, C01, C02, C1.
constexpr int Lines[4][4] = {{0, 0, 1, 1}, {1, 1, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}};

}  // namespace

// Builds the widgets first and calls FormCreate last, because colouring the circles reads the
// boxes.
TFZentrimDiag::TFZentrimDiag(QWidget* parent) : QWidget(parent) {
    setWindowTitle("The Box Diagnosis");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QVBoxLayout* layout = new QVBoxLayout(this);
    Image = new QGroupBox("Switch banks");
    QGridLayout* banks = new QGridLayout(Image);
    for (size_t k = 0; k < 4; ++k) {
        Bank1[k] = new QLabel;
        Bank2[k] = new QLabel;
        // 16 pixels is twice the 8 pixel corner radius of the styles, which makes the squares look
        // round.
        for (QLabel* shape : {Bank1[k], Bank2[k]}) shape->setFixedSize(16, 16);
        Bank1[k]->setObjectName(QString("S1%1").arg(k + 1));
        Bank2[k]->setObjectName(QString("S2%1").arg(k + 1));
        banks->addWidget(new QLabel(QString("%1").arg(k)), 0, int(k) + 1, Qt::AlignCenter);
        banks->addWidget(Bank1[k], 1, int(k) + 1, Qt::AlignCenter);
        banks->addWidget(Bank2[k], 2, int(k) + 1, Qt::AlignCenter);
    }
    banks->addWidget(new QLabel("Port 1"), 1, 0);
    banks->addWidget(new QLabel("Port 2"), 2, 0);
    Info = new QLabel;
    QGroupBox* standards = new QGroupBox("Standard");
    QVBoxLayout* radios = new QVBoxLayout(standards);
    RShort = new QRadioButton("Short");
    ROpen = new QRadioButton("Open");
    RLoad = new QRadioButton("Load");
    RThru = new QRadioButton("Thru");
    RDummy = new QRadioButton("Dummy");
    RDummy->hide();
    // The tags count in the order Short, Open, Load, Thru and serve as row numbers in Lines, so
    // the list and the table must keep the same order.
    int tag = 0;
    for (QRadioButton* r : {RShort, ROpen, RLoad, RThru}) {
        r->setProperty("Tag", tag++);
        radios->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, r] { RadioClick(r); });
    }
    // Sharing a parent with the others makes the hidden button exclusive with them, so checking it
    // unchecks the visible standard.
    radios->addWidget(RDummy);
    // setChecked does not emit clicked, so nothing is sent to the calibrator until the window is
    // shown.
    RLoad->setChecked(true);
    QGroupBox* lines = new QGroupBox("Switch lines");
    QVBoxLayout* boxes = new QVBoxLayout(lines);
    C01 = new QCheckBox("C01");
    C02 = new QCheckBox("C02");
    CE = new QCheckBox("CE");
    C1 = new QCheckBox("C1");
    for (QCheckBox* c : {C01, C02, CE, C1}) {
        boxes->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this, c] { C01Click(c); });
    }
    QHBoxLayout* row = new QHBoxLayout;
    row->addWidget(standards);
    row->addWidget(lines);
    layout->addWidget(Image);
    layout->addLayout(row);
    layout->addWidget(Info);
    FormCreate();
    FZentrimDiag = this;
}

TFZentrimDiag::~TFZentrimDiag() {
    if (FZentrimDiag == this) FZentrimDiag = nullptr;
}

void TFZentrimDiag::FormCreate() {
    ApplyWindowBounds(this, Files.WindowBounds[wtFMT]);
    UpdateSwitchIndicators();
    Info->setText("QX7MRL \"Zentrim\" Version 3.0\ndiagnostic tool,\nSeptember 2018.");
}

void TFZentrimDiag::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

// FormShow runs each time the window becomes active, so the selected standard is also sent again
// after working in another window.
void TFZentrimDiag::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        FormShow();
    else
        FormDeactivate();
}

void TFZentrimDiag::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void TFZentrimDiag::StoreBounds() { Files.WindowBounds[wtFMT] = WindowBoundsOf(this); }

// Sends the checked standard to the calibrator. The hidden button is not in the list, so lines set
// by hand are not overwritten when the window becomes active again.
void TFZentrimDiag::FormShow() {
    KeepOnScreen(this);
    for (QRadioButton* r : {RLoad, ROpen, RShort, RThru})
        if (r->isChecked()) {
            RadioClick(r);
            return;
        }
}

void TFZentrimDiag::FormDeactivate() { StoreBounds(); }

void TFZentrimDiag::FormClose() {
    if (ZentrimLoaded()) UnloadZentrimDLL();
    StoreBounds();
}

// Without the library only the title changes; the boxes and circles stay as they were.
void TFZentrimDiag::RadioClick(QRadioButton* sender) {
    if (LoadCalibratorDLL()) {
        setWindowTitle("Zentrim Diagnosis Tool (connected)");
        SetStandardSwitches(sender->property("Tag").toInt());
    } else {
        setWindowTitle("Zentrim Diagnosis Tool (device not found)");
    }
}

// The range check protects the table index. Standard 2 (Load) reads {0, 1, 0, 1}: CE off, C01 on,
// C02 off, C1 on. While Setting is true C01Click returns at once, so the calibrator gets one
// complete setting and no mixtures in between.
void TFZentrimDiag::SetStandardSwitches(int32_t standard) {
    if (standard < 0 || standard > 3) return;
    Setting = true;
    CE->setChecked(Lines[standard][0]);
    C01->setChecked(Lines[standard][1]);
    C02->setChecked(Lines[standard][2]);
    C1->setChecked(Lines[standard][3]);
    Setting = false;
    C01Click(nullptr);
}

// Sends all four lines even if one box changed, as the call takes the complete state. The circles
// are updated with or without a device, since they follow the boxes.
void TFZentrimDiag::C01Click(QObject* sender) {
    if (Setting) return;
    if (LoadCalibratorDLL()) {
        setWindowTitle("Zentrim Diagnosis Tool (connected)");
        ZentrimSetSOLTRaw(CE->isChecked(), C02->isChecked(), C01->isChecked(), C1->isChecked());
    } else {
        setWindowTitle("Zentrim Diagnosis Tool (device not found)");
    }
    UpdateSwitchIndicators();
    // Lines set by hand belong to no standard.
    if (sender) RDummy->setChecked(true);
}

// Turns all circles white, then marks one per bank. The index is C01 (bank 1) or C02 (bank 2),
// plus 2 if C1 is set. Load has C01 = 1, C02 = 0, C1 = 1, which marks entry 3 of bank 1 and entry
// 2 of bank 2.
void TFZentrimDiag::UpdateSwitchIndicators() {
    for (size_t k = 0; k < 4; ++k) {
        Bank1[k]->setStyleSheet(OffStyle);
        Bank2[k]->setStyleSheet(OffStyle);
        // The state is kept as a property beside the style, so IndicatorOn need not examine the
        // style text.
        Bank1[k]->setProperty("On", false);
        Bank2[k]->setProperty("On", false);
    }
    if (CE->isChecked()) return;  // every path open
    const size_t c1 = C1->isChecked() ? 2 : 0;
    QLabel* one = Bank1[size_t(C01->isChecked()) + c1];
    QLabel* two = Bank2[size_t(C02->isChecked()) + c1];
    for (QLabel* shape : {one, two}) {
        shape->setStyleSheet(OnStyle);
        shape->setProperty("On", true);
    }
}

bool TFZentrimDiag::IndicatorOn(const QLabel* shape) { return shape->property("On").toBool(); }

}  // namespace quib
