// measure/gui/FormMult.h
#pragma once
#include "measure/MultiplierTable.h"
#include "measure/gui/SetupWindow.h"

#include <functional>
#include <string>

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTableWidget;

namespace quib {

// "Auto Clock Multiplier Settings": the clock-multiplier table in use, edited in a grid, read
// from and written to ".mul" files, the built-in tables restored. Closing checks every row, then
// stores the table, writes the four table files and loads the sweep into the instrument again;
// Quit drops the edits.
class TFormMult : public TSetupWindow {
    Q_OBJECT
public:
    explicit TFormMult(QWidget* parent = nullptr);
    ~TFormMult() override;

    QTableWidget* SG;
    QComboBox* ComboPre;
    QMenuBar* MainMenu;
    QAction* exit2;
    QAction* Quit1;
    QAction* LoadList1;
    QAction* SaveList1;
    QAction* SaveListAs1;
    QAction* Restoredefaultclockmultipliertable1;
    QMenu* PopupGrid;
    QAction* insert;
    QAction* deleteLine;
    QStatusBar* StatusBar1;
    TMultipliersAy Working;  // the table being edited

    // The window that opened this one (the hardware setup) is enabled again when it closes.
    std::function<void()> OnClosed;

    void FormCreate();
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void exit2Click();
    void Quit1Click();
    void LoadList1Click();
    void SaveList1Click();
    void SaveListAs1Click();
    void Restoredefaultclockmultipliertable1Click();
    void SGMouseDown(int row, int col);
    // A cell was edited: a typed ratio gives the row's start, a multiplier or premultiplier its
    // highest clock.
    void SGKeyUp(int row, int col);
    void ComboPreChange();
    void insertClick();
    void deleteClick();

    // The grid's data rows (grid rows 1, 2, ...), and their replacement.
    TMultRows Rows() const;
    void SetRows(const TMultRows& rows);

    std::string MultFileName;  // the list file last opened or saved

private:
    void FillGrid();
    void RefreshMaxClock(int row);

    int RememberedRow = -1;
    int RememberedCol = -1;
    bool Filling = false;
};

inline TFormMult* FormMult = nullptr;

}  // namespace quib
