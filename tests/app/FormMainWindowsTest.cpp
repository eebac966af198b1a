// Every window the main window opens, opened as a user opens it, on the test's virtual screen:
// whole on the screen, wide enough for its title, no label cut, and not mostly empty.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "state/AppState.h"
#include "state/TraceState.h"
#include "tests/support/TestDialogs.h"
#include "tools/FFit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace quib;

namespace {

// The menu item at Path in the menu bar ("&Measure", "&Calibrate"); null when there is none.
QAction* MenuItem(const QMenuBar* bar, const std::vector<const char*>& path) {
    QList<QAction*> items = bar->actions();
    QAction* found = nullptr;
    for (const char* caption : path) {
        found = nullptr;
        for (QAction* item : items)
            if (item->text() == QString::fromLatin1(caption)) found = item;
        if (!found) return nullptr;
        if (found->menu()) items = found->menu()->actions();
    }
    return found;
}

std::string Name(const QWidget* window) {
    return std::string(window->metaObject()->className()) + " \"" + window->windowTitle().toStdString() + "\"";
}

// Labels of a window cut by their place, or reaching out of the window.
std::vector<std::string> LabelFaults(const QWidget* window) {
    std::vector<std::string> faults;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap() || label->window() != window)
            continue;
        const QSize need = label->sizeHint(), has = label->size();
        if (need.width() > has.width() || need.height() > has.height())
            faults.push_back("label \"" + label->text().left(40).toStdString() + "\" cut: " + std::to_string(has.width()) +
                             "x" + std::to_string(has.height()) + " of " + std::to_string(need.width()) + "x" +
                             std::to_string(need.height()));
        const QRect inWindow(label->mapTo(window, QPoint(0, 0)), has);
        if (!window->rect().contains(inWindow))
            faults.push_back("label \"" + label->text().left(40).toStdString() + "\" reaches out of the window");
    }
    return faults;
}

// What is wrong with a shown window, as lines; none when it is right.
std::vector<std::string> Faults(const QWidget* window) {
    std::vector<std::string> faults;
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!screen.contains(frame))
        faults.push_back("not whole on the screen: " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) +
                         " " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()));
    // The caption in a plain face, with room for at least a close button.
    const int title = QFontMetrics(QApplication::font()).horizontalAdvance(window->windowTitle()) + 40;
    // Nobody placed it yet: centred on the main window, as far as the screen lets it be.
    if (const QWidget* main = FormMain) {
        const QPoint centred = main->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
        const QPoint expected(std::clamp(centred.x(), screen.left(), screen.right() + 1 - frame.width()),
                              std::clamp(centred.y(), screen.top(), screen.bottom() + 1 - frame.height()));
        // A window's own show may add a line to its layout afterwards: a few pixels off.
        if ((frame.topLeft() - expected).manhattanLength() > 16)
            faults.push_back("not centred on the main window: at " + std::to_string(frame.x()) + "," +
                             std::to_string(frame.y()) + ", not " + std::to_string(expected.x()) + "," +
                             std::to_string(expected.y()));
    }
    if (window->width() < title)
        faults.push_back("narrower (" + std::to_string(window->width()) + ") than its title (" + std::to_string(title) + ")");
    for (const std::string& fault : LabelFaults(window)) faults.push_back(fault);
    // Mostly empty: the controls end far above or left of the window's edges. The controls are
    // the innermost widgets shown, without the status bar along the bottom, and every tab of a
    // tabbed window, as the tabs share one size.
    QRect content;
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow() || !child->isVisibleTo(window)) continue;
        bool inBar = false;
        for (const QWidget* w = child; w && w != window; w = w->parentWidget())
            inBar = inBar || qobject_cast<const QStatusBar*>(w) || qobject_cast<const QMenuBar*>(w);
        if (inBar) continue;
        bool leaf = true;
        for (const QWidget* inner : child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            leaf = leaf && !(inner->isVisibleTo(window) && !inner->isWindow());
        if (leaf) content |= QRect(child->mapTo(window, QPoint(0, 0)), child->size());
    }
    // The tabs not shown are laid out only when shown: each takes the room its layout asks for.
    for (const QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window)) continue;
        const QWidget* current = tabs->currentWidget();
        if (!current) continue;
        const QPoint at = current->mapTo(window, QPoint(0, 0));
        for (int k = 0; k < tabs->count(); ++k)
            if (tabs->isTabVisible(k))
                content |= QRect(at, tabs->widget(k)->sizeHint().expandedTo(tabs->widget(k)->minimumSize()));
    }
    // A window as wide as a title bar with a bold caption and its buttons may be blank on the right.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const bool titleWide = window->width() <= QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 200;
    const int blankBelow = window->height() - content.bottom() - 1;
    const int blankRight = titleWide ? 0 : window->width() - content.right() - 1;
    if (blankBelow > std::max(60, window->height() / 5) || blankRight > std::max(60, window->width() / 5))
        faults.push_back("mostly empty: " + std::to_string(blankRight) + " pixels blank on the right, " +
                         std::to_string(blankBelow) + " below");
    return faults;
}

class FormMainWindows : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        CreateForm(TFormMain::FirstStartSize.width(), TFormMain::FirstStartSize.height());
        Form->InitLibUSBAndDataSpaces();
        SetSweep(201, 1e6, 61e6);
        Form->UpdateLabels();
    }

    // Opens a window as Open does (modal or not), checks every window it shows and closes them.
    std::set<std::string> OpenAndCheck(const std::string& what, const std::function<void()>& open) {
        std::set<std::string> shown;
        auto check = [&] {
            // The layouts the windows' own show handlers asked for, as the screen gets them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window == Form.get() || !window->isVisible() || qobject_cast<QMenu*>(window)) continue;
                if (window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup) continue;
                shown.insert(Name(window));
                for (const std::string& fault : Faults(window)) ADD_FAILURE() << what << ": " << Name(window) << " " << fault;
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isModal())
                    dialog->reject();
                else
                    window->hide();
            }
        };
        // A modal window runs its own loop: the check runs in it.
        QTimer::singleShot(0, Form.get(), check);
        open();
        QApplication::processEvents();
        return shown;
    }
    TTestDialogs Dialogs;
};

TEST_F(FormMainWindows, EveryWindowOpensWholeAndSizedToItsContent) {
    struct Case {
        const char* what;
        std::vector<const char*> menu;  // the menu item that opens it
        const char* window;             // a part of the window's class name
    } cases[] = {
        {"calibration", {"&Measure", "&Calibrate"}, "TFormCalFull"},
        {"calibration kit", {"&Measure", "Calibration &Kit"}, "TFormCalSettings"},
        {"port extensions", {"&Measure", "&Port Extensions"}, "TFormPort"},
        {"averaging", {"&Measure", "&Average, Peak Hold, Autosave..."}, "TFormAA"},
        {"sweep settings", {"&Settings", "&Sweep"}, "TFormSettings"},
        {"frequency range", {"&Settings", "&Frequency Range", "Linear Sweep"}, "TFormAx"},
        {"time domain", {"&Settings", "Time Domain Settings", "Trace 1"}, "TFormTime"},
        {"trace settings", {"&Settings", "&Traces"}, "TFormMeas"},
        {"grid options", {"&Settings", "&Grid Options"}, "TFGrid"},
        {"hardware setup", {"&Options", "&Setup"}, "TFormSetUp"},
        {"calculator", {"&Tools", "Com&plex Calculator"}, "TFCalc"},
        {"realtime evaluator", {"&Tools", "Realtime Expression Evaluator"}, "TFLParser"},
        {"optimizer", {"&Tools", "&Optimizer"}, "TFFit"},
        {"print preview", {"&File", "&Print"}, "TFPrint"},
    };
    // The analyzer's model, for which the hardware setup opens.
    App.InstrumentType = 3;
    // Opening the trace settings asks the fake analyzer for its sweep segments.
    Dialogs.AnswerMessage("The USB device has no sweep segment slots!", IDOK, "Error");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAction* item = MenuItem(Form->menuBar(), c.menu);
        ASSERT_NE(item, nullptr) << c.what;
        const std::set<std::string> shown = OpenAndCheck(c.what, [item] { item->trigger(); });
        const bool found = std::any_of(shown.begin(), shown.end(),
                                       [&](const std::string& name) { return name.find(c.window) != std::string::npos; });
        std::string names;
        for (const std::string& name : shown) names += " " + name;
        EXPECT_TRUE(found) << c.what << " opened no " << c.window << ", but:" << names;
    }

    // Windows opened from the diagram and its labels rather than the menu bar.
    Traces.MarkerEnabled[1] = true;
    Traces.MarkerFreq[1] = 20e6;
    Traces.DragMarker = 1;
    Traces.DragTrace = 1;
    struct Other {
        const char* what;
        std::function<void()> open;
        const char* window;
    } others[] = {
        {"expression editor", [&] { Form->PopupTrace = 2; Form->SourceItemClick(33); }, "TFParser"},
        {"marker readout", [&] { Form->ExtendedMarkerInfo1Click(); }, "TFormMarker"},
    };
    for (const Other& c : others) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> shown = OpenAndCheck(c.what, c.open);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [&](const std::string& name) { return name.find(c.window) != std::string::npos; }))
            << c.what << " opened no " << c.window;
    }
}

}  // namespace

// The optimizer, opened from the menu, ends with the main window at once: its calculation
// processes events, and a deletion left for later came in the middle of one (the next window's
// start let events through, and the calculation went on in a freed window).
TEST_F(FormMainWindows, TheOptimizerEndsWithTheMainWindow) {
    QAction* item = MenuItem(Form->menuBar(), {"&Tools", "&Optimizer"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_NE(FFit, nullptr);
    ASSERT_TRUE(FFit->isVisible());
    Form.reset();
    EXPECT_EQ(FFit, nullptr) << "the window outlives the main window until events are processed";
}
