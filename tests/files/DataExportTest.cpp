// The user's export commands: comment window, save dialog, overwrite question, buffers, and the
// error box of a failed write.
#include "core/TextFiles.h"
#include "files/DataExport.h"
#include "files/WriteJobs.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ToolsState.h"
#include "tests/files/FilesFixtures.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;

namespace {

// Gives each test a fresh folder, a recording view, a sweep of three points and file masks that
// point into that folder. The tests script the dialogs they expect and then look at the files, the
// stored masks and what the view recorded.
class DataExport : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    TRecordingDataFileView View;
    std::string File(const std::string& name) { return Dir.path().toStdString() + "/" + name; }
    void SetUp() override {
        MakeSweep(3, {1e6, 2e6, 3e6});
        Files.S1PDir = File("*.s1p");
        Files.S2PDir = File("*.s2p");
        Files.S3PDir = File("*.s3p");
    }
    // Jobs may still be queued when a test body ends. They have to finish before the member Dir is
    // destroyed and takes its folder away.
    void TearDown() override { WaitForPendingWrites(); }
    // The line break is "\n\r", line feed first, and the scripted question has to match it.
    std::string OverwriteText(const std::string& name) {
        return "File " + name + " exists.\n\rOk to overwrite?";
    }
};

TEST_F(DataExport, TraceExportWithTwoLineComment) {
    Files.SParComment = "old comment";
    View.TypedComment = "first!!second";
    TTestDialogs dialogs;
    dialogs.AnswerSave(File("s11.s1p"));
    // The first argument is an offset into the data spaces and not a block number: with three
    // points, 1 * 3 is the start of block 1.
    ExportTraceToS1P(1 * 3, 0);
    EXPECT_EQ(View.CommentShown, "old comment");
    // "!!" marks a new line within the typed comment. The typed form is stored unchanged, the
    // calibration text gets a line break before the mark, and in the file each line starts with
    // "!!".
    EXPECT_EQ(Files.SParComment, "first!!second");
    EXPECT_EQ(Calibration.CommentText, "first\r\n!!second");
    EXPECT_EQ(Files.S1PDir, File("*.s1p"));
    EXPECT_EQ(ReadFileBytes(File("s11.s1p")).substr(0, 64),
              "! ListType=Lin\r\n!!first\r\n!!second\r\n# MHz S RI R 50\r\n1.0000000   ");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].FileName, File("*.s1p"));
    EXPECT_EQ(dialogs.Shown()[0].Filter, "Touchstone files (*.s1p)|*.s1p");
}

TEST_F(DataExport, CancelledCommentOrDialogWritesNothing) {
    for (int answer : {mrCancel, mrAbort}) {
        View.CommentAnswer = answer;
        Files.SParComment = "kept";
        TTestDialogs dialogs;  // no dialog may open
        ExportTraceToS1P(0, 1);
        EXPECT_EQ(Files.SParComment, "kept");
    }
    View.CommentAnswer = mrOk;
    TTestDialogs dialogs;
    // An empty file name stands for a cancelled save dialog. The folder mask must stay as it was
    // and no file may appear.
    dialogs.AnswerSave("");
    ExportTraceToS1P(0, 1);
    EXPECT_EQ(Files.S1PDir, File("*.s1p"));
    EXPECT_TRUE(FolderEntries(Dir.path().toStdString()).empty());
}

TEST_F(DataExport, OverwriteQuestionDecides) {
    for (int answer : {mrCancel, mrOk}) {
        // Written anew on each pass, because the pass answered with OK replaces the content.
        WriteFileBytes(File("x.s1p"), "before");
        TTestDialogs dialogs;
        dialogs.AnswerSave(File("x.s1p")).AnswerMessage(OverwriteText(File("x.s1p")), answer, "Warning");
        ExportTraceToS1P(0, 2);
        // True in both passes if the old content survives exactly when the question was cancelled.
        EXPECT_EQ(ReadFileBytes(File("x.s1p")) == "before", answer == mrCancel);
    }
}

TEST_F(DataExport, NothingToExport) {
    Sweep.DataSpaces.resize(4 * 3);
    TTestDialogs dialogs;
    ExportTraceToS1P(0, 0);
    ExportPlotToS1P(4, 0);  // an empty plot space
    EXPECT_EQ(View.StatusTexts, (std::vector<std::string>{"Nothing to export!", "Nothing to export!"}));
    // Both exports stop before the comment window opens, so the user does not type a comment for
    // nothing.
    EXPECT_EQ(View.CommentEdits, 0);
}

TEST_F(DataExport, PlotExportOpensOnTheStoredMask) {
    Sweep.PlotSpaces[4] = {{5e6, {1, 0}}};
    Files.S1PDir = File("*.v1b");  // as a binary export left it: the plot export keeps the extension
    TTestDialogs dialogs;
    dialogs.AnswerSave(File("plot5.s1p"));
    ExportPlotToS1P(4, 0);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].FileName, File("*.v1b"));
    // The mask follows the extension of the file that was saved, not the one the dialog opened
    // with.
    EXPECT_EQ(Files.S1PDir, File("*.s1p"));
    EXPECT_EQ(ReadFileBytes(File("plot5.s1p")),
              "! ListType=Lin\r\n# MHz S RI R 50\r\n5.0000000     1.0000000   0.0000000 \r\n");
}

TEST_F(DataExport, TwoPortSaveFromAValidBuffer) {
    // With the valid flag set no question about the display data comes up, so the save dialog is
    // the only one scripted. Each array holds two blocks of three points.
    Sweep.S2PBufferValid = true;
    Sweep.S2PForward.assign(6, {0.5, 0});
    Sweep.S2PReverse.assign(6, {0, 0.5});
    TTestDialogs dialogs;
    dialogs.AnswerSave(File("dut.s2p"));
    SaveS2PFile(0);
    EXPECT_EQ(ReadFileBytes(File("dut.s2p")).substr(0, 50),
              "! ListType=Lin\r\n# MHZ S RI R 50\r\n1.0000000     0.5");
}

// Without a valid measurement the display data fill the buffer; cancelling the dialog then
// leaves the copied data in the buffer but marks it invalid.
TEST_F(DataExport, TwoPortSaveOffersTheDisplayData) {
    TTestDialogs dialogs;
    dialogs
        .AnswerMessage("Do you want to save the display buffer data?", mrOk,
                       "WARNING: No valid 2-port data in buffer!")
        .AnswerSave("");
    SaveS2PFile(0);
    EXPECT_FALSE(Sweep.S2PBufferValid);
    ASSERT_EQ(Sweep.S2PForward.size(), 6u);
    // The forward array holds S21 in elements 0 to 2 and S11 in 3 to 5, so 4 is S11 at point 1.
    // The reverse array starts with S12.
    EXPECT_EQ(Sweep.S2PForward[4].Re, SweepValue(1, 1).Re);  // S11 of point 1
    EXPECT_EQ(Sweep.S2PReverse[1].Re, SweepValue(2, 1).Re);  // S12 of point 1
    EXPECT_EQ(dialogs.Shown().back().FileName, File("*.s2p"));

    TTestDialogs again;
    again.AnswerMessage("display buffer", mrCancel);
    SaveS2PFile(0);
    // The count is still the 1 from the first save: refusing the display data ends the command
    // before the comment window.
    EXPECT_EQ(View.CommentEdits, 1);
}

TEST_F(DataExport, NoSaveWhileSweeping) {
    View.Running = true;
    TTestDialogs dialogs;
    // No answers are scripted and no buffer is valid, so a save that went on would have to open a
    // dialog.
    SaveS2PFile(0);
    SaveS3PFile(0);
}

TEST_F(DataExport, ThreePortSaveRefusalsAndRenormalisation) {
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("No valid 3-port data in buffer, nothing to save!", mrOk, "Error");
        SaveS3PFile(0);
    }
    Sweep.S3PBufferValid = true;
    // One port away from 50 ohms is enough to bring up the question.
    Tools.ThreePortRefImpedance = {50, 75, 50};
    const std::string question =
        "3-port S-parameter not normalized to 50 Ohms.\r\nCannot save in this format.\r\n"
        "Do you want to renormalize s3p-buffer to 50 Ohms?";
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage(question, mrCancel, "Warning");
        SaveS3PFile(0);
        EXPECT_EQ(View.ResetTo50Calls, 0);
    }
    {
        // No three-port tool to renormalise: no file, rather than data that only claims 50 ohms.
        View.ThreePortToolPresent = false;
        TTestDialogs dialogs;
        dialogs.AnswerMessage(question, mrOk, "Warning");
        SaveS3PFile(0);
        EXPECT_EQ(View.ResetTo50Calls, 1);
        EXPECT_FALSE(CheckFileExists(File("three.s3p")));
        View.ThreePortToolPresent = true;
    }
    TTestDialogs dialogs;
    dialogs.AnswerMessage(question, mrOk, "Warning").AnswerSave(File("three.s3p"));
    SaveS3PFile(1);
    // The earlier attempt without a tool was counted too, so this is the second call.
    EXPECT_EQ(View.ResetTo50Calls, 2);
    EXPECT_EQ(ReadFileBytes(File("three.s3p")).substr(0, 33), "! ListType=Lin\r\n# MHZ S MA R 50\r\n");
    EXPECT_EQ(Files.S3PDir, File("*.s3p"));
}

TEST_F(DataExport, FailedWriteShowsAnErrorAndKeepsTheFile) {
    const std::string folder = File("locked");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    WriteFileBytes(folder + "/old.s1p", "old");
    TReadOnlyFolder locked(folder);
    if (!locked.Usable()) GTEST_SKIP() << "this file system lets every write through";
    TTestDialogs dialogs;
    // The answers are in the order the dialogs open: file name, overwrite question, then the error
    // box of the failed write.
    dialogs.AnswerSave(folder + "/old.s1p")
        .AnswerMessage(OverwriteText(folder + "/old.s1p"), mrOk)
        .AnswerMessage("Could not write " + folder + "/old.s1p", mrOk, "Error");
    ExportTraceToS1P(0, 0);
    EXPECT_EQ(ReadFileBytes(folder + "/old.s1p"), "old");
}

TEST_F(DataExport, BinaryExportsQueueAJob) {
    TTestDialogs dialogs;
    dialogs.AnswerSave(File("mem5.v1b"));
    SaveV1BFile(83);
    // The file is written by a queued job, so it may be read back only after this wait.
    WaitForPendingWrites();
    std::string bytes = ReadFileBytes(File("mem5.v1b"));
    // A header of 40 bytes and 8 bytes per point: 64 bytes for three points. The two-port file
    // below has four values per point and so 32 bytes.
    ASSERT_EQ(bytes.size(), 40u + 8 * 3);
    EXPECT_EQ(uint8_t(bytes[4]), 83);
    EXPECT_EQ(Files.S1PDir, File("*.v1b"));
    EXPECT_EQ(dialogs.Shown()[0].Filter, "QUIB binary files (*.v1b)|*.v1b");

    dialogs.AnswerMessage("Do you want to save the display buffer data?", mrOk).AnswerSave(File("two.v2b"));
    SaveV2BFile();
    WaitForPendingWrites();
    // A completed save leaves the copied display data marked valid, unlike a cancelled one.
    EXPECT_TRUE(Sweep.S2PBufferValid);
    bytes = ReadFileBytes(File("two.v2b"));
    EXPECT_EQ(bytes.size(), 40u + 32 * 3);
    EXPECT_EQ(dialogs.Shown().back().Filter, "QUIB binary file (*.v2b)|*.v2b");
    EXPECT_EQ(Files.S2PDir, File("*.v2b"));
}

TEST_F(DataExport, BinaryExportOfTooManyPointsIsAnError) {
    MakeSweep(70000, std::vector<double>(70000, 1e6));
    TTestDialogs dialogs;
    dialogs.AnswerSave(File("big.v1b")).AnswerMessage("Range check error", mrOk, "Error");
    SaveV1BFile(1);
    // The error is reported and the missing file checked only once the job has ended, otherwise
    // the check could run too early.
    WaitForPendingWrites();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(File("big.v1b"))));
}

}  // namespace
