// measure/gui/FormSettings.cpp
#include "measure/gui/FormSettings.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/ScreenHelpers.h"
#include "platform/AnsiText.h"
#include "state/SweepState.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quib {

TFormSettings::TFormSettings(QWidget* parent) : TSweepDialog(TSweepDialogKind::Network, parent) {
    setWindowTitle("QUIB Sweep Settings");
    LWanted = new QLabel("Time per point [ms]:", GroupSweep);
    EWanted = new QLineEdit(GroupSweep);
    LWanted->hide();
    EWanted->hide();
    COfs = new QComboBox(GroupSweep);
    COfs->addItems({"normal QUIB mode", "offset frequency mode"});
    COfs->setToolTip("See Setup-Instrument Settings");
    SweepLayout->addWidget(LWanted, FirstFreeRow, 0);
    SweepLayout->addWidget(EWanted, FirstFreeRow, 1);
    SweepLayout->addWidget(COfs, FirstFreeRow + 1, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupSweep);
    layout->addWidget(GroupProgress);
    layout->addWidget(StatusBar1);

    PopupSweep = new QMenu(this);
    MOfsVis = PopupSweep->addAction("Offset frequency menu visible");
    MOfsVis->setCheckable(true);
    NION = PopupSweep->addAction("Numeric input ON");
    NION->setCheckable(true);
    QMenu* timeTo = PopupSweep->addMenu("Time per Point to");
    SetFast = timeTo->addAction("Fast");
    SetSlow = timeTo->addAction("Slow");
    Fast = PopupSweep->addAction("Fast");
    Slow = PopupSweep->addAction("Slow");
    Fast->setShortcut(QKeySequence(Qt::Key_F));
    Slow->setShortcut(QKeySequence(Qt::Key_S));
    // The form sees the keys first: F and S work wherever the focus is.
    for (QAction* action : {Fast, Slow}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }

    connect(EWanted, &QLineEdit::returnPressed, this, [this] { EWantedKeyPress(); });
    connect(COfs, &QComboBox::activated, this, [this] { COfsChange(); });
    connect(MOfsVis, &QAction::triggered, this, [this] { MOfsVisClick(); });
    connect(NION, &QAction::triggered, this, [this] { NIONClick(); });
    connect(SetFast, &QAction::triggered, this, [this] { SetFastClick(); });
    connect(SetSlow, &QAction::triggered, this, [this] { SetSlowClick(); });
    connect(Fast, &QAction::triggered, this, [this] { FastClick(); });
    connect(Slow, &QAction::triggered, this, [this] { SlowClick(); });

    FormCreate();
    RestorePlace(false);
    FormSettings = this;
}

TFormSettings::~TFormSettings() {
    if (FormSettings == this) FormSettings = nullptr;
}

void TFormSettings::FormCreate() {
    Filling = true;
    TrackTime->setValue(Sweep.NetworkSliderPos);
    EditNPts->setText(AnsiToQString(IntToStr(Sweep.NetworkNumPoints)));
    FillProgressControls();
    NION->setChecked(Sweep.NumericTimeInput);
    LWanted->setVisible(Sweep.NumericTimeInput);
    EWanted->setVisible(Sweep.NumericTimeInput);
    COfs->setVisible(Sweep.OfsSweepVis);
    COfs->setCurrentIndex(Sweep.OfsSweepMode == 1 ? 1 : 0);
    MOfsVis->setChecked(Sweep.OfsSweepVis);
    Filling = false;
    // The size fits the controls and stays.
    adjustSize();
    setFixedSize(sizeHint());
}

void TFormSettings::FormActivate() {
    FormCreate();
    KeepOnScreen(this);
    TrackTimeChange();
}

void TFormSettings::FormShow() {
    KeepOnScreen(this);
    // A listed sweep takes its point count from the list.
    EditNPts->setEnabled(Sweep.SweepType != 3);
    FormActivate();
}

void TFormSettings::FormClose() { FinishClose(true); }

void TFormSettings::EWantedKeyPress() {
    double wanted = 0;
    if (!TryStrToFloat(QStringToAnsi(EWanted->text()), wanted)) {
        ErrorBeep();
        EWanted->selectAll();
        ShowStatus("Invalid numeric input!");
        return;
    }
    const TTimeSliderResult r = SearchTimeSliderPosition(wanted, TrackTime->value());
    SetSlider(r.Position);
    ShowTiming(r);
}

void TFormSettings::NIONClick() {
    const bool on = NION->isChecked();
    LWanted->setVisible(on);
    EWanted->setVisible(on);
    if (on) ShowStatus("Press CR to complete numeric input.");
    Sweep.NumericTimeInput = on;
    setFixedSize(sizeHint());
}

void TFormSettings::SetFastClick() { Sweep.FastSweepTime = Sweep.DialogTimePerPoint; }

void TFormSettings::SetSlowClick() { Sweep.SlowSweepTime = Sweep.DialogTimePerPoint; }

void TFormSettings::FastClick() {
    EWanted->setText(AnsiToQString(FloatToStr(RoundStoredTime(Sweep.FastSweepTime))));
    EWantedKeyPress();
}

void TFormSettings::SlowClick() {
    EWanted->setText(AnsiToQString(FloatToStr(RoundStoredTime(Sweep.SlowSweepTime))));
    EWantedKeyPress();
}

void TFormSettings::MOfsVisClick() {
    Sweep.OfsSweepVis = MOfsVis->isChecked();
    COfs->setVisible(Sweep.OfsSweepVis);
    setFixedSize(sizeHint());
}

void TFormSettings::COfsChange() { ShowStatus(SelectOffsetSweepMode(COfs->currentIndex())); }

void TFormSettings::contextMenuEvent(QContextMenuEvent* event) { PopupSweep->popup(event->globalPos()); }

}  // namespace quib
