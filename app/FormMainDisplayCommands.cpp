// app/FormMainDisplayCommands.cpp
// Small commands of the main window: the error beep, the screen-saver option, the marker
// caption's default place, lock and transparency, the Smith markers' readout form, the Nyquist
// range of the time axis, the frequency marker line other windows ask for, the "all units"
// command, the signal generator's output port, the cursor label's font and the double click on
// the logging labels. The rules are display/diagrams/DisplayCommands.h's.
#include "app/FormMain.h"

#include "app/FormSetUp.h"
#include "core/Rounding.h"
#include "core/gui/FontSettings.h"
#include "core/gui/WheelEdit.h"
#include "display/diagrams/DisplayCommands.h"
#include "display/gui/FormMarker.h"
#include "measure/gui/FormAx.h"
#include "measure/gui/FormMult.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/ScreenSaver.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>

namespace quib {

namespace {

void Beep() { QApplication::beep(); }

QActionGroup* ExclusiveGroup(QObject* parent, std::initializer_list<QAction*> items) {
    auto* group = new QActionGroup(parent);
    for (QAction* item : items) {
        item->setCheckable(true);
        group->addAction(item);
    }
    return group;
}

// Double clicks on the data-logging and the post-processing label.
class TStatusLabelClicks final : public QObject {
public:
    explicit TStatusLabelClicks(TFormMain& form) : QObject(&form), Form(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick && (watched == Form.LLogging || watched == Form.LPost))
            Form.LLoggingDblClick();
        return QObject::eventFilter(watched, event);
    }

private:
    TFormMain& Form;
};

// The setup's page of data logging and post-processing.
constexpr int LoggingSetupPage = 7;

// The cursor label's default: "MS Sans Serif" 8, plain, ANSI character set (the desktop's
// font matching puts its sans-serif face in).
TFontSetting DefaultCursorFont() {
    TFontSetting font;
    font.Name = "MS Sans Serif";
    font.Size = 8;
    font.Style = 0;
    font.Charset = 0;
    return font;
}

}  // namespace

void TFormMain::CreateDisplayCommandMenus() {
    // Every refused number entry of the program sounds the desktop's beep.
    SetErrorBeepHandler(&Beep);

    Screensaver1 = Options1->addMenu(QStringLiteral("Screensaver"));
    scrs_on = Screensaver1->addAction(QStringLiteral("ON"), this, [this] { scrs_onClick(); });
    scrs_off = Screensaver1->addAction(QStringLiteral("OFF"), this, [this] { scrs_offClick(); });
    scrs_auto = Screensaver1->addAction(QStringLiteral("off while sweeping"), this, [this] { scrs_autoClick(); });
    ExclusiveGroup(this, {scrs_on, scrs_off, scrs_auto});
    // The settings may change the mode behind the menu's back.
    connect(Options1, &QMenu::aboutToShow, this, [this] { ShowScreenSaverMode(); });
    ShowScreenSaverMode();

    MarkerCaption1 = Diagrams1->addMenu(QStringLiteral("&Marker Caption"));
    RestoreMarkerCaptionPosition1 = MarkerCaption1->addAction(QStringLiteral("&Restore Default Position"), this,
                                                              [this] { RestoreMarkerCaptionPosition1Click(); });
    RestoreMarkerCaptionPosition1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    LockMarker1 = MarkerCaption1->addAction(QStringLiteral("&Lock Position"), this, [this] { LockMarker1Click(); });
    QMenu* caption = PopupMarker->addMenu(QStringLiteral("Marker Caption"));
    RestoreDefaultPosition2 = caption->addAction(QStringLiteral("Restore Default Position"), this,
                                                 [this] { RestoreMarkerCaptionPosition1Click(); });
    Lock1 = caption->addAction(QStringLiteral("Lock Position"), this, [this] { LockMarker1Click(); });
    // The caption menu's "Position" (with its "Lock Position") and "Style" > "Transparent" are
    // the marker commands'; the default place joins them.
    auto* position = qobject_cast<QMenu*>(LockPosition1->parent());
    RestoreDefaultPosition1 = new QAction(QStringLiteral("Restore Default Position"), position);
    connect(RestoreDefaultPosition1, &QAction::triggered, this, [this] { RestoreDefaultPosition1Click(); });
    if (position) position->insertAction(LockPosition1, RestoreDefaultPosition1);
    connect(transparent, &QAction::toggled, this, [this] { transparentClick(); });
    PopupAnno = new QMenu(this);
    QMenu* annoStyle = PopupAnno->addMenu(QStringLiteral("Style"));
    transparent1 = annoStyle->addAction(QStringLiteral("Transparent"));
    transparent1->setCheckable(true);
    transparent1->setChecked(transparent->isChecked());
    // Either item toggles the one setting (Qt has already turned the item's own mark).
    connect(transparent1, &QAction::triggered, this, [this] { transparent->setChecked(transparent1->isChecked()); });
    AttachAnnotationMenu();

    LabelTr->installEventFilter(this);

    PopupT0T1 = new QMenu(this);
    SetMyquistRange1 = PopupT0T1->addAction(QStringLiteral("Set Nyquist Range"), this, [this] { SetMyquistRange1Click(); });
    for (QLabel* label : {LabelT0, LabelT1}) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QLabel::customContextMenuRequested, this, [this, label](const QPoint& at) {
            PopupT0T1Label = label;
            PopupT0T1->popup(label->mapToGlobal(at));
        });
    }

    Freq_Marker = new QFrame(PaintBox1);
    Freq_Marker->setFrameShape(QFrame::VLine);
    Freq_Marker->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0); border-left: 1px dotted rgb(0, 128, 0);"));
    Freq_Marker->hide();

    QMenu* allUnits = PopupListType->addMenu(QStringLiteral("all units"));
    QAction** unitItems[] = {&Hz2, &kHz2, &MHz2, &GHz2};
    const char* const units[] = {"Hz", "kHz", "MHz", "GHz"};
    for (int32_t u = 0; u < 4; ++u)
        *unitItems[u] = allUnits->addAction(QString::fromLatin1(units[u]), this, [this, u] { Hz2Click(u); });

    QMenu* outputPort = PopupRFGen->addMenu(QStringLiteral("Output Port"));
    P1 = outputPort->addAction(QStringLiteral("Port 1"), this, [this] { P1Click(0); });
    P2 = outputPort->addAction(QStringLiteral("Port 2"), this, [this] { P1Click(1); });
    ExclusiveGroup(this, {P1, P2});
    (Sweep.SigGenPort != 0 ? P2 : P1)->setChecked(true);

    if (PopupCur) {
        QMenu* font = PopupCur->addMenu(QStringLiteral("Font"));
        font1 = font->addAction(QStringLiteral("change"), this, [this] { font1Click(); });
        default1 = font->addAction(QStringLiteral("default"), this, [this] { default1Click(); });
        ApplyCursorFont();
    }
    auto* statusClicks = new TStatusLabelClicks(*this);
    for (QLabel* label : {LLogging, LPost}) label->installEventFilter(statusClicks);

    CreateStorageMenus();
}

// The annotation labels are made with the trace controls, which may come after the menus.
void TFormMain::AttachAnnotationMenu() {
    if (!PopupAnno) return;
    for (QLabel* label : AnnotationLabels) {
        if (!label || label->contextMenuPolicy() == Qt::CustomContextMenu) continue;
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QLabel::customContextMenuRequested, this,
                [this, label](const QPoint& at) { PopupAnno->popup(label->mapToGlobal(at)); });
    }
}

// ---- Screen saver -------------------------------------------------------------------------------

void TFormMain::ShowScreenSaverMode() {
    const int32_t mode = Traces.ScreenSaverMode;
    scrs_on->setChecked(mode == 0);
    scrs_off->setChecked(mode == 1);
    scrs_auto->setChecked(mode == 2);
}

void TFormMain::scrs_onClick() {
    Traces.ScreenSaverMode = 0;
    ShowScreenSaverMode();
    EnableScreenSaver();
}

void TFormMain::scrs_offClick() {
    Traces.ScreenSaverMode = 1;
    ShowScreenSaverMode();
    DisableScreenSaver();
}

void TFormMain::scrs_autoClick() {
    Traces.ScreenSaverMode = 2;
    ShowScreenSaverMode();
    EnableScreenSaver();
}

// ---- Marker caption ------------------------------------------------------------------------------

void TFormMain::RestoreMarkerCaptionPosition1Click() {
    Traces.MarCapTop = PaintBox1->y() + 1;
    Traces.MarCapLeft = PaintBox1->x() + 10;
    Traces.MarkerCaptionLocked = false;
    Display.RedrawRequested = true;
}

void TFormMain::RestoreDefaultPosition1Click() { RestoreMarkerCaptionPosition1Click(); }

void TFormMain::LockMarker1Click() { Traces.MarkerCaptionLocked = true; }

// The caption's and the annotations' labels follow the one check mark of both menus.
void TFormMain::transparentClick() {
    const bool on = transparent->isChecked();
    if (transparent1) transparent1->setChecked(on);
    for (QLabel* label : CaptionLabels) {
        label->setAutoFillBackground(!on);
        label->raise();
    }
    for (QLabel* label : AnnotationLabels)
        if (label) {
            label->setAutoFillBackground(!on);
            label->raise();
        }
}

void TFormMain::LabelTrDblClick() {
    const int32_t m = Traces.TrackedMarker, t = Traces.TrackedTrace;
    if (!FormMarker || m < 1 || m > 12 || t < 1 || t > 6) return;
    FormMarker->Marker = m;
    FormMarker->Trace = t;
    const int32_t kind = Traces.MarkerKind[size_t(m)];
    if (kind > 50 || !Traces.TraceEnabled[size_t(t)]) return;
    // Only a normal marker's frequency can be typed in.
    FormMarker->EditF->setEnabled(kind == 0);
    FormMarker->show();
    FormMarker->raise();
}

// ---- Time axis, marker line, units, generator port -----------------------------------------------

void TFormMain::SetMyquistRange1Click() {
    SetNyquistRange(PopupT0T1Label != LabelT1);
    UpdateLabels();
    DisplayTimerTick();
}

void TFormMain::WMShowFreqMarker(TMessage& message) {
    const TFrequencyMarkerLine line = FrequencyMarkerLine(message.WParam, message.LParam);
    Freq_Marker->setProperty("Tag", line.Tag);
    Freq_Marker->setVisible(line.Visible);
    if (!line.Visible) return;
    Freq_Marker->setGeometry(line.Left, 0, 1, PaintBox1->height());
    Freq_Marker->raise();
}

void TFormMain::Hz2Click(int32_t unit) {
    if (!FormAx) return;
    FormAx->UpdateFields();
    for (QComboBox* combo : {FormAx->ComboFU, FormAx->ComboCU, FormAx->ComboSU}) {
        combo->setCurrentIndex(unit);
        if (combo == FormAx->ComboFU) FormAx->ComboFUChange();
        if (combo == FormAx->ComboCU) FormAx->ComboCUChange();
        if (combo == FormAx->ComboSU) FormAx->ComboSUChange();
        QCoreApplication::processEvents();
    }
}

void TFormMain::P1Click(int32_t tag) {
    if (!SetSignalGeneratorPort(tag)) return;
    (tag != 0 ? P2 : P1)->setChecked(true);
}

// ---- Cursor label font, status labels -------------------------------------------------------------

void TFormMain::ApplyCursorFont() {
    if (LCursor) LCursor->setFont(QFontOfSetting(Traces.CursorFont, font()));
    if (LCursor) LCursor->adjustSize();
}

void TFormMain::font1Click() {
    TFontSetting chosen = Traces.CursorFont;
    chosen.Name = QStringToAnsi(LCursor->font().family());
    chosen.Size = LCursor->font().pointSize();
    chosen.Style = FontStyleOf(LCursor->font());
    if (!PromptFont(chosen)) return;
    // The label keeps its colour: only the face, style, character set and size come from the prompt.
    chosen.Color = Traces.CursorFont.Color;
    Traces.CursorFont = chosen;
    ApplyCursorFont();
    Display.RedrawRequested = true;
}

void TFormMain::default1Click() {
    const TColor color = Traces.CursorFont.Color;
    Traces.CursorFont = DefaultCursorFont();
    Traces.CursorFont.Color = color;
    ApplyCursorFont();
    Display.RedrawRequested = true;
}

void TFormMain::LLoggingDblClick() {
    if (!Options1->menuAction()->isEnabled()) return;
    setEnabled(false);
    if (!FormSetUp) new TFormSetUp(nullptr);
    FormSetUp->show();
    FormSetUp->raise();
    FormSetUp->activateWindow();
    FormSetUp->PageControl1->setCurrentIndex(LoggingSetupPage);
    // The next sweep loads its settings into the instrument again.
    Sweep.USBReloadNeeded = true;
    if (FormMult) FormMult->hide();
}

}  // namespace quib
