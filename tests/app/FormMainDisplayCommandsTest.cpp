// The main window's small display commands without an instrument: the cursor label's font and
// the double click on the logging labels.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "app/FormSetUp.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace quib;

namespace {

class FormMainDisplayCommands : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        CreateForm(1000, 700);
    }
    void DoubleClick(QLabel* label) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &e);
    }
};

TEST_F(FormMainDisplayCommands, CursorFontChangesFaceStyleAndSizeButNotTheColour) {
    Traces.CursorFont.Color = clRed;
    Form->LCursor->setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    {
        TTestDialogs dialogs;
        dialogs.AnswerFont("DejaVu Serif", 14, 2, 0x00FF00);
        Form->font1->trigger();
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].FontSize, 11) << "it starts with the label's font";
        EXPECT_EQ(dialogs.Shown()[0].FontName, "DejaVu Sans");
    }
    EXPECT_EQ(Form->LCursor->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Form->LCursor->font().pointSize(), 14);
    EXPECT_TRUE(Form->LCursor->font().italic());
    EXPECT_EQ(Traces.CursorFont.Size, 14);
    EXPECT_EQ(Traces.CursorFont.Color, clRed);

    {
        TTestDialogs dialogs;
        dialogs.CancelFont();
        Form->font1->trigger();
    }
    EXPECT_EQ(Form->LCursor->font().pointSize(), 14);

    Form->default1->trigger();
    EXPECT_EQ(Form->LCursor->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(Form->LCursor->font().pointSize(), 8);
    EXPECT_FALSE(Form->LCursor->font().italic());
    EXPECT_EQ(Traces.CursorFont.Charset, 0);
    EXPECT_EQ(Traces.CursorFont.Color, clRed);

    // The font the settings keep is the label's once they are read.
    Traces.CursorFont.Size = 12;
    Form->ShowLoadedSettings();
    EXPECT_EQ(Form->LCursor->font().pointSize(), 12);
}

TEST_F(FormMainDisplayCommands, LoggingLabelsOpenTheSetupOnItsMiscellaneousPage) {
    // While the options are locked (a sweep runs) the double click does nothing.
    Form->Options1->menuAction()->setEnabled(false);
    DoubleClick(Form->LPost);
    EXPECT_TRUE(Form->isEnabled());
    EXPECT_TRUE(!FormSetUp || FormSetUp->isHidden());

    Form->Options1->menuAction()->setEnabled(true);
    Sweep.USBReloadNeeded = false;
    DoubleClick(Form->LLogging);
    ASSERT_TRUE(FormSetUp);
    EXPECT_TRUE(FormSetUp->isVisible());
    EXPECT_EQ(FormSetUp->PageControl1->currentWidget(), FormSetUp->TabMisc);
    EXPECT_FALSE(Form->isEnabled());
    EXPECT_TRUE(Sweep.USBReloadNeeded);
}


// The marker caption's and the realtime label's font commands go through the same prompt: the
// face, size and style come back, a cancel keeps the font.
TEST_F(FormMainDisplayCommands, CaptionAndRealtimeLabelFontsComeFromTheFontPrompt) {
    struct Case {
        const char* name;
        std::function<void()> command;
        std::function<QFont()> font;
    };
    const Case cases[] = {
        {"caption", [&] { Form->change1->trigger(); }, [&] { return Form->CaptionLabels[3]->font(); }},
        {"realtime label", [&] { Form->ChangeFont1Click(); }, [&] { return Form->LParser->font(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TTestDialogs dialogs;
            dialogs.AnswerFont("DejaVu Serif", 13, 1);
            c.command();
            EXPECT_TRUE(dialogs.AllAnswered());
        }
        EXPECT_EQ(c.font().family(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(c.font().pointSize(), 13);
        EXPECT_TRUE(c.font().bold());
        {
            TTestDialogs dialogs;
            dialogs.CancelFont();
            c.command();
        }
        EXPECT_EQ(c.font().pointSize(), 13);
    }
}

}  // namespace
