#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "core/gui/ScreenHelpers.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace quib;

namespace {
class ScreenHelpers : public ::testing::Test {
protected:
    void SetUp() override { Core.Reset(); }
    void TearDown() override { Core.Reset(); }
};
}  // namespace

TEST_F(ScreenHelpers, SetFontScaleSizesTheMarkerSymbols) {
    struct Case { int32_t dpi, size, font, pen; } cases[] = {
        {96, 8, 8, 1}, {120, 10, 10, 1}, {192, 10, 10, 1}, {240, 12, 12, 1},
        {600, 18, 12, 2}, {1920, 40, 20, 3}, {1199, 26, 13, 2},
    };
    for (const auto& c : cases) {
        SetFontScale(c.dpi);
        EXPECT_EQ(quib::Display.MarkerSymbolWidth, c.size) << c.dpi;
        EXPECT_EQ(quib::Display.MarkerSymbolW, c.size) << c.dpi;
        EXPECT_EQ(quib::Display.MarkerFontSize, c.font) << c.dpi;
        EXPECT_EQ(quib::Display.MarkerPenWidth, c.pen) << c.dpi;
        EXPECT_EQ(quib::Display.MarkerTextTop, -1);
    }
}

TEST_F(ScreenHelpers, ZeroOrNegativeResolutionMeasuresTheScreen) {
    const int32_t dpi = GetScreenDpi();
    ASSERT_GT(dpi, 0);
    SetFontScale(dpi);
    const int32_t expected = quib::Display.MarkerSymbolWidth;
    for (int32_t none : {0, -5}) {
        SetFontScale(1920);
        SetFontScale(none);
        EXPECT_EQ(quib::Display.MarkerSymbolWidth, expected) << none;
    }
}

TEST_F(ScreenHelpers, ApplyScreenDpiPrefersTheUsersChoice) {
    ApplyScreenDpi();
    EXPECT_EQ(Core.ScreenDpi, GetScreenDpi());
    EXPECT_EQ(quib::Display.MarkerSymbolWidth, (Core.ScreenDpi / 120) * 2 + 8);
    Core.MarkerDPI = 600;
    ApplyScreenDpi();
    EXPECT_EQ(quib::Display.MarkerSymbolWidth, 18);
}

TEST(KeepOnScreenPosition, MovesOnlyWindowsOffTheDesktop) {
    const QRect desktop(0, 0, 1920, 1080);
    struct Case { TWindowFrame w; QRect desk; QPoint expected; } cases[] = {
        {{3000, 100, 400, 300, 270}, desktop, {0, 100}},       // begins right of the desktop
        {{-50, 100, 100, 300, 270}, desktop, {-50, 100}},      // partly visible: stays
        {{-100, 100, 100, 300, 270}, desktop, {0, 100}},       // ends left of the desktop
        {{200, -40, 400, 300, 270}, desktop, {200, 0}},        // caption above the desktop
        {{200, -20, 400, 300, 270}, desktop, {200, -20}},      // caption still reachable
        {{200, 1079, 400, 300, 270}, desktop, {200, 0}},       // begins at the bottom edge
        {{200, 1078, 400, 300, 270}, desktop, {200, 1078}},
        {{1919, 1079, 400, 300, 270}, desktop, {0, 0}},
        // a second monitor left of the primary one: its area is part of the desktop
        {{-1500, 100, 400, 300, 270}, QRect(-1920, 0, 3840, 1080), {-1500, 100}},
        {{-2500, 100, 400, 300, 270}, QRect(-1920, 0, 3840, 1080), {0, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeepOnScreenPosition(c.w, c.desk), c.expected) << c.w.Left << "," << c.w.Top;
    }
}

TEST(KeepOnScreen, MovesAWindowBackOntoTheVirtualDesktop) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect desktop = screen->virtualGeometry();
    QDialog dialog;
    dialog.resize(200, 100);
    dialog.move(desktop.right() + 500, desktop.top() + 10);
    KeepOnScreen(&dialog);
    EXPECT_EQ(dialog.frameGeometry().left(), 0);
    EXPECT_EQ(dialog.frameGeometry().top(), desktop.top() + 10);

    dialog.move(desktop.left() + 20, desktop.top() + 30);  // on the desktop: untouched
    KeepOnScreen(&dialog);
    EXPECT_EQ(dialog.pos(), QPoint(desktop.left() + 20, desktop.top() + 30));
    KeepOnScreen(nullptr);
}
