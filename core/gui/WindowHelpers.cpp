// core/gui/WindowHelpers.cpp
#include "core/gui/WindowHelpers.h"

#include "core/gui/EditEvents.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QWidget>

namespace quib {

namespace {

const QColor HighlightColor(244, 217, 66);

void SetBase(QWidget* control, bool on) {
    if (!control) return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, on ? HighlightColor : QApplication::palette(control).color(QPalette::Base));
    control->setPalette(palette);
}

}  // namespace

void CopyLabelFont(QWidget* dest, const QWidget* source) {
    if (dest && source) dest->setFont(source->font());
}

void SetEditHighlight(QWidget* control, bool on) { SetBase(control, on); }

void DetachControls(QWidget* window) {
    RemoveEventHandlers(window);
    for (QObject* child : window->findChildren<QObject*>()) child->disconnect(window);
}

void ApplyWindowBounds(QWidget* window, const TWindowBounds& rect) {
    // Bounds the user never gave leave the window at its own size, to be placed as it is shown.
    if (!WindowBoundsStored(rect)) return;
    window->setGeometry(rect.Left, rect.Top, rect.Width, rect.Height);
}

TWindowBounds WindowBoundsOf(const QWidget* window) {
    const QRect g = window->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void SetMemoHighlight(QPlainTextEdit* memo, bool on) { SetBase(memo, on); }

void GetMouseClientPos(const QWidget* form, QPoint& p) {
    p = form ? form->mapFromGlobal(QCursor::pos()) : QCursor::pos();
}

void BrowseForFolder(const std::string& title, const std::string& initialDir, bool allowNewFolder, std::string& path) {
    SelectDirectory(title, initialDir, allowNewFolder, path);
}

}  // namespace quib
