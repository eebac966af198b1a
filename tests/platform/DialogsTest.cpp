// tests/platform/DialogsTest.cpp
#include "platform/AnsiText.h"
#include "platform/DialogResponder.h"
#include "platform/Dialogs.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace quib {
namespace {

// Records each prompt and answers with a fixed reply.
class TRecorder : public TPromptResponder {
public:
    TRecorder() { Previous = SetPromptResponder(this); }
    ~TRecorder() override { SetPromptResponder(Previous); }
    TPromptReply Respond(const TPrompt& prompt) override {
        Last = prompt;
        ++Count;
        return Reply;
    }
    TPrompt Last;
    TPromptReply Reply;
    int Count = 0;
    TPromptResponder* Previous;
};

TEST(MessageBox, FlagsGiveButtonsIconAndDefault) {
    struct Case {
        uint32_t flags;
        std::vector<int> answers;
        TPromptIcon icon;
        int defaultAnswer, escapeAnswer;
    } cases[] = {
        {MB_OK, {IDOK}, TPromptIcon::None, IDOK, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, {IDOK, IDCANCEL}, TPromptIcon::Warning, IDOK, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, TPromptIcon::Question, IDNO, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, TPromptIcon::None, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, {IDABORT, IDRETRY, IDIGNORE}, TPromptIcon::Error, IDABORT, IDABORT},
        {MB_RETRYCANCEL | MB_ICONINFORMATION | MB_TOPMOST, {IDRETRY, IDCANCEL}, TPromptIcon::Information, IDRETRY,
         IDCANCEL},
        {MB_OK | MB_DEFBUTTON3, {IDOK}, TPromptIcon::None, IDOK, IDOK},  // no third button: the first
    };
    for (const Case& c : cases) {
        TRecorder recorder;
        recorder.Reply.Answer = 42;
        EXPECT_EQ(MessageBox("text", "WARNING", c.flags), 42);
        EXPECT_EQ(recorder.Last.Kind, TPromptKind::Message);
        EXPECT_EQ(recorder.Last.Caption, "WARNING");
        EXPECT_EQ(recorder.Last.Answers, c.answers) << c.flags;
        EXPECT_EQ(recorder.Last.Icon, c.icon) << c.flags;
        EXPECT_EQ(recorder.Last.DefaultAnswer, c.defaultAnswer) << c.flags;
        EXPECT_EQ(recorder.Last.EscapeAnswer, c.escapeAnswer) << c.flags;
    }
}

TEST(MessageDlg, CaptionByTypeAndButtonsInOrder) {
    TRecorder recorder;
    MessageDlg("Overwrite?", mtConfirmation, {mbCancel, mbNo, mbYes}, 0);
    EXPECT_EQ(recorder.Last.Caption, "Confirmation");
    EXPECT_EQ(recorder.Last.Icon, TPromptIcon::Question);
    EXPECT_EQ(recorder.Last.Answers, (std::vector<int>{mrYes, mrNo, mrCancel}));
    EXPECT_EQ(recorder.Last.DefaultAnswer, mrYes);
    EXPECT_EQ(recorder.Last.EscapeAnswer, mrCancel);

    MessageDlg("x", mtError, {mbOK}, 0);
    EXPECT_EQ(recorder.Last.Caption, "Error");
    MessageDlg("x", mtWarning, mbAbortRetryIgnore, 0);
    EXPECT_EQ(recorder.Last.Caption, "Warning");
    EXPECT_EQ(recorder.Last.Answers, (std::vector<int>{mrAbort, mrRetry, mrIgnore}));
    MessageDlg("x", mtInformation, {}, 0);  // no button at all still gives a box that can close
    EXPECT_EQ(recorder.Last.Answers, std::vector<int>{mrOk});

    ShowMessage("plain");
    EXPECT_EQ(recorder.Last.Text, "plain");
    EXPECT_EQ(recorder.Last.Answers, std::vector<int>{mrOk});
    EXPECT_EQ(recorder.Count, 5);
}

TEST(DialogResponder, AnswersTheScriptInOrder) {
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Reserved filename!", IDOK, "Error")
        .AnswerMessage("exists", IDNO)
        .AnswerSave("/data/a.cal")
        .AnswerOpen("")
        .AnswerFolder("/data/logs");

    EXPECT_EQ(MessageBox("Reserved filename! Select a different name!", "Error", MB_OK), IDOK);
    EXPECT_EQ(MessageBox("File x exists. Overwrite?", "Warning", MB_YESNO), IDNO);

    TSaveDialog save;
    save.FileName = "old.cal";
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "/data/a.cal");

    TOpenDialog open;
    open.FileName = "keep.hex";
    EXPECT_FALSE(open.Execute());  // cancelled: the name stays
    EXPECT_EQ(open.FileName, "keep.hex");

    std::string folder = "stale";
    EXPECT_TRUE(SelectDirectory("Select folder!", "/data", false, folder));
    EXPECT_EQ(folder, "/data/logs");
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(dialogs.Failures().empty());
    ASSERT_EQ(dialogs.Shown().size(), 5u);
    EXPECT_EQ(dialogs.Shown()[4].AllowNewFolder, false);
    EXPECT_EQ(dialogs.Shown()[4].InitialDir, "/data");
}

TEST(DialogResponder, ColourPromptShowsTheColourAndKeepsItWhenCancelled) {
    TTestDialogs dialogs;
    dialogs.AnswerColor(0x00FF8000).CancelColor();
    TColorDialog dialog;
    dialog.Color = 0x0000FF;
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color, 0x00FF8000u);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color, 0x00FF8000u);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].Kind, TPromptKind::Color);
    EXPECT_EQ(dialogs.Shown()[0].Color, 0x0000FFu);
    EXPECT_EQ(dialogs.Shown()[1].Color, 0x00FF8000u);
}

TEST(DialogResponder, UnexpectedPromptFailsAndGetsTheEscapeAnswer) {
    TDialogResponder responder;
    std::vector<std::string> failures;
    responder.OnFailure = [&](const std::string& f) { failures.push_back(f); };

    // Nothing scripted at all.
    EXPECT_EQ(MessageBox("Sure?", "NOTIFICATION", MB_OKCANCEL), IDCANCEL);
    // A script step for another prompt is kept for the prompt it belongs to.
    responder.AnswerMessage("second", IDYES);
    EXPECT_EQ(MessageBox("first", "X", MB_YESNO), IDNO);
    // A scripted answer the box does not offer.
    EXPECT_EQ(MessageBox("second", "X", MB_OK), IDOK);
    // A message script step does not answer a file prompt.
    responder.AnswerMessage("anything", IDOK);
    TOpenDialog open;
    EXPECT_FALSE(open.Execute());

    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find("unexpected message box \"NOTIFICATION\": \"Sure?\""), std::string::npos);
    EXPECT_NE(failures[1].find("while waiting for message box containing \"second\""), std::string::npos);
    EXPECT_NE(failures[2].find("does not offer"), std::string::npos);
    EXPECT_NE(failures[3].find("unexpected open dialog"), std::string::npos);
    EXPECT_EQ(responder.Failures(), failures);
    EXPECT_FALSE(responder.AllAnswered());
}

TEST(DialogResponder, TestResponderFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            TTestDialogs dialogs;
            ShowMessage("nobody asked for me");
        },
        "unexpected message box");
    EXPECT_NONFATAL_FAILURE(
        {
            TTestDialogs dialogs;
            dialogs.AnswerMessage("never shown", IDOK);
        },
        "never shown");
}

TEST(DialogResponder, NestedRespondersRestoreTheOuterOne) {
    TTestDialogs outer;
    outer.AnswerMessage("outer", IDOK);
    {
        TTestDialogs inner;
        inner.AnswerMessage("inner", IDCANCEL);
        EXPECT_EQ(MessageBox("inner", "c", MB_OKCANCEL), IDCANCEL);
    }
    EXPECT_EQ(MessageBox("outer", "c", MB_OKCANCEL), IDOK);
}

TEST(Dialogs, HeadlessPromptWithoutResponderEndsATestProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(MessageBox("Couldnt start parallel port driver.", "ERROR", MB_OK),
                 "message box \"ERROR\": \"Couldnt start parallel port driver.\": no display to answer it");
}

// The program's own rule for a prompt nobody can see: logged, and answered as Enter (or the
// Escape key for a file prompt) would answer it.
TEST(Dialogs, HeadlessProgramLogsThePromptAndTakesItsDefaultAnswer) {
    struct TRestore {
        ~TRestore() { SetUnansweredPrompts(TUnansweredPrompts::Abort); }
    } restore;
    SetUnansweredPrompts(TUnansweredPrompts::TakeDefault);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox("Overwrite?", "Warning", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox("Load to PLOT1..4?", "WARNING", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageDlg("Save first?", mtConfirmation, mbYesNoCancel), mrYes);
    TOpenDialog open;
    open.FileName = "kept.cal";
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName, "kept.cal");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("message box \"Warning\": \"Overwrite?\": no display, taking the default answer 7"),
              std::string::npos) << log;
    EXPECT_NE(log.find("open dialog"), std::string::npos) << log;
}

TEST(Dialogs, DivertedPromptsAreShownElsewhereAndAnsweredAtOnce) {
    TTestDialogs dialogs;  // a box reaching the responder would fail the test
    std::vector<std::string> shown;
    {
        TDivertedPrompts outer([&](const TPrompt& p) { shown.push_back("outer " + p.Caption + ": " + p.Text); });
        {
            TDivertedPrompts inner([&](const TPrompt& p) { shown.push_back("inner " + p.Caption + ": " + p.Text); });
            EXPECT_EQ(MessageBox("Nothing read!", "ERROR: Illegal or no data lines! ", MB_OK | MB_ICONERROR), IDOK);
            EXPECT_TRUE(PromptsScripted());
        }
        EXPECT_EQ(MessageBox("Continue?", "Question", MB_YESNO | MB_DEFBUTTON2), IDNO);
        TSaveDialog save;
        EXPECT_FALSE(save.Execute());
    }
    dialogs.AnswerMessage("after", IDCANCEL);
    EXPECT_EQ(MessageBox("after", "c", MB_OKCANCEL), IDCANCEL) << "the responder answers again";
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "inner ERROR: Illegal or no data lines! : Nothing read!");
    EXPECT_EQ(shown[1], "outer Question: Continue?");
    EXPECT_EQ(shown[2], "outer : ");
}

TEST(FileDialogFilterEntries, EachEntryNamesItsMasksOnce) {
    struct Case {
        const char* filter;
        std::vector<std::string> entries;
    } cases[] = {
        // The description already names its masks: they are not repeated.
        {"Touchstone files (*.s2p)|*.s2p|QUIB binary files (*.v2b)|*.v2b|all files|*.*",
         {"Touchstone files (*.s2p)", "QUIB binary files (*.v2b)", "all files (*)"}},
        {"data file (*.dat)|*.dat|any file (*.*)|*.*", {"data file (*.dat)", "any file (*)"}},
        // A description without masks gets them; several masks of one entry are listed together.
        {"Intel hex files|*.hex", {"Intel hex files (*.hex)"}},
        {"text|*.txt; *.log", {"text (*.txt *.log)"}},
        // A description naming other masks than the entry filters by shows the ones it filters by.
        {"dynamic link libraries (*.dlll)|*.so", {"dynamic link libraries (*.so)"}},
        // A description without its mask part is left out.
        {"script files|*.scr|dangling", {"script files (*.scr)"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FileDialogFilterEntries(c.filter), c.entries) << c.filter;
}

TEST(AnsiText, RoundTripOfEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(QStringToAnsi(AnsiToQString(all)), all);
    EXPECT_EQ(AnsiToQString("\x80 \xB5"), QString::fromUtf8("€ µ"));
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("Ω 5 µs ™ 😀")), "? 5 \xB5s \x99 ?");
}

TEST(AnsiText, MarkerSignsAreShownAsTheirPictures) {
    struct Case {
        std::string text;
        const char* shown;
    } cases[] = {
        {"1\x04 10MHz", "1♦ 10MHz"},            // the maximum's sign
        {"2\x02", "2☻"},                        // the minimum's
        {"3\x1B  4\x1A", "3←  4→"},             // left and right edges
        {"\x01\x0E\x0F\x1E\x1F\x7F", "☺♫☼▲▼⌂"},
        {"a\tb\r\nc\x80", "a\tb\r\nc€"},       // tab and line breaks stay; the rest as before
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiSignsToQString(c.text), QString::fromUtf8(c.shown)) << c.shown;
}

}  // namespace
}  // namespace quib
