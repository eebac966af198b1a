// tools/FormSpec.cpp
// The specification tester's window: its creation, menus and pages, showing and closing, and
// the page changes. The pages' handlers are in FormSpecTable.cpp (the table, its compile and
// files), FormSpecEvaluator.cpp (measuring, evaluating, results, log and export) and
// FormSpecOptions.cpp (optimizer data sets, annotation, library, syntax help).
#include "tools/FormSpec.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/WindowHelpers.h"
#include "instrument/USBMaintenance.h"
#include "measure/AnalysisHelpers.h"
#include "measure/DataSpaces.h"
#include "measure/SweepProcessing.h"
#include "measure/SweepControl.h"
#include "platform/AnsiText.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/SpecFitTool.h"
#include "tools/SpecLibrary.h"
#include "tools/SpecLines.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quib {

namespace {

// A check mark the handler toggles itself, as the start-up and remote control call it: the mark
// Qt set on the click is taken back first.
void ConnectToggle(QAction* action, QObject* context, std::function<void()> handler) {
    // The handler sees the mark as it stood before the click and flips it itself, so a click and a
    // direct call of the handler end in the same state. setChecked does not emit triggered, so
    // taking the mark back here does not start the handler a second time. The connection ends with
    // the context object.
    QObject::connect(action, &QAction::triggered, context, [action, handler] {
        action->setChecked(!action->isChecked());
        handler();
    });
}

QDateTime DaysToDateTime(double days) {
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base.addMSecs(qint64(std::llround(days * 86400000.0)));
}

}  // namespace

// The program's own clock, instrument, fitting tool and library, as an evaluation needs them.
class TFormSpec::TServices : public TSpecEvalServices {
public:
    explicit TServices(TFormSpec& form) : Form(form) {}
    double Now() override { return NowAsDayCount(); }
    std::string DateTimeText(double days) override {
        const QDateTime t = DaysToDateTime(days);
        // The date follows the short format of the system's locale, while the time is fixed to
        // 24-hour hh:mm:ss, so the date part of the text differs between machines.
        return QStringToAnsi(QLocale::system().toString(t.date(), QLocale::ShortFormat)) + " " + QStringToAnsi(t.time().toString(QStringLiteral("hh:mm:ss")));
    }
    // An exception from the instrument ends here, so an evaluation goes on with -300 as the value
    // instead of being broken off.
    double Temperature() override {
        try {
            return GetUSBTemperature();
        } catch (...) {
            // Without an analyzer that answers there is no temperature.
            return -300;
        }
    }
    double FrequencyOffset(int32_t block) override { return CalcAverageDelay(block); }
    bool RunOptimizer(int32_t cycles, int32_t dataSet, double& merit, std::string& error) override {
        return Form.RunOptimizer(cycles, dataSet, merit, error);
    }
    bool FittedVariable(int32_t n, double& value, std::string& error) override {
        return SpecFitTool().GetVariableValue(n, value, error);
    }
    // A custom line ends in one of three ways: without a loaded library it shows "n.a." and counts
    // as passed, without usable sweep data it fails with "impl. error", and otherwise the library
    // sets both the text and the result.
    void EvaluateCustomLine(int32_t n, const TSpecLine& line, std::string& text, bool& pass) override {
        if (!Tools.SpecLibraryLoaded) {
            text = "n.a.";
            pass = true;
            return;
        }
        // The library receives bare pointers and one point count, so the block must exist and the
        // frequency list must hold at least NumPoints entries before the call. A negative
        // NumPoints becomes a huge size_t in the comparison and ends in the error branch too.
        const TComplex* data = DataSpaceBlock(line.Source);
        if (!data || Sweep.Frequencies.size() < size_t(Sweep.NumPoints)) {
            text = "impl. error";
            pass = false;
            return;
        }
        CallSpecProcess(n, Sweep.Frequencies.data(), data, Sweep.NumPoints, Sweep.TimePerPointMs, line.Param1,
                        line.Param2, line.LowerLimit, line.UpperLimit, pass, text);
    }

private:
    // The form owns this object through Services, so the reference holds as long as the object is
    // in use.
    TFormSpec& Form;
};

// The widgets of all pages are made first, because FormCreate fills them from the stored settings.
// The window is entered in FormSpec and the view lists only at the end, so callers that reach it
// that way find it complete.
TFormSpec::TFormSpec(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Specification Tool"));
    setObjectName(QStringLiteral("FormSpec"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateMenu();
    layout->setMenuBar(MainMenu);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    CreateEvaluatorPage();
    CreateSpecificationPage();
    // The page is added empty here to take its place in the tab order, between the specification
    // and the comments.
    TabOpt = new QWidget;
    PageControl1->addTab(TabOpt, QStringLiteral("Optimizer Settings"));
    CreateCommentsPage();
    CreateAnnotationPage();
    CreateSyntaxPage();
    // Connected after the last addTab: the first tab added to an empty QTabWidget becomes current
    // and emits currentChanged, which would run PageChanging on a half-built window.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageChanging(index); });

    Timer = new QTimer(this);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });

    // The evaluator is given a reference to the services, so they have to exist first.
    Services = std::make_unique<TServices>(*this);
    Evaluator = std::make_unique<TSpecEvaluator>(*Services);
    FormCreate();

    FormSpec = this;
    AddToolSweepView(this);
    SetSpecTesterView(this);
}

// A window destroyed while still visible has had no closeEvent, so its closing work, which
// includes saving the table and the model, is done here while the widgets still exist.
TFormSpec::~TFormSpec() {
    if (isVisible()) FormClose();
    DetachControls(this);
    if (SpecTesterView() == this) SetSpecTesterView(nullptr);
    RemoveToolSweepView(this);
    // FormClose has already unloaded the library if it ran above; this covers a hidden window with
    // a library still loaded.
    if (Tools.SpecLibraryLoaded) UnloadSpecLibrary();
    if (FormSpec == this) FormSpec = nullptr;
}

void TFormSpec::CreateMenu() {
    MainMenu = new QMenuBar(this);
    File1 = MainMenu->addMenu(QStringLiteral("File"));
    LoadSpec1 = File1->addAction(QStringLiteral("Load Spec"), this, [this] { LoadSpec1Click(); });
    SaveSpec1 = File1->addAction(QStringLiteral("Save Spec"), this, [this] { SaveSpec1Click(); });
    Measurement1 = MainMenu->addMenu(QStringLiteral("Measurement"));
    Timed = Measurement1->addAction(QStringLiteral("Timed"));
    Timed->setCheckable(true);
    ConnectToggle(Timed, this, [this] { TimedClick(); });
    StopTimeronFAIL = Measurement1->addAction(QStringLiteral("Stop Timer on FAIL"));
    StopTimeronFAIL->setCheckable(true);
    ConnectToggle(StopTimeronFAIL, this, [this] { StopTimeronFAILClick(); });
    Measurement1->addSeparator();
    est1 = Measurement1->addAction(QStringLiteral("Re-Evaluate"), this, [this] { est1Click(); });
    Custom1 = MainMenu->addMenu(QStringLiteral("Custom"));
    LoadSpecDLL1 = Custom1->addAction(QStringLiteral("Load Spec DLL"), this, [this] { LoadSpecDLL1Click(); });
    UnloadSpecDLL1 = Custom1->addAction(QStringLiteral("Unload Spec DLL"), this, [this] { UnloadSpecDLL1Click(); });
    SpecDLLInfo1 = Custom1->addAction(QStringLiteral("Spec DLL Info"), this, [this] { SpecDLLInfo1Click(); });
}

void TFormSpec::CreateEvaluatorPage() {
    TabEval = new QWidget;
    PageControl1->addTab(TabEval, QStringLiteral("Evaluator"));
    auto* page = new QVBoxLayout(TabEval);

    LV = new QTableWidget(0, 0, TabEval);
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setShowGrid(true);
    LV->verticalHeader()->hide();
    LV->setContextMenuPolicy(Qt::CustomContextMenu);
    LV->viewport()->setAcceptDrops(true);
    PopupLV = new QMenu(this);
    ClearScreen1 = PopupLV->addAction(QStringLiteral("Reset Screen"), this, [this] { ClearScreen1Click(); });
    SaveScreentoFile1 = PopupLV->addAction(QStringLiteral("Save Screen to File"), this, [this] { SaveScreentoFile1Click(); });
    // For a scrolling view the signal gives the position in viewport coordinates, so the viewport
    // does the mapping; mapping through LV would shift the menu by the header and frame.
    connect(LV, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupLV->popup(LV->viewport()->mapToGlobal(at)); });
    page->addWidget(LV, 1);

    auto* row = new QHBoxLayout;
    BMeas = new QToolButton(TabEval);
    BMeas->setText(QStringLiteral("Measure and evaluate"));
    BMeas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(BMeas, &QToolButton::clicked, this, [this] { BMeasClick(); });
    row->addWidget(BMeas);
    L1 = new QLabel(QStringLiteral("every"), TabEval);
    row->addWidget(L1);
    ET = new QLineEdit(TabEval);
    ET->setMaximumWidth(80);
    InstallKeyFilter(ET, 2);
    // textEdited comes only from typing, so the setText in FormCreate does not run ETChange.
    connect(ET, &QLineEdit::textEdited, this, [this] { ETChange(); });
    // Runs on Enter and on loss of focus. Text that is no number pulls the focus back with a beep,
    // so the user stays in the field until it parses.
    connect(ET, &QLineEdit::editingFinished, this, [this] {
        double v = 0;
        if (TryStrToFloat(QStringToAnsi(ET->text()), v)) return;
        ET->setFocus();
        QApplication::beep();
    });
    row->addWidget(ET);
    CTU = new QComboBox(TabEval);
    // The order matters: the index is stored as Tools.SpecTU and picks the factor 1, 60 or 3600 in
    // RepetitionPeriodMs.
    CTU->addItems({QStringLiteral("s"), QStringLiteral("min"), QStringLiteral("h")});
    connect(CTU, &QComboBox::currentIndexChanged, this, [this] { CTUChange(); });
    row->addWidget(CTU);
    row->addStretch(1);
    LPASS = new QLabel(TabEval);
    QFont big = LPASS->font();
    big.setBold(true);
    big.setPointSize(24);
    LPASS->setFont(big);
    LPASS->setVisible(false);
    row->addWidget(LPASS);
    page->addLayout(row);

    CLog = new QCheckBox(QStringLiteral("Log to file"), TabEval);
    // clicked is not emitted by setChecked, so FormCreate can restore the mark without running
    // CLogClick.
    connect(CLog, &QCheckBox::clicked, this, [this] { CLogClick(); });
    page->addWidget(CLog);
    LPath = new QLabel(TabEval);
    LPath->setCursor(Qt::PointingHandCursor);
    LPath->setStyleSheet(QStringLiteral("color: blue"));
    // A QLabel has no click signal; eventFilter turns the mouse release on it into LPathClick.
    LPath->installEventFilter(this);
    page->addWidget(LPath);
}

void TFormSpec::CreateCommentsPage() {
    TabComments = new QWidget;
    PageControl1->addTab(TabComments, QStringLiteral("Log Comments"));
    auto* page = new QVBoxLayout(TabComments);
    page->addWidget(new QLabel(QStringLiteral("Title"), TabComments));
    ETitle = new QLineEdit(TabComments);
    page->addWidget(ETitle);
    page->addWidget(new QLabel(QStringLiteral("Identifier"), TabComments));
    EIdentifier = new QLineEdit(TabComments);
    page->addWidget(EIdentifier);
    page->addWidget(new QLabel(QStringLiteral("Comments"), TabComments));
    EComments = new QPlainTextEdit(TabComments);
    EComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page->addWidget(EComments, 1);
    for (QLineEdit* edit : {ETitle, EIdentifier})
        connect(edit, &QLineEdit::textEdited, this, [this] { TableModified = true; });
    // QPlainTextEdit has no signal for typing alone, and textChanged also fires when code sets the
    // text. Loading therefore masks the fills made by the program, which the two line edits above
    // don't need.
    connect(EComments, &QPlainTextEdit::textChanged, this, [this] {
        if (!Loading) TableModified = true;
    });
}

void TFormSpec::FormCreate() {
    ApplyWindowBounds(this, Files.WindowBounds[wtFST]);
    MeasuringFlag = false;
    BuildOptimizerPages();
    EComments->clear();
    // The working test table; a table that does not compile is reported in the status bar,
    // since no box may stop the program's start.
    LoadSpec(ProgramFolder() + "QUIB.spec");
    // Clearing the comments and loading the table can set the flag through the change signals; a
    // table just read from its file counts as unchanged.
    TableModified = false;
    // While Loading is set, change signals from the widgets filled below do not count as edits by
    // the user.
    Loading = true;
    CLog->setChecked(Tools.SpecLog);
    MCmt->setPlainText(AnsiToQString(Tools.SpecSComment));
    CCmt->setChecked(Tools.SpecSCmt);
    CLeg->setChecked(Tools.SpecSLegend);
    CShow->setChecked(Tools.SpecSResult);
    // A stored index outside the list falls back to the first entry.
    CBShort->setCurrentIndex(Tools.SpecSRShort >= 0 && Tools.SpecSRShort < CBShort->count() ? Tools.SpecSRShort : 0);
    CPF->setChecked(Tools.SpecSPF);
    CCol->setChecked(Tools.SpecSFixedCol);
    Loading = false;
    LPath->setText(AnsiToQString("File Path = " + Tools.SpecLogPath));
    // TimedClick flips the mark itself, so it is first set to the opposite of the stored state:
    // with SpecTimed true the mark goes to false here and the call turns it on.
    Timed->setChecked(!Tools.SpecTimed);
    TimedClick();
    ET->setText(AnsiToQString(FloatToStr(Tools.SpecTime)));
    CTU->setCurrentIndex(Tools.SpecTU >= 0 && Tools.SpecTU <= 2 ? Tools.SpecTU : 0);
    StopTimeronFAIL->setChecked(Tools.SpecStopTimer);
    // Only the period is set here, from the stored time and unit.
    Timer->setInterval(RepetitionPeriodMs());
    setAcceptDrops(true);
    Creating = false;
}

void TFormSpec::FormShow() {
    // The library's state is shown after the compile, which clears the status bar.
    const std::string library = BindLibraryOfSettings();
    CompileSpec();
    ShowStatus(library);
    TSpecFitTool& fit = SpecFitTool();
    // ModelLoaded is set only after a successful load, so a failed one is tried again at the next
    // show, and a loaded model is not read over later changes. An open fit window keeps its model.
    if (!fit.FitWindowVisible() && !ModelLoaded) {
        if (fit.LoadModel(ProgramFolder() + "SpecTesterOptimizerModel.mod")) ModelLoaded = true;
    }
}

// Runs from closeEvent, and from the destructor if the window is still visible. The timer is
// stopped first so that no further timed tick arrives during the saving. The table goes to the
// same QUIB.spec that FormCreate reads, and the model to the file FormShow reads, so both carry
// over to the next run.
void TFormSpec::FormClose() {
    Files.WindowBounds[wtFST] = WindowBoundsOf(this);
    Timer->stop();
    MeasuringFlag = false;
    ReleaseMeasureButton();
    SetMeasureControlsEnabled(true);
    AnswerRemote(1);
    SaveSpec(ProgramFolder() + "QUIB.spec");
    SpecFitTool().SaveModel(ProgramFolder() + "SpecTesterOptimizerModel.mod");
    if (Tools.SpecLibraryLoaded) UnloadSpecLibrary();
}

void TFormSpec::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring a minimised window is no new show.
    if (!event->spontaneous()) FormShow();
}

void TFormSpec::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

// currentChanged arrives after the tab has already switched, so CurrentPage still holds the page
// being left and a refusal has to switch back.
void TFormSpec::PageChanging(int index) {
    if (Loading || index == CurrentPage) return;
    // The data set shown on the optimizer page must hold numbers before any page is left.
    if (!ReadOptimizerDataSet(PageControl->currentIndex())) {
        // Switching back emits currentChanged again; Loading makes that nested call return at
        // once.
        Loading = true;
        PageControl1->setCurrentIndex(CurrentPage);
        Loading = false;
        ShowStatus("Error in input field! Illegal input.");
        QApplication::beep();
        return;
    }
    CurrentPage = index;
    if (PageControl1->widget(index) == TabEval) {
        ShowStatus("");
        // An unchanged table is not compiled again on return to the evaluator.
        if (TableModified) CompileSpec();
    }
}

void TFormSpec::ShowStatus(const std::string& text) {
    if (text.empty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(AnsiToQString(text));
}

std::string TFormSpec::StatusText() const { return QStringToAnsi(StatusBar1->currentMessage()); }

void TFormSpec::ShowAnnotationPage() { PageControl1->setCurrentWidget(TabAnno); }

int32_t TFormSpec::RepetitionPeriodMs() const {
    static constexpr double UnitFactors[3] = {1, 60, 3600};
    const int32_t unit = Tools.SpecTU >= 0 && Tools.SpecTU <= 2 ? Tools.SpecTU : 0;
    // A time of 2 with unit 1 (minutes) gives 2 * 1000 * 60 = 120000 ms. An unknown unit counts as
    // seconds.
    const double ms = std::round(Tools.SpecTime * 1000 * UnitFactors[unit]);
    // A period beyond what the timer takes is its longest one.
    if (!(ms >= 0)) return 0;
    // The limit is tested in double, before the cast, because converting a value beyond int32_t is
    // undefined: 600 h would be 2160000000 ms and becomes 2147483647. The negated test above also
    // sends NaN to 0.
    return ms > 2147483647.0 ? 2147483647 : int32_t(ms);
}

void TFormSpec::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormSpec::dropEvent(QDropEvent* event) {
    std::vector<std::string> files;
    // Links that are not local files are left out, so the list can reach DropFiles empty.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    // The event position is relative to the form and must be mapped to the result table. The page
    // test is needed as well, since the table keeps its geometry while another page covers it.
    const QPoint at = LV->viewport()->mapFrom(this, event->position().toPoint());
    const bool ontoResults = PageControl1->currentWidget() == TabEval && LV->viewport()->rect().contains(at);
    event->acceptProposedAction();
    DropFiles(files, ontoResults);
}

bool TFormSpec::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LPath && event->type() == QEvent::MouseButtonRelease) {
        LPathClick();
        return true;
    }
    // Every key press in the table counts as a change, cursor keys included. The event is passed
    // on, so the table still handles it.
    if (watched == SG && event->type() == QEvent::KeyPress) TableModified = true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace quib
