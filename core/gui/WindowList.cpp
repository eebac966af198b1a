// core/gui/WindowList.cpp
#include "core/gui/WindowList.h"

#include "core/NumberFormat.h"
#include "platform/AnsiText.h"
#include "platform/Messages.h"

#include <QApplication>

namespace quib {

void TWindowList::Refresh(bool useTitles) {
    Items.clear();
    Titles = useTitles;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!IncludeInvisible && !window->isVisible()) continue;
        std::string text = useTitles ? QStringToAnsi(window->windowTitle())
                                     : Format("%6.6x", {GetWindowHandle(window)});
        if (AppendClassName) text += std::string(":") + window->metaObject()->className();
        Items.push_back({std::move(text), window});
    }
}

void CloseWindowsByTitle(const std::string& prefix) {
    TWindowList list;
    list.Refresh(true);
    for (const TWindowList::TEntry& entry : list.Entries())
        if (entry.Window && entry.Text.compare(0, prefix.size(), prefix) == 0) entry.Window->close();
}

void BringWindowToFront(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace quib
