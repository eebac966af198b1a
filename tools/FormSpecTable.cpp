// tools/FormSpecTable.cpp
// The specification tester's table: editing it, compiling it into Tools.SpecLines, and the
// specification files it is loaded from and saved to.
#include "tools/FormSpec.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "core/gui/WheelEdit.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/ToolsState.h"
#include "tools/SpecFitTool.h"
#include "tools/SpecLines.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quib {

namespace {

// Keeps one specification in step between three forms: the cells of SG, a TSpecDocument and the
// compiled Tools.SpecLines. Loading goes from file to document to controls and ends in
// CompileSpec; saving takes a fresh document from the controls. Rows are numbered from 1 in the
// methods and from 0 in the widget, and table column 0 holds the letter, so cell c of a row array
// sits in table column c + 1. Writes made by code run with Loading set, so only the user's typing
// reaches TableModified through itemChanged; commands that change the table set TableModified
// themselves.
constexpr const char* SpecFilter = "Spec File (*.spec)|*.spec";

std::string Cell(const QTableWidget* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? QStringToAnsi(item->text()) : std::string();
}

// A cell that never received an item returns null from item(), so one is created here; existing
// items are reused and keep their flags.
void SetCell(QTableWidget* grid, int row, int col, const std::string& text) {
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        grid->setItem(row, col, new QTableWidgetItem(AnsiToQString(text)));
        return;
    }
    item->setText(AnsiToQString(text));
}

}  // namespace

void TFormSpec::CreateSpecificationPage() {
    TabSpec = new QWidget;
    PageControl1->addTab(TabSpec, QStringLiteral("Specification"));
    auto* page = new QVBoxLayout(TabSpec);
    SG = new QTableWidget(SpecLineCount, SpecCellCount + 1, TabSpec);
    SG->setHorizontalHeaderLabels({"#", "src", "cmd", "param1", "param2", "min", "max"});
    SG->setColumnWidth(0, 30);
    for (int32_t row = 1; row <= SpecLineCount; ++row) {
        auto* letter = new QTableWidgetItem(AnsiToQString(SpecLineLetter(row)));
        // Enabled without the editable and selectable flags: the letter can be neither typed over
        // nor selected.
        letter->setFlags(Qt::ItemIsEnabled);
        SG->setItem(row - 1, 0, letter);
        for (int c = 1; c <= SpecCellCount; ++c) SG->setItem(row - 1, c, new QTableWidgetItem);
        // An empty header item suppresses the row number Qt would otherwise draw; the header
        // remains as a handle for dragging.
        SG->setVerticalHeaderItem(row - 1, new QTableWidgetItem(QString()));
    }
    // Rows and columns move by their headers; the letters stay where they are.
    SG->verticalHeader()->setSectionsMovable(true);
    SG->verticalHeader()->setDefaultSectionSize(SG->verticalHeader()->minimumSectionSize());
    SG->horizontalHeader()->setSectionsMovable(true);
    connect(SG->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { RowsMoved(from, to); });
    // The signal passes visual positions. Because each move is undone at once, visual and logical
    // positions stay equal, which the cell access by logical index relies on.
    connect(SG->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        // Undo the header's own move, then move the cells (the letter column stays first).
        QHeaderView* header = SG->horizontalHeader();
        // Moving the section back would emit sectionMoved again and re-enter this handler, so the
        // header is silenced first.
        const QSignalBlocker blocker(header);
        header->moveSection(to, from);
        // A drag from or to the letter column is only undone; past this point from - 1 and to - 1
        // are valid cell indices.
        if (from == 0 || to == 0) return;
        for (int row = 0; row < SpecLineCount; ++row) {
            std::array<std::string, SpecCellCount> cells;
            ReadTableRow(row + 1, cells);
            const std::string moved = cells[size_t(from - 1)];
            auto source = cells.begin() + (from - 1), target = cells.begin() + (to - 1);
            // Rotating shifts the cells in between by one place. With cells a b c d e f, from 2 to
            // 4 gives a c d b e f, and from 4 to 2 gives a d b c e f.
            if (from < to)
                std::rotate(source, source + 1, target + 1);
            else
                std::rotate(target, source, source + 1);
            WriteTableRow(row + 1, cells);
        }
        // WriteTableRow hides its changes from the itemChanged handler, so the flag has to be set
        // by hand.
        TableModified = true;
    });
    SG->installEventFilter(this);
    connect(SG, &QTableWidget::itemChanged, this, [this] {
        if (!Loading) TableModified = true;
    });
    SG->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupSG = new QMenu(this);
    insertline1 = PopupSG->addAction(QStringLiteral("insert line"), this, [this] { insertline1Click(); });
    deleteline1 = PopupSG->addAction(QStringLiteral("delete line"), this, [this] { deleteline1Click(); });
    cleartable1 = PopupSG->addAction(QStringLiteral("clear table"), this, [this] { cleartable1Click(); });
    connect(SG, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // rowAt gives -1 below the last row, which makes PopupRow 0; insert and delete both refuse
        // that value.
        PopupRow = SG->rowAt(at.y()) + 1;
        PopupSG->popup(SG->viewport()->mapToGlobal(at));
    });
    page->addWidget(SG);
}

void TFormSpec::ReadTableRow(int32_t row, std::array<std::string, 6>& cells) const {
    for (int c = 0; c < SpecCellCount; ++c) cells[size_t(c)] = Cell(SG, row - 1, c + 1);
}

// The previous Loading value is restored rather than cleared, because ShowDocument calls this in a
// loop with Loading already set and must stay protected until its own end.
void TFormSpec::WriteTableRow(int32_t row, const std::array<std::string, 6>& cells) {
    const bool loading = Loading;
    Loading = true;
    for (int c = 0; c < SpecCellCount; ++c) SetCell(SG, row - 1, c + 1, cells[size_t(c)]);
    Loading = loading;
}

// Takes the header's zero-based positions, puts the header back in its old order and moves the
// contents instead, so that the letters keep their places.
void TFormSpec::RowsMoved(int from, int to) {
    QHeaderView* header = SG->verticalHeader();
    {
        const QSignalBlocker blocker(header);
        header->moveSection(to, from);
    }
    std::vector<std::array<std::string, SpecCellCount>> rows(SpecLineCount);
    for (int32_t r = 0; r < SpecLineCount; ++r) ReadTableRow(r + 1, rows[size_t(r)]);
    const auto moved = rows[size_t(from)];
    rows.erase(rows.begin() + from);
    // The erase has already closed the gap, so the same index serves both directions. With rows A
    // B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C.
    rows.insert(rows.begin() + to, moved);
    for (int32_t r = 0; r < SpecLineCount; ++r) WriteTableRow(r + 1, rows[size_t(r)]);
    TableModified = true;
}

// Opens an empty row at PopupRow by shifting it and the rows below down one. The contents of the
// last row drop out of the table.
void TFormSpec::insertline1Click() {
    if (PopupRow < 1 || PopupRow > SpecLineCount) return;
    std::array<std::string, SpecCellCount> cells;
    // Runs from the bottom up so that each row is copied before it is overwritten; going downwards
    // would repeat the clicked row to the end.
    for (int32_t row = SpecLineCount; row > PopupRow; --row) {
        ReadTableRow(row - 1, cells);
        WriteTableRow(row, cells);
    }
    WriteTableRow(PopupRow, {});
    TableModified = true;
}

// Closes the gap by pulling the lower rows up, working downwards so that each source row is still
// intact, and then blanks the last row, which would otherwise appear twice.
void TFormSpec::deleteline1Click() {
    if (PopupRow < 1 || PopupRow > SpecLineCount) return;
    std::array<std::string, SpecCellCount> cells;
    for (int32_t row = PopupRow; row < SpecLineCount; ++row) {
        ReadTableRow(row + 1, cells);
        WriteTableRow(row, cells);
    }
    WriteTableRow(SpecLineCount, {});
    TableModified = true;
}

void TFormSpec::cleartable1Click() {
    for (int32_t row = 1; row <= SpecLineCount; ++row) WriteTableRow(row, {});
    TableModified = true;
}

// Returns a negative number on success, otherwise the table column that CompileSpec marks as
// wrong. A failed line is not added to Tools.SpecLines.
int32_t TFormSpec::ParseSpecLine(int32_t row) {
    std::array<std::string, SpecCellCount> cells;
    ReadTableRow(row, cells);
    // Cuts the list to the rows before this one, so parsing row 3 again leaves two lines, then
    // adds the new third one; later lines are dropped and need compiling again.
    Tools.SpecLines.resize(size_t(std::max(row - 1, 0)));
    TSpecLine line;
    const int32_t result = ParseSpecCells(cells, line);
    if (result < 0) Tools.SpecLines.push_back(line);
    return result;
}

// Rebuilds the compiled lines and the result columns of LV from the table, discarding earlier
// results first. Compilation stops at the first bad row, and the good lines above it stay in
// Tools.SpecLines with their captions.
void TFormSpec::CompileSpec() {
    // Cleared before parsing, so the flag is down even when a line turns out to be bad.
    TableModified = false;
    LV->clear();
    LV->setRowCount(0);
    LV->setColumnCount(1);
    LPASS->setVisible(false);
    ShowStatus("");
    PassFlags.clear();
    ComponentNames.clear();
    Tools.SpecLines.clear();
    QStringList captions{QStringLiteral("#")};
    int32_t badRow = 0, badColumn = -1;
    for (int32_t row = 1; row <= SpecLineCount; ++row) {
        // The first row with an empty "src" ends the specification; anything entered below a gap
        // is ignored.
        if (Cell(SG, row - 1, 1).empty()) break;
        badColumn = ParseSpecLine(row);
        if (badColumn >= 0) {
            badRow = row;
            break;
        }
        captions << AnsiToQString(SpecLineLetter(row) + ": " + SpecColumnCommand(Cell(SG, row - 1, 2)));
    }
    // The column count must be set before the labels, since labels beyond the existing columns are
    // not applied. Three good lines give four columns, the first being "#".
    LV->setColumnCount(int(captions.size()));
    LV->setHorizontalHeaderLabels(captions);
    LV->setColumnWidth(0, 30);
    for (int c = 1; c < LV->columnCount(); ++c) LV->setColumnWidth(c, 100);
    if (badColumn < 0) return;

    PageControl1->setCurrentWidget(TabSpec);
    SG->setCurrentCell(badRow - 1, badColumn);
    const std::string error = "Spec error in line " + IntToStr(badRow) + " !\r\n\r\nGo to \"Specification\" tab and correct marked field.";
    // While Creating is set the error goes only to the status bar, so no modal message interrupts.
    if (Creating)
        ShowStatus("Spec error in line " + IntToStr(badRow) + " !");
    else
        MessageDlg(error, mtError, {mbOK});
}

// Takes a snapshot of what the controls show at this moment, including table edits that have not
// been compiled yet.
TSpecDocument TFormSpec::Document() const {
    TSpecDocument doc;
    doc.Title = QStringToAnsi(ETitle->text());
    doc.Identifier = QStringToAnsi(EIdentifier->text());
    // The memo's lines are joined with CR LF, the form the file encodes.
    std::string comments = QStringToAnsi(EComments->toPlainText());
    std::string joined;
    // Existing CR characters are dropped and each LF becomes CR LF, so no line end is doubled:
    // "a\nb" and "a\r\nb" both become "a\r\nb".
    for (char c : comments) {
        if (c == '\n') joined += "\r\n";
        else if (c != '\r') joined += c;
    }
    doc.Comments = joined;
    for (int32_t row = 1; row <= SpecLineCount; ++row) ReadTableRow(row, doc.Cells[size_t(row - 1)]);
    for (size_t n = 0; n < OptPages.size(); ++n) {
        const TOptimizerPage& page = OptPages[n];
        TOptimizerDataSet& set = doc.DataSets[n];
        set.Description = QStringToAnsi(page.Description->text());
        set.Expression = QStringToAnsi(page.Expression->text());
        set.Target = page.Target->currentIndex();
        for (size_t k = 0; k < 10; ++k) {
            set.Values[k] = QStringToAnsi(page.Values[k]->text());
            set.Deltas[k] = QStringToAnsi(page.Deltas[k]->text());
            set.Optimize[k] = page.Optimize[k]->isChecked();
        }
    }
    return doc;
}

// The reverse of Document. It only fills controls; Tools.SpecLines keeps its old content until
// CompileSpec runs.
void TFormSpec::ShowDocument(const TSpecDocument& doc) {
    const bool loading = Loading;
    Loading = true;
    ETitle->setText(AnsiToQString(doc.Title));
    EIdentifier->setText(AnsiToQString(doc.Identifier));
    EComments->setPlainText(AnsiToQString(doc.Comments));
    for (int32_t row = 1; row <= SpecLineCount; ++row) WriteTableRow(row, doc.Cells[size_t(row - 1)]);
    for (size_t n = 0; n < OptPages.size(); ++n) {
        TOptimizerPage& page = OptPages[n];
        const TOptimizerDataSet& set = doc.DataSets[n];
        page.Description->setText(AnsiToQString(set.Description));
        page.Expression->setText(AnsiToQString(set.Expression));
        // An index the list does not have, such as the -1 of a combo box without a selection,
        // falls back to the first entry.
        page.Target->setCurrentIndex(set.Target >= 0 && set.Target < page.Target->count() ? set.Target : 0);
        for (size_t k = 0; k < 10; ++k) {
            page.Values[k]->setText(AnsiToQString(set.Values[k]));
            page.Deltas[k]->setText(AnsiToQString(set.Deltas[k]));
            page.Optimize[k]->setChecked(set.Optimize[k]);
        }
    }
    Loading = loading;
}

// True means the file was read, not that its lines compiled. On failure the controls keep their
// contents, although the tab has already been switched.
bool TFormSpec::LoadSpec(const std::string& fileName) {
    PageControl1->setCurrentWidget(TabSpec);
    // Starting from the current document means that whatever ReadSpecFile does not set keeps the
    // value on screen.
    TSpecDocument doc = Document();
    if (!ReadSpecFile(fileName, doc)) return false;
    ShowDocument(doc);
    // After the compile, which clears the status bar (and says what a bad line is).
    CompileSpec();
    // A text already present is the error CompileSpec left while Creating, and it must not be
    // overwritten.
    if (StatusText().empty()) ShowStatus("File \"" + fileName + "\" loaded successfully!");
    return true;
}

bool TFormSpec::SaveSpec(const std::string& fileName) {
    std::string why;
    if (!WriteFileAtomically(fileName, SpecFileText(Document()), &why)) {
        ShowStatus("Error: " + fileName + " not saved.");
        if (!Creating) MessageDlg("The test table could not be saved:\r\n" + fileName + ": " + why, mtError, {mbOK});
        return false;
    }
    ShowStatus("File \"" + fileName + "\" saved successfully!");
    return true;
}

void TFormSpec::LoadSpecAndModel(const std::string& fileName) {
    // The model lies beside the specification under the same base name: "amp.spec" goes with
    // "amp.mod".
    const std::string model = ReplaceFileExt(fileName, ".mod");
    if (CheckFileExists(model) && SpecFitTool().LoadModel(model)) ModelLoaded = true;
    // The result is not used: a model loaded above stays loaded even if the specification cannot
    // be read.
    LoadSpec(fileName);
}

void TFormSpec::LoadSpec1Click() {
    TOpenDialog OpenSpec;
    OpenSpec.Filter = SpecFilter;
    if (!OpenSpec.Execute()) return;
    LoadSpecAndModel(OpenSpec.FileName);
}

void TFormSpec::SaveSpec1Click() {
    TSaveDialog SaveSpecDialog;
    SaveSpecDialog.Filter = SpecFilter;
    SaveSpecDialog.DefaultExt = "spec";
    if (!SaveSpecDialog.Execute()) return;
    const std::string name = SaveSpecDialog.FileName;
    if (!SaveSpec(name)) return;
    // The model file is written only after the specification was saved, and only when HasOptimLine
    // finds a line for it in the table.
    if (HasOptimLine(Document().Cells)) SpecFitTool().SaveModel(ReplaceFileExt(name, ".mod"));
}

}  // namespace quib
