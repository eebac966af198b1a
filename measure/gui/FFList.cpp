/*
 * Edits a segmented sweep as a table and turns it into a list of measuring frequencies. The grid
 * text is the working copy: Rows reads it, SetRows writes it back, and loading, inserting,
 * deleting and clearing all go through that pair. BuildList converts the text into EditedListFreqs
 * and, on success, into the shared segments in Sweep. FormShow refills the grid from those
 * segments and notes the frequencies then in use. FormCloseQuery builds and applies the list, and
 * FormClose then hands over the edited and the noted frequencies together, so a successful build
 * has to come before it.
 */
#include "measure/gui/FFList.h"

#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/gui/ScreenHelpers.h"
#include "measure/DataSpaces.h"
#include "measure/FrequencyAxis.h"
#include "measure/FrequencyGrid.h"
#include "measure/GridRows.h"
#include "measure/gui/FormAx.h"
#include "measure/gui/SweepSetupView.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>

namespace quib {

namespace {

// Data rows of the grid as the window is created (21 rows with the heading row).
constexpr int InitialRows = 20;
// The segment number and the four fields of a list row; only the latter are read back from the
// grid.
constexpr int Columns = 5;
constexpr int DefaultWidth = 400;
constexpr int DefaultHeight = 420;

const char* const ListFilter = "comma separated files (*.csv)|*.csv";

}  // namespace

TFFList::TFFList(QWidget* parent) : TSetupWindow(Sweep.ListPlace, parent) {
    setWindowTitle("Sweep Frequency List Editor");
    MainMenu = new QMenuBar(this);
    QMenu* files = MainMenu->addMenu("&Files");
    Load1 = files->addAction("&Open...");
    Save = files->addAction("&Save");
    SaveAs = files->addAction("Save &As...");
    CloseEditor1 = files->addAction("&Exit Editor");
    QMenu* edit = MainMenu->addMenu("&Edit");
    Clearlist1 = edit->addAction("&Clear list");
    Createdummylist1 = edit->addAction("&Create dummy list");

    SG = new QTableWidget(InitialRows, Columns, this);
    SG->setHorizontalHeaderLabels({"Seg.#", "start frequency", "stop frequency", "unit", "# points"});
    SG->verticalHeader()->hide();
    SG->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupGrid = new QMenu(this);
    insertline1 = PopupGrid->addAction("insert line");
    deleteline1 = PopupGrid->addAction("delete line");

    StatusBar1 = LayOutGridEditor(MainMenu, SG);
    resize(DefaultWidth, DefaultHeight);

    connect(Load1, &QAction::triggered, this, [this] { Load1Click(); });
    connect(Save, &QAction::triggered, this, [this] { SaveClick(); });
    connect(SaveAs, &QAction::triggered, this, [this] { SaveAsClick(); });
    connect(CloseEditor1, &QAction::triggered, this, [this] { CloseEditor1Click(); });
    connect(Clearlist1, &QAction::triggered, this, [this] { Clearlist1Click(); });
    connect(Createdummylist1, &QAction::triggered, this, [this] { Createdummylist1Click(); });
    connect(insertline1, &QAction::triggered, this, [this] { insertline1Click(); });
    connect(deleteline1, &QAction::triggered, this, [this] { deleteline1Click(); });
    // The menu actions fire after the popup has opened, so the row under the pointer is kept for
    // them here. Qt reports this position in viewport coordinates, which is why the viewport maps
    // it to the screen.
    connect(SG, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        RememberedRow = SG->rowAt(at.y());
        PopupGrid->popup(SG->viewport()->mapToGlobal(at));
    });

    // Needs the grid and the status bar to exist already, since it fills the one and BuildList
    // writes to the other.
    FormCreate();
    FFList = this;
}

TFFList::~TFFList() {
    // A newer window may have taken over the global pointer; only its current owner clears it.
    if (FFList == this) FFList = nullptr;
}

void TFFList::NumberRows() {
    for (int r = 0; r < SG->rowCount(); ++r) {
        SetGridCell(SG, r, 0, IntToStr(r + 1));
        // Enabled alone, without the editable and selectable flags, keeps users from typing over
        // the segment numbers.
        SG->item(r, 0)->setFlags(Qt::ItemIsEnabled);
    }
}

// Grid column c becomes field c - 1, so the start frequency in column 1 is field 0. Blank rows are
// included, one entry per grid row.
TListRows TFFList::Rows() const {
    TListRows rows(static_cast<size_t>(SG->rowCount()));
    for (int r = 0; r < SG->rowCount(); ++r)
        for (int c = 1; c < Columns; ++c) rows[static_cast<size_t>(r)][static_cast<size_t>(c - 1)] = GridCell(SG, r, c);
    return rows;
}

// The grid grows when needed but does not shrink: with 3 rows given to a grid of 20, rows 3 to 19
// are blanked and stay available for input. Numbering follows last so that added rows get theirs.
void TFFList::SetRows(const TListRows& rows) {
    if (static_cast<int>(rows.size()) > SG->rowCount()) SG->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < SG->rowCount(); ++r) {
        const bool has = r < static_cast<int>(rows.size());
        for (int c = 1; c < Columns; ++c)
            SetGridCell(SG, r, c, has ? rows[static_cast<size_t>(r)][static_cast<size_t>(c - 1)] : std::string());
    }
    NumberRows();
}

void TFFList::FormCreate() {
    RestorePlace(true);
    for (int c = 0; c < Columns; ++c) SG->setColumnWidth(c, Sweep.FListColWidth[static_cast<size_t>(c)]);
    NumberRows();
    // If the stored list cannot be loaded, the first row becomes one segment spanning the current
    // sweep. Dividing by 1e6 matches the MHz unit beside it: 10000000 is entered as 10.
    if (!LoadFromFile(ProgramFolder() + "FList.csv")) {
        TListRows rows = Rows();
        rows[0] = {FloatToStr(Sweep.FStart / 1e6), FloatToStr(Sweep.FStop / 1e6), "MHz", IntToStr(Sweep.NumPoints)};
        SetRows(rows);
    }
    // A listed sweep of the last run starts with its list.
    if (BuildList() == 0 && Sweep.SweepType == 3) Sweep.ListFreqs = EditedListFreqs;
    FillFrequencyGrid();
}

void TFFList::FormActivate() { OpenedFreqs = Sweep.Frequencies; }

void TFFList::FormShow() {
    KeepOnScreen(this);
    // Leaves at least one empty row after the existing segments: 25 segments need 26 rows, while 3
    // leave a grid of 20 as it is.
    if (App.ControlMode == ControlModeUSB)
        SG->setRowCount(std::max(SG->rowCount(), static_cast<int>(Sweep.ListSegments.size()) + 1));
    ShowSegments();
    FormActivate();
}

void TFFList::ShowSegments() { SetRows(SegmentRows(Sweep.ListSegments)); }

// Returns 0 on success. EditedListFreqs is replaced even when the build fails, but the segments in
// Sweep change only on success, so a faulty entry leaves the last good ones in place.
int32_t TFFList::BuildList() {
    const TListBuild build = BuildFrequencyList(Rows());
    EditedListFreqs = build.Points;
    if (build.Result != 0) {
        StatusBar1->showMessage(AnsiToQString(build.Status));
        return build.Result;
    }
    StatusBar1->clearMessage();
    Sweep.ListSegments = build.Segments;
    Sweep.ListSegmentEnds = build.SegmentEnds;
    return 0;
}

bool TFFList::FormCloseQuery() {
    const int32_t result = BuildList();
    if (result != 0) {
        // A nonzero result counts rows from 1, as the first column does: result 3 puts the cursor
        // in row index 2, on its start frequency.
        SG->setCurrentCell(result - 1, 1);
        return false;
    }
    ApplyList();
    return true;
}

void TFFList::ApplyList() {
    const int32_t n = static_cast<int32_t>(EditedListFreqs.size());
    SetNumPointsThroughDialogs(n);
    SetNumberOfPoints(n);
    // An empty list has no front element and would give the clamp below an upper bound under its
    // lower one.
    if (FormAx && n > 0) {
        const double factor = AxisUnitFactor(Core.fUnit);
        // The point count in Sweep may differ from the list length after the calls above, so the
        // stop field shows the last point within both: 101 points of a 201-entry list give index
        // 100.
        const size_t last = static_cast<size_t>(std::clamp(Sweep.NumPoints, 1, n) - 1);
        FormAx->SetAxisField(1, FloatToStr(EditedListFreqs.front() / factor));
        FormAx->SetAxisField(2, FloatToStr(EditedListFreqs[last] / factor));
    }
}

void TFFList::FormClose() {
    ApplyListFrequencies(EditedListFreqs, OpenedFreqs);
    SavePlace();
    for (int c = 0; c < Columns; ++c) Sweep.FListColWidth[static_cast<size_t>(c)] = SG->columnWidth(c);
    Display.RedrawRequested = true;
}

bool TFFList::SaveToFile(const std::string& fileName) { return SaveFListFile(fileName, Rows()); }

// The grid is rewritten from rows whether or not the file was read; only the return value tells
// the caller about a failure.
bool TFFList::LoadFromFile(const std::string& fileName) {
    TListRows rows = Rows();
    const bool ok = LoadFListFile(fileName, rows);
    SetRows(rows);
    return ok;
}

void TFFList::Load1Click() {
    // A cancelled dialog changes nothing.
    if (!PromptForFile(false, ListFilter, ".csv", ListFileName)) return;
    if (!ListFileName.empty()) LoadFromFile(ListFileName);
}

void TFFList::SaveClick() {
    // The dialog appears only while no file name is known; later saves reuse the name from the
    // last open or save.
    if (ListFileName.empty() && !PromptForFile(true, ListFilter, ".csv", ListFileName)) return;
    if (ListFileName.empty()) return;
    if (!SaveToFile(ListFileName)) StatusBar1->showMessage(AnsiToQString("Could not write " + ListFileName + "!"));
}

void TFFList::SaveAsClick() {
    // The dialog has already stored the chosen name, so SaveClick writes to it without asking
    // again.
    if (PromptForFile(true, ListFilter, ".csv", ListFileName)) SaveClick();
}

void TFFList::CloseEditor1Click() { close(); }

void TFFList::insertline1Click() {
    TListRows rows = Rows();
    InsertGridRow(rows, static_cast<size_t>(RememberedRow));
    SetRows(rows);
}

void TFFList::deleteline1Click() {
    TListRows rows = Rows();
    DeleteGridRow(rows, static_cast<size_t>(RememberedRow));
    SetRows(rows);
}

// With no rows given, SetRows blanks every field and keeps the row count.
void TFFList::Clearlist1Click() { SetRows({}); }

void TFFList::Createdummylist1Click() { SetRows(DummyListRows()); }

}  // namespace quib
