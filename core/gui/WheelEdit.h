// core/gui/WheelEdit.h
#pragma once
#include <QLineEdit>
#include <QPoint>

#include <functional>

namespace quib {

// Sender, the keyboard modifiers, the mouse position in screen coordinates; setting Handled
// keeps the wheel from scrolling the window around the edit.
using TMouseWheelUpDownEvent =
    std::function<void(QObject* sender, Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled)>;

// The edit of the program's numeric fields: forms step the value with the mouse wheel. Each
// notch of the wheel (or each full notch's worth of a fine-grained wheel or touch pad) is one
// event, up or down.
class TWheelEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int WheelAccumulator = 0;
};

}  // namespace quib
