// tests/display/diagrams/TransparentScreenTest.cpp
// The transparent screen: the background colour it paints and the pixels it makes see-through.
#include "display/diagrams/TransparentScreen.h"

#include "display/diagrams/DiagramCanvas.h"
#include "state/DisplayState.h"

#include <gtest/gtest.h>

namespace quib {
namespace {

TEST(TransparentScreen, SwitchesTheBackgroundBetweenTheKeyAndTheChosenColour) {
    Display.BackColor = 0x00336699;
    SetTransparentScreen(true);
    EXPECT_TRUE(Display.TransScr);
    EXPECT_EQ(Display.DiagramBackColor, TransparentKeyColor);
    EXPECT_EQ(QColorOf(Display.DiagramBackColor), QColor(1, 1, 1));
    SetTransparentScreen(false);
    EXPECT_FALSE(Display.TransScr);
    EXPECT_EQ(Display.DiagramBackColor, 0x00336699u);

    // The window itself takes the background only when it is extended over it.
    SetTransparentScreen(true);
    EXPECT_EQ(MainWindowColor(), clBtnFace);
    Display.ExtendBackColor = true;
    EXPECT_EQ(MainWindowColor(), TransparentKeyColor);
}

TEST(TransparentScreen, OnlyTheExactKeyColourBecomesSeeThrough) {
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixelColor(0, 0, QColor(1, 1, 1));
    image.setPixelColor(1, 0, QColor(1, 1, 2));   // one step off: stays
    image.setPixelColor(2, 0, QColor(0, 0, 0));
    QImage untouched = image;
    KeyOutTransparentColor(untouched);  // the option is off
    EXPECT_EQ(untouched.format(), QImage::Format_RGB32);
    EXPECT_EQ(untouched.pixelColor(0, 0), QColor(1, 1, 1));

    Display.TransScr = true;
    KeyOutTransparentColor(image);
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 0), QColor(1, 1, 2));
    EXPECT_EQ(image.pixelColor(2, 0), QColor(0, 0, 0));
}

}  // namespace
}  // namespace quib
