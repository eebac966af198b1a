// measure/gui/FormMult.cpp
#include "measure/gui/FormMult.h"

#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/gui/ScreenHelpers.h"
#include "instrument/UUSB.h"
#include "measure/GridRows.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>

namespace quib {

namespace {

// Data rows of the grid as the window is created (34 rows with the heading row).
constexpr int InitialRows = 33;
constexpr int AllColumns = 7;
constexpr int PlainColumns = 5;
constexpr int PremultColumn = 5;
constexpr int DefaultWidth = 480;
constexpr int DefaultHeight = 520;

const char* const MulFilter = "multiplier files (*.mul)|*.mul";

}  // namespace

TFormMult::TFormMult(QWidget* parent) : TSetupWindow(Sweep.MultPlace, parent) {
    setWindowTitle("Auto Clock Multiplier Settings");
    MainMenu = new QMenuBar(this);
    QMenu* file = MainMenu->addMenu("&File");
    exit2 = file->addAction("&Exit");
    Quit1 = file->addAction("&Quit");
    LoadList1 = file->addAction("&Open...");
    SaveList1 = file->addAction("&Save");
    SaveListAs1 = file->addAction("Save &As...");
    QMenu* options = MainMenu->addMenu("&Options");
    Restoredefaultclockmultipliertable1 = options->addAction("&Restore default clock multiplier table");

    SG = new QTableWidget(InitialRows, PlainColumns, this);
    SG->verticalHeader()->hide();
    SG->setContextMenuPolicy(Qt::CustomContextMenu);
    ComboPre = new QComboBox(SG->viewport());
    for (int i = 0; i <= 8; ++i) ComboPre->addItem(AnsiToQString(FloatToStr(Core.PremultiplierTable[static_cast<size_t>(i)])));
    ComboPre->hide();
    PopupGrid = new QMenu(this);
    insert = PopupGrid->addAction("insert line");
    deleteLine = PopupGrid->addAction("delete line");

    StatusBar1 = LayOutGridEditor(MainMenu, SG);
    resize(DefaultWidth, DefaultHeight);

    connect(exit2, &QAction::triggered, this, [this] { exit2Click(); });
    connect(Quit1, &QAction::triggered, this, [this] { Quit1Click(); });
    connect(LoadList1, &QAction::triggered, this, [this] { LoadList1Click(); });
    connect(SaveList1, &QAction::triggered, this, [this] { SaveList1Click(); });
    connect(SaveListAs1, &QAction::triggered, this, [this] { SaveListAs1Click(); });
    connect(Restoredefaultclockmultipliertable1, &QAction::triggered, this,
            [this] { Restoredefaultclockmultipliertable1Click(); });
    connect(insert, &QAction::triggered, this, [this] { insertClick(); });
    connect(deleteLine, &QAction::triggered, this, [this] { deleteClick(); });
    connect(ComboPre, &QComboBox::activated, this, [this] { ComboPreChange(); });
    connect(SG, &QTableWidget::cellPressed, this, [this](int row, int col) { SGMouseDown(row, col); });
    connect(SG, &QTableWidget::cellChanged, this, [this](int row, int col) { SGKeyUp(row, col); });
    connect(SG, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        SGMouseDown(SG->rowAt(at.y()), SG->columnAt(at.x()));
        PopupGrid->popup(SG->viewport()->mapToGlobal(at));
    });

    FormCreate();
    FormMult = this;
}

TFormMult::~TFormMult() {
    if (FormMult == this) FormMult = nullptr;
}

TMultRows TFormMult::Rows() const {
    TMultRows rows(static_cast<size_t>(SG->rowCount()));
    for (int r = 0; r < SG->rowCount(); ++r)
        for (int c = 0; c < AllColumns; ++c) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = GridCell(SG, r, c);
    return rows;
}

void TFormMult::SetRows(const TMultRows& rows) {
    Filling = true;
    for (int r = 0; r < SG->rowCount(); ++r) {
        const bool has = r < static_cast<int>(rows.size());
        SetGridCell(SG, r, 0, IntToStr(r + 1));
        SG->item(r, 0)->setFlags(Qt::ItemIsEnabled);
        for (int c = 1; c < SG->columnCount(); ++c)
            SetGridCell(SG, r, c, has ? rows[static_cast<size_t>(r)][static_cast<size_t>(c)] : std::string());
        // The start frequency and the highest clock are computed, never typed.
        SG->item(r, 1)->setFlags(Qt::ItemIsEnabled);
        if (SG->columnCount() == AllColumns) SG->item(r, 6)->setFlags(Qt::ItemIsEnabled);
    }
    Filling = false;
}

void TFormMult::FillGrid() {
    const bool premult = MultiplierPremultColumns();
    SG->setColumnCount(premult ? AllColumns : PlainColumns);
    QStringList headings{"Seg.#", "start f", "f/Base-Clock", "n LO", "n RF"};
    if (premult) headings << "premult." << "max. clock";
    SG->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < SG->columnCount(); ++c) SG->setColumnWidth(c, Sweep.MultColWidth[static_cast<size_t>(c)]);
    // Every row of the table has its grid row (and one more to add a row): a table cut by the
    // grid would lose its upper rows when the dialog is closed.
    SG->setRowCount(std::max(SG->rowCount(), static_cast<int>(Working.size())));
    TMultRows rows(static_cast<size_t>(SG->rowCount()));
    FillMultiplierRows(Working, rows);
    SetRows(rows);
}

void TFormMult::FormCreate() {
    RestorePlace(true);
    RememberedRow = -1;
    Working = Core.ActiveMultipliers;
    FillGrid();
}

void TFormMult::FormShow() {
    setWindowTitle(AnsiToQString(MultiplierCaption()));
    if (Instrument.USBDeviceOpen) {
        // As many rows as the instrument holds segments.
        int32_t capacity = 0;
        try {
            capacity = GetUSBSegmentCapacity();
        } catch (const EUSBError&) {
            capacity = 0;
        }
        if (capacity > 0) SG->setRowCount(capacity * 15 / 18 + 1);
    }
    Working = Core.ActiveMultipliers;
    FillGrid();
    ComboPre->hide();
    KeepOnScreen(this);
}

bool TFormMult::FormCloseQuery() {
    const TMultCheck check = CheckMultiplierRows(Rows(), Working);
    if (!check.Good) {
        ErrorBeep();
        SG->setCurrentCell(check.Row - 1, check.Col);
        StatusBar1->showMessage(AnsiToQString("Input error in Line " + IntToStr(check.Row) + "!"));
        return false;
    }
    StatusBar1->clearMessage();
    if (!ApplyMultiplierTable(Working)) ShowMessage("The clock multiplier tables could not be written!");
    return true;
}

void TFormMult::FormClose() {
    SavePlace();
    for (int c = 0; c < SG->columnCount(); ++c) Sweep.MultColWidth[static_cast<size_t>(c)] = SG->columnWidth(c);
    ReloadSweepAfterMultiplierChange();
    if (OnClosed) OnClosed();
}

void TFormMult::exit2Click() { close(); }

void TFormMult::Quit1Click() {
    if (OnClosed) OnClosed();
    hide();
}

void TFormMult::LoadList1Click() {
    if (!PromptForFile(false, MulFilter, ".mul", MultFileName) || MultFileName.empty()) return;
    TMultRows rows = Rows();
    std::string error;
    ReadMultiplierList(MultFileName, rows, error);
    SetRows(rows);
    if (!error.empty()) ShowMessage(error);
}

void TFormMult::SaveList1Click() {
    if (MultFileName.empty() && !PromptForFile(true, MulFilter, ".mul", MultFileName)) return;
    if (MultFileName.empty()) return;
    if (!SaveMultiplierList(MultFileName, Rows()))
        StatusBar1->showMessage(AnsiToQString("Could not write " + MultFileName + "!"));
}

void TFormMult::SaveListAs1Click() {
    if (PromptForFile(true, MulFilter, ".mul", MultFileName)) SaveList1Click();
}

void TFormMult::Restoredefaultclockmultipliertable1Click() {
    std::string name;
    if (!RestoreDefaultMultiplierTable(name)) {
        ShowMessage("The clock multiplier table could not be written!");
        return;
    }
    TMultRows rows = Rows();
    std::string error;
    ReadMultiplierList(ProgramFolder() + name, rows, error);
    SetRows(rows);
    if (!error.empty()) ShowMessage(error);
}

void TFormMult::SGMouseDown(int row, int col) {
    RememberedRow = row;
    RememberedCol = col;
    if (row >= 0 && col == PremultColumn && SG->columnCount() == AllColumns) {
        ErrorBeep();
        ComboPre->setGeometry(SG->visualItemRect(SG->item(row, col)));
        ComboPre->show();
        ComboPre->setFocus();
    } else {
        ComboPre->hide();
    }
}

void TFormMult::ComboPreChange() {
    ComboPre->hide();
    if (RememberedRow < 0 || RememberedRow >= SG->rowCount()) return;
    SetGridCell(SG, RememberedRow, PremultColumn, QStringToAnsi(ComboPre->currentText()));
}

void TFormMult::RefreshMaxClock(int row) {
    if (SG->columnCount() != AllColumns || row < 0 || row >= SG->rowCount()) return;
    if (GridCell(SG, row, PremultColumn).empty()) return;
    TMultRow cells;
    for (int c = 0; c < AllColumns; ++c) cells[static_cast<size_t>(c)] = GridCell(SG, row, c);
    if (const auto text = MaxClockText(cells)) {
        Filling = true;
        SetGridCell(SG, row, 6, *text);
        Filling = false;
    }
}

void TFormMult::SGKeyUp(int row, int col) {
    if (Filling) return;
    if (col == 2) {
        double frequency = 0;
        if (TryStrToFloat(GridCell(SG, row, 2), frequency)) {
            Filling = true;
            SetGridCell(SG, row, 1, StartFrequencyText(frequency));
            Filling = false;
        }
    }
    if (col >= 3 && col <= PremultColumn) RefreshMaxClock(row);
}

void TFormMult::insertClick() {
    if (RememberedRow < 0 || RememberedRow >= SG->rowCount()) return;
    TMultRows rows = Rows();
    InsertGridRow(rows, static_cast<size_t>(RememberedRow));
    SetRows(rows);
}

void TFormMult::deleteClick() {
    if (RememberedRow < 0 || RememberedRow >= SG->rowCount()) return;
    TMultRows rows = Rows();
    DeleteGridRow(rows, static_cast<size_t>(RememberedRow));
    SetRows(rows);
}

}  // namespace quib
