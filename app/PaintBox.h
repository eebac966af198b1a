// app/PaintBox.h
#pragma once
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWidget>

#include <functional>

namespace quib {

// A plain drawing surface that hands its paint and mouse events to its owner, as the classic
// paint box did. Wheel events are left to the parent: the window decides by the pointer's
// position what the wheel changes.
class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent) : QWidget(parent) { setMouseTracking(false); }

    std::function<void(QPaintEvent*)> OnPaint;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void(QMouseEvent*)> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (OnPaint) OnPaint(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (OnMouseDown) OnMouseDown(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (OnMouseMove) OnMouseMove(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (OnMouseUp) OnMouseUp(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (OnDoubleClick) OnDoubleClick(event);
    }
};

}  // namespace quib
