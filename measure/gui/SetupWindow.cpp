// measure/gui/SetupWindow.cpp
#include "measure/gui/SetupWindow.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quib {

TSetupWindow::TSetupWindow(TSweepState::TWindowPlace& place, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Place(place) {}

void TSetupWindow::RestorePlace(bool withSize) {
    // A window never closed yet has no size stored: it opens where the window placement puts it.
    if (!WindowBoundsStored({Place.Left, Place.Top, Place.Width, Place.Height})) return;
    move(Place.Left, Place.Top);
    if (withSize && Place.Width > 0 && Place.Height > 0) resize(Place.Width, Place.Height);
}

void TSetupWindow::SavePlace() {
    Place.Left = x();
    Place.Top = y();
    Place.Width = width();
    Place.Height = height();
}

QStatusBar* TSetupWindow::LayOutGridEditor(QMenuBar* menu, QTableWidget* grid) {
    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(grid);
    layout->addWidget(statusBar);
    return statusBar;
}

void TSetupWindow::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    // Accepted, the close hides the window, which also ends a modal run.
    event->accept();
}

void TSetupWindow::reject() { close(); }

void TSetupWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TSetupWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

void SetTextColor(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, color);
    control->setPalette(palette);
}

std::string GridCell(const QTableWidget* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? QStringToAnsi(item->text()) : std::string();
}

void SetGridCell(QTableWidget* grid, int row, int col, const std::string& text) {
    if (col >= grid->columnCount() || row >= grid->rowCount()) return;
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setText(AnsiToQString(text));
}

bool PromptForFile(bool save, const char* filter, const char* defaultExt, std::string& fileName) {
    TSaveDialog saveDialog;
    TOpenDialog openDialog;
    TFileDialog& dialog = save ? static_cast<TFileDialog&>(saveDialog) : openDialog;
    dialog.Filter = filter;
    dialog.DefaultExt = defaultExt;
    dialog.FileName = fileName;
    if (!(save ? saveDialog.Execute() : openDialog.Execute())) return false;
    fileName = dialog.FileName;
    return true;
}

}  // namespace quib
