// Windows as they are shown on the test's virtual screen: whole on it, as large as their content
// and title need, centred on their owner when nobody placed them.
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quib {
namespace {

QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A window with one label placed by hand at (10, 10), as most of the program's windows are made.
std::unique_ptr<QWidget> HandMadeWindow(const QString& title, const QString& text, QWidget* parent = nullptr) {
    auto window = std::make_unique<QWidget>(parent, Qt::Window);
    window->setWindowTitle(title);
    auto* label = new QLabel(text, window.get());
    label->move(10, 10);
    label->adjustSize();
    return window;
}

// The title's own width in a plain face of the font, with room for a close button: what no title
// bar can do with less.
int TitleNeeds(const QWidget* window) {
    return QFontMetrics(QApplication::font()).horizontalAdvance(window->windowTitle()) + 40;
}

class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        InstallWindowPlacement(nullptr);
        // The rule is meant for a screen like the user's: the test's virtual one.
        ASSERT_GE(Screen().width(), 1024);
        ASSERT_GE(Screen().height(), 720);
    }
    static void ExpectWhollyOnScreen(const QWidget& window) {
        EXPECT_TRUE(Screen().contains(window.frameGeometry()))
            << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
            << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    }
};

TEST(WindowBoundsStored, OnlyWhereTheUserLeftAWindow) {
    struct Case {
        TWindowBounds bounds;
        bool stored;
    } cases[] = {
        {{0, 0, 640, 480}, false},  // the settings' default for every window
        {{-1, -1, 520, 420}, false},  // a window that keeps no place yet
        {{120, 80, 640, 480}, true},
        {{0, 80, 300, 200}, true},     // at the left edge, lower down: put there
        {{-300, 40, 300, 200}, true},  // on a screen left of the main one
        {{120, 80, 0, 200}, false},    // no size
        {{120, 80, 300, -5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowBoundsStored(c.bounds), c.stored)
            << c.bounds.Left << "," << c.bounds.Top << " " << c.bounds.Width << "x" << c.bounds.Height;
}

TEST_F(WindowPlacement, StoredBoundsOffTheScreenOrTooSmallComeBackWhole) {
    const QRect screen = Screen();
    struct Case {
        const char* what;
        QRect stored;
    } cases[] = {
        {"half off the right edge", QRect(screen.right() - 100, 200, 400, 300)},
        {"below the screen", QRect(100, screen.bottom() + 50, 400, 300)},
        {"above and left of it", QRect(-500, -400, 400, 300)},
        {"too small for its label", QRect(300, 300, 60, 20)},
        {"larger than the screen", QRect(0, 0, screen.width() + 400, screen.height() + 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = HandMadeWindow("Stored", "A label that needs room to be read in full");
        window->setGeometry(c.stored);
        window->show();
        ExpectWhollyOnScreen(*window);
        const QLabel* label = window->findChild<QLabel*>();
        EXPECT_TRUE(window->rect().contains(label->geometry())) << window->width() << "x" << window->height();
        // Whatever fits keeps its size.
        if (screen.contains(c.stored.adjusted(-10, -40, 10, 10)) && c.stored.width() >= label->geometry().right())
            EXPECT_EQ(window->size(), c.stored.size());
    }
}

TEST_F(WindowPlacement, AWindowNobodyPlacedOpensAtItsSizeCentredOnItsOwner) {
    auto owner = HandMadeWindow("Owner", "owner");
    owner->setGeometry(200, 150, 800, 600);
    owner->show();
    auto window = HandMadeWindow("Tool", "A tool window's only label", owner.get());
    window->show();
    ExpectWhollyOnScreen(*window);
    const QLabel* label = window->findChild<QLabel*>();
    // Its own size: its content with the same margin all round, or what the title needs.
    EXPECT_EQ(window->height(), label->geometry().bottom() + 1 + 10);
    EXPECT_LE(window->width(), std::max(label->geometry().right() + 1 + 10, TitleNeeds(window.get()) + 200));
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - owner->frameGeometry().center().x()), 2);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - owner->frameGeometry().center().y()), 20);

    // Moved by the user, it opens there again.
    window->hide();
    window->move(300, 260);
    window->show();
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(300, 260));
}

TEST_F(WindowPlacement, TitlesAreNotCut) {
    const QString title = QStringLiteral("Complex Realtime Expression Evaluator with a long caption");
    // A small hand-made window, one with a layout and a fixed width, and a message box.
    auto handMade = HandMadeWindow(title, "x");
    auto laidOut = std::make_unique<QWidget>(nullptr, Qt::Window);
    laidOut->setWindowTitle(title);
    (new QVBoxLayout(laidOut.get()))->addWidget(new QPushButton("ok", laidOut.get()));
    laidOut->setFixedWidth(150);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Multiport S-Parameter Measurement and more"),
                    QStringLiteral("Go on?"), QMessageBox::Ok | QMessageBox::Cancel);
    for (QWidget* window : {handMade.get(), laidOut.get(), static_cast<QWidget*>(&box)}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        window->show();
        QApplication::processEvents();
        EXPECT_GE(window->width(), TitleNeeds(window));
        ExpectWhollyOnScreen(*window);
        window->hide();
    }
}

}  // namespace
}  // namespace quib
