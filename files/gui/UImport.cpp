// files/gui/UImport.cpp
#include "files/gui/UImport.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "files/DataFileReader.h"
#include "files/FileBytes.h"
#include "files/gui/UDrop.h"
#include "files/gui/UGPIB.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/FilesState.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <memory>

namespace quib {

namespace {

// Holds the text lines of measured data in Lines, shows them in a list and imports them as the
// window's fields direct. Lines arrive from a file, a drop, the clipboard or one at a time through
// AddLine; the Manipulate commands rewrite Lines and then rebuild the list from it. The import
// compiles the expression first, then hands Lines, a snapshot of the fields and the parser to
// ImportLines, and shows the outcome. The fields are filled from the global Files on show and
// written back on deactivation and close, while the expression is stored only after it compiles.
std::unique_ptr<TF_Import> Window;

// Hz per unit, indexed by the row of a unit box: row 2 is MHz, so 1e6. The order must match the
// items in UnitBox.
constexpr double UnitFactors[4] = {1, 1e3, 1e6, 1e9};

// The row number, not the text, is what gets stored in Files and passed to the import, so
// reordering the items would change the meaning of saved settings.
QComboBox* UnitBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems(
        {QStringLiteral("Hz"), QStringLiteral("kHz"), QStringLiteral("MHz"), QStringLiteral("GHz")});
    return box;
}

}  // namespace

// Creates the window on first use and returns the same one until DestroyImportWindow. The
// unique_ptr owns it, so callers must not delete it.
TF_Import* ImportWindow() {
    if (!Window) Window = std::make_unique<TF_Import>();
    return Window.get();
}
// Answers null while no window exists, for callers that must not create one as a side effect.
TF_Import* ImportWindowIfCreated() {
    return Window.get();
}
// The GPIB window goes first because the lines it receives are passed on to this one. A later
// ImportWindow() builds a fresh window.
void DestroyImportWindow() {
    DestroyGPIBWindow();
    Window.reset();
}

TF_Import::TF_Import(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Data Import"));
    // Without this Qt delivers neither dragEnterEvent nor dropEvent to the window.
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    Exit1 = file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    QMenu* load = MainMenu->addMenu(QStringLiteral("&Load"));
    FromFile1 = load->addAction(QStringLiteral("from &File"), this, [this] { LoadClick(); });
    FromClipboard1 = load->addAction(QStringLiteral("from &Clipboard"), this, [this] { Paste1Click(); });
    QMenu* manipulate = MainMenu->addMenu(QStringLiteral("&Manipulate"));
    to1 = manipulate->addAction(QStringLiteral("decimal separator , to ."), this, [this] { to1Click(); });
    correctnonnumericals1 = manipulate->addAction(QStringLiteral("correct non-numericals"), this,
                                                  [this] { replacenonnumericalsbyblanks1Click(); });
    removesingleblanks1 = manipulate->addAction(QStringLiteral("remove single blanks"), this,
                                                [this] { removesingleblanks1Click(); });
    GPIB = MainMenu->addAction(QStringLiteral("&GPIB Import"), this, [this] { GPIBClick(); });

    LB = new QListWidget(this);
    // Several rows can be selected at once, which DeleteLineClick relies on.
    LB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LB->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    PopupPaste = new QMenu(this);
    PopupPaste->addAction(QStringLiteral("Load from File"), this, [this] { LoadClick(); });
    PopupPaste->addAction(QStringLiteral("Paste from Clipboard"), this, [this] { Paste1Click(); });
    PopupPaste->addSeparator();
    PopupPaste->addAction(QStringLiteral("decimal separator , to ."), this, [this] { to1Click(); })
        ->setObjectName(QStringLiteral("decimalseparatorto2"));
    PopupPaste->addAction(QStringLiteral("correct non-numericals"), this,
                          [this] { replacenonnumericalsbyblanks1Click(); });
    PopupPaste->addAction(QStringLiteral("remove single blanks"), this,
                          [this] { removesingleblanks1Click(); });
    PopupPaste->addAction(QStringLiteral("sort rising frequency"), this, [this] { Sort1Click(); });
    PopupPaste->addSeparator();
    PopupPaste->addAction(QStringLiteral("Delete Line(s)"), this, [this] { DeleteLineClick(); });
    PopupPaste->addAction(QStringLiteral("Clear"), this, [this] { Clear1Click(); });
    LB->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in widget coordinates while popup() expects screen coordinates, hence
    // the mapping.
    connect(LB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupPaste->popup(LB->mapToGlobal(at)); });
    layout->addWidget(LB, 1);

    GroupFrequency = new QGroupBox(QStringLiteral("Frequency"), this);
    auto* fg = new QGridLayout(GroupFrequency);
    RData = new QRadioButton(QStringLiteral("from column"), GroupFrequency);
    EFCol = new QLineEdit(GroupFrequency);
    CFUD = UnitBox(GroupFrequency);
    RFrame = new QRadioButton(QStringLiteral("from frame"), GroupFrequency);
    EF1 = new QLineEdit(GroupFrequency);
    EF2 = new QLineEdit(GroupFrequency);
    CFU = UnitBox(GroupFrequency);
    ComboMode = new QComboBox(GroupFrequency);
    ComboMode->addItems({QStringLiteral("Linear Grid"), QStringLiteral("Log Grid")});
    fg->addWidget(RData, 0, 0);
    fg->addWidget(new QLabel(QStringLiteral("Column"), GroupFrequency), 0, 1);
    fg->addWidget(EFCol, 0, 2);
    fg->addWidget(CFUD, 0, 3);
    fg->addWidget(RFrame, 1, 0);
    fg->addWidget(new QLabel(QStringLiteral("Start"), GroupFrequency), 1, 1);
    fg->addWidget(EF1, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("Stop"), GroupFrequency), 1, 3);
    fg->addWidget(EF2, 1, 4);
    fg->addWidget(CFU, 1, 5);
    fg->addWidget(ComboMode, 1, 6);
    layout->addWidget(GroupFrequency);

    GroupData = new QGroupBox(QStringLiteral("Data"), this);
    auto* dg = new QGridLayout(GroupData);
    CDest = new QComboBox(GroupData);
    // The row is the destination number used by Request, ImportTo and Files.I_DDest. A new entry
    // belongs at the end, and the upper limit 11 in FormShow has to grow with it.
    CDest->addItems({QStringLiteral("S21"), QStringLiteral("S11"), QStringLiteral("S12"),
                     QStringLiteral("S22"), QStringLiteral("Mem1"), QStringLiteral("Mem2"),
                     QStringLiteral("Mem3"), QStringLiteral("Mem4"), QStringLiteral("Plot1"),
                     QStringLiteral("Plot2"), QStringLiteral("Plot3"), QStringLiteral("Plot4")});
    CFormat = new QComboBox(GroupData);
    // The row is the format number in the request and in Files.I_DFmt; FormShow limits it to 0..4
    // to match these five items.
    CFormat->addItems({QStringLiteral("Real/Imag"), QStringLiteral("Mag/Phase"), QStringLiteral("dB/Phase"),
                       QStringLiteral("Mag"), QStringLiteral("db")});
    EDCol = new QLineEdit(GroupData);
    EExpr = new QLineEdit(GroupData);
    LErr1 = new QLabel(GroupData);
    LErr2 = new QLabel(GroupData);
    Button1 = new QPushButton(QStringLiteral("Import"), GroupData);
    dg->addWidget(new QLabel(QStringLiteral("Destination"), GroupData), 0, 0);
    dg->addWidget(CDest, 0, 1);
    dg->addWidget(new QLabel(QStringLiteral("Format"), GroupData), 0, 2);
    dg->addWidget(CFormat, 0, 3);
    dg->addWidget(new QLabel(QStringLiteral("First column"), GroupData), 0, 4);
    dg->addWidget(EDCol, 0, 5);
    dg->addWidget(new QLabel(QStringLiteral("Expression"), GroupData), 1, 0);
    dg->addWidget(EExpr, 1, 1, 1, 4);
    dg->addWidget(Button1, 1, 5);
    dg->addWidget(LErr1, 2, 0, 1, 3);
    dg->addWidget(LErr2, 2, 3, 1, 3);
    layout->addWidget(GroupData);
    StatusBar1 = new QStatusBar(this);
    layout->addWidget(StatusBar1);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(EExpr, &QLineEdit::returnPressed, this, [this] { EExprKeyPress(); });
    // The parser has to be prepared before the first CompileExpression, which either Enter in the
    // expression field or the Import button can trigger.
    PrepareImportParser(ImportParser);
    ApplyWindowBounds(this, Files.WindowBounds[wtFIP]);
    FormShow();
}

TF_Import::~TF_Import() {
    DetachControls(this);
}

void TF_Import::ShowStatus(const std::string& text) {
    StatusBar1->showMessage(AnsiToQString(text));
}

// Rebuilds every row from Lines, so row i again shows Lines[i]. The rows carry only a display form
// of the text; the import reads Lines itself.
void TF_Import::RefillList() {
    LB->clear();
    for (const std::string& line : Lines) LB->addItem(AnsiToQString(ImportLineDisplayText(line)));
    LB->scrollToBottom();
}

// Appends to both Lines and the list without a rebuild, so the cost of a line doesn't grow with
// the number already shown.
void TF_Import::AddLine(const std::string& line) {
    Lines.push_back(line);
    LB->addItem(AnsiToQString(ImportLineDisplayText(line)));
    LB->scrollToBottom();
}

void TF_Import::ClearData() {
    Lines.clear();
    LB->clear();
}

// Takes Hz and writes the value in the unit currently chosen for the frame: 14000000 with MHz
// selected (row 2) becomes 14000000 / 1e6 = 14. It also switches to "from frame" and the linear
// grid, so a caller wanting another grid must set it afterwards.
void TF_Import::SetFrameStart(double hz) {
    RFrame->setChecked(true);
    ComboMode->setCurrentIndex(0);
    // The clamp turns the -1 of a box without a selection into 0, so the value is then written in
    // Hz instead of indexing outside the table.
    EF1->setText(AnsiToQString(FloatToStr(hz / UnitFactors[std::clamp(CFU->currentIndex(), 0, 3)])));
}

// Counterpart of SetFrameStart, with the same unit conversion and the same switch to a linear
// frame.
void TF_Import::SetFrameStop(double hz) {
    RFrame->setChecked(true);
    ComboMode->setCurrentIndex(0);
    EF2->setText(AnsiToQString(FloatToStr(hz / UnitFactors[std::clamp(CFU->currentIndex(), 0, 3)])));
}

void TF_Import::CorrectNonNumericals() {
    replacenonnumericalsbyblanks1Click();
}

// A name that isn't recognised gives a negative number; the import then still runs, into the
// destination already selected. All other fields are used as they stand.
void TF_Import::ImportTo(const std::string& name) {
    const int32_t d = ImportDestinationOfName(name);
    if (d >= 0) CDest->setCurrentIndex(d);
    Button1Click();
}

// Replaces the current lines with those of the file. On either error the old lines stay, the
// reason appears in the status bar and the answer is false.
bool TF_Import::LoadFile(const std::string& fileName) {
    std::string bytes;
    const size_t limit = size_t(DataFileByteLimit());
    // One byte more than the limit is requested, so an oversized file shows itself by its length
    // without being read whole. A file of exactly the limit still passes.
    if (!ReadFileHead(fileName, limit + 1, bytes)) {
        ShowStatus("Error: " + fileName + " cannot be read!");
        return false;
    }
    if (bytes.size() > limit) {
        // Shifting right by 20 divides by 1048576: a limit of 16777216 bytes would be shown as 16
        // MB.
        ShowStatus("Error: " + fileName + " is larger than " + IntToStr(int64_t(limit >> 20)) + " MB!");
        return false;
    }
    Lines = FileImportLines(bytes);
    RefillList();
    return true;
}

// Cancelling the dialog leaves the lines alone. The result of LoadFile can be ignored because it
// reports its own errors in the status bar.
void TF_Import::LoadClick() {
    TOpenDialog dialog;
    dialog.Filter = "text file (*.txt)|*.txt|data file (*.dat)|*.dat|any file (*.*)|*.*";
    dialog.DefaultExt = "*.txt";
    if (!dialog.Execute()) return;
    LoadFile(dialog.FileName);
}

// Replaces the lines rather than appending to them.
void TF_Import::Paste1Click() {
    Lines = ClipboardImportLines(QStringToAnsi(QGuiApplication::clipboard()->text()));
    RefillList();
}

void TF_Import::to1Click() {
    ReplaceDecimalCommas(Lines);
    RefillList();
}

void TF_Import::replacenonnumericalsbyblanks1Click() {
    // The qualification is required: inside the class the plain name finds the member without
    // parameters, which hides the free function that works on the lines.
    quib::CorrectNonNumericals(Lines);
    RefillList();
}

void TF_Import::removesingleblanks1Click() {
    RemoveSingleBlanks(Lines);
    RefillList();
}

void TF_Import::Sort1Click() {
    if (Lines.empty()) return;
    ShowStatus("sorting...");
    // Paints the message at once; the sort that follows blocks the event loop, so an ordinary
    // update would show only after it had finished.
    StatusBar1->repaint();
    SortRisingFrequency(Lines);
    RefillList();
    ShowStatus("sorting done!");
}

// Runs from the last row to the first so that a removal doesn't shift rows still to be visited.
// With rows 1 and 3 selected, 3 goes first and 1 is still row 1.
void TF_Import::DeleteLineClick() {
    for (int i = LB->count() - 1; i >= 0; --i) {
        if (!LB->item(i)->isSelected()) continue;
        // takeItem hands ownership of the item to the caller, so it has to be deleted here.
        delete LB->takeItem(i);
        // The row number serves as the index into Lines; the bounds check skips rows that have no
        // line behind them.
        if (size_t(i) < Lines.size()) Lines.erase(Lines.begin() + i);
    }
}

void TF_Import::Clear1Click() {
    LB->clear();
}

void TF_Import::GPIBClick() {
    TFGPIB* gpib = GPIBWindow();
    gpib->show();
    gpib->raise();
    gpib->activateWindow();
}

// Compiles the text of the expression field into ImportParser, which the import then evaluates. On
// failure the left label shows the expression up to the error, the right one the message, and the
// focus returns to the field.
bool TF_Import::CompileExpression() {
    ImportParser.Expression = QStringToAnsi(EExpr->text());
    if (ImportParser.Compile(0)) {
        LErr1->clear();
        LErr2->setText(QStringLiteral("no Errors"));
        return true;
    }
    std::string message;
    ImportParser.GetErrorMessage(message);
    // A negative position counts as 0 and gives an empty left label. With position 4, the first
    // four characters are shown.
    const int at = std::max(ImportParser.GetErrorPosition(), 0);
    LErr1->setText(AnsiToQString(ImportParser.Expression.substr(0, size_t(at))));
    LErr2->setText(AnsiToQString(message));
    EExpr->setFocus();
    return false;
}

// Enter checks the expression without importing. One that fails isn't stored, so the next FormShow
// puts the last stored expression back into the field.
void TF_Import::EExprKeyPress() {
    if (CompileExpression()) Files.I_Expr = QStringToAnsi(EExpr->text());
}

// Copies the fields as they are, with numbers still as text. The frame limits are in the unit
// given by FrameUnit, not in Hz.
TImportRequest TF_Import::Request() const {
    TImportRequest r;
    r.FreqFromFrame = RFrame->isChecked();
    r.FreqColumn = QStringToAnsi(EFCol->text());
    r.FreqColumnUnit = CFUD->currentIndex();
    r.FrameStart = QStringToAnsi(EF1->text());
    r.FrameStop = QStringToAnsi(EF2->text());
    r.FrameUnit = CFU->currentIndex();
    r.FrameGrid = ComboMode->currentIndex();
    r.Destination = CDest->currentIndex();
    r.Format = CFormat->currentIndex();
    r.DataColumn = QStringToAnsi(EDCol->text());
    return r;
}

void TF_Import::Button1Click() {
    if (!CompileExpression()) {
        ShowStatus("Error in Parser Expression!");
        return;
    }
    // Stored before the import runs, so a valid expression is kept even when the import itself
    // reports an error.
    Files.I_Expr = QStringToAnsi(EExpr->text());
    const TImportOutcome outcome = ImportLines(Lines, Request(), ImportParser);
    ShowStatus(outcome.Status);
    if (outcome.Beep) ErrorBeep();
    // The outcome names the field to correct, and the focus moves there; None leaves it where it
    // is.
    switch (outcome.Focus) {
        case TImportField::FreqColumn:
            EFCol->setFocus();
            break;
        case TImportField::DataColumn:
            EDCol->setFocus();
            break;
        case TImportField::FrameStart:
            EF1->setFocus();
            break;
        case TImportField::FrameStop:
            EF2->setFocus();
            break;
        case TImportField::Expression:
            EExpr->setFocus();
            break;
        case TImportField::None:
            break;
    }
    // Comes last so that the status text and the focus are already set when the box appears.
    if (!outcome.ErrorBox.empty()) MessageBox(outcome.ErrorBox, "Error", MB_OK | MB_ICONERROR);
}

// Each load would replace the lines of the one before, so of several dropped files only the last
// is read. An empty list does nothing.
void TF_Import::WMDROPFILES(const std::vector<std::string>& fileNames) {
    if (!fileNames.empty()) LoadFile(fileNames.back());
}

// Fills the fields from Files. The box rows are clamped to the existing items, since a stored
// number outside them would leave the box without a selection. Unsaved edits are overwritten, and
// the error labels are cleared because they refer to the previous text.
void TF_Import::FormShow() {
    (Files.I_FData == 1 ? RFrame : RData)->setChecked(true);
    EFCol->setText(AnsiToQString(IntToStr(Files.I_FCol)));
    CFUD->setCurrentIndex(std::clamp(Files.I_FU, 0, 3));
    EF1->setText(AnsiToQString(FloatToStr(Files.I_F1)));
    EF2->setText(AnsiToQString(FloatToStr(Files.I_F2)));
    CFU->setCurrentIndex(std::clamp(Files.I_FFU, 0, 3));
    ComboMode->setCurrentIndex(std::clamp(Files.I_FG, 0, 1));
    CDest->setCurrentIndex(std::clamp(Files.I_DDest, 0, 11));
    CFormat->setCurrentIndex(std::clamp(Files.I_DFmt, 0, 4));
    EDCol->setText(AnsiToQString(IntToStr(Files.I_DSrc)));
    EExpr->setText(AnsiToQString(Files.I_Expr));
    LErr1->clear();
    LErr2->clear();
}

// Writes the fields back to Files. Text that doesn't parse as a number leaves the stored value as
// it was. The frame limits are stored as typed, beside their unit: 14 with MHz is kept as 14 and
// unit 2. The expression is left out, as it is stored only once it compiles.
void TF_Import::FormDeactivate() {
    Files.WindowBounds[wtFIP] = WindowBoundsOf(this);
    Files.I_FData = RFrame->isChecked() ? 1 : 0;
    int32_t i = 0;
    double x = 0;
    if (TryStrToInt(QStringToAnsi(EFCol->text()), i)) Files.I_FCol = i;
    Files.I_FU = CFUD->currentIndex();
    if (TryStrToFloat(QStringToAnsi(EF1->text()), x)) Files.I_F1 = x;
    if (TryStrToFloat(QStringToAnsi(EF2->text()), x)) Files.I_F2 = x;
    Files.I_FFU = CFU->currentIndex();
    Files.I_FG = ComboMode->currentIndex();
    Files.I_DDest = CDest->currentIndex();
    Files.I_DFmt = CFormat->currentIndex();
    if (TryStrToInt(QStringToAnsi(EDCol->text()), i)) Files.I_DSrc = i;
}

// Runs on each show, so settings changed in Files while the window was hidden appear in the
// fields.
void TF_Import::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    FormShow();
}

void TF_Import::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Saves when another window becomes active, for instance the GPIB window opened from the menu.
    // A hidden window is skipped; closing saves through closeEvent.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) FormDeactivate();
}

// Saves the settings, closes a visible GPIB window and drops the lines, so the window opens empty
// next time. The window object itself stays with Window and is only hidden.
void TF_Import::closeEvent(QCloseEvent* event) {
    FormDeactivate();
    if (TFGPIB* gpib = GPIBWindowIfCreated(); gpib && gpib->isVisible()) gpib->close();
    ClearData();
    QWidget::closeEvent(event);
}

void TF_Import::keyPressEvent(QKeyEvent* event) {
    // Goes through close(), so Escape also saves the settings and discards the lines, as
    // closeEvent does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Accepts anything with URLs; whether they name local files is sorted out only on the drop, where
// an empty result is ignored.
void TF_Import::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TF_Import::dropEvent(QDropEvent* event) {
    const std::vector<std::string> names = DroppedLocalFiles(*event->mimeData());
    event->acceptProposedAction();
    WMDROPFILES(names);
}

}  // namespace quib
