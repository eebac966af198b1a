// app/FormMainReadouts.cpp
// The cursor readout (the value under the mouse pointer of one trace, every 100 ms) and the LCR
// readout (a reflection trace read as series and parallel L, C and R). The texts are
// display/traces/MarkerReadouts.h's.
#include "app/FormMain.h"

#include "core/DebugLog.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/gui/FormMeas.h"
#include "display/traces/MarkerReadouts.h"
#include "platform/AnsiText.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace quib {

namespace {

void SetLabelColor(QLabel* label, TColor color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColorOf(color));
    label->setPalette(palette);
}

}  // namespace

void TFormMain::CreateReadoutControls() {
    Cursor1 = new QMenu(QStringLiteral("Cursor"), PopupMarker);
    PopupMarker->insertMenu(ClearlastMarker1, Cursor1);
    for (int32_t n = 1; n <= 6; ++n) {
        CursorItems[size_t(n)] = Cursor1->addAction(QStringLiteral("Trace %1").arg(n), this, [this, n] { race15Click(n); });
        CursorItems[size_t(n)]->setCheckable(true);
    }
    CurOff = Cursor1->addAction(QStringLiteral("off"), this, [this] { CurOffClick(); });

    // Terminal 16 pixels bold: the desktop's fixed-width face.
    QFont terminal = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    terminal.setPixelSize(16);
    terminal.setBold(true);
    LCursor = new QLabel(QStringLiteral("Cursor Trace ...:"), Client);
    LCursor->setFont(terminal);
    LCursor->adjustSize();
    LCursor->move(Traces.CursorLabelLeft, Traces.CursorLabelTop);
    LCursor->hide();
    LCursor->installEventFilter(this);
    PopupCur = new QMenu(this);
    PopupCur->addAction(QStringLiteral("off"), this, [this] { CurOffClick(); });
    LCursor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LCursor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupCur->popup(LCursor->mapToGlobal(at)); });
    CTimer = new QTimer(this);
    CTimer->setInterval(100);
    connect(CTimer, &QTimer::timeout, this, [this] { CTimerTimer(); });

    // The format menu's "LCR-Meter" goes through the display settings, as a format change there.
    disconnect(FormatItems[27], nullptr, this, nullptr);
    connect(FormatItems[27], &QAction::triggered, this, [this] { P_LCRClick(); });
    AddTrace1 = PopupLTrace->addAction(QStringLiteral("Add Trace"), this, [this] { AddTrace1Click(); });
    AddTrace2 = new QAction(QStringLiteral("Add Trace"), PopupMarker);
    connect(AddTrace2, &QAction::triggered, this, [this] { AddTrace2Click(); });
    PopupMarker->insertAction(ClearlastMarker1, AddTrace2);
    PopupMain = new QMenu(this);
    PopupMain->addAction(AddTrace2);

    PopupLCR = new QMenu(this);
    const char* const captions[6] = {"no fractional digits", "1 fractional digit",  "2 fractional digits",
                                     "3 fractional digits",  "4 fractional digits", "5 fractional digits"};
    void (TFormMain::*handlers[6])() = {&TFormMain::nofractionaldigits1Click, &TFormMain::N1fractionaldigit1Click,
                                        &TFormMain::N2fractionaldigits1Click,  &TFormMain::N3fractionaldigits1Click,
                                        &TFormMain::N4fractionaldigits1Click,  &TFormMain::N5fractionaldigits1Click};
    for (int32_t d = 0; d <= 5; ++d) {
        LCRDigitItems[size_t(d)] = PopupLCR->addAction(QString::fromLatin1(captions[d]), this, handlers[d]);
        LCRDigitItems[size_t(d)]->setCheckable(true);
    }
    PopupRef->addAction(QStringLiteral("Cursor on"), this, [this] { CursorOn1Click(); });
    Tools1->addAction(QStringLiteral("&Optimizer"), this, [this] { ModelFittingTool1Click(); });
    VirtualKeyboard1 = Tools1->addAction(QStringLiteral("&Virtual Keyboard"), this, [this] { VirtualKeyboard1Click(); });
    AnyASCIIImport1 = ImportData1->addAction(QStringLiteral("Any ASCII Import"));
    ASCIIDataImportTool1 = Tools1->addAction(QStringLiteral("ASCII Data Import Tool"));
    L_LCR->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(L_LCR, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupLCR->popup(L_LCR->mapToGlobal(at)); });
}

// ---- Cursor ------------------------------------------------------------------------------------

void TFormMain::race15Click(int32_t trace) { SelectCursorTrace(trace); }

void TFormMain::SelectCursorTrace(int32_t trace) {
    if (trace < 1 || trace > 6) return;
    Traces.CursorTrace = trace;
    for (int32_t n = 1; n <= 6; ++n) CursorItems[size_t(n)]->setChecked(n == trace);
    Client->setCursor(Qt::CrossCursor);
    SetLabelColor(LCursor, Traces.TraceColor[size_t(trace)]);
    LCursor->show();
    LCursor->raise();
    CTimer->start();
}

void TFormMain::CursorOn1Click() { SelectCursorTrace(TraceOfControl(PressedControl, RefLabels)); }

void TFormMain::CurOffClick() {
    CTimer->stop();
    Client->unsetCursor();
    for (int32_t n = 1; n <= 6; ++n) CursorItems[size_t(n)]->setChecked(false);
    Traces.CursorTrace = -1;
    LCursor->hide();
}

void TFormMain::CTimerTimer() {
    // Only while the program is in front and no modal window holds the focus.
    if (Traces.CursorTrace < 0 || QGuiApplication::applicationState() != Qt::ApplicationActive ||
        QApplication::activeModalWidget())
        return;
    UpdateCursorReadout(QCursor::pos());
}

void TFormMain::UpdateCursorReadout(QPoint global) {
    const int32_t c = Traces.CursorTrace;
    if (c < 1 || c > 6) return;
    LCursor->setVisible(Traces.TraceEnabled[size_t(c)]);
    if (!Traces.TraceEnabled[size_t(c)]) return;
    SetLabelColor(LCursor, Traces.TraceColor[size_t(c)]);
    const QPoint inClient = Client->mapFromGlobal(global);
    const bool rectangular = CursorCategory(Traces.DisplayType[size_t(c)]) == TCursorCategory::Rectangular;
    const QRect box = rectangular ? PaintBox1->geometry() : PaintBox2;
    const QPoint p = inClient - box.topLeft();
    const QString text = AnsiToQString(CursorReadoutText(c, p.x(), p.y(), box.width(), box.height(), CursorX));
    // The label is a widget of its own over the picture: a new text needs no redraw below it.
    if (text != LCursor->text()) {
        LCursor->setText(text);
        LCursor->adjustSize();
    }
}

// ---- LCR ---------------------------------------------------------------------------------------

void TFormMain::UpdateLCRReadouts() {
    if (Core.DebugLevel > 19) WriteDebugLog("Updating LCR");
    for (int32_t n = 1; n <= 6; ++n) {
        if (!Traces.TraceEnabled[size_t(n)] || Traces.DisplayType[size_t(n)] != 27) continue;
        const int32_t source = Traces.TraceType[size_t(n)];
        if (source >= 33 && source <= 38) DiagramData.EvaluateCustomTrace(source - 32);
        Traces.LCRDataSpace = source;
        LCRResult = ComputeLCRValuesOfSpace(source);
        ShowLCRReadout();
    }
    if (Core.DebugLevel > 19) WriteDebugLog("LCR updated");
}

void TFormMain::ShowLCRReadout() {
    // The readout's lines end LF CR; the label breaks at the LF.
    QString text = AnsiToQString(LCRReadoutText(LCRResult, Traces.LCRDigits));
    text.remove(QLatin1Char('\r'));
    L_LCR->setText(text);
    for (int32_t d = 0; d <= 5; ++d) LCRDigitItems[size_t(d)]->setChecked(d == Traces.LCRDigits);
    FormResize();
}

void TFormMain::P_LCRClick() {
    const int32_t n = PopupTrace;
    if (n < 1 || n > 6) return;
    TFormMeas* meas = FormMeasWindow();
    meas->ComboDB[size_t(n)]->setCurrentIndex(27);
    meas->ComboDBChange(n);
    Traces.LCRDataSpace = Traces.TraceType[size_t(n)];
    UpdateLCRReadouts();
    DisplayTimerTick();
}

namespace {

// The lowest hidden trace switched on through the display settings' box, whose handler shows
// it; False when all six are shown.
bool ShowNextTrace(bool untickFirst) {
    for (int32_t n = 1; n <= 6; ++n) {
        if (Traces.TraceEnabled[size_t(n)]) continue;
        TFormMeas* meas = FormMeasWindow();
        // Unticked first, the box's handler runs even when the box already showed a tick.
        if (untickFirst) {
            meas->CheckT[size_t(n)]->setChecked(false);
            meas->CheckTClick(n);
        }
        meas->CheckT[size_t(n)]->setChecked(true);
        meas->CheckTClick(n);
        return true;
    }
    return false;
}

}  // namespace

void TFormMain::AddTrace1Click() { ShowNextTrace(false); }
void TFormMain::AddTrace2Click() { ShowNextTrace(true); }

void TFormMain::VirtualKeyboard1Click() {
    // The keyboards of the common desktops, by name from the search path; started on their own,
    // without a shell, so nothing in a name is ever interpreted.
    for (const char* name : {"onboard", "florence"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty()) continue;
        if (!QProcess::startDetached(program, {})) ShowStatus(std::string("Error: could not start ") + name);
        return;
    }
    ShowStatus("No on-screen keyboard installed (onboard or florence).");
}

void TFormMain::LCRDigitsClick(int32_t digits) {
    Traces.LCRDigits = std::clamp(digits, 0, 5);
    Display.RedrawRequested = true;
}

}  // namespace quib
