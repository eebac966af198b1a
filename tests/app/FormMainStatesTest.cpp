// The main window's instrument-state and memory-space commands, driven through their menu items
// with scripted dialogs.
#include "app/FormMain.h"

#include "app/StartUp.h"

#include "core/ProgramFolder.h"
#include "files/CommonIni.h"
#include "files/InstrumentStates.h"
#include "files/MemorySpaces.h"
#include "measure/DataSpaces.h"
#include "platform/Dialogs.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/ToolsState.h"
#include "state/SweepState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/FormSpec.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace quib;

namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::string Status(TFormMain& form) { return form.StatusBar1->currentMessage().toStdString(); }

// SetUp removes this folder with everything else, so each call creates it if needed; mkpath also
// succeeds when it is already there. The returned path ends in a slash, so callers append a bare
// file name.
std::string StatesFolder() {
    const std::string folder = ProgramFolder() + "states/";
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

// Each test starts with an empty program folder (the test process's own).
class FormMainStates : public ::testing::Test {
protected:
    // Clears the disk only. Sweep, Files, Tools and Instrument are globals that are not reset
    // here, so a test sets the values it depends on.
    void SetUp() override {
        for (const auto& e : fs::directory_iterator(ProgramFolder())) fs::remove_all(e.path());
    }
};

// Every file of the program folder (not below it) with its content.
std::map<std::string, std::string> ProgramFiles() {
    // The map is ordered by name, so two snapshots compare equal whatever order the directory is
    // listed in. Files a test puts into states/ do not disturb the comparison.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(ProgramFolder()))
        if (e.is_regular_file()) files[e.path().filename()] = ReadFileBytes(e.path());
    return files;
}

TEST_F(FormMainStates, SaveChangeLoadThroughTheMenus) {
    TFormMain form;
    const std::string zis = StatesFolder() + "bench.zis";
    Sweep.FStart = 4e6;
    Sweep.NumPoints = 5;
    AllocatePointArrays();
    Sweep.DataSpaces[52] = {0.25, -0.5};
    Files.StateComment = "bench";
    {
        TTestDialogs dialogs;
        // Menu commands run to their end inside trigger(), so the answers must be queued
        // beforehand, in the order the prompts appear: the comment, then the file name.
        dialogs.AnswerMessage("bench", mrOk, "Enter Comment").AnswerSave(zis);
        form.InstrumentState1->trigger();
    }
    ASSERT_TRUE(fs::exists(zis));
    EXPECT_EQ(Files.StateDir, StatesFolder() + "*.zis");

    // None of these values equals the saved one, so a load that skipped one of them would show
    // below.
    Sweep.FStart = 9e6;
    Sweep.DataSpaces[52] = {};
    Files.StateComment = "later";
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(zis);
        form.InstrumentState4->trigger();
        // The state manager chooses (here as the prompt a test answers).
        ASSERT_FALSE(dialogs.Shown().empty());
        EXPECT_EQ(dialogs.Shown().back().Caption, "Instrument State Manager");
    }
    EXPECT_EQ(Sweep.FStart, 4e6);
    EXPECT_EQ(Files.StateComment, "bench");
    EXPECT_EQ(Sweep.DataSpaces[52].Re, 0.25) << "the memory spaces came with the state";
    EXPECT_FALSE(Files.StorageReloadPending) << "the command reloads the storage screen the state brought";
    // The restored files are the configuration from now on.
    EXPECT_NE(ReadFileBytes(ProgramFolder() + CommonIniName).find("\r\nFStart=4000000.00\r\n"), std::string::npos);

    // Saving over it asks first; Cancel writes nothing.
    const std::string before = ReadFileBytes(zis);
    TTestDialogs dialogs;
    dialogs.AnswerMessage("bench", mrOk, "Enter Comment")
        .AnswerSave(zis)
        .AnswerMessage("bench.zis exists.", mrCancel, "Warning");
    form.InstrumentState1->trigger();
    EXPECT_EQ(ReadFileBytes(zis), before);
}

// A state carries the specification tester's table as its window shows it, and loading the
// state puts that table back into the tester.
TEST_F(FormMainStates, StatesCarryTheSpecificationTestersTable) {
    TFormMain form;
    // The main window is not handed the tester; the save command has to find the open window
    // itself and read the table from its cells.
    TFormSpec tester;
    tester.show();
    tester.ETitle->setText("saved with the state");
    // Columns 1 to 6 of a row become the six words of one line in the file, here "s21 inmin 1 1 1
    // 1".
    tester.SG->item(0, 1)->setText("s21");
    tester.SG->item(0, 2)->setText("inmin");
    for (int c = 3; c <= 6; ++c) tester.SG->item(0, c)->setText("1");
    const std::string zis = StatesFolder() + "tester.zis";
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("", mrOk, "Enter Comment").AnswerSave(zis);
        form.InstrumentState1->trigger();
    }
    ASSERT_TRUE(fs::exists(zis));
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "QUIB.spec"),
              "#Title=saved with the state\r\n#Identifier=\r\n#Comments=\r\ns21 inmin 1 1 1 1\r\n");

    // Both copies are changed before the load, the cells on the screen and the working file, so
    // the old title can come back only from the archive.
    tester.ETitle->setText("changed later");
    tester.cleartable1->trigger();
    tester.close();  // saves the changed table as the working test table
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(zis);
        form.InstrumentState4->trigger();
    }
    EXPECT_EQ(tester.ETitle->text(), "saved with the state");
    EXPECT_EQ(tester.SG->item(0, 2)->text(), "inmin");
    EXPECT_EQ(Tools.SpecLines.size(), 1u);
}

TEST_F(FormMainStates, RefusedCommentOrDialogWritesNothing) {
    TFormMain form;
    // Taken after the window exists, so files written while it is built do not count as a
    // difference.
    const auto before = ProgramFiles();
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("", mrAbort, "Enter Comment");
        form.InstrumentState1->trigger();
    }
    {
        TTestDialogs dialogs;
        // An empty file name is how the scripted save dialog reports Cancel.
        dialogs.AnswerMessage("", mrOk, "Enter Comment").AnswerSave("");
        form.DisplayState1->trigger();
    }
    EXPECT_EQ(ProgramFiles(), before);
    // fs::is_empty throws for a missing path; StatesFolder() creates the folder first.
    EXPECT_TRUE(fs::is_empty(StatesFolder()));
}

TEST_F(FormMainStates, AStateNamingOtherProgramsLoadsOnlyWhenTheUserAgrees) {
    TFormMain form;
    // SetUp emptied the program folder, so the current settings are written to it before
    // WriteStateCopies makes a state from them.
    form.AutosaveInstrumentState(false);
    const std::string state = StatesFolder() + "foreign.bck_qucom";
    ASSERT_TRUE(WriteStateCopies(state, false));
    std::string common = ReadFileBytes(state);
    const size_t at = common.find("\r\nTool1Path=\r\n");
    ASSERT_NE(at, std::string::npos);
    // Replaces the whole match: 2 characters of line break, 10 of "Tool1Path=" and 2 of line break
    // make 14. The search includes both breaks, so it succeeds only if the path was empty.
    WriteFileBytes(state, common.replace(at, 14, "\r\nTool1Path=/home/someone/run.sh\r\n"));
    // The running settings and their files now differ from the state's, so a load that went ahead
    // in spite of No would change both FStart and the snapshot.
    Sweep.FStart = 7e6;
    form.AutosaveInstrumentState(false);
    const auto before = ProgramFiles();
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Tool1Path=/home/someone/run.sh", mrNo, "Warning");
        EXPECT_FALSE(form.LoadInstrumentState(state, true));
    }
    EXPECT_EQ(ProgramFiles(), before);
    EXPECT_EQ(Sweep.FStart, 7e6);
    EXPECT_TRUE(Tools.ToolTable[1].Path.empty());

    TTestDialogs dialogs;
    dialogs.AnswerMessage("Tool1Path=/home/someone/run.sh", mrYes, "Warning");
    EXPECT_TRUE(form.LoadInstrumentState(state, true));
    EXPECT_EQ(Tools.ToolTable[1].Path, "/home/someone/run.sh");
}

TEST_F(FormMainStates, AHostileDroppedArchiveLoadsNothing) {
    TFormMain form;
    form.AutosaveInstrumentState(false);
    const auto before = ProgramFiles();
    const std::string zis = StatesFolder() + "dropped.zis";
    // The bytes begin with the signature of a zip entry, so the first four look right and the
    // unpacking itself has to fail.
    WriteFileBytes(zis, "PK\3\4 this is no archive");
    // The handler takes its file from DroppedFileName, so the name is set before the call and no
    // open dialog is scripted.
    form.DroppedFileName = zis;
    form.loadfullinstrumentstate1Click();
    EXPECT_NE(Status(form).find("cannot be unpacked"), std::string::npos);
    EXPECT_EQ(ProgramFiles(), before);
}

TEST_F(FormMainStates, DisplayStateCarriesOnlyTheCommonSettings) {
    TFormMain form;
    Files.PrintComment = "seen then";
    Files.StateComment = "view";
    const std::string target = StatesFolder() + "view.bck_qucom";
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("view", mrOk, "Enter Comment").AnswerSave(StatesFolder() + "view.bck_qucom");
        form.DisplayState1->trigger();
    }
    // The prefix marks the kind of state in the file only; the comment in memory stays "view".
    EXPECT_NE(ReadFileBytes(target).find("\r\nIStateComment=Disp.State: view\r\n"), std::string::npos);
    EXPECT_EQ(Files.StateComment, "view");
    EXPECT_FALSE(fs::exists(StatesFolder() + "view.bck_quib"));

    // Both settings change after the save: the print comment is in the state file and must go
    // back, the sound device is not and must stay.
    Files.PrintComment = "seen now";
    Instrument.SoundDevice = "Codec now";
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(target);
        form.DisplayState2->trigger();
    }
    EXPECT_EQ(Files.PrintComment, "seen then");
    EXPECT_EQ(Files.StateComment, "view");
    // The instrument settings are those written just before the load.
    EXPECT_EQ(Instrument.SoundDevice, "Codec now");
}

TEST_F(FormMainStates, DefaultStates) {
    TFormMain form;
    Files.DefaultStates[5] = "";
    Files.DefaultStates[6] = StatesFolder() + "gone.bck_qucom";
    const struct {
        int key;
        std::string status;
    } cases[] = {
        {5, "Default instrument state #5 not defined. Cannot load."},
        {6, "Instrument state file " + StatesFolder() + "gone.bck_qucom not found. Cannot load."},
    };
    for (const auto& c : cases) {
        form.LoadDefaultState(c.key);
        EXPECT_EQ(Status(form), c.status);
    }
    form.AutosaveInstrumentState(false);
    ASSERT_TRUE(WriteStateCopies(StatesFolder() + "seven.bck_qucom", false));
    Files.DefaultStates[7] = StatesFolder() + "seven.bck_qucom";
    form.LoadDefaultState(7);
    EXPECT_EQ(Status(form), "Instrument state file " + Files.DefaultStates[7] + " loaded successfully.");
}

TEST_F(FormMainStates, MemorySpaceCommands) {
    TFormMain form;
    Files.AutosaveMemorySpaces = false;
    Files.AutoretrieveMemorySpaces = false;
    // setChecked() does not emit triggered(), so the menu marks and the Files flags are both set
    // by hand to start from the same state.
    form.AutosaveMemorySpaces1->setChecked(false);
    form.AutoretrieveMemorySpaces1->setChecked(false);
    // Retrieving needs saved files, so switching it on switches saving on, and switching saving
    // off below switches retrieving off.
    form.AutoretrieveMemorySpaces1->trigger();
    EXPECT_TRUE(form.AutosaveMemorySpaces1->isChecked());
    EXPECT_TRUE(Files.AutoretrieveMemorySpaces && Files.AutosaveMemorySpaces);
    EXPECT_EQ(Status(form), "Auto-retrieve and save memory spaces activated.");
    form.AutosaveMemorySpaces1->trigger();
    EXPECT_FALSE(form.AutoretrieveMemorySpaces1->isChecked());
    EXPECT_FALSE(Files.AutoretrieveMemorySpaces || Files.AutosaveMemorySpaces);

    Sweep.NumPoints = 4;
    AllocatePointArrays();
    Sweep.DataSpaces[21] = {1.5, 2.5};
    form.MemorySpaces1->trigger();
    Sweep.DataSpaces[21] = {};
    form.MemorySpaces2->trigger();
    EXPECT_EQ(Sweep.DataSpaces[21].Im, 2.5);

    // The hidden export and import through file dialogs of data files; both forms load back.
    for (QAction* save : {form.ASCIIFile1, form.binaryFile1}) {
        const std::string file = ProgramFolder() + (save == form.ASCIIFile1 ? "ascii.dat" : "binary.dat");
        {
            TTestDialogs dialogs;
            dialogs.AnswerSave(file);
            save->trigger();
            ASSERT_EQ(dialogs.Shown().size(), 1u);
            EXPECT_EQ(dialogs.Shown()[0].Filter, "data files (*.dat)|*.dat");
            EXPECT_EQ(dialogs.Shown()[0].DefaultExt, "*.dat");
        }
        Sweep.DataSpaces[21] = {};
        TTestDialogs dialogs;
        dialogs.AnswerOpen(file);
        form.MemorySpacesfromFile1->trigger();
        EXPECT_EQ(Sweep.DataSpaces[21].Re, 1.5) << file;
    }

    // Cancelled prompts change nothing.
    TTestDialogs dialogs;
    dialogs.AnswerSave("").AnswerOpen("");
    const auto before = ProgramFiles();
    form.binaryFile1->trigger();
    // Both data files hold 1.5 here, so a load in spite of Cancel would replace the 7.
    Sweep.DataSpaces[21] = {7, 7};
    form.MemorySpacesfromFile1->trigger();
    EXPECT_EQ(ProgramFiles(), before);
    EXPECT_EQ(Sweep.DataSpaces[21].Re, 7);
}

// SaveInstrumentState is called directly and no dialog is scripted. The extension picks the form:
// .zis keeps its name, while remote.s is written as remote.bck_qucom.
TEST_F(FormMainStates, RemoteSaveAsksNothingAndCarriesItsComment) {
    TFormMain form;
    Files.StateComment = "mine";
    const struct {
        std::string name, written;
    } cases[] = {
        {StatesFolder() + "remote.zis", StatesFolder() + "remote.zis"},
        {StatesFolder() + "remote.s", StatesFolder() + "remote.bck_qucom"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(form.SaveInstrumentState(c.name)) << c.name;
        EXPECT_TRUE(fs::exists(c.written)) << c.written;
    }
    // The fixed comment replaces "mine" in memory too, not just in the file.
    EXPECT_EQ(Files.StateComment, "saved via RC command");
    EXPECT_NE(ReadFileBytes(StatesFolder() + "remote.bck_qucom").find("\r\nIStateComment=saved via RC command\r\n"),
              std::string::npos);
}

TEST_F(FormMainStates, CommandLineLoadsAState) {
    TFormMain form;
    Sweep.FStart = 5e6;
    // 5e6 is written to the settings files before the state is made; 6e6 then replaces it there
    // and in memory, so 5e6 can come back only from the archive.
    form.AutosaveInstrumentState(false);
    const std::string zis = StatesFolder() + "start.zis";
    ASSERT_TRUE(form.WriteInstrumentState(zis, true));
    Sweep.FStart = 6e6;
    form.AutosaveInstrumentState(false);
    struct Case {
        std::vector<std::string> params;
        bool full;
    } cases[] = {{{"-loadstate", zis}, false}, {{"-loadstate", zis, "-full"}, true}};
    for (const Case& c : cases) {
        Sweep.FStart = 6e6;
        // Starts from the opposite of the expected value, so each case shows that the command line
        // sets the flag, to false without -full and to true with it.
        Files.LoadHardwareSettings = !c.full;
        ApplyCommandLine(form, c.params);
        EXPECT_EQ(Sweep.FStart, 5e6);
        EXPECT_EQ(Files.LoadHardwareSettings, c.full);
    }
}

}  // namespace
