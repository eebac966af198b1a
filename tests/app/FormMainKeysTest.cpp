// The main window's keyboard as a user meets it: the single keys of the key table typed on the
// window, the mnemonics of its menus and of the window itself (no letter may stand for two things
// in one place), and every enabled menu item leading somewhere.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "app/KeyCommands.h"
#include "display/gui/FGrid.h"
#include "display/gui/FormAA.h"
#include "display/gui/FormMeas.h"
#include "state/AppState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/TestDialogs.h"
#include "tools/FCustomPlot.h"
#include "tools/Form3Port.h"
#include "tools/FormMatch.h"
#include "tools/UCrystal.h"
#include "tools/UTXLevel.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace quib;

namespace {

// How many connections a signal has: QObject keeps the count to itself.
struct TSignalReceivers : QObject {
    static int Of(const QObject* object, const char* signal) {
        return (object->*(&TSignalReceivers::receivers))(signal);
    }
};

std::string Caption(const QAction* item) {
    return item->text().toStdString();
}

// The letter a caption's "&" marks, as the Alt key sequence Qt makes of it; empty for none.
QKeySequence Mnemonic(const QString& caption) {
    return QKeySequence::mnemonic(caption);
}

class FormMainKeys : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        App.StartingUp = false;
        CreateFormWithTrace1();
        SetSweep(51, 1e6, 51e6);
        Form->UpdateLabels();
        QTest::qWait(0);
    }
    // A key as the window system delivers it: to the control with the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == Form.get() ? focus : Form.get(), key, modifiers);
    }
    void Key(char c) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == Form.get() ? focus : Form.get(), c);
    }

    // The menus of the window: the menu bar's and the pop-up menus of its labels and diagrams,
    // each with its submenus.
    std::vector<QMenu*> RootMenus() const {
        std::vector<QMenu*> roots;
        for (QAction* item : Form->menuBar()->actions())
            if (item->menu()) roots.push_back(item->menu());
        for (QMenu* menu : Form->findChildren<QMenu*>()) {
            QWidget* owner = menu->parentWidget();
            const bool submenu = !menu->menuAction()->associatedObjects().isEmpty();
            if (!submenu && owner && owner->window() == Form.get()) roots.push_back(menu);
        }
        return roots;
    }
    static void Walk(QMenu* menu, const std::function<void(QMenu*, QAction*)>& visit) {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            visit(menu, item);
            if (item->menu()) Walk(item->menu(), visit);
        }
    }
    // Every item with the root menu it is reached from and the menu that holds it.
    struct TMenuItem {
        QMenu* Root;
        QMenu* Menu;
        QAction* Item;
    };
    std::vector<TMenuItem> AllMenuItems() const {
        std::vector<TMenuItem> items;
        for (QMenu* root : RootMenus())
            Walk(root, [&items, root](QMenu* menu, QAction* item) { items.push_back({root, menu, item}); });
        return items;
    }
};

// ---- The key table ------------------------------------------------------------------------------

TEST_F(FormMainKeys, SingleKeysOpenTheirWindowsAndPickTraces) {
    struct TCase {
        const char* Name;
        char Key;
        std::function<bool()> Done;
    };
    const std::vector<TCase> cases{
        {"g: grid options", 'g', [] { return FGridIfCreated() && FGridIfCreated()->isVisible(); }},
        {"d: trace settings on their page", 'd',
         [] {
             TFormMeas* meas = FormMeasIfCreated();
             return meas && meas->isVisible() && meas->PageControl->currentIndex() == 0;
         }},
        {"a: averaging", 'a', [] { return FormAA && FormAA->isVisible(); }},
        {"+: the next trace", '+', [] { return Traces.TraceEnabled[2] && !Traces.TraceEnabled[3]; }},
        {"+ again", '+', [] { return Traces.TraceEnabled[3]; }},
        {"-: the highest shown trace goes", '-',
         [] { return Traces.TraceEnabled[2] && !Traces.TraceEnabled[3]; }},
        {"3: the cursor on trace 3", '3',
         [this] { return Traces.CursorTrace == 3 && !Form->LCursor->isHidden(); }},
        {"6: the cursor on trace 6", '6',
         [this] { return Traces.CursorTrace == 6 && Form->CursorItems[6]->isChecked(); }},
        {"1: the cursor on trace 1", '1',
         [this] { return Traces.CursorTrace == 1 && !Form->CursorItems[6]->isChecked(); }},
        {"0: the cursor off", '0', [this] { return Traces.CursorTrace < 0 && Form->LCursor->isHidden(); }},
        {"7: no trace 7", '7', [this] { return Traces.CursorTrace < 0 && Form->LCursor->isHidden(); }},
    };
    if (FGridIfCreated()) FGridIfCreated()->hide();
    if (FormAA) FormAA->hide();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestDialogs dialogs;  // no key asks anything
        Key(c.Key);
        EXPECT_TRUE(c.Done());
    }
    // "-" until no trace is shown, and once more: nothing left to remove.
    for (int i = 0; i < 3; ++i) Key('-');
    for (size_t n = 1; n <= 6; ++n) EXPECT_FALSE(Traces.TraceEnabled[n]) << n;
    EXPECT_FALSE(Form->TraceCheckBoxes[1]->isChecked());
}

// "m" the matching tool and "t" the 3-port analyzer, each after its buffer question; Ctrl+Alt+P
// the custom plotter; "x" the crystal analyzer and Ctrl+T the TX reference level.
TEST_F(FormMainKeys, KeysOfTheToolsOpenTheirWindows) {
    Sweep.S2PBufferValid = false;
    Sweep.S3PBufferValid = false;
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("No valid 2 port data in S2P-buffer!", mrOk, "WARNING")
            .AnswerMessage("No valid 3 port parameters appear to be in buffer", mrOk, "WARNING");
        Key('m');
        Key('t');
        Key(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        Key('x');
        Key(Qt::Key_T, Qt::ControlModifier);
    }
    EXPECT_TRUE(Sweep.S2PBufferValid);
    EXPECT_TRUE(Sweep.S3PBufferValid);
    for (QWidget* window : std::initializer_list<QWidget*>{FormMatch, Form3Port, FCustomPlot, FormXtal, FTXLevel}) {
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible()) << window->windowTitle().toStdString();
    }
}

// ---- Mnemonics ----------------------------------------------------------------------------------

// Alt with a letter reaches the menu bar's menus, the window's own Alt shortcuts, the Alt keys of
// the key table and the window's buttons and labels with a marked letter: one thing per letter.
// Inside each menu a letter picks one item.
TEST_F(FormMainKeys, NoLetterStandsForTwoThingsInOnePlace) {
    std::map<QKeySequence, std::vector<std::string>> window;
    for (QAction* item : Form->menuBar()->actions())
        if (!Mnemonic(item->text()).isEmpty())
            window[Mnemonic(item->text())].push_back("menu " + Caption(item));
    for (const TMenuItem& m : AllMenuItems()) {
        const QKeySequence key = m.Item->shortcut();
        if (key.count() == 1 && key[0].keyboardModifiers() == Qt::AltModifier)
            window[key].push_back("shortcut of " + Caption(m.Item));
    }
    for (int k = Qt::Key_0; k <= Qt::Key_Z; ++k) {
        if (k > Qt::Key_9 && k < Qt::Key_A) continue;
        if (KeyDownCommand(k, {false, false, true}, TKeyConditions{}).Command != TKeyCommand::None)
            window[QKeySequence(Qt::ALT | Qt::Key(k))].push_back("key table");
    }
    for (QWidget* w : Form->findChildren<QWidget*>()) {
        if (w->window() != Form.get()) continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w)) text = group->title();
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) text = label->text();
        if (!Mnemonic(text).isEmpty()) window[Mnemonic(text)].push_back("control " + text.toStdString());
    }
    ASSERT_FALSE(window.empty());
    for (const auto& [key, users] : window)
        EXPECT_EQ(users.size(), 1u) << key.toString().toStdString() << ": "
                                    << ::testing::PrintToString(users);

    int menus = 0;
    for (QMenu* root : RootMenus()) {
        std::function<void(QMenu*)> check = [&](QMenu* menu) {
            ++menus;
            std::map<QKeySequence, std::vector<std::string>> letters;
            for (QAction* item : menu->actions()) {
                if (item->isSeparator()) continue;
                if (!Mnemonic(item->text()).isEmpty())
                    letters[Mnemonic(item->text())].push_back(Caption(item));
                if (item->menu()) check(item->menu());
            }
            for (const auto& [key, items] : letters)
                EXPECT_EQ(items.size(), 1u)
                    << menu->title().toStdString() << " " << key.toString().toStdString() << ": "
                    << ::testing::PrintToString(items);
        };
        check(root);
    }
    EXPECT_GT(menus, 20);
}

// Qt's word for a key sequence that two things of the window claim.
std::vector<std::string> AmbiguousShortcutWarnings;
QtMessageHandler OtherMessages = nullptr;
void CollectAmbiguousShortcuts(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QStringLiteral("Ambiguous shortcut")))
        AmbiguousShortcutWarnings.push_back(message.toStdString());
    else if (OtherMessages)
        OtherMessages(type, context, message);
}

// With the links' menu shown, Alt with its letter and Alt+H each open their own menu, and Alt+F
// the File menu rather than a sweep type.
TEST_F(FormMainKeys, AltLettersOpenTheirMenus) {
    Form->Home2->menuAction()->setVisible(true);
    AmbiguousShortcutWarnings.clear();
    OtherMessages = qInstallMessageHandler(CollectAmbiguousShortcuts);
    struct TCase {
        Qt::Key Letter;
        QMenu* Menu;
    };
    for (const TCase& c : {TCase{Qt::Key_F, Form->File1}, TCase{Qt::Key_E, Form->Home2},
                           TCase{Qt::Key_H, Form->Help1}, TCase{Qt::Key_M, Form->Measure1}}) {
        SCOPED_TRACE(c.Menu->title().toStdString());
        // The window in front again after the last menu closed: Alt keys are its own.
        Form->activateWindow();
        QTest::qWait(0);
        const int32_t sweepType = Sweep.SweepType;
        Key(c.Letter, Qt::AltModifier);
        EXPECT_TRUE(c.Menu->isVisible());
        for (QMenu* other : {Form->Help1, Form->Home2, Form->File1, Form->Measure1}) {
            if (other == c.Menu) continue;
            EXPECT_FALSE(other->isVisible()) << other->title().toStdString();
        }
        EXPECT_EQ(Sweep.SweepType, sweepType);
        c.Menu->hide();
    }
    qInstallMessageHandler(OtherMessages);
    EXPECT_EQ(AmbiguousShortcutWarnings, std::vector<std::string>{});
}

// ---- Menu items ---------------------------------------------------------------------------------

// Every enabled item of the window's menus runs a command, also after a sweep's end has unlocked
// the commands; the items of the tools whose windows do not exist yet stay disabled.
TEST_F(FormMainKeys, EveryEnabledItemRunsACommand) {
    Form->EnableSweepControls(false);
    Form->EnableSweepControls(true);
    // The drop target's menus are asked which item was chosen: their items run nothing themselves.
    const std::vector<QMenu*> asked{Form->PopupDragDrop, Form->PopupIS};
    int checked = 0;
    for (const TMenuItem& m : AllMenuItems()) {
        QAction* item = m.Item;
        if (item->menu() || !item->isEnabled()) continue;
        if (std::find(asked.begin(), asked.end(), m.Root) != asked.end()) continue;
        // The menus and an action group listen to every item themselves.
        int own = item->actionGroup() ? 1 : 0;
        for (QObject* o : item->associatedObjects())
            own += qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o);
        const int handlers = TSignalReceivers::Of(item, SIGNAL(triggered(bool))) +
                             TSignalReceivers::Of(item, SIGNAL(toggled(bool))) - own;
        EXPECT_GT(handlers, 0) << "\"" << Caption(item) << "\" in \"" << m.Menu->title().toStdString()
                               << "\"";
        ++checked;
    }
    EXPECT_GT(checked, 200);

    for (QAction* item : {Form->SpecificationTester1, Form->MatchingTool1, Form->N3PortAnalyzer1, Form->CustomPlotter1,
                          Form->ConfigureTools1, Form->from3s2pFiles1, Form->About1, Form->ConfigureHelp1,
                          Form->CheckforSoftwareUpdates1, Form->AnyASCIIImport1, Form->ASCIIDataImportTool1,
                          Form->PwrSweep, Form->CrystalAnalyzer1, Form->DefineTXLevel1, Form->DefineTXLevel2})
        EXPECT_TRUE(item->isEnabled()) << Caption(item);
    EXPECT_EQ(Caption(Form->SpecificationTester1), "Specification Tester");
}

}  // namespace
