// core/gui/EditEvents.h
#pragma once
#include <functional>

class QWidget;

namespace quib {

// The classic key, exit and click events of an edit control, for windows whose handlers work
// with them. Each installs a filter owned by the control.

// OnKeyPress: the handler sees each typed character before the control does (Enter as CR,
// Backspace as BS, Escape as ESC); a key it sets to NUL never reaches the control. Keys without
// a character (cursor keys, function keys) pass unseen.
void SetOnKeyPress(QWidget* control, std::function<void(char& key)> handler);
// OnExit: the control loses the focus.
void SetOnExit(QWidget* control, std::function<void()> handler);
// OnClick: a press of the left mouse button in the control.
void SetOnClick(QWidget* control, std::function<void()> handler);
// Removes the handlers above from every control inside Window (a window being destroyed: its
// controls lose their focus and would call into what is left of it).
void RemoveEventHandlers(QWidget* window);

}  // namespace quib
