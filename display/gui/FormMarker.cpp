#include "display/gui/FormMarker.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WheelEdit.h"
#include "core/gui/WindowHelpers.h"
#include "display/diagrams/MarkerPlacement.h"
#include "display/traces/MarkerModel.h"
#include "display/traces/MarkerReadouts.h"
#include "display/traces/MarkerView.h"
#include "measure/FrequencyMapping.h"
#include "measure/gui/FormAx.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

constexpr const char* KeyHint = "Press '<' or '>' to switch to the previous/next marker";

double UnitFactor() { return FreqUnitFactors[std::clamp(Core.cUnit, 0, 3)]; }

}  // namespace

// The marker window and the time-marker window share the flag: while either is active, a marker
// on the main window is not dragged.
bool MarkerWindowActive() { return Traces.WindowActive != 0; }

TFormMarker::TFormMarker(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Absolute Marker Values:"));
    EditF = new TWheelEdit(QStringLiteral("1e99"), this);
    EditF->setGeometry(8, 8, 120, 22);
    InstallKeyFilter(EditF, 2);
    ComboCU = new QComboBox(this);
    for (int i = 0; i < 4; ++i) ComboCU->addItem(QString::fromLatin1(FreqUnitNames[i]));
    ComboCU->setGeometry(134, 8, 70, 22);
    CExt = new QCheckBox(QStringLiteral("ext. info"), this);
    CExt->setChecked(true);
    CExt->setGeometry(8, 36, 120, 20);
    CTrack = new QCheckBox(QStringLiteral("Track Marker"), this);
    CTrack->setGeometry(8, 36, 120, 20);
    CTrack->hide();
    Label3 = new QLabel(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(134, 36, 70, 22);
    Label1 = new QLabel(this);
    Label1->move(8, 64);
    Timer = new QTimer(this);
    Timer->setInterval(50);
    PopupMarker = new QMenu(this);
    copytoclipboard1 = PopupMarker->addAction(QStringLiteral("copy to clipboard"), this, [this] { copytoclipboard1Click(); });
    for (QWidget* w : std::initializer_list<QWidget*>{EditF, ComboCU, CExt, CTrack, Label3, ComboBox1, Label1, this})
        w->setToolTip(QString::fromLatin1(KeyHint));
    setFixedWidth(ComboCU->geometry().right() + 1 + 26);

    connect(EditF, &QLineEdit::textEdited, this, [this] { EditFChange(); });
    connect(EditF, &QLineEdit::editingFinished, this, [this] { EditFChange(); });
    EditF->OnMouseWheelUp = [this](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
        handled = true;
        EditFMouseWheelUp();
    };
    EditF->OnMouseWheelDown = [this](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
        handled = true;
        EditFMouseWheelDown();
    };
    connect(ComboCU, &QComboBox::currentIndexChanged, this, [this] { ComboCUChange(); });
    connect(CExt, &QCheckBox::clicked, this, [this] { CExtClick(); });
    connect(CTrack, &QCheckBox::clicked, this, [this] { CTrackClick(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });

    LastFreq = Traces.MarkerFreq[1];
    LastValue = Traces.MarkerData[1][1];
    // The time-marker window keeps its place under the same key.
    const TWindowBounds& bounds = Files.WindowBounds[wtFAM];
    if (WindowBoundsStored(bounds)) setGeometry(bounds.Left, bounds.Top, width(), bounds.Height);
}

TFormMarker::~TFormMarker() {
    DetachControls(this);
    Traces.WindowActive = 0;
}

void TFormMarker::ShowMarker(int32_t trace, int32_t marker, bool editable) {
    Trace = std::clamp(trace, 1, 6);
    Marker = std::clamp(marker, 1, MaxMarkers);
    EditF->setEnabled(editable);
    // Sized to its readout before it is shown, so that it opens centred at that size.
    FormShow();
    show();
    raise();
    activateWindow();
}

void TFormMarker::Refresh(bool refreshEdit) {
    Updating = true;
    const double f = MarkerReadoutFrequency(Marker);
    if (refreshEdit) {
        double shown = 0;
        if (!TryStrToFloat(QStringToAnsi(EditF->text()), shown) || shown != f / UnitFactor())
            EditF->setText(AnsiToQString(FloatToStr(f / UnitFactor())));
    }
    ComboCU->setCurrentIndex(std::clamp(Core.cUnit, 0, 3));
    Updating = false;
    setWindowTitle(QStringLiteral("Marker %1 of trace %2").arg(Marker).arg(Trace));
    ReadoutText = MarkerReadoutText(Trace, Marker, CExt->isChecked() && !CExt->isHidden());
    Label1->setText(AnsiToQString(ReadoutText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Label1->adjustSize();
    update();
}

void TFormMarker::EditFChange() {
    if (Updating) return;
    double value = 0;
    if (!TryStrToFloat(QStringToAnsi(EditF->text()), value)) {
        ErrorBeep();
        EditF->setFocus();
        return;
    }
    const double f = value * UnitFactor();
    Traces.MarkerFreq[Marker] = f;
    Traces.MarkerPos[Marker] = FrequencyToAxisFraction(f);
    Display.RedrawRequested = true;
    if (TMarkerView* view = MarkerView()) view->UpdateMarkerReadouts();
    ShowMarkerStatus(MarkerStatusText(Trace, Marker));
    Refresh(false);
}

void TFormMarker::StepFrequency(bool up) {
    double value = 0;
    // Without a number in the field the wheel has nothing to step from.
    if (!TryStrToFloat(QStringToAnsi(EditF->text()), value)) return;
    double f = 0;
    if (!SteppedSweepFrequency(value * UnitFactor(), up, f)) return;
    EditF->setText(AnsiToQString(FloatToStr(f / UnitFactor())));
    EditFChange();
}

void TFormMarker::EditFMouseWheelUp() { StepFrequency(true); }
void TFormMarker::EditFMouseWheelDown() { StepFrequency(false); }

void TFormMarker::ComboCUChange() {
    if (Updating) return;
    // The unit is the sweep dialog's centre unit: its own handler stores it and rescales its edits.
    if (FormAx) {
        FormAx->ComboCU->setCurrentIndex(ComboCU->currentIndex());
        FormAx->ComboCUChange();
    } else {
        Core.cUnit = ComboCU->currentIndex();
    }
    QCoreApplication::processEvents();
    Refresh(true);
}

void TFormMarker::FitHeight() { resize(width(), Label1->geometry().bottom() + 1 + 10); }

void TFormMarker::CExtClick() {
    Refresh(false);
    FitHeight();
}

void TFormMarker::CTrackClick() {
    if (Traces.TrackedMarker > 0 && Traces.TrackedMarker != Marker && !CTrack->isChecked()) return;
    TMarkerView* view = MarkerView();
    if (CTrack->isChecked()) {
        Traces.TrackedMarker = Marker;
        Traces.TrackedTrace = Trace;
        if (view)
            view->ShowTrackingIndicator(true, "Tracking  Marker " + IntToStr(Marker) + " of Trace " + IntToStr(Trace));
    } else {
        Traces.TrackedMarker = -1;
        if (view) view->ShowTrackingIndicator(false, "Tracking Marker " + IntToStr(Marker));
    }
}

void TFormMarker::ComboBox1Change() {
    if (char* c = IndicatorCharOfKind(Traces.MarkerKind[Marker]))
        *c = static_cast<char>(std::clamp(ComboBox1->currentIndex(), 0, 255));
    Display.RedrawRequested = true;
    if (TMarkerView* view = MarkerView()) view->UpdateMarkerReadouts();
}

void TFormMarker::copytoclipboard1Click() {
    static const char* const units[4] = {" Hz", " kHz", " MHz", " GHz"};
    const QString now = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    const QString text = now + QStringLiteral("\r\n") + windowTitle() + QStringLiteral("\r\n\r\nFrequency = ") +
                         EditF->text() + QString::fromLatin1(units[std::clamp(ComboCU->currentIndex(), 0, 3)]) +
                         QStringLiteral("\r\n\r\n") + AnsiToQString(ReadoutText);
    QGuiApplication::clipboard()->setText(text);
}

void TFormMarker::TimerTimer() {
    const TComplex value = Traces.MarkerData[Trace][Marker];
    if (Traces.MarkerFreq[Marker] != LastFreq || value.Re != LastValue.Re || value.Im != LastValue.Im) Refresh(true);
    LastFreq = Traces.MarkerFreq[Marker];
    LastValue = value;
    // The window follows its marker: it goes when the marker is cleared or its trace hidden.
    if (!isVisible() || !Traces.MarkerEnabled[Marker] || !Traces.TraceEnabled[Trace]) {
        hide();
        Timer->stop();
    }
}

void TFormMarker::FormShow() {
    KeepOnScreen(this);
    Timer->start();
    Traces.WindowActive = 1;
    const bool analyser = App.OperationMode == OperationModeSpectrumAnalyzer;
    CExt->setVisible(!analyser);
    CTrack->setVisible(analyser);
    if (analyser) {
        CExt->setChecked(false);
        CTrack->setChecked(Traces.TrackedMarker == Marker);
    } else {
        CTrack->setChecked(false);
    }
    Refresh(true);
    const int32_t kind = Traces.MarkerKind[Marker];
    const std::string indicator = IndicatorLabelText(kind);
    Label3->setVisible(!indicator.empty());
    ComboBox1->setVisible(!indicator.empty());
    if (!indicator.empty()) {
        Label3->setText(AnsiToQString(indicator));
        Label3->adjustSize();
        Label3->move(ComboBox1->x() - Label3->width(), ComboBox1->y() + 3);
        ComboBox1->clear();
        for (int i = 0; i < 256; ++i) ComboBox1->addItem(QStringLiteral(" ") + AnsiSignsToQString(std::string(1, char(i))));
        ComboBox1->setCurrentIndex(static_cast<unsigned char>(*IndicatorCharOfKind(kind)));
    }
    FitHeight();
    if (EditF->isEnabled()) EditF->setFocus();
}

void TFormMarker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Timer->start();
}

void TFormMarker::closeEvent(QCloseEvent* event) {
    Files.WindowBounds[wtFAM] = WindowBoundsOf(this);
    Display.RedrawRequested = true;
    if (QWidget* main = parentWidget()) {
        main->setEnabled(true);
        main->raise();
    }
    QWidget::closeEvent(event);
}

void TFormMarker::hideEvent(QHideEvent* event) {
    Traces.WindowActive = 0;
    Timer->stop();
    QWidget::hideEvent(event);
}

void TFormMarker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    const QString text = event->text();
    if (text == QStringLiteral("<") || text == QStringLiteral(">")) {
        if (const int32_t m = NeighbourFrequencyMarker(Marker, text == QStringLiteral(">"))) {
            Marker = m;
            FormShow();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormMarker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) Traces.WindowActive = isActiveWindow() ? 1 : 0;
    QWidget::changeEvent(event);
}

void TFormMarker::contextMenuEvent(QContextMenuEvent* event) { PopupMarker->popup(event->globalPos()); }

}  // namespace quib
