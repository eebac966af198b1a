// tools/FFit.cpp
// The window frame and the Optimizer page: the model's fields, the aliases, Calculate and the
// simplex fit of the model. The page's editing commands are in FFitEditing.cpp, the model files
// in FFitModelFile.cpp, the Splines and Distance pages in FFitSplines.cpp and FFitDistance.cpp.
#include "tools/FFit.h"

#include "calibration/CalKitModel.h"
#include "calibration/gui/FormCalSettings.h"
#include "core/Analysis.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/TraceLabels.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WheelEdit.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/ToolsState.h"
#include "tools/ModelFit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace quib {

namespace {

// Height in pixels of the edit and combo fields that CreateOptimizerPage places. A sub-expression
// row takes 24, which leaves a gap of 2 between fields.
constexpr int EditHeight = 22;
constexpr int FirstSubRow = 122;  // the top of Sub1's row

// The text of value field Index for the custom traces and the calculator.
std::string FitParameterText(int32_t index) {
    // Index counts from 1 like x1..x10. The text is empty for an index outside 1..10 and while no
    // window is registered in FFit.
    if (!FFit || index < 1 || index > 10) return {};
    return QStringToAnsi(FFit->EV[size_t(index)]->text());
}

std::string TextOf(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

void SetText(QLineEdit* edit, const std::string& text) { edit->setText(AnsiToQString(text)); }

// Accepts Return on the main block and Enter on the keypad. The type is tested first because the
// cast to QKeyEvent is valid only for key events.
bool IsEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Sizes the label to its text at once. The page has no layout, and the positions of the
// neighbouring fields are computed from the label's width right after this call.
QLabel* MakeLabel(QWidget* parent, const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->adjustSize();
    return label;
}

}  // namespace

// The pages are built first, then the window registers itself for the custom traces, the main
// window and the fit hooks, and UpdateControls fills the fields from Tools at the end, when all of
// them exist. The destructor takes the registrations back.
TFFit::TFFit(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Optimizer - Model Fitting Tool"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);
    SB = new QStatusBar(this);
    SB->setSizeGripEnabled(false);
    layout->addWidget(SB);
    TabOpt = new QWidget;
    TabSplines = new QWidget;
    TabNorm = new QWidget;
    PageControl1->addTab(TabOpt, QStringLiteral("Optimizer"));
    PageControl1->addTab(TabSplines, QStringLiteral("Splines"));
    PageControl1->addTab(TabNorm, QStringLiteral("Distance"));
    // Runs ten times a second while the window is open: showEvent starts it and closeEvent stops
    // it. RTimerTimer then carries out work that was merely flagged in between.
    RTimer = new QTimer(this);
    RTimer->setInterval(100);
    connect(RTimer, &QTimer::timeout, this, [this] { RTimerTimer(); });

    CreateMenus();
    CreateOptimizerPage();
    CreateSplinesPage();
    CreateDistancePage();
    // Connected after the tabs were added, because QTabWidget reports a change when its first page
    // arrives. PageControl1Change would then write 0 over the stored Tools.OptMode before
    // UpdateControls could read it.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

    ApplyWindowBounds(this, Files.WindowBounds[wtFIT]);
    LErr1->clear();
    LErr2->clear();
    LSErr1->clear();
    LSErr2->clear();
    LDErr1->clear();
    LDErr2->clear();
    // Set before the reader below is registered, since FitParameterText reaches the value fields
    // through this pointer.
    FFit = this;
    SetFitParameterTextReader(FitParameterText);
    SetFitWindowView(this);
    // AllEvents includes key presses, so calling this hook during a long computation lets Esc get
    // to keyPressEvent, which raises the abort flag.
    FitHooks.ProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    // Passes true while either the calibration kit window or this one is visible. Both pointers
    // are tested on every call, because the hook can be called when one of the windows does not
    // exist.
    FitHooks.Recalibrate = [] {
        const bool kitShown = FormCalSettings && FormCalSettings->isVisible();
        UpdateRecalibration(kitShown || (FFit && FFit->isVisible()));
    };
    UpdateControls();
    SetStatus(QTime::currentTime().toString("hh:mm:ss").toStdString() + " : Model loaded from QUCommon.ini");
    setAcceptDrops(true);
}

TFFit::~TFFit() {
    DetachControls(this);
    // The shared hooks and parsers are given up only if this window is still the registered one.
    // Leaving the reader, the view or the lambdas in place would let later callers reach a
    // destroyed window.
    if (FFit == this) {
        SetFitParameterTextReader(nullptr);
        SetFitWindowView(nullptr);
        FitHooks = {};
        FreeFitParsers();
        FFit = nullptr;
    }
}

// ---- Frame ---------------------------------------------------------------------------------------

void TFFit::CreateMenus() {
    File1 = MainMenu->addMenu(QStringLiteral("File"));
    Clear1 = File1->addAction(QStringLiteral("Clear"), this, [this] { Clear1Click(); });
    MoveSubexpressions1 = File1->addMenu(QStringLiteral("Move Subexpressions"));
    up1 = MoveSubexpressions1->addAction(QStringLiteral("up"), this, [this] { up1Click(); });
    up1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    down1 = MoveSubexpressions1->addAction(QStringLiteral("down"), this, [this] { down1Click(); });
    down1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    StayonTop1 = File1->addAction(QStringLiteral("Stay on Top"), this, [this] { StayonTop1Click(); });
    StayonTop1->setCheckable(true);
    SaveModel1 = File1->addAction(QStringLiteral("Save Model"), this, [this] { SaveModel1Click(); });
    File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("Exit"), this, [this] { close(); });
    Load1 = MainMenu->addMenu(QStringLiteral("Load"));
    Picture1 = Load1->addAction(QStringLiteral("Picture"), this, [this] { Imag1Click(); });
    Model1 = Load1->addAction(QStringLiteral("Model"), this, [this] { Model1Click(); });
    Settings1 = MainMenu->addMenu(QStringLiteral("Settings"));
    RealtimeUpdate1 = Settings1->addAction(QStringLiteral("Realtime Update (slow!)"), this, [this] { RealtimeUpdate1Click(); });
    RealtimeUpdate1->setCheckable(true);
    Optimize1 = MainMenu->addAction(QStringLiteral("Optimize"), this, [this] { BFitClick(); });
    TestNewSpline1 = MainMenu->addAction(QStringLiteral("TestNewSpline"), this, [this] { TestNewSpline1Click(); });
    TestNewSpline1->setVisible(false);
    DPar1 = MainMenu->addAction(QStringLiteral("DPar"), this, [this] { DPar1Click(); });
    DPar1->setVisible(false);
    // Ctrl+U and Ctrl+D act while this window is the active one, so the same keys stay free for
    // other windows of the program.
    for (QAction* a : {up1, down1}) a->setShortcutContext(Qt::WindowShortcut);
}

void TFFit::SetStatus(const std::string& text) { SB->showMessage(AnsiToQString(text)); }

void TFFit::RefreshMainLabels() {
    // Does nothing while no main window view is registered.
    if (TFitMainView* main = FitMainView()) main->RefreshMainLabels();
}

void TFFit::StoreBounds() { Files.WindowBounds[wtFIT] = WindowBoundsOf(this); }

void TFFit::CreateParsers() { CreateFitParsers(); }

void TFFit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    CreateParsers();
    RefreshMainLabels();
    RTimer->start();
}

void TFFit::closeEvent(QCloseEvent* event) {
    // Stopped first, so no tick recalculates for a closed window. showEvent starts the timer again
    // when the window reopens.
    RTimer->stop();
    StoreBounds();
    QWidget::closeEvent(event);
}

void TFFit::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // During a fit the fields are left alone: refilling them from Tools, or storing them half way,
    // would interfere with the run that works on them.
    if (event->type() != QEvent::ActivationChange || Busy) return;
    // Tools is the master copy while the window is in the background. Coming to the front refills
    // the fields from it, so changes made elsewhere appear, and leaving writes the fields back, so
    // edits survive the next refill.
    if (isActiveWindow()) {
        UpdateControls();
        // The parsers may not exist yet at the first activation, hence the test. CompileAll also
        // returns true for an illegal alias, but Calculate checks the aliases again and stops
        // there.
        if (FitParsersExist() && CompileAll()) Calculate(true);
    } else if (isVisible()) {
        StoreBounds();
        StoreModel();
    }
}

void TFFit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TFFit::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Esc stops a running optimisation; otherwise it closes the window.
    if (Busy) Tools.OptimizerAbort = 1;
    else close();
}

void TFFit::SetBusy(QLabel* busyLabel, bool busy) {
    Busy = busy;
    busyLabel->setVisible(busy);
    // The window itself stays enabled, so that Esc reaches it while it works.
    PageControl1->setEnabled(!busy);
    MainMenu->setEnabled(!busy);
    if (busy) {
        // Disabling the page takes the keyboard focus from its fields. The window takes it over,
        // so that Esc arrives in keyPressEvent. The immediate repaint shows the busy label before
        // the computation occupies the thread.
        setFocus();
        repaint();
    }
}

void TFFit::PageControl1Change() {
    // UpdateControls selects the stored page itself; that change must not be taken for a choice by
    // the user.
    if (FitUpdating) return;
    Tools.OptMode = PageControl1->currentIndex();
    if (PageControl1->currentWidget() == TabNorm) TabNormEnter();
}

void TFFit::StayonTop1Click() {
    Tools.OptStayOnTop = !Tools.OptStayOnTop;
    StayonTop1->setChecked(Tools.OptStayOnTop);
    // Qt hides a window when its flags change, so it has to be shown again if it was visible.
    // Comparing with the present flag first avoids that flicker when nothing changes.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != Tools.OptStayOnTop) {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, Tools.OptStayOnTop);
        if (shown) show();
    }
}

void TFFit::RealtimeUpdate1Click() {
    Tools.OptRT = !Tools.OptRT;
    RealtimeUpdate1->setChecked(Tools.OptRT);
}

void TFFit::BFitClick() {
    // The fit runs to its end inside these calls, and the window is brought back to the front
    // afterwards. On the Distance page no fit is started.
    if (PageControl1->currentWidget() == TabOpt) OptimizeModelPage();
    else if (PageControl1->currentWidget() == TabSplines) OptimizeSplinePage();
    raise();
    activateWindow();
}

void TFFit::MeritLine() {
    // Writes the latest figure of merit to the first message line and empties the second, so
    // anything meant for the second line has to be set after this call.
    LErr1->setText(AnsiToQString("Figure of Merit = " + FloatToStr(TruncToSignificant(3, FitRun.FigureOfMerit)) +
                                 "  (should be as small as possible)"));
    LErr2->clear();
}

void TFFit::RTimerTimer() {
    // Joins fast wheel steps: however often the flag was set since the last tick, one calculation
    // follows. The flag is dropped before Calculate, so a request raised during the calculation is
    // kept for the next tick.
    if (ValueWheelPending) {
        ValueWheelPending = false;
        Calculate(true);
    }
    // A Calculate that ran through just above has cleared this flag and shown the merit already,
    // so the branch serves the requests left by a running fit.
    if (FitRun.RealtimePending) {
        FitRun.RealtimePending = false;
        MeritLine();
        if (TFitMainView* main = FitMainView()) main->RepaintMainWindow();
    }
}

void TFFit::UpdateControls() {
    // Setting texts and the page fires the same signals as typing. While this flag is up E1Change,
    // EV1Exit, D1Change, TakeRangeMHz and PageControl1Change return at once; otherwise they would
    // work on a half-filled form and write parts of it back to Tools.
    FitUpdating = true;
    const TToolsState& t = Tools;
    SetText(EExpr, t.OptExpr);
    // A stored index outside the list falls back to the first entry, here and for the destination.
    CFit->setCurrentIndex(t.OptFrom >= 0 && t.OptFrom < CFit->count() ? t.OptFrom : 0);
    CDest->setCurrentIndex(t.OptTo >= 0 && t.OptTo < CDest->count() ? t.OptTo : 0);
    for (size_t n = 1; n <= 10; ++n) {
        SetText(E[n], t.OptAlias[n - 1]);
        SetText(EV[n], Format("%20.13e", {t.OptVal[n - 1]}));
        SetText(D[n], Format("%7.1e", {t.OptD[n - 1]}));
        C[n]->setChecked(t.OptFit[n - 1]);
    }
    for (size_t k = 1; k <= 20; ++k) {
        SetText(A[k], t.OptimizerSubAliases[k - 1]);
        SetText(ES[k], t.OptSub[k - 1]);
    }
    CFreq->setChecked(t.OptRestrictF);
    // The settings hold Hz and the fields show MHz: 2500000 appears as 2.5. TakeRangeMHz converts
    // back.
    SetText(Ef1, FloatToStr(t.OptF1 / 1e6));
    SetText(Ef2, FloatToStr(t.OptF2 / 1e6));
    for (QWidget* w : {static_cast<QWidget*>(Ef1), static_cast<QWidget*>(Ef2), static_cast<QWidget*>(RangeLabels[0]),
                       static_cast<QWidget*>(RangeLabels[1])})
        w->setEnabled(t.OptRestrictF);
    if (t.OptMode >= 0 && t.OptMode < PageControl1->count()) PageControl1->setCurrentIndex(t.OptMode);
    FillSplineFields();
    SetText(EDist, t.OptDistExpr);
    ShowDistanceRange();
    ShowPictureOrText();
    // Zero or less means no stored position, and the bar stays where CreateOptimizerPage put it,
    // at 122 + 4 * 24 + 2 = 220.
    if (t.OptSplitter > 0) B1->move(0, t.OptSplitter);
    StayonTop1->setChecked(t.OptStayOnTop);
    // As in StayonTop1Click, a change of the flag hides the window, so it is shown again if it was
    // visible.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != t.OptStayOnTop) {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, t.OptStayOnTop);
        if (shown) show();
    }
    RealtimeUpdate1->setChecked(t.OptRT);
    FitUpdating = false;
    // Comes last, when the splitter bar has its stored position and the handlers are live again.
    ArrangeRows();
}

void TFFit::StoreModel() {
    // The counterpart of UpdateControls: copies the fields into Tools without checking aliases or
    // expressions. The frequency limits are missing here because TakeRangeMHz and CFreqClick write
    // them as they are entered.
    TToolsState& t = Tools;
    t.OptMode = PageControl1->currentIndex();
    t.OptSExpr = TextOf(ESFit);
    t.OptDistExpr = TextOf(EDist);
    t.OptSMode = CSMode->currentIndex();
    // The list starts at two, so entry 0 gives 2 elements and entry 3 gives 5. The three spline
    // arrays are kept at the same length.
    const size_t n = size_t(CSN->currentIndex() + 2);
    t.OptSF.resize(n);
    t.OptSY.resize(n);
    t.OptSZ.resize(n);
    t.OptExpr = TextOf(EExpr);
    t.OptFrom = CFit->currentIndex();
    t.OptTo = CDest->currentIndex();
    double v = 0;
    for (size_t i = 1; i <= 10; ++i) {
        t.OptAlias[i - 1] = TextOf(E[i]);
        // A text that is not a number leaves the stored value as it was, and the same holds for
        // the delta below.
        if (TryStrToFloat(TextOf(EV[i]), v)) t.OptVal[i - 1] = v;
        if (TryStrToFloat(TextOf(D[i]), v)) t.OptD[i - 1] = v;
        t.OptFit[i - 1] = C[i]->isChecked();
    }
    for (size_t k = 1; k <= 20; ++k) {
        t.OptimizerSubAliases[k - 1] = TextOf(A[k]);
        t.OptSub[k - 1] = TextOf(ES[k]);
    }
    t.OptSplitter = B1->y();
    t.OptStayOnTop = StayonTop1->isChecked();
}

// ---- Optimizer page ----------------------------------------------------------------------------

void TFFit::CreateOptimizerPage() {
    // Everything on this page is a direct child of TabOpt at a fixed place. The eventFilter
    // depends on that: it recognises a field of this page by its parent.
    QWidget* p = TabOpt;
    EExpr = new QLineEdit(p);
    auto* fitLabel = MakeLabel(p, "Expression to be globally fitted to ");
    CFit = new QComboBox(p);
    for (const char* name : FitTargetNames) CFit->addItem(QString::fromLatin1(name));
    auto* destLabel = MakeLabel(p, "Simulation stored to ");
    CDest = new QComboBox(p);
    for (const char* name : FitDestinationNames) CDest->addItem(QString::fromLatin1(name));
    CFreq = new QCheckBox(QStringLiteral("in restricted frequency range"), p);
    Ef1 = new QLineEdit(p);
    Ef2 = new QLineEdit(p);
    RangeLabels[0] = MakeLabel(p, "MHz  to");
    RangeLabels[1] = MakeLabel(p, "MHz");
    InstallKeyFilter(Ef1, 2);
    InstallKeyFilter(Ef2, 2);

    EExpr->setGeometry(8, 8, 600, EditHeight);
    fitLabel->move(8, 39);
    // Each item of this row starts where the previous one ends, so the row fits whatever width the
    // font gives the labels.
    CFit->setGeometry(fitLabel->x() + fitLabel->width() + 2, 36, 76, EditHeight);
    destLabel->move(CFit->geometry().right() + 14, 39);
    CDest->setGeometry(destLabel->x() + destLabel->width() + 2, 36, 64, EditHeight);
    CFreq->setGeometry(8, 64, 200, 20);
    Ef1->setGeometry(210, 62, 60, EditHeight);
    RangeLabels[0]->move(274, 65);
    Ef2->setGeometry(RangeLabels[0]->x() + RangeLabels[0]->width() + 4, 62, 60, EditHeight);
    RangeLabels[1]->move(Ef2->geometry().right() + 4, 65);

    SubCaptions[0] = MakeLabel(p, "Name");
    SubCaptions[1] = MakeLabel(p, "Alias");
    SubCaptions[2] = MakeLabel(
        p, "Subexpression (available in main expression, subexpressions may use other subexpressions from below)");
    SubCaptions[0]->move(8, 104);
    SubCaptions[1]->move(56, 104);
    // The long caption wraps over two lines above the sub-expression texts.
    SubCaptions[2]->setWordWrap(true);
    SubCaptions[2]->setGeometry(164, 88, 440, 32);
    PopupSub = new QMenu(this);
    PopupVars = new QMenu(this);
    // The three tables run in parallel: command text c calls entry c of subItems in the
    // sub-expression menu and entry c of varItems in the variable menu. A new command needs a
    // place in all three and a larger loop bound.
    static const char* const commands[7] = {"up", "down", "insert line", "delete line", "cut", "paste", "clear"};
    void (TFFit::*const subItems[7])() = {&TFFit::up2Click,         &TFFit::down2Click,  &TFFit::insertline2Click,
                                          &TFFit::deleteline2Click, &TFFit::copy1Click,  &TFFit::paste1Click,
                                          &TFFit::clear2Click};
    void (TFFit::*const varItems[7])() = {&TFFit::up_vClick,         &TFFit::down_vClick, &TFFit::insertline1Click,
                                          &TFFit::deleteline1Click, &TFFit::cut_vClick,  &TFFit::paste_vClick,
                                          &TFFit::clear3Click};
    for (int32_t c = 0; c < 7; ++c) {
        PopupSub->addAction(QString::fromLatin1(commands[c]), this, subItems[c]);
        PopupVars->addAction(QString::fromLatin1(commands[c]), this, varItems[c]);
    }
    for (int32_t k = 1; k <= 20; ++k) {
        // Rows are 24 pixels apart: Sub1 lies at 122, Sub5 at 122 + 4 * 24 = 218 and Sub20 at 578.
        const int top = FirstSubRow + (k - 1) * 24;
        S[size_t(k)] = MakeLabel(p, Format(k < 10 ? "Sub%d =" : "Sub%d=", {k}).c_str());
        A[size_t(k)] = new QLineEdit(p);
        SEq[size_t(k)] = MakeLabel(p, "=");
        ES[size_t(k)] = new QLineEdit(p);
        S[size_t(k)]->move(8, top + 3);
        A[size_t(k)]->setGeometry(56, top, 90, EditHeight);
        SEq[size_t(k)]->move(150, top + 3);
        ES[size_t(k)]->setGeometry(164, top, 440, EditHeight);
        S[size_t(k)]->setToolTip(QStringLiteral("Right-click to move or copy"));
        S[size_t(k)]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(S[size_t(k)], &QWidget::customContextMenuRequested, this, [this, k](const QPoint& at) {
            // One menu serves all twenty rows and its handlers take no argument, so the row is
            // noted before the menu opens. popup returns at once, and the command runs later.
            PopupRow = k;
            PopupSub->popup(S[size_t(k)]->mapToGlobal(at));
        });
        connect(A[size_t(k)], &QLineEdit::textChanged, this, [this] { E1Change(); });
        A[size_t(k)]->installEventFilter(this);
        ES[size_t(k)]->installEventFilter(this);
    }

    B1 = new QFrame(p);
    B1->setFrameShape(QFrame::HLine);
    B1->setFrameShadow(QFrame::Raised);
    B1->setLineWidth(2);
    B1->setCursor(Qt::SplitVCursor);
    B1->setToolTip(QStringLiteral("to show/hide subexpressions, vertically drag the bar with the mouse"));
    // Starts just below the fourth row, which ends at 122 + 3 * 24 + 22 = 216. The mouse handling
    // of the bar is in eventFilter.
    B1->setGeometry(0, FirstSubRow + 4 * 24 + 2, 620, 6);
    B1->installEventFilter(this);

    const char* const varCaptions[5] = {"Variable", "Alias", "Real Value", "Delta", "Optimize"};
    for (size_t c = 0; c < 5; ++c) VarCaptions[c] = MakeLabel(p, varCaptions[c]);
    for (int32_t i = 1; i <= 10; ++i) {
        Lx[size_t(i)] = MakeLabel(p, Format(i < 10 ? "x%d =" : "x%d=", {i}).c_str());
        E[size_t(i)] = new QLineEdit(p);
        XEq[size_t(i)] = MakeLabel(p, "=");
        EV[size_t(i)] = new TWheelEdit(p);
        EV[size_t(i)]->setAlignment(Qt::AlignRight);
        D[size_t(i)] = new TWheelEdit(p);
        D[size_t(i)]->setAlignment(Qt::AlignRight);
        C[size_t(i)] = new QCheckBox(QStringLiteral("Optimize"), p);
        Lx[size_t(i)]->setToolTip(QStringLiteral("Right-click to move or copy"));
        Lx[size_t(i)]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Lx[size_t(i)], &QWidget::customContextMenuRequested, this, [this, i](const QPoint& at) {
            PopupRow = i;
            PopupVars->popup(Lx[size_t(i)]->mapToGlobal(at));
        });
        // Typing an alias checks and registers the names; the calculation waits for Enter, which
        // eventFilter passes to E1KeyPress.
        connect(E[size_t(i)], &QLineEdit::textChanged, this, [this] { E1Change(); });
        // textChanged also fires when the program sets the text. RunSimplexFit and RunFromSpec
        // rely on this: a value they write to the field reaches the model through EV1Exit.
        connect(EV[size_t(i)], &QLineEdit::textChanged, this, [this] { EV1Exit(); });
        connect(D[size_t(i)], &QLineEdit::textChanged, this, [this] { D1Change(); });
        // clicked comes from the user's own click and not from setChecked, so filling the boxes
        // from the settings starts no calculation.
        connect(C[size_t(i)], &QCheckBox::clicked, this, [this] { E1Click(); });
        EV[size_t(i)]->OnMouseWheelDown = [this, i](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
            EV1MouseWheelDown(i);
            handled = true;
        };
        EV[size_t(i)]->OnMouseWheelUp = [this, i](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
            EV1MouseWheelUp(i);
            handled = true;
        };
        D[size_t(i)]->OnMouseWheelDown = [this, i](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
            D1MouseWheelDown(i);
            handled = true;
        };
        D[size_t(i)]->OnMouseWheelUp = [this, i](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
            D1MouseWheelUp(i);
            handled = true;
        };
        for (QLineEdit* edit : {E[size_t(i)], static_cast<QLineEdit*>(EV[size_t(i)]), static_cast<QLineEdit*>(D[size_t(i)])})
            edit->installEventFilter(this);
    }
    EExpr->installEventFilter(this);

    LErr1 = new QLabel(p);
    LErr2 = new QLabel(p);
    LBusy = MakeLabel(p, "Busy");
    LBusy->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    LBusy->hide();
    Image = new QLabel(p);
    Image->setAlignment(Qt::AlignCenter);
    ImageLabel = new QLabel(p);
    ImageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageLabel->setWordWrap(true);  // a pasted description may be long
    ImageLabel->setStyleSheet(QStringLiteral("color: blue; font-family: Courier"));
    PopupImage = new QMenu(this);
    PopupImage->addAction(QStringLiteral("Load Picture"), this, [this] { Imag1Click(); });
    PopupImage->addAction(QStringLiteral("Clear Picture / Text"), this, [this] { ClearImage1Click(); });
    PopupImage->addAction(QStringLiteral("Paste Text (deletes picture!)"), this, [this] { PasteText1Click(); });
    for (QLabel* l : {Image, ImageLabel}) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QWidget::customContextMenuRequested, this, [this, l](const QPoint& at) { PopupImage->popup(l->mapToGlobal(at)); });
    }

    connect(CFreq, &QCheckBox::clicked, this, [this] { CFreqClick(); });
    connect(Ef1, &QLineEdit::textChanged, this, [this] { Ef1Change(); });
    connect(Ef2, &QLineEdit::textChanged, this, [this] { Ef2Change(); });
    connect(Ef1, &QLineEdit::editingFinished, this, [this] { Ef1Change(); });
    connect(Ef2, &QLineEdit::editingFinished, this, [this] { Ef2Change(); });
    // Both pages are watched for their own resize, and this one also for clicks on its free area.
    TabOpt->installEventFilter(this);
    TabNorm->installEventFilter(this);
    // Room for the model, the captions, a few rows of each kind and the picture beside them.
    TabOpt->setMinimumSize(600, 380);
}

bool TFFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == B1) {
        // The position is taken relative to the page, not to the bar, since the bar's own
        // coordinates shift with it while it is dragged. The three mouse events end here and do
        // not reach the frame.
        QPoint p;
        GetMouseClientPos(TabOpt, p);
        switch (event->type()) {
            case QEvent::MouseButtonPress: B1MouseDown(p.y()); return true;
            case QEvent::MouseMove: B1MouseMove(p.y()); return true;
            case QEvent::MouseButtonRelease: B1MouseUp(); return true;
            default: break;
        }
    }
    // Enter in an expression or value field recalculates and stores the model through
    // EExprKeyPress, while Enter in an alias field goes to E1KeyPress, which checks the names
    // first. Returning true keeps the key from the field itself.
    if (IsEnter(event)) {
        if (watched == EExpr) {
            EExprKeyPress();
            return true;
        }
        for (size_t i = 1; i <= 10; ++i) {
            if (watched == EV[i]) {
                EExprKeyPress();
                return true;
            }
            if (watched == E[i]) {
                E1KeyPress();
                return true;
            }
        }
        for (size_t k = 1; k <= 20; ++k) {
            if (watched == ES[k]) {
                EExprKeyPress();
                return true;
            }
            if (watched == A[k]) {
                E1KeyPress();
                return true;
            }
        }
        if (watched == ESFit) {
            ESFitKeyPress();
            return true;
        }
        if (watched == EDist) {
            EDistKeyPress();
            return true;
        }
        for (QLineEdit* edit : {EYP0, EYPn, EZP0, EZPn})
            if (watched == edit) {
                EYP0Click();
                return true;
            }
    }
    // The pages take their size from the tab control after the window's own resize.
    if (event->type() == QEvent::Resize && (watched == TabOpt || watched == TabNorm)) FormResize();
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A click on the Optimizer page or one of its fields recalculates.
        QWidget* w = qobject_cast<QWidget*>(watched);
        // The zero timer puts the calculation behind the current click, so the field has handled
        // the press and taken the focus before E1Click runs. The event itself goes on to the field
        // as usual.
        if (w && (w == TabOpt || w->parentWidget() == TabOpt)) QTimer::singleShot(0, this, [this] { E1Click(); });
        if (w == ESFit) QTimer::singleShot(0, this, [this] { ESFitClick(); });
        for (QLineEdit* edit : {EYP0, EYPn, EZP0, EZPn})
            if (w == edit) QTimer::singleShot(0, this, [this] { EYP0Click(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TFFit::E1Change() {
    if (FitUpdating) return;
    InputError = false;
    LErr1->clear();
    LErr2->clear();
    // Aliases are numbered through both columns: 0..19 are Sub1..Sub20 and 20..29 are x1..x10, so
    // k = 25 is E[6]. All texts are remembered before any is checked, because the loop below stops
    // at the first illegal name.
    for (int32_t k = 0; k < FitAliasCount; ++k) RememberFitAlias(k, TextOf(k < 20 ? A[size_t(k + 1)] : E[size_t(k - 19)]));
    for (int32_t k = 0; k < FitAliasCount; ++k) {
        QLineEdit* field = k < 20 ? A[size_t(k + 1)] : E[size_t(k - 19)];
        const std::string text = TextOf(field);
        if (!IsValidAlias(text)) {
            InputError = true;
            LErr2->setText(AnsiToQString("Illegal name: " + text));
            SetEditHighlight(field, true);
            return;
        }
        SetFitAlias(k, text);
        SetEditHighlight(field, false);
    }
    for (size_t k = 1; k <= 20; ++k) Tools.OptimizerSubAliases[k - 1] = TextOf(A[k]);
    RefreshMainLabels();
}

// Refuses duplicate names, then registers every alias, then compiles the expressions, which may
// use them. Failure at an earlier stage skips the later ones. InputError is set for a bad name but
// not cleared here; Calculate and RunSimplexFit do that beforehand.
bool TFFit::CheckAliases() {
    LErr1->clear();
    LErr2->clear();
    CreateFitParsers();
    std::array<QLineEdit*, 30> fields{};
    for (int32_t k = 0; k < FitAliasCount; ++k) fields[size_t(k)] = k < 20 ? A[size_t(k + 1)] : E[size_t(k - 19)];
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string first = TextOf(fields[i]);
        // Blank aliases are left out, as several rows may go without a name.
        if (RemoveBlanks(first).empty()) continue;
        for (size_t j = i + 1; j < fields.size(); ++j) {
            const std::string second = TextOf(fields[j]);
            // Names differing just in case count as equal: with "Rs" in one row and "RS" further
            // down, the later field is marked.
            if (LowerCaseAscii(first) == LowerCaseAscii(second)) {
                InputError = true;
                SetEditHighlight(fields[j], true);
                LErr2->setText(AnsiToQString("Illegal multiple use of alias name: " + second));
                return false;
            }
            SetEditHighlight(fields[j], false);
        }
    }
    for (int32_t k = 0; k < FitAliasCount; ++k) {
        const std::string text = TextOf(fields[size_t(k)]);
        // A name can be well formed and still be refused by SetFitAlias, which reports that with a
        // negative result.
        if (!IsValidAlias(text) || SetFitAlias(k, text) < 0) {
            InputError = true;
            SetEditHighlight(fields[size_t(k)], true);
            LErr2->setText(AnsiToQString("Illegal alias: " + text));
            return false;
        }
        SetEditHighlight(fields[size_t(k)], false);
    }
    return CompileAll();
}

// Registers the aliases first and then compiles the expressions that use them. A result of true
// therefore does not prove that the names are legal; InputError has to be looked at as well.
bool TFFit::CompileAll() {
    LErr1->clear();
    LErr2->clear();
    CreateFitParsers();
    for (int32_t k = 0; k < FitAliasCount; ++k) {
        QLineEdit* field = k < 20 ? A[size_t(k + 1)] : E[size_t(k - 19)];
        const std::string text = TextOf(field);
        RememberFitAlias(k, text);
        if (!IsValidAlias(text)) {
            // The callers stop at the input-error flag.
            InputError = true;
            SetEditHighlight(field, true);
            LErr2->setText(AnsiToQString("Illegal variable name: " + text));
            return true;
        }
        SetFitAlias(k, text);
        SetEditHighlight(field, false);
    }
    // Slot 0 is the main expression and slot k the text of Sub k. The first one that fails ends
    // the loop, so one error is shown at a time.
    for (int32_t slot = 0; slot <= FitSubCount; ++slot) {
        QLineEdit* field = slot == 0 ? EExpr : ES[size_t(slot)];
        const std::string text = TextOf(field);
        int32_t pos = 0;
        std::string message;
        if (!CompileFitSlot(slot, text, pos, message)) {
            // Shows the expression up to the reported position, so the text ends where the trouble
            // is: position 3 in "a+*b" gives "a+*". The clamp matters for a negative position,
            // which as an unsigned length would show the whole text.
            LErr1->setText(AnsiToQString(text.substr(0, size_t(std::clamp(pos, 0, int32_t(text.size()))))));
            LErr2->setText(AnsiToQString(message));
            SetEditHighlight(field, true);
            return false;
        }
        LErr2->setText(QStringLiteral("no Errors"));
        SetEditHighlight(field, false);
    }
    return true;
}

// Checks and compiles everything, evaluates the model once and asks for a redraw. With readFields
// the value fields are taken over first. If a check fails, the previous figure of merit stays.
void TFFit::Calculate(bool readFields) {
    InputError = false;
    if (!CheckAliases()) return;
    if (readFields) {
        // EV1Exit ends in Calculate(false) itself. The nesting stops there because that inner call
        // does not read the fields, and afterwards this call goes on with its own evaluation.
        EV1Exit();
        if (InputError) return;
    }
    TFitSetup setup;
    setup.Target = CFit->currentIndex();
    setup.Destination = CDest->currentIndex();
    // The range comes from Tools and not from the edits, so an unreadable frequency leaves the
    // last good limit in force.
    setup.Restrict = Tools.OptRestrictF;
    setup.F1 = Tools.OptF1;
    setup.F2 = Tools.OptF2;
    // Without trial values or rows this evaluates the model as it stands; RunSimplexFit is the
    // place where Rows is filled.
    FitRun.FigureOfMerit = ComputeFigureOfMerit({}, setup);
    FitRun.RealtimePending = false;
    MeritLine();
    if (FitHooks.Recalibrate) FitHooks.Recalibrate();
    // This is merely a request; the diagrams are not drawn inside this call.
    Display.RedrawRequested = true;
}

void TFFit::EV1Exit() {
    // Runs at every change of a value field, not just on leaving it. Values set before the parsers
    // exist are skipped; showEvent creates the parsers.
    if (FitUpdating || !FitParsersExist()) return;
    InputError = false;
    for (size_t i = 1; i <= 10; ++i) {
        double v = 0;
        // All ten fields are read each time, and the first one that is not a number ends the pass.
        // The rows before it have already been handed over, and the rows after it keep their
        // former values in the model.
        const std::string text = TextOf(EV[i]);
        if (!TryStrToFloat(text, v)) {
            LErr1->setText(AnsiToQString("Error: Illegal numerical input: " + text));
            LErr2->clear();
            InputError = true;
            SetEditHighlight(EV[i], true);
            return;
        }
        SetFitX(int32_t(i), v);
        SetEditHighlight(EV[i], false);
    }
    // May set InputError again through the alias check, so Calculate and RunSimplexFit test the
    // flag after calling this method.
    Calculate(false);
}

void TFFit::D1Change() {
    if (FitUpdating) return;
    LErr1->clear();
    LErr2->clear();
    for (size_t i = 1; i <= 10; ++i) {
        double v = 0;
        const std::string text = TextOf(D[i]);
        if (!TryStrToFloat(text, v)) {
            SetEditHighlight(D[i], true);
            LErr1->setText(AnsiToQString("Error: Illegal numeric Input: " + text));
            return;
        }
        // The step widths are kept here for RunSimplexFit. They have no part in the evaluation of
        // the model, so no calculation follows. An unreadable field leaves the earlier steps of
        // its own row and of the rows below.
        DeltaSteps[i] = v;
        SetEditHighlight(D[i], false);
    }
}

void TFFit::EExprKeyPress() {
    // The result is not needed, because Calculate repeats the checks. StoreModel follows whatever
    // the outcome, so an expression that does not compile is kept in Tools too.
    CompileAll();
    Calculate(true);
    StoreModel();
    SetTraceHint(0);
}

void TFFit::E1KeyPress() {
    if (CheckAliases()) Calculate(true);
    RefreshMainLabels();
}

void TFFit::E1Click() {
    // A click queued by eventFilter can come due while a fit is handling events; the Busy test
    // keeps it from starting a second calculation in the middle.
    if (FitUpdating || Busy) return;
    if (FitParsersExist()) Calculate(true);
    RefreshMainLabels();
}

void TFFit::CFreqClick() {
    // Records the choice and frees or locks the range fields. It does not recalculate; the next
    // Calculate or fit picks the setting up.
    Tools.OptRestrictF = CFreq->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Ef1), static_cast<QWidget*>(Ef2), static_cast<QWidget*>(RangeLabels[0]),
                       static_cast<QWidget*>(RangeLabels[1])})
        w->setEnabled(Tools.OptRestrictF);
}

void TFFit::TakeRangeMHz(QLineEdit* edit, double& setting, QLabel* error1, QLabel* error2) {
    // The text that UpdateControls writes is not read back, so a limit does not pick up the
    // rounding of its display.
    if (FitUpdating) return;
    double v = 0;
    const bool ok = TryStrToFloat(TextOf(edit), v);
    // Entered in MHz and kept in Hz: 2400 becomes 2.4e9. A text that is not a number is marked,
    // and the setting keeps its last value.
    if (ok) setting = v * 1e6;
    SetEditHighlight(edit, !ok);
    if (!ok) {
        error1->setText(QStringLiteral("Illegal numeric Input"));
        error2->clear();
    }
}

void TFFit::Ef1Change() {
    TakeRangeMHz(Ef1, Tools.OptF1, LErr1, LErr2);
}

void TFFit::Ef2Change() {
    TakeRangeMHz(Ef2, Tools.OptF2, LErr1, LErr2);
}

void TFFit::OptimizeModelPage() {
    // Clears a stop request left by an earlier Esc, as nothing else shown here resets it.
    Tools.OptimizerAbort = 0;
    InputError = false;
    LErr1->clear();
    LErr2->clear();
    SetBusy(LBusy, true);
    // Needed before the fit: UpdateControls fills the delta fields with the change handlers
    // switched off, so DeltaSteps may not yet hold what the fields show.
    D1Change();
    RunSimplexFit();
    SetBusy(LBusy, false);
    if (InputError) return;
    Calculate(false);
    // Set after Calculate, whose merit line empties this label.
    LErr2->setText(AnsiToQString("# function calls = " + IntToStr(FitRun.CallCounter)));
    Display.RedrawRequested = true;
}

void TFFit::RunSimplexFit() {
    InputError = false;
    FitRun.CallCounter = 0;
    if (!CheckAliases()) return;
    // Brings the ten values from the fields into the model, from where FitX reads the starting
    // point below.
    EV1Exit();
    if (InputError) return;
    OptimisedRows.clear();
    for (int32_t i = 1; i <= 10; ++i)
        if (C[size_t(i)]->isChecked()) OptimisedRows.push_back(i);
    // With no box ticked there is nothing to vary, and a plain evaluation takes the place of the
    // fit.
    if (OptimisedRows.empty()) {
        Calculate(false);
        return;
    }
    // The vectors hold the ticked rows without gaps, in the order of OptimisedRows. With x2 and x5
    // ticked the rows are {2, 5}, x[0] belongs to x2 and x[1] to x5, and the same mapping leads
    // back to the fields after the fit.
    TFloatArray x, delta;
    for (int32_t r : OptimisedRows) {
        x.push_back(FitX(r));
        delta.push_back(DeltaSteps[size_t(r)]);
    }
    TFitSetup setup;
    setup.Target = CFit->currentIndex();
    setup.Destination = CDest->currentIndex();
    setup.Restrict = Tools.OptRestrictF;
    setup.F1 = Tools.OptF1;
    setup.F2 = Tools.OptF2;
    setup.Rows = OptimisedRows;
    // The outcome comes back in x. Writing it to the fields triggers EV1Exit for every text that
    // changes, which reads all ten rows, so the model holds the full result after the last one.
    RunModelFit(x, delta, setup);
    // Each value passes through its field, so x1..x10 and the merit follow the rounded texts.
    for (size_t m = 0; m < x.size(); ++m) SetText(EV[size_t(OptimisedRows[m])], Format("%20.13e", {x[m]}));
}

void TFFit::GetVariableSet(std::array<std::string, 10>& aliases, std::string& expression, int32_t& target) const {
    // The names are those in the fields at this moment, while the expression and target are the
    // ones last stored in Tools.
    GetVariableNames(aliases);
    expression = Tools.OptExpr;
    target = Tools.OptFrom;
}

void TFFit::GetVariableNames(std::array<std::string, 10>& aliases) const {
    for (size_t i = 1; i <= 10; ++i) aliases[i - 1] = TextOf(E[i]);
}

bool TFFit::GetVariableValue(int32_t index, double& value) const {
    // Index counts from 1. False means an index outside 1..10 or a field text that is not a
    // number.
    if (index < 1 || index > 10) return false;
    return TryStrToFloat(TextOf(EV[size_t(index)]), value);
}

double TFFit::RunFromSpec(int32_t count, const std::array<double, 10>& values, const std::array<double, 10>& steps,
                          const std::array<bool, 10>& optimise, const std::string& expression, int32_t target) {
    // The repeat count is held to 1..5, so 0 gives one run and 12 gives five. The window is shown
    // and works through its own fields, just as if the user had typed the values and pressed
    // Optimize.
    count = std::clamp(count, 1, 5);
    show();
    raise();
    activateWindow();
    // The window fills itself from the settings when it comes to the front: before the values.
    QCoreApplication::processEvents();
    for (size_t i = 1; i <= 10; ++i) {
        // A changed value text recalculates at once through EV1Exit, whereas ticking a box by
        // program does not.
        SetText(EV[i], Format("%20.13e", {values[i - 1]}));
        SetText(D[i], Format("%7.1e", {steps[i - 1]}));
        C[i]->setChecked(optimise[i - 1]);
    }
    SetText(EExpr, expression);
    // A target outside the list leaves the current choice.
    if (target >= 0 && target < CFit->count()) CFit->setCurrentIndex(target);
    QCoreApplication::processEvents();
    for (int32_t n = 0; n < count; ++n) {
        // A run that stops before evaluating anything then returns 1e30 and not the merit of an
        // earlier run. Each repeat starts from the values that the previous one wrote to the
        // fields, and the merit of the last run is returned.
        FitRun.FigureOfMerit = 1e30;
        BFitClick();
        QCoreApplication::processEvents();
    }
    return FitRun.FigureOfMerit;
}

}  // namespace quib
