// platform/WindowPlacement.h
#pragma once
#include "state/WindowBounds.h"

#include <QSize>

class QWidget;

namespace quib {

// Where and how large every window of the program opens. Most windows place their controls by
// hand and remember their bounds in the settings; the rule here makes sure that whatever the
// settings say, a window opens whole on the screen and shows its content and its title uncut.

// Stored bounds count only where the user left a window: the settings' defaults put every window
// at the top-left corner of the screen (0, 0, or -1, -1 where a window keeps no place), and a
// window still there has never been placed. A size of nothing is no size either.
bool WindowBoundsStored(const TWindowBounds& bounds);

// The client size a window needs to show its content: its layout's minimum size, or, for
// controls placed by hand, the extent of its visible controls; never less than its minimum size.
QSize WindowContentMinimum(const QWidget* window);

// The width a window's title bar needs for its caption and its buttons.
int WindowTitleWidth(const QWidget* window);

// The rule, for one window about to be shown: a window nobody placed (no stored bounds applied,
// no move) opens centred on the window it belongs to, else on the main window, else on the
// screen; every window is grown to what its content and title need, then moved (and, when the
// screen is smaller, shrunk) so that it lies whole on the available area of its screen.
void PlaceWindowOnScreen(QWidget* window);

// Applies the rule to every window of the application as it is shown, from now on; MainWindow
// (may be null) is where windows without a window of their own open. Installed once; a later
// call only changes the main window.
void InstallWindowPlacement(QWidget* mainWindow);

}  // namespace quib
