// measure/gui/SetupWindow.h
#pragma once
#include "state/SweepState.h"

#include <QDialog>

#include <string>

class QMenuBar;
class QStatusBar;
class QTableWidget;

namespace quib {

// What the sweep set-up windows have in common: created once, closing only hides them, Esc
// closes, the close runs FormCloseQuery (which may keep the window open) and then FormClose,
// each show runs FormShow, and the window's place is restored from and saved to its settings.
class TSetupWindow : public QDialog {
    Q_OBJECT
public:
    TSetupWindow(TSweepState::TWindowPlace& place, QWidget* parent);

    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}
    virtual void FormShow() {}
    virtual void FormHide() {}

protected:
    // Left and top from the settings, and the size when the settings hold one.
    void RestorePlace(bool withSize);
    void SavePlace();
    // The layout of the grid editors: the menu bar, the grid filling the window, and a status
    // bar without a size grip under it, which is returned.
    QStatusBar* LayOutGridEditor(QMenuBar* menu, QTableWidget* grid);

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TSweepState::TWindowPlace& Place;
};

// Sets a control's text colour.
void SetTextColor(QWidget* control, const QColor& color);

// The text of a grid cell (empty for a cell never written), and a cell's new text.
std::string GridCell(const QTableWidget* grid, int row, int col);
void SetGridCell(QTableWidget* grid, int row, int col, const std::string& text);

// The open or save prompt of a list file with its filter and default extension, opened at
// FileName; True, with FileName the choice, unless it was cancelled.
bool PromptForFile(bool save, const char* filter, const char* defaultExt, std::string& fileName);

}  // namespace quib
