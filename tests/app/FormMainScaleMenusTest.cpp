// The trace scale menus of the main window: every "Get Scales from" item takes its own trace's
// scale for the trace of the label the menu opened on, and the trace items of these menus and of
// the zoom menu are drawn in their traces' colours (probed on the rendered menus).
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "display/diagrams/DiagramCanvas.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quib {
namespace {

// Six colours far apart (0x00BBGGRR), none near the menu's grey or white.
constexpr std::array<TColor, 7> Colors{0, 0x0000FF, 0x00C000, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808000};

class FormMainScaleMenus : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        Traces.TraceEnabled = {false, true, true, true, false, true, true};
        for (size_t k = 1; k <= 6; ++k) Traces.TraceColor[k] = Colors[k];
        CreateForm(1000, 700);
        Form->InitLibUSBAndDataSpaces();
        Form->UpdateLabels();
    }
    // Trace k's scale, different for every trace and in every field.
    static void DistinctScales() {
        for (size_t k = 1; k <= 6; ++k) {
            Traces.DisplayType[k] = int32_t(k) + 2;
            Traces.YPerDiv[k] = 10.0 * double(k);
            Traces.YMult[k] = int32_t(k) % 3;
            Traces.YRefLevel[k] = -double(k);
            Traces.YRefPos[k] = double(k) / 2;
        }
    }
    // The pixels of Rect in Image within a small distance of Color.
    static int PixelsOf(const QImage& image, const QRect& rect, const QColor& color) {
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                        std::abs(c.blue() - color.blue()) < 60)
                    ++count;
            }
        return count;
    }
    static QImage Picture(QMenu* menu) {
        menu->adjustSize();
        return menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(FormMainScaleMenus, EveryGetScalesItemTakesItsOwnTracesScale) {
    struct Menu {
        const char* Name;
        std::array<QAction*, 7> TFormMain::*Items;
    } menus[] = {{"division label", &TFormMain::GetScalesY},
                 {"reference label", &TFormMain::GetScalesRef},
                 {"format label", &TFormMain::GetScalesFormat}};
    for (const Menu& menu : menus)
        for (int32_t k = 1; k <= 6; ++k) {
            DistinctScales();
            const int32_t n = k % 6 + 1;
            // The label the menu opened on names the trace that takes the scale.
            Form->PressedControl = menu.Items == &TFormMain::GetScalesRef ? Form->RefLabels[size_t(n)]
                                                                             : Form->DivLabels[size_t(n)];
            Form->PopupTrace = n;
            ((*Form).*menu.Items)[size_t(k)]->trigger();
            const size_t t = size_t(n), s = size_t(k);
            EXPECT_EQ(Traces.DisplayType[t], int32_t(s) + 2) << menu.Name << " " << k;
            EXPECT_EQ(Traces.YPerDiv[t], 10.0 * double(s)) << menu.Name << " " << k;
            EXPECT_EQ(Traces.YMult[t], int32_t(s) % 3) << menu.Name << " " << k;
            EXPECT_EQ(Traces.YRefLevel[t], -double(s)) << menu.Name << " " << k;
            EXPECT_EQ(Traces.YRefPos[t], double(s) / 2) << menu.Name << " " << k;
            // The other traces keep theirs.
            const size_t other = t % 6 + 1;
            if (other != s) {
                EXPECT_EQ(Traces.YPerDiv[other], 10.0 * double(other)) << menu.Name << " " << k;
            }
            EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(),
                      "For Trace " + std::to_string(n) + " get scales from Trace " + std::to_string(k));
            EXPECT_EQ(Form->PressedControl, nullptr);
        }
    // A trace that takes its own scale keeps it and still says so.
    DistinctScales();
    Form->PressedControl = Form->DivLabels[3];
    Form->GetScalesY[3]->trigger();
    EXPECT_EQ(Traces.YPerDiv[3], 30);
    EXPECT_EQ(Traces.DisplayType[3], 5);
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "For Trace 3 get scales from Trace 3");
}

TEST_F(FormMainScaleMenus, GetScalesItemsAreDrawnInTheirTracesColours) {
    ASSERT_NE(Form->Get1, nullptr);
    ASSERT_NE(Form->GetScales1, nullptr);
    ASSERT_NE(Form->GetScalesfrom1, nullptr);
    Form->UpdateScaleMenuItems();
    const QImage image = Picture(Form->Get1);
    for (size_t k = 1; k <= 6; ++k) {
        const QRect rect = Form->Get1->actionGeometry(Form->GetScalesFormat[k]);
        EXPECT_GT(PixelsOf(image, rect, QColorOf(Colors[k])), 0) << k;
        for (size_t other = 1; other <= 6; ++other)
            if (other != k) {
                EXPECT_EQ(PixelsOf(image, rect, QColorOf(Colors[other])), 0) << k << " " << other;
            }
        // The item is as high as its text and a little more, not as a style's item.
        EXPECT_EQ(rect.height(), Form->fontMetrics().height() + 4) << k;
    }
    // The item under the mouse: white on the highlight colour, not in the trace's colour.
    Form->Get1->setActiveAction(Form->GetScalesFormat[2]);
    const QImage selected = Picture(Form->Get1);
    const QRect rect = Form->Get1->actionGeometry(Form->GetScalesFormat[2]);
    EXPECT_EQ(PixelsOf(selected, rect, QColorOf(Colors[2])), 0);
    EXPECT_GT(PixelsOf(selected, rect, Qt::white), 0);
    EXPECT_GT(PixelsOf(selected, rect, QApplication::palette().color(QPalette::Highlight)), rect.width());
}

TEST_F(FormMainScaleMenus, ZoomItemsShowTheirTracesInColourAndAllVisibleInBlack) {
    const QImage image = Picture(Form->PopupZoom);
    for (size_t k = 1; k <= 6; ++k) {
        const QRect rect = Form->PopupZoom->actionGeometry(Form->ZoomTraceItems[k]);
        EXPECT_GT(PixelsOf(image, rect, QColorOf(Colors[k])), 0) << k;
        // Wide enough for "Trace k: " with the trace's source and format.
        const QString text = QStringLiteral("Trace %1: ").arg(k) + Form->TraceSourceLabels[k]->text() +
                             QLatin1Char(' ') + Form->TraceFormatLabels[k]->text();
        EXPECT_GE(rect.width(), Form->fontMetrics().horizontalAdvance(text) + 20) << k;
    }
    // The items are found by their names, menu by menu and trace by trace.
    EXPECT_EQ(Form->findChild<QAction*>(QStringLiteral("race64")), Form->ZoomTraceItems[6]);
    EXPECT_EQ(Form->findChild<QAction*>(QStringLiteral("race13")), Form->GetScalesFormat[1]);
    EXPECT_EQ(Form->findChild<QAction*>(QStringLiteral("race52")), Form->GetScalesRef[5]);
    const QRect all = Form->PopupZoom->actionGeometry(Form->allvisibletraces1);
    EXPECT_GT(PixelsOf(image, all, Qt::black), 0);
    for (size_t k = 1; k <= 6; ++k) EXPECT_EQ(PixelsOf(image, all, QColorOf(Colors[k])), 0) << k;
}

}  // namespace
}  // namespace quib
