// core/gui/WindowHelpers.h
#pragma once
#include "state/WindowBounds.h"

#include <QPoint>

#include <string>

class QPlainTextEdit;
class QWidget;

namespace quib {

// Copies the font of one label to another.
void CopyLabelFont(QWidget* dest, const QWidget* source);

// Marks an entry that was changed and not applied yet: its background becomes (244, 217, 66)
// when On, the style's colour for entries otherwise.
void SetEditHighlight(QWidget* control, bool on);
void SetMemoHighlight(QPlainTextEdit* memo, bool on);

// A window's stored rectangle applied to it (nothing when the user never placed the window: it
// opens at its own size where the window placement puts it), and its present rectangle for
// storing.
void ApplyWindowBounds(QWidget* window, const TWindowBounds& rect);
// For the first line of a window's destructor: the base class closes the window afterwards, and a
// focused control then loses its focus and would signal a handler of a window that no longer is
// one. No control of Window reaches it any more.
void DetachControls(QWidget* window);
TWindowBounds WindowBoundsOf(const QWidget* window);

// The mouse position in the form's client coordinates.
void GetMouseClientPos(const QWidget* form, QPoint& p);

// The folder prompt (file-system folders only) opened at InitialDir when that is not empty;
// AllowNewFolder offers the creation of a folder. Path is the folder chosen, empty when
// cancelled.
void BrowseForFolder(const std::string& title, const std::string& initialDir, bool allowNewFolder, std::string& path);

}  // namespace quib
