// display/gui/FTMarker.cpp
#include "display/gui/FTMarker.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/EditEvents.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "display/gui/UTime.h"
#include "display/timedomain/TimeDomainView.h"
#include "display/timedomain/TimeMarkers.h"
#include "platform/AnsiText.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"
#include "platform/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quib {

TFTMarker* FTMarker = nullptr;

TFTMarker::TFTMarker(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("FTMarker"));
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    EditT = new QLineEdit(QStringLiteral("1e99"), this);
    InstallKeyFilter(EditT, 3);
    ComboTU = new QComboBox(this);
    for (const char* unit : TimeUnitNames) ComboTU->addItem(AnsiToQString(unit));
    row->addWidget(EditT);
    row->addWidget(ComboTU);
    column->addLayout(row);
    Label1 = new QLabel(this);
    column->addWidget(Label1);
    Timer = new QTimer(this);
    Timer->setInterval(50);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(EditT, &QLineEdit::textEdited, this, [this] { EditTChange(); });
    SetOnExit(EditT, [this] { EditTChange(); });
    connect(ComboTU, &QComboBox::activated, this, [this] { ComboTUChange(); });

    const TWindowBounds& bounds = Files.WindowBounds[wtFAM];
    const int width = ComboTU->sizeHint().width() + EditT->sizeHint().width() + 26;
    setFixedWidth(width);
    // The kept place is the client area's, as it was stored.
    if (WindowBoundsStored(bounds)) setGeometry(bounds.Left, bounds.Top, width, bounds.Height);
    LastTime = Traces.MarkerFreq[1];
}

TFTMarker::~TFTMarker() {
    if (FTMarker == this) FTMarker = nullptr;
}

void TFTMarker::Open(int32_t trace, int32_t marker) {
    if (trace < 1 || trace > 6 || !IsTimeMarkerWindowMarker(marker)) return;
    Trace = trace;
    Marker = marker;
    EditT->setEnabled(Traces.MarkerKind[size_t(marker)] == NormalTimeMarkerKind);
    show();
    raise();
    FormShow();
}

void TFTMarker::Refresh(bool refreshEdit) {
    const size_t m = size_t(std::clamp(Marker, 1, 12));
    Updating = true;
    const double t = RoundTimeValue(Traces.MarkerFreq[m]);
    double shown = 0;
    if (refreshEdit && (!TryStrToFloat(QStringToAnsi(EditT->text()), shown) || shown != t))
        EditT->setText(AnsiToQString(FloatToStr(t)));
    ComboTU->setCurrentIndex(std::clamp(Core.TimeUnitIndex, 0, 5));
    Updating = false;
    setWindowTitle(QStringLiteral("Marker %1 of trace %2").arg(Marker).arg(Trace));
    Label1->setText(AnsiToQString("Trace " + IntToStr(Trace) + ": " +
                                  Traces.MarkerValueText[size_t(std::clamp(Trace, 1, 6))][m]));
    update();
}

void TFTMarker::EditTChange() {
    if (Updating) return;
    if (!SetTimeMarkerText(Marker, QStringToAnsi(EditT->text()))) {
        ErrorBeep();
        EditT->setFocus();
        return;
    }
    if (TTimeDomainView* view = TimeDomainView()) view->TimeMarkerMoved();
}

void TFTMarker::ComboTUChange() {
    if (Updating) return;
    if (FormTime) {
        FormTime->ComboTU->setCurrentIndex(ComboTU->currentIndex());
        FormTime->ComboTUChange();
    } else {
        Core.TimeUnitIndex = std::clamp(ComboTU->currentIndex(), 0, 5);
    }
    Updating = true;
    Refresh(true);
    Updating = false;
}

void TFTMarker::TimerTimer() {
    const size_t m = size_t(std::clamp(Marker, 1, 12));
    if (Traces.MarkerFreq[m] != LastTime) Refresh(true);
    LastTime = Traces.MarkerFreq[m];
    const bool stays = isVisible() && Traces.MarkerEnabled[m] && Traces.TraceEnabled[size_t(std::clamp(Trace, 1, 6))];
    if (!stays) hide();
    if (!isVisible()) Timer->stop();
}

void TFTMarker::FormShow() {
    KeepOnScreen(this);
    Timer->start();
    Refresh(true);
    Traces.WindowActive = 1;
    setFixedHeight(Label1->geometry().bottom() + 10);
    if (EditT->isEnabled() && isVisible()) EditT->setFocus();
}

void TFTMarker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    const QString text = event->text();
    if (text == QStringLiteral("<") || text == QStringLiteral(">")) {
        const int32_t next = StepTimeMarker(Marker, text == QStringLiteral(">"));
        if (next != Marker) {
            Marker = next;
            FormShow();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFTMarker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Timer->start();
}

void TFTMarker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) Traces.WindowActive = isActiveWindow() ? 1 : 0;
}

void TFTMarker::closeEvent(QCloseEvent* event) {
    Files.WindowBounds[wtFAM] = WindowBoundsOf(this);
    Traces.WindowActive = 0;
    Timer->stop();
    Display.RedrawRequested = true;
    if (QWidget* main = parentWidget()) {
        main->setEnabled(true);
        main->raise();
    }
    QWidget::closeEvent(event);
}

}  // namespace quib
