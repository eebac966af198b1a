// tools/FormSpecOptions.cpp
// The specification tester's other pages: the four optimizer data sets an OPTIM line starts the
// model-fitting tool from, what the main window's test result label shows, the test
// library of the Custom menu, and the syntax help.
#include "tools/FormSpec.h"

#include "core/FileUtils.h"
#include "core/LibraryFiles.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/WheelEdit.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/ToolsState.h"
#include "tools/SpecFitTool.h"
#include "tools/SpecHostView.h"
#include "tools/SpecLibrary.h"
#include "tools/SpecLines.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quib {

namespace {

// The "fitted to" list of a data set.
QStringList TargetNames() {
    // The order is fixed, because a target is passed on and stored as its index in this list. ZERO
    // is 0, the S-parameters are 1 to 4, the ten memory and custom spaces 5 to 14, and the same
    // fourteen names in bars 15 to 28; "|S21|" is 15 and "|Mem1|" is 19.
    QStringList names{"ZERO", "S21", "S11", "S12", "S22"};
    const QStringList spaces{"Mem1", "Mem2", "Mem3", "Mem4", "Cust1", "Cust2", "Cust3", "Cust4", "Cust5", "Cust6"};
    names << spaces;
    for (const QString& s : QStringList{"S21", "S11", "S12", "S22"} + spaces) names << "|" + s + "|";
    return names;
}

// "x1".."x10".
std::string VariableWord(int32_t k) { return SpecCommandWord(scX1 + k - 1); }

// The row label of variable k: "x1 =" .. "x9 =", "x10=" (one width), or with the variable's name
// "xk = name".
QString VariableLabel(int32_t k, const std::string& name) {
    // An empty name gives the plain label. This is how the pages start and how a variable without
    // an alias looks after loading from the fitting tool.
    if (name.empty()) return AnsiToQString(VariableWord(k) + (k <= 9 ? " =" : "="));
    return AnsiToQString(VariableWord(k) + " = " + name);
}

}  // namespace

// ---- Optimizer data sets -------------------------------------------------------------------------

void TFormSpec::BuildOptimizerPages() {
    auto* outer = new QVBoxLayout(TabOpt);
    PageControl = new QTabWidget(TabOpt);
    outer->addWidget(PageControl);
    // One menu serves all data sets. Its actions read PopupDataSet when they are triggered, so
    // that member has to be set before the menu opens.
    PopupLoad = new QMenu(this);
    LoadVariableBlock1 = PopupLoad->addAction(QStringLiteral("Load Variable Block from Optimizer"), this,
                                              [this] { LoadOptimizerVariables(PopupDataSet); });
    LoadAliasesOnly1 = PopupLoad->addAction(QStringLiteral("Load Aliases only from Optimizer"), this,
                                            [this] { LoadOptimizerAliases(PopupDataSet); });
    const QStringList targets = TargetNames();
    // Data sets count from 0, and the tab number, the number in the hint and the second parameter
    // of an OPTIM line are all this same n.
    for (int32_t n = 0; n < OptimizerDataSetCount; ++n) {
        TOptimizerPage& p = OptPages[size_t(n)];
        p.Page = new QWidget;
        PageControl->addTab(p.Page, QStringLiteral("Data Set %1").arg(n));
        auto* grid = new QGridLayout(p.Page);
        p.Info = new QLabel(AnsiToQString("Every optimizer run with param2=" + IntToStr(n) +
                                          " will be started with these default values.\r\n"
                                          "Right-click this label to load current optimizer variable settings to this form."),
                            p.Page);
        p.Info->setStyleSheet(QStringLiteral("color: blue"));
        p.Info->setCursor(Qt::PointingHandCursor);
        // Without this policy Qt does not emit customContextMenuRequested, and the handler
        // connected below would never run.
        p.Info->setContextMenuPolicy(Qt::CustomContextMenu);
        // n is captured by value because the loop variable is gone when the user clicks. popup()
        // returns at once, so the chosen action runs later and finds its data set through
        // PopupDataSet. The click position is relative to the label and has to be mapped to the
        // screen.
        connect(p.Info, &QWidget::customContextMenuRequested, this, [this, n](const QPoint& at) {
            PopupDataSet = n;
            PopupLoad->popup(OptPages[size_t(n)].Info->mapToGlobal(at));
        });
        grid->addWidget(p.Info, 0, 0, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("Description"), p.Page), 1, 0, 1, 4);
        p.Description = new QLineEdit(QStringLiteral("Enter description here"), p.Page);
        grid->addWidget(p.Description, 2, 0, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("Expression"), p.Page), 3, 0, 1, 4);
        p.Expression = new QLineEdit(QStringLiteral("1"), p.Page);
        grid->addWidget(p.Expression, 4, 0, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("fitted to"), p.Page), 5, 0, Qt::AlignRight);
        p.Target = new QComboBox(p.Page);
        p.Target->addItems(targets);
        p.Target->setCurrentIndex(0);
        grid->addWidget(p.Target, 5, 1);
        grid->addWidget(new QLabel(QStringLiteral("Variable"), p.Page), 6, 0);
        grid->addWidget(new QLabel(QStringLiteral("Real Value"), p.Page), 6, 1);
        grid->addWidget(new QLabel(QStringLiteral("Delta"), p.Page), 6, 2);
        grid->addWidget(new QLabel(QStringLiteral("Optimize"), p.Page), 6, 3);
        // Variable k sits in grid row 6 + k, right below the headings in row 6: x1 in row 7 and
        // x10 in row 16. The arrays count from 0, hence i = k - 1.
        for (int32_t k = 1; k <= OptimizerVariableCount; ++k) {
            const size_t i = size_t(k - 1);
            p.Names[i] = new QLabel(VariableLabel(k, ""), p.Page);
            grid->addWidget(p.Names[i], 6 + k, 0);
            p.Values[i] = new TWheelEdit(QStringLiteral("1"), p.Page);
            p.Values[i]->setMinimumWidth(160);
            InstallKeyFilter(p.Values[i], 3);
            grid->addWidget(p.Values[i], 6 + k, 1);
            p.Deltas[i] = new QLineEdit(QStringLiteral("1"), p.Page);
            p.Deltas[i]->setMaximumWidth(79);
            InstallKeyFilter(p.Deltas[i], 3);
            grid->addWidget(p.Deltas[i], 6 + k, 2);
            p.Optimize[i] = new QCheckBox(p.Page);
            grid->addWidget(p.Optimize[i], 6 + k, 3);
            // The cast gives both list elements the same type, which the braced list needs.
            // textEdited and clicked fire only for the user's own input, so filling these fields
            // from code does not mark the table as modified and no Loading test is needed here.
            for (QLineEdit* edit : {static_cast<QLineEdit*>(p.Values[i]), p.Deltas[i]})
                connect(edit, &QLineEdit::textEdited, this, [this] { TableModified = true; });
            connect(p.Optimize[i], &QCheckBox::clicked, this, [this] { TableModified = true; });
        }
        // The first row below the last variable, 17 for ten variables, takes all spare height, so
        // the rows above stay close together.
        grid->setRowStretch(7 + OptimizerVariableCount, 1);
        for (QLineEdit* edit : {p.Description, p.Expression})
            connect(edit, &QLineEdit::textEdited, this, [this] { TableModified = true; });
        // Unlike textEdited, currentIndexChanged also fires when code sets the index, so Loading
        // has to be tested. The connection is made after the list was filled and its first entry
        // chosen, so building the page marks nothing as modified.
        connect(p.Target, &QComboBox::currentIndexChanged, this, [this] {
            if (!Loading) TableModified = true;
        });
    }
}

// Copies a page into the Tools.Opt fields that RunOptimizer passes to the fitting tool. The result
// is false if some value or delta is no number; the remaining fields are still read, so one bad
// entry does not keep the others from taking effect.
bool TFormSpec::ReadOptimizerDataSet(int32_t n) {
    // A number without a page counts as success and leaves the Tools fields as they were.
    if (n < 0 || n >= OptimizerDataSetCount) return true;
    const TOptimizerPage& p = OptPages[size_t(n)];
    bool ok = true;
    for (size_t k = 0; k < size_t(OptimizerVariableCount); ++k) {
        double v = 0;
        if (TryStrToFloat(QStringToAnsi(p.Values[k]->text()), v))
            Tools.OptVarValues[k] = v;
        else
            ok = false;
        if (TryStrToFloat(QStringToAnsi(p.Deltas[k]->text()), v))
            Tools.OptVarDeltas[k] = v;
        else
            ok = false;
        // Flag, expression and target are taken over even when a number on the page could not be
        // read.
        Tools.OptVarFlags[k] = p.Optimize[k]->isChecked();
    }
    Tools.OptExpression = QStringToAnsi(p.Expression->text());
    Tools.OptTarget = p.Target->currentIndex();
    return ok;
}

// Changes only the labels and the shared alias list. Values, deltas and flags stay, and the table
// is not marked as modified, so RunOptimizer can call this before every run.
void TFormSpec::LoadOptimizerAliases(int32_t n) {
    if (n < 0 || n >= OptimizerDataSetCount) return;
    // Tools.OptVarNames is one list for all data sets; it holds the names fetched last, while the
    // labels of the other pages keep the names they were given earlier.
    Tools.OptVarNames = SpecFitTool().GetVariableNames();
    for (int32_t k = 1; k <= OptimizerVariableCount; ++k)
        OptPages[size_t(n)].Names[size_t(k - 1)]->setText(VariableLabel(k, Tools.OptVarNames[size_t(k - 1)]));
}

// Fills the page only. The values reach the Tools fields when ReadOptimizerDataSet reads the page
// again, so what counts for a run is the text shown.
void TFormSpec::LoadOptimizerVariables(int32_t n) {
    if (n < 0 || n >= OptimizerDataSetCount) return;
    const TFitVariableSet set = SpecFitTool().GetVariableSet();
    TOptimizerPage& p = OptPages[size_t(n)];
    Tools.OptVarNames = set.Names;
    // The former state is put back at the end instead of plain false, so a call made while the
    // window is already loading does not end that loading early.
    const bool loading = Loading;
    Loading = true;
    for (size_t k = 0; k < size_t(OptimizerVariableCount); ++k) {
        // This text is what a later run parses, so the digits written here limit the accuracy of
        // the start value. The delta, as a step size, is written with far fewer digits.
        p.Values[k]->setText(AnsiToQString(Format("%20.13e", {set.Values[k]})));
        p.Deltas[k]->setText(AnsiToQString(Format("%7.1e", {set.Deltas[k]})));
        p.Optimize[k]->setChecked(set.Optimize[k]);
        p.Names[k]->setText(VariableLabel(int32_t(k) + 1, set.Names[k]));
    }
    p.Expression->setText(AnsiToQString(set.Expression));
    // An index outside the list keeps the target chosen before; setting it would leave the box
    // without a selection.
    if (set.Target >= 0 && set.Target < p.Target->count()) p.Target->setCurrentIndex(set.Target);
    Loading = loading;
    // Set once by hand, because the changes above were made from code and with Loading on, so none
    // of the handlers marked the table.
    TableModified = true;
}

// Brings the page's aliases up to date, reads the page into the Tools fields and starts the
// fitting tool with them. For a data set without a page both helpers return at once, and the run
// uses whatever the Tools fields hold from before.
bool TFormSpec::RunOptimizer(int32_t cycles, int32_t dataSet, double& merit, std::string& error) {
    ShowStatus("Starting Optimizer Run " + IntToStr(dataSet));
    // Painted at once, since the run starts within this same call and a normal repaint would wait
    // until control is back in the event loop.
    StatusBar1->repaint();
    LoadOptimizerAliases(dataSet);
    // A field that holds no number leaves the value the run had before.
    ReadOptimizerDataSet(dataSet);
    if (!SpecFitTool().RunFromSpec(cycles, Tools.OptVarValues, Tools.OptVarDeltas, Tools.OptVarFlags,
                                   Tools.OptExpression, Tools.OptTarget, merit)) {
        // Two messages for two places: the short text goes back to the caller, the full reason is
        // shown in the status bar.
        error = "n.a.";
        ShowStatus("Error: the model fitting tool cannot run.");
        return false;
    }
    return true;
}

// ---- Annotation ---------------------------------------------------------------------------------

void TFormSpec::CreateAnnotationPage() {
    TabAnno = new QWidget;
    PageControl1->addTab(TabAnno, QStringLiteral("Annotation"));
    auto* page = new QVBoxLayout(TabAnno);
    Label2 = new QLabel(QStringLiteral("These settings allow to display spec alanysis results on the QUIB main window."),
                        TabAnno);
    Label2->setWordWrap(true);
    page->addWidget(Label2);
    MCmt = new QPlainTextEdit(TabAnno);
    page->addWidget(MCmt, 1);
    CCmt = new QCheckBox(QStringLiteral("display"), TabAnno);
    page->addWidget(CCmt);
    CLeg = new QCheckBox(QStringLiteral("display spec legend"), TabAnno);
    page->addWidget(CLeg);
    CShow = new QCheckBox(QStringLiteral("display evaluation result with format"), TabAnno);
    page->addWidget(CShow);
    CBShort = new QComboBox(TabAnno);
    // The index of the chosen entry is stored in Tools.SpecSRShort, so the order of these three
    // formats must not change.
    CBShort->addItems({QStringLiteral("Pass (*)   Part No. : Values"), QStringLiteral("Part No. : Values"),
                       QStringLiteral("Values")});
    page->addWidget(CBShort);
    CPF = new QCheckBox(QStringLiteral("display PASS/FAIL"), TabAnno);
    page->addWidget(CPF);
    CCol = new QCheckBox(QStringLiteral("fixed color"), TabAnno);
    page->addWidget(CCol);
    PopupSL = new QMenu(this);
    defaultposition1 = PopupSL->addAction(QStringLiteral("default position"), this, [this] { defaultposition1Click(); });
    // Both check boxes open the same menu, and its action moves the same label, so it does not
    // matter which one was clicked.
    for (QCheckBox* box : {CShow, CPF}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint& at) { PopupSL->popup(box->mapToGlobal(at)); });
    }
    // Connected only after all controls exist and the format list is filled. AnnotationChange
    // reads every one of them, and filling the empty list already changes its current index.
    for (QCheckBox* box : {CCmt, CLeg, CShow, CPF, CCol}) connect(box, &QCheckBox::toggled, this, [this] { AnnotationChange(); });
    connect(CBShort, &QComboBox::currentIndexChanged, this, [this] { AnnotationChange(); });
    connect(MCmt, &QPlainTextEdit::textChanged, this, [this] { AnnotationChange(); });
}

void TFormSpec::AnnotationChange() {
    // While the window sets its own controls, a half-filled page must not be copied over the
    // settings.
    if (Loading) return;
    // Every control is read, whichever one changed, so the settings match the page as a whole
    // after each change.
    Tools.SpecSComment = QStringToAnsi(MCmt->toPlainText());
    Tools.SpecSCmt = CCmt->isChecked();
    Tools.SpecSLegend = CLeg->isChecked();
    Tools.SpecSResult = CShow->isChecked();
    Tools.SpecSRShort = CBShort->currentIndex();
    Tools.SpecSPF = CPF->isChecked();
    Tools.SpecSFixedCol = CCol->isChecked();
    if (TSpecHostView* host = SpecHostView()) host->UpdateLabels();
}

void TFormSpec::ClearAnnotation() {
    // With Loading on, the four boxes do not each run AnnotationChange. The settings are cleared
    // directly below and the main window is refreshed once. Comment text, result format and fixed
    // colour are kept for the next use.
    Loading = true;
    for (QCheckBox* box : {CCmt, CLeg, CShow, CPF}) box->setChecked(false);
    Loading = false;
    Tools.SpecSCmt = Tools.SpecSLegend = Tools.SpecSResult = Tools.SpecSPF = false;
    if (TSpecHostView* host = SpecHostView()) host->UpdateLabels();
}

void TFormSpec::defaultposition1Click() {
    // The position is stored as well as applied, so it is kept even when there is no main window
    // view to move the label. Both places must use the same pair, 30 and 170.
    Display.Annotations[7].Left = 30;
    Display.Annotations[7].Top = 170;
    if (TSpecHostView* host = SpecHostView()) host->PlaceSpecLabel(30, 170);
}

// ---- The specification library --------------------------------------------------------------------

bool TFormSpec::ConfirmLibraryOutsidePluginFolders(const std::string& fileName) {
    // Only the library approved last is remembered, compared by its exact name. Binding the same
    // file again asks no second time; another file in between makes the question come back.
    if (fileName == ApprovedLibrary) return true;
    // The setting may come from a state or settings file of anyone: its code runs only when the
    // user wants it. Without an answer it is not loaded.
    const bool yes = MessageBox("The specification library " + fileName +
                                    " does not lie in a plug-in folder.\r\nLoad it and run its code?",
                                "Confirmation", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    if (yes) ApprovedLibrary = fileName;
    return yes;
}

// Returns the text for the status bar and shows nothing itself. An empty setting gives an empty
// text, which also makes the look at the first character further down valid.
std::string TFormSpec::BindLibraryOfSettings() {
    const std::string name = Tools.SpecDLL;
    if (name.empty()) return {};
    // The plug-in folders come first. Only if nothing is found there may the name stand for a file
    // elsewhere, and then it must be an absolute path. The question to the user comes last in the
    // condition, so it is asked only about a file that exists.
    std::string library = FindPlugin(name);
    if (library.empty() && name[0] == '/' && CheckFileExists(name) && ConfirmLibraryOutsidePluginFolders(name))
        library = name;
    // A library not found and one the user declined both give -1 and end in the "not found" text,
    // without any attempt to load.
    const int32_t result = library.empty() ? -1 : LoadSpecLibrary(library);
    if (result == 0) return name + " loaded.";
    if (result == LibraryRefused) return SpecLibraryResultText(result, name);
    return "Custom Spec DLL not found!";
}

void TFormSpec::LoadSpecDLL1Click() {
    Tools.SpecDLL.clear();
    TOpenDialog OpenDLL;
    OpenDLL.Filter = "plug-in libraries (*.so)|*.so";
    if (!OpenDLL.Execute()) return;
    const std::string name = OpenDLL.FileName;
    const int32_t result = LoadSpecLibrary(name);
    // Shown before the test, so that a failed load is explained in the status bar as well.
    ShowStatus(SpecLibraryResultText(result, name));
    if (result != 0) return;
    // The setting is written only after a successful load, so it does not name a library that
    // could not be loaded.
    Tools.SpecDLL = name;
    // The user chose this file himself.
    ApprovedLibrary = name;
    // The table is compiled again because its CUSTn commands depend on the library that has just
    // been loaded.
    CompileSpec();
    // Repeated after compiling, so that the result of the load is the text that stays in the
    // status bar.
    ShowStatus(SpecLibraryResultText(result, name));
}

void TFormSpec::UnloadSpecDLL1Click() {
    // Without a loaded library nothing happens, so the results are not lost to a needless compile.
    if (!Tools.SpecLibraryLoaded) return;
    UnloadSpecLibrary();
    Tools.SpecDLL.clear();
    // Comes after the unloading, so the table is compiled as it stands without the library's CUSTn
    // evaluations.
    CompileSpec();
    ShowStatus("Custom DLL unloaded successfully");
}

void TFormSpec::SpecDLLInfo1Click() {
    // The literal is wrapped in std::string because both branches of the conditional need a common
    // type.
    ShowStatus(Tools.SpecLibraryLoaded ? Tools.SpecDLL + " loaded." : std::string("No custom spec DLL loaded"));
}

// ---- Syntax help ----------------------------------------------------------------------------------

void TFormSpec::CreateSyntaxPage() {
    TabSyntax = new QWidget;
    PageControl1->addTab(TabSyntax, QStringLiteral("Spec Syntax"));
    auto* page = new QVBoxLayout(TabSyntax);
    LB = new QListWidget(TabSyntax);
    QFont courier(QStringLiteral("Courier"));
    // If the system has no Courier, the hint makes Qt choose another font of fixed width, which
    // the aligned columns of the help need.
    courier.setStyleHint(QFont::Monospace);
    courier.setPixelSize(15);
    LB->setFont(courier);
    page->addWidget(LB);
    // One list row per string; the empty strings are spacer rows. The degree sign is the ANSI byte
    // B0, and its literal is split before the C because C is a hex digit and would otherwise be
    // taken into the escape.
    const char* const help[] = {
        "Source | Command | Parameter1 | Parameter2 | Lower Limit | Upper Limit",
        "",
        "SOURCE = S11, S21, S12, S22, Mem1...10, Cust1...6, Gate1...6",
        "",
        "PARAMETERS:",
        "frequencies in MHz or gains in dB",
        "",
        "COMMANDS:",
        "INMIN:  min. insertion gain between frequencies P1 and P2, unit dB",
        "INMAX:  max. insertion gain between frequencies P1 and P2, unit dB",
        "ARIPP:  amplitude ripple between frequencies P1 and P2, unit dB",
        "DRMAX:  max. gain between frequencies P1 and P2 relative to last il*, unit dB",
        "DAMAX:  max. gain between frequencies P1 and P2, unit dB",
        "VALUE:  value at frequency P1, unit dB",
        "VALPH:  phase value at frequency P1, unit Degrees",
        "DELAY:  average group delay between frequencies P1 and P2, unit ns",
        "GDMAX:  max. group delay ripple between frequencies P1 and P2, unit ns",
        "FCENT:  center frequency at rel. P1-dB-level, unit MHz",
        "PPMCE:  center frequency at rel. P1-dB-level, unit ppm",
        "BANDW:  bandwidth at rel. P1-dB-level, unit MHz",
        "FCABS:  center frequency at abs. P1-dB-level, unit MHz",
        "PPMAB:  center frequency at abs. P1-dB-level, unit ppm",
        "BANDA:  bandwidth at abs. P1-dB-level, unit MHz",
        "AZMIN:  min abs. impedance between frequencies P1 and P2, unit Ohms",
        "AZMAX:  max abs. impedance between frequencies P1 and P2, unit Ohms",
        "RZMIN:  min re(impedance) between frequencies P1 and P2, unit Ohms",
        "RZMAX:  max re(impedance) between frequencies P1 and P2, unit Ohms",
        "RZAVG:  average re(impedance) between frequencies P1 and P2, unit Ohms",
        "IZMIN:  min im(impedance) between frequencies P1 and P2, unit Ohms",
        "IZMAX:  max im(impedance) between frequencies P1 and P2, unit Ohms",
        "IZAVG:  average im(impedance) between frequencies P1 and P2, unit Ohms",
        "LSMIN:  min inductance between frequencies P1 and P2, unit nH",
        "LSMAX:  max inductance between frequencies P1 and P2, unit nH",
        "LSAVG:  average inductance between frequencies P1 and P2, unit nH",
        "CPMIN:  min re(capacitance) between frequencies P1 and P2, unit pF",
        "CPMAX:  max re(capacitance) between frequencies P1 and P2, unit pF",
        "CPAVG:  average re(capacitance) between frequencies P1 and P2, unit pF",
        "PHMIN:  min phase between frequencies P1 and P2, unit Degrees",
        "PHMAX:  max phase between frequencies P1 and P2, unit Degrees",
        "ZPMIN:  min phase of impedance between frequencies P1 and P2, unit Degrees",
        "ZPMAX:  max phase of impedance between frequencies P1 and P2, unit Degrees",
        "TIME :  display end date and time of sweep",
        "DTIME:  display elapsed time since start of first timed sweep in seconds",
        "FREQ :  frequency meter value",
        "DFREQ:  frequency meter value minus nominal frequency",
        ("TEMP :  QUIB internal temperature, unit \xB0" "C, use any source"),
        "OPTIM:  Start optimizer/model fit run, P1=#cycles, P2=optimizer settings data set",
        "        result=figure of merit, source not used",
        "        P1, P2 number format: P1=# of total digits, P2=# of fractional digits",
        "        P1>0 => fixed point, P1<0 scientific number format",
        "CUSTn:  n=0...9, custom evaluation to be provided in SpecDLL",
        "",
        "EXAMPLE:",
        "s21 ppmce -3.000 128.45 -200 200",
        "... checks, if the -3dB dB center frequency of the S21 data is",
        "within +/-200 ppm of the target frequency 128.45 MHz.",
        "",
    };
    // The conversion from ANSI turns that single byte into a proper degree sign; the other lines
    // are plain ASCII and pass unchanged.
    for (const char* line : help) LB->addItem(AnsiToQString(line));
}

}  // namespace quib
