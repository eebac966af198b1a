// tools/UCrystalBatch.cpp
// The crystal analyzer's batch list and its clipboard commands.
#include "tools/UCrystal.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/gui/WheelEdit.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTableWidget>

#include <fstream>
#include <sstream>

namespace quib {

namespace {

// A grid cell holds no item until something is put in it, and clearContents removes the items
// again, so a null item is normal here and reads as an empty string.
std::string CellText(const QTableWidget* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? QStringToAnsi(item->text()) : std::string();
}

// Creates the item the first time a cell is written. setItem hands it to the grid, which deletes
// it, so nothing here may free it.
void SetCell(QTableWidget* grid, int row, int col, const std::string& text) {
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setText(AnsiToQString(text));
}

}  // namespace

// The grid's row r holds the list's row r + 1: row 0 of the list is the header.

std::vector<TBatchRow> TFormXtal::BatchRows() const {
    // The header takes index 0, which shifts grid row 0 to index 1. Blank grid rows are passed on
    // as rows of empty strings.
    std::vector<TBatchRow> rows{BatchHeader()};
    for (int r = 0; r < SG->rowCount(); ++r) {
        TBatchRow row;
        for (int c = 0; c < BatchColumns; ++c) row[size_t(c)] = CellText(SG, r, c);
        rows.push_back(row);
    }
    return rows;
}

// Writes the result of the current fit at the cursor, overwriting what stands there, and moves the
// cursor down one row so that the next fit lands below. With no current row the result goes to the
// first row.
void TFormXtal::AddBatchRow() {
    const int row = std::max(SG->currentRow(), 0) + 1;  // in the list's numbering
    // Keeps a row free for the cursor to move to. In a grid of 5 rows with the cursor on grid row
    // 4, row is 5, so a sixth row is added; the result goes to grid row 4 and the cursor to grid
    // row 5.
    if (row + 1 >= SG->rowCount() + 1) SG->insertRow(SG->rowCount());
    // The first cell of the row above is the basis for the new number. List row 1 has only the
    // header above it and passes an empty string.
    const std::string above = row >= 2 ? CellText(SG, row - 2, 0) : std::string();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - XtalStartTime).count();
    const TBatchRow cells = BatchResultRow(Xtal, Xtal.ModelMerit(), NextBatchNumber(row, above), seconds);
    for (int c = 0; c < BatchColumns; ++c) SetCell(SG, row - 1, c, cells[size_t(c)]);
    SG->setCurrentCell(row, SG->currentColumn() < 0 ? 0 : SG->currentColumn());
}

void TFormXtal::BSaveClick() {
    TSaveDialog save;
    save.Filter = "(*.csv)|*.csv";
    save.DefaultExt = "csv";
    save.FileName.clear();
    if (!save.Execute() || save.FileName.empty()) return;
    std::string error;
    if (!WriteFileAtomically(save.FileName, FormatBatchList(BatchRows()), &error))
        MessageDlg("File " + save.FileName + " could not be written: " + error, mtError, {mbOK});
}

void TFormXtal::BLoadClick() {
    TOpenDialog open;
    open.Filter = "(*.csv)|*.csv";
    if (!open.Execute()) return;
    std::ifstream in(open.FileName, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that could not be opened leaves the stream failed. The test comes before BClrClick,
    // so the list on screen survives this error.
    if (!in) {
        MessageDlg("File " + open.FileName + " could not be read.", mtError, {mbOK});
        return;
    }
    const std::vector<TBatchRow> rows = ParseBatchList(bytes.str());
    // Clearing first matters because empty cells are skipped below and would otherwise keep their
    // old text.
    BClrClick();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (int(r) >= SG->rowCount()) SG->insertRow(SG->rowCount());
        for (int c = 0; c < BatchColumns; ++c)
            if (!rows[r][size_t(c)].empty()) SetCell(SG, int(r), c, rows[r][size_t(c)]);
    }
    // The cursor goes behind the loaded rows: after three rows it is on grid row 3, if the grid
    // has one, and AddBatchRow writes there next.
    SG->setCurrentCell(int(rows.size()), 0);
    // The last crystal of the list goes into the edits.
    TBatchModel model;
    // Without a usable last row the loaded list stays, but the edits keep their values.
    if (rows.empty() || !BatchRowModel(rows.back(), model)) {
        ErrorBeep();
        return;
    }
    // Indexed by TXtalParam, hence the unused entry 0. The values are in base units; dividing by
    // the factor gives the number for the chosen unit, so 5000 with a factor of 1000 shows as 5.
    const double values[5] = {0, model.R, model.C0, model.F, model.X};
    for (TXtalParam p : {TXtalParam::R, TXtalParam::C0, TXtalParam::F, TXtalParam::X})
        Edits[size_t(p)]->setText(AnsiToQString(FloatToStr(values[size_t(p)] / UnitFactor(p))));
}

void TFormXtal::BClrClick() {
    // Only the cell items go; the row count stays, so a shorter list loaded later is followed by
    // blank rows.
    SG->clearContents();
    SG->setCurrentCell(0, 0);
}

void TFormXtal::DefaultColumnWidths() {
    for (int c = 0; c < BatchColumns; ++c) SG->setColumnWidth(c, c == 0 ? 50 : 104);
}

// ---- Clipboard -------------------------------------------------------------------------------

void TFormXtal::CopyEditValue(TXtalParam p) {
    double value;
    if (!ReadEdit(p, value)) return;
    // Copies the value in base units, not the number as displayed in the edit.
    CopyToClipboard(FloatToStr(value * UnitFactor(p)));
}

// The value comes from the model, not from the label's rounded text. Any label other than LL and
// LC yields X / R, so 50000 ohms over 25 ohms gives 2000. If ReadModelEdits fails, the clipboard
// is left alone.
void TFormXtal::CopyDerivedValue(QLabel* label) {
    if (!Xtal.ReadModelEdits()) return;
    const double value = label == LL ? Xtal.L : label == LC ? Xtal.C : Xtal.X / Xtal.R;
    CopyToClipboard(FloatToStr(value));
}

void TFormXtal::CopyResonanceValues() { CopyToClipboard(Xtal.ResonanceValuesText()); }

void TFormXtal::CopyModelValues() { CopyToClipboard(Xtal.ModelValuesText()); }

}  // namespace quib
