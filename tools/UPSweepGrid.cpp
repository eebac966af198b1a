// tools/UPSweepGrid.cpp
// The power sweep's attenuation grid: editing, the level table behind it and the list files.
#include "tools/UPSweep.h"

#include "core/NumberFormat.h"
#include "files/SettingsFile.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "core/FileUtils.h"
#include "state/ToolsState.h"

#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

#include <fstream>
#include <sstream>

namespace quib {

namespace {

// Lets the user edit a list of attenuation targets and converts it to and from the level table
// that the sweep runs on. Column 1 holds the targets and column 2 is derived from them. Edits stay
// in the grid until GridToLevels rebuilds Tools.PSweepLevels, while LevelsToGrid goes the other
// way. Changing the list sets PSweepLastResult to -1, since earlier results no longer belong to
// it. Filling tells the cell-change handler to ignore what the window writes itself.
constexpr int GridRows = 1000;

// A cell that was never written has no item; it reads as an empty string.
std::string Cell(const QTableWidget* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? QStringToAnsi(item->text()) : std::string();
}

// Creates the item on first use and hands it to the table, which then owns it. Writing raises
// cellChanged, so callers set Filling unless the handler should react. A cell once made read-only
// stays so until its item is removed.
void SetCell(QTableWidget* grid, int row, int col, const std::string& text, bool editable = true) {
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setText(AnsiToQString(text));
}

}  // namespace

// The grid's row r is the list's row r + 1 (row 0 is the header); column 0 numbers the rows.

void TFPSweep::CreateGridTab() {
    TabAtt = new QWidget;
    auto* layout = new QVBoxLayout(TabAtt);
    SG = new QTableWidget(GridRows, 3, TabAtt);
    SG->setHorizontalHeaderLabels({"#", "Target Attenuation/dB", "Actual Attenuation/dB"});
    SG->verticalHeader()->hide();
    SG->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(SG);
    PopupGrid = new QMenu(this);
    PopupGrid->addAction("insert line", this, [this] { InsertLineClick(); });
    PopupGrid->addAction("delete line", this, [this] { DeleteLineClick(); });
    PopupGrid->addAction("auto-fill list", this, [this] { AutoFillClick(); });
    PopupGrid->addAction("clear list", this, [this] { ClearListClick(); });
    PopupGrid->addAction("save list", this, [this] { SaveListClick(); });
    PopupGrid->addAction("load list", this, [this] { LoadListClick(); });
    connect(SG, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = SG->rowAt(at.y());
        // Below the last row rowAt gives -1, and the current row is used instead. That may be -1
        // as well, which is why inserting and deleting clamp the value.
        ClickedRow = row >= 0 ? row : SG->currentRow();
        PopupGrid->popup(SG->viewport()->mapToGlobal(at));
    });
    connect(SG, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // Only the target column matters here, and only when the change does not come from the
        // window's own filling.
        if (col != 1 || Filling) return;
        UpdateActualAttenuation(row);
        Tools.PSweepLastResult = -1;
    });
    PageControl->addTab(TabAtt, "Attenuation Grid");
    ClearListClick();
}

// Blank rows are included, so an index in the result equals the grid row.
std::vector<std::string> TFPSweep::GridTargets() const {
    std::vector<std::string> targets;
    for (int r = 0; r < SG->rowCount(); ++r) targets.push_back(Cell(SG, r, 1));
    return targets;
}

void TFPSweep::UpdateActualAttenuation(int row) {
    const std::optional<std::string> actual = ActualCellOf(Cell(SG, row, 1));
    if (!actual) return;
    // The flag is cleared at the end rather than restored, so calling this in the middle of a
    // longer filling section would end that section's protection.
    Filling = true;
    SetCell(SG, row, 2, *actual, false);
    Filling = false;
}

// The qualified name selects the free function, which this member would otherwise hide. The
// present table is passed along with the targets.
void TFPSweep::GridToLevels() { Tools.PSweepLevels = quib::GridToLevels(GridTargets(), Tools.PSweepLevels); }

void TFPSweep::LevelsToGrid() {
    Filling = true;
    const TLevelAy& levels = Tools.PSweepLevels;
    // The grid never gets fewer than 1000 rows: 3 levels still give 1000, 1200 levels give 1200.
    SG->setRowCount(std::max(GridRows, int(levels.size())));
    SG->clearContents();
    for (int r = 0; r < SG->rowCount(); ++r) SetCell(SG, r, 0, IntToStr(r + 1), false);
    for (size_t i = 0; i < levels.size(); ++i) {
        SetCell(SG, int(i), 1, FloatToStr(levels[i].Target));
        // The actual value is worked out again from the target, through its attenuator code,
        // rather than taken from the table.
        SetCell(SG, int(i), 2, ActualAttenuationText(AttenuationCode(levels[i].Target)), false);
    }
    Filling = false;
}

void TFPSweep::InsertLineClick() {
    const int row = std::clamp(ClickedRow, 0, SG->rowCount() - 1);
    Filling = true;
    SG->insertRow(row);
    for (int r = 0; r < SG->rowCount(); ++r) SetCell(SG, r, 0, IntToStr(r + 1), false);
    Filling = false;
    Tools.PSweepLastResult = -1;
}

void TFPSweep::DeleteLineClick() {
    const int row = std::clamp(ClickedRow, 0, SG->rowCount() - 1);
    Filling = true;
    SG->removeRow(row);
    // An empty row at the end replaces the removed one, so the row count stays the same.
    SG->insertRow(SG->rowCount());
    for (int r = 0; r < SG->rowCount(); ++r) SetCell(SG, r, 0, IntToStr(r + 1), false);
    Filling = false;
    Tools.PSweepLastResult = -1;
}

// Empties the grid only; the level table keeps its entries until GridToLevels runs.
void TFPSweep::ClearListClick() {
    Filling = true;
    SG->setRowCount(GridRows);
    SG->clearContents();
    for (int r = 0; r < GridRows; ++r) SetCell(SG, r, 0, IntToStr(r + 1), false);
    Filling = false;
    Tools.PSweepLastResult = -1;
}

void TFPSweep::AutoFillClick() {
    ClearListClick();
    const std::vector<std::string>& targets = AutoFillTargets();
    for (size_t i = 0; i < targets.size(); ++i) {
        SetCell(SG, int(i), 1, targets[i]);
        UpdateActualAttenuation(int(i));
    }
}

void TFPSweep::SaveListClick() {
    TSaveDialog save;
    save.Filter = "(*.csv)|*.csv";
    save.DefaultExt = "csv";
    if (!save.Execute() || !ConfirmOverwrite(save.FileName)) return;
    std::vector<std::string> actuals;
    for (int r = 0; r < SG->rowCount(); ++r) actuals.push_back(Cell(SG, r, 2));
    std::string error;
    if (!WriteFileAtomically(save.FileName, FormatAttenuationList(GridTargets(), actuals), &error))
        MessageDlg("File " + save.FileName + " could not be written: " + error, mtError, {mbOK});
}

void TFPSweep::LoadListClick() {
    TOpenDialog open;
    open.Filter = "(*.csv)|*.csv";
    if (!open.Execute()) return;
    std::ifstream in(open.FileName, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The list is cleared only after this check, so a file that cannot be read leaves the grid
    // untouched.
    if (!in) {
        MessageDlg("File " + open.FileName + " could not be read.", mtError, {mbOK});
        return;
    }
    ClearListClick();
    const std::vector<std::string> targets = ParseAttenuationList(bytes.str());
    // Targets beyond the last grid row are dropped. Empty entries are skipped but still use up
    // their row, so gaps in the file remain gaps in the grid.
    for (size_t i = 0; i < targets.size() && int(i) < SG->rowCount(); ++i) {
        if (targets[i].empty()) continue;
        SetCell(SG, int(i), 1, targets[i]);
        UpdateActualAttenuation(int(i));
    }
    GridToLevels();
}

}  // namespace quib
