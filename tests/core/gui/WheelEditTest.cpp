// tests/core/gui/WheelEditTest.cpp
#include "core/gui/WheelEdit.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace quib {
namespace {

class WheelEdit : public ::testing::Test {
protected:
    QWidget Frame;
    TWheelEdit* Edit = new TWheelEdit(&Frame);
    std::string Steps;  // "u" per step up, "d" per step down
    bool Handle = true;
    Qt::KeyboardModifiers LastShift;
    QPoint LastPos;

    void SetUp() override {
        Edit->OnMouseWheelUp = [this](QObject* sender, Qt::KeyboardModifiers shift, QPoint pos, bool& handled) {
            EXPECT_EQ(sender, Edit);
            Steps += 'u';
            LastShift = shift;
            LastPos = pos;
            handled = Handle;
        };
        Edit->OnMouseWheelDown = [this](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
            Steps += 'd';
            handled = Handle;
        };
        Frame.resize(200, 50);
        Edit->setGeometry(10, 10, 100, 24);
        Frame.show();
    }

    // Sends one wheel event; answers whether the edit took it (an event it leaves alone goes on
    // to the window around it, which may scroll).
    static bool Wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF local(5, 5);
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    bool Wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return Wheel(Edit, delta, modifiers); }
};

TEST_F(WheelEdit, OneEventPerNotch) {
    struct Case {
        std::vector<int> deltas;
        std::string steps;
    } cases[] = {
        {{120}, "u"},
        {{-120}, "d"},
        {{-240}, "dd"},           // two notches at once
        {{60, 60}, "u"},          // a fine wheel: one notch's worth makes one step
        {{40, 40, -80}, ""},      // back and forth without a full notch
        {{90, 90, 90, 90}, "uuu"},
        {{0}, ""},
    };
    // Every case adds up to whole notches, so none leaves a remainder for the next.
    for (const Case& c : cases) {
        Steps.clear();
        for (int delta : c.deltas) Wheel(delta);
        EXPECT_EQ(Steps, c.steps);
    }
}

TEST_F(WheelEdit, HandlerGetsModifiersAndScreenPosition) {
    EXPECT_TRUE(Wheel(120, Qt::ControlModifier));  // handled: the window does not scroll
    EXPECT_EQ(Steps, "u");
    EXPECT_EQ(LastShift, Qt::ControlModifier);
    EXPECT_EQ(LastPos, Edit->mapToGlobal(QPoint(5, 5)));
}

TEST_F(WheelEdit, UnhandledWheelIsLeftToTheWindow) {
    Handle = false;
    EXPECT_FALSE(Wheel(-120));
    EXPECT_EQ(Steps, "d");

    TWheelEdit plain(&Frame);  // no handlers at all: an ordinary edit
    EXPECT_FALSE(Wheel(&plain, 120));
    EXPECT_FALSE(Wheel(60));  // less than a notch: no step, nothing taken
    EXPECT_EQ(Steps, "d");
}

}  // namespace
}  // namespace quib
