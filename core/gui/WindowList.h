// core/gui/WindowList.h
#pragma once
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

namespace quib {

// The program's top-level windows, one entry each: the window's title (Windows-1252), or its
// handle as six hex digits, optionally followed by ":" and its class name. Only this program's
// windows are listed; other programs' windows are none of its business.
class TWindowList {
public:
    struct TEntry {
        std::string Text;
        QPointer<QWidget> Window;
    };

    bool IncludeInvisible = false;
    bool AppendClassName = false;

    // Lists the windows again: visible ones (all with IncludeInvisible), by title or by handle.
    void Refresh(bool useTitles = true);

    const std::vector<TEntry>& Entries() const { return Items; }
    int Count() const { return static_cast<int>(Items.size()); }
    bool UseTitles() const { return Titles; }

private:
    std::vector<TEntry> Items;
    bool Titles = true;
};

// Asks every visible window of the program whose title begins with Prefix to close (as the
// user's close button would).
void CloseWindowsByTitle(const std::string& prefix);

// Restores a minimised window and brings it to the front with the focus.
void BringWindowToFront(QWidget* window);

}  // namespace quib
