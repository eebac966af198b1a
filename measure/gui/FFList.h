// measure/gui/FFList.h
#pragma once
#include "measure/FrequencyList.h"
#include "measure/gui/SetupWindow.h"

#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTableWidget;

namespace quib {

// "Sweep Frequency List Editor": the segments of a listed sweep in a grid, read from and written
// to list files. Shown modally; closing builds the list and applies it (point count, range,
// frequencies), and refuses to close while a row is wrong.
class TFFList : public TSetupWindow {
    Q_OBJECT
public:
    explicit TFFList(QWidget* parent = nullptr);
    ~TFFList() override;

    QTableWidget* SG;  // columns "Seg.#", "start frequency", "stop frequency", "unit", "# points"
    QMenuBar* MainMenu;
    QAction* Load1;
    QAction* Save;
    QAction* SaveAs;
    QAction* CloseEditor1;
    QAction* Clearlist1;
    QAction* Createdummylist1;
    QMenu* PopupGrid;
    QAction* insertline1;
    QAction* deleteline1;
    QStatusBar* StatusBar1;
    TFloatArray OpenedFreqs;  // the grid when the editor was opened

    void FormCreate();
    void FormActivate();
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void Load1Click();
    void SaveClick();
    void SaveAsClick();
    void CloseEditor1Click();
    void insertline1Click();
    void deleteline1Click();
    void Clearlist1Click();
    void Createdummylist1Click();

    // The grid written to / read from a list file.
    bool SaveToFile(const std::string& fileName);
    bool LoadFromFile(const std::string& fileName);
    // The grid refilled from the list's segments.
    void ShowSegments();
    // Builds the list from the grid: 0, with the segments, their ends and the points taken, when
    // it is good; else the row of the error (1 for an empty list), shown in the status bar.
    int32_t BuildList();

    // The table's data rows (grid rows 1, 2, ...) and their replacement (the grid grows to hold
    // them, never shrinks).
    TListRows Rows() const;
    void SetRows(const TListRows& rows);

    std::string ListFileName;  // the list file last opened or saved

private:
    void ApplyList();
    void NumberRows();

    TFloatArray EditedListFreqs;  // the points of the last good build
    int RememberedRow = 0;        // grid row (from 0) the pop-up menu was opened on
};

inline TFFList* FFList = nullptr;

}  // namespace quib
