// Instrument libraries as a user meets them in the main window: the emulator's test library put
// into "dll_devices" of the program folder, listed, put on the instrument list, selected, swept
// through the sweep button and left again, and the texts of a library that cannot sweep.
#include "app/FormMain.h"

#include "instrument/AnalyzerDLLInterface.h"
#include "measure/DataSpaces.h"
#include "state/AppCodes.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"
#include "scripting/remote/FormRC.h"
#include "tests/integration/RemoteClient.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

class InstrumentLibrary : public TEmulatedMainWindow {
protected:
    void SetUp() override {
        TEmulatedMainWindow::SetUp();
        Folder = Home.Folder + "dll_devices/";
        std::filesystem::create_directories(Folder);
        Home.WriteEmulatorIni({{"Speed", "fast"}});
    }
    // A copy of the test library (or one of its variants) as dll_devices/<name>.so, with its
    // settings in <name>.ini of the program folder.
    void AddLibrary(const std::string& name, const std::string& settings, const char* build = QUIB_EMU_INSTRUMENT) {
        std::filesystem::copy_file(build, Folder + name + ".so", std::filesystem::copy_options::overwrite_existing);
        WriteFileBytes(Home.Folder + name + ".ini", settings);
    }
    std::string CallLog(const std::string& name) const { return ReadFileBytes(Home.Folder + name + ".log"); }

    // Puts library K on the instrument list and selects it, as the two menus do.
    void SelectLibrary(size_t k) {
        ASSERT_LT(k, Form->DLLListItems.size());
        if (!Form->DLLListItems[k]->isChecked()) Form->DLLListItems[k]->trigger();
        ASSERT_TRUE(Form->DLLSelectItems[k]->isVisible());
        Form->DLLSelectItems[k]->trigger();
    }
    bool Idle() const { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }
    // One click on the sweep button and the wait for its end; the status bar's last text.
    std::string SweepOnce() {
        Form->SpeedButtonSweep->click();
        EXPECT_TRUE(PumpUntil([&] { return Idle(); })) << Form->StatusBar1->currentMessage().toStdString();
        return Form->StatusBar1->currentMessage().toStdString();
    }
    static void ExpectSpaceIs(int32_t space, TPhasor TSParameters::*which, const std::string& what) {
        std::vector<TCx> expected;
        for (const TSParameters& p : DutOnGrid(TwoPort)) expected.push_back(p.*which);
        const TComplex* data = DataSpaceBlock(space);
        ASSERT_NE(data, nullptr);
        ExpectReadings(TComplexArray(data, data + Sweep.NumPoints), expected, what);
    }

    std::string Folder;
};

TEST_F(InstrumentLibrary, TheScanListsUsableLibrariesInTheOrderOfTheirNames) {
    AddLibrary("b_vna", "Name=Bravo\r\n");
    AddLibrary("a_vna", "Name=Alpha\r\n");
    // Left out: a library without _Sweep, one without the information export, one whose record
    // is shorter than the program's, and a text file named like a library.
    AddLibrary("c_nosweep", "", QUIB_EMU_INSTRUMENT_NO_SWEEP);
    AddLibrary("d_noinfo", "", QUIB_EMU_INSTRUMENT_NO_INFO);
    AddLibrary("e_short", "", QUIB_EMU_INSTRUMENT_SHORT_RECORD);
    WriteFileBytes(Folder + "f_text.so", "not a library\n");
    ASSERT_NO_FATAL_FAILURE(StartForm());

    ASSERT_EQ(Instrument.DLLDevices.size(), 2u);
    EXPECT_EQ(Instrument.DLLDeviceCount, 2);
    EXPECT_EQ(Instrument.DLLDevices[0].FileName, Folder + "a_vna.so");
    EXPECT_EQ(Instrument.DLLDevices[1].FileName, Folder + "b_vna.so");
    ASSERT_EQ(Form->DLLSelectItems.size(), 2u);
    EXPECT_EQ(Form->DLLSelectItems[0]->text(), "Alpha");
    EXPECT_EQ(Form->DLLListItems[1]->text(), "Bravo");
    // Nobody put them on the instrument list yet; the scan only asked for their descriptions.
    EXPECT_FALSE(Form->DLLSelectItems[0]->isVisible());
    EXPECT_FALSE(Form->DLLSelectItems[1]->isVisible());
    EXPECT_EQ(CallLog("a_vna"), "");
    EXPECT_FALSE(AnalyzerDLLLoaded());

    // On and off the list at once; the settings keep the names.
    Form->DLLListItems[1]->trigger();
    EXPECT_TRUE(Form->DLLSelectItems[1]->isVisible());
    EXPECT_EQ(Instrument.ListedDLLNames, std::vector<std::string>{"b_vna.so"});
    Form->DLLListItems[1]->trigger();
    EXPECT_FALSE(Form->DLLSelectItems[1]->isVisible());
    EXPECT_TRUE(Instrument.ListedDLLNames.empty());
}

TEST_F(InstrumentLibrary, SelectedSweptAndLeftThroughTheMenus) {
    AddLibrary("a_vna", "Name=Alpha\r\nDUT=" + TwoPort + "\r\nStep=7\r\n");
    ASSERT_NO_FATAL_FAILURE(StartForm());
    ASSERT_NO_FATAL_FAILURE(SelectLibrary(0));
    ASSERT_TRUE(AnalyzerDLLLoaded());
    EXPECT_EQ(App.InstrumentType, InstrumentTypeLibraryFirst);
    EXPECT_EQ(Instrument.DLLDeviceName, "Alpha");
    EXPECT_TRUE(Form->DLLSelectItems[0]->isChecked());
    EXPECT_FALSE(Form->QUIB1->isChecked());
    EXPECT_EQ(Form->windowTitle().toStdString(), "QX7MRL  -  Vector Network Analyzer Software - Alpha Mode");
    EXPECT_NE(CallLog("a_vna").find("Init\n"), std::string::npos);

    SetSweep(61, 10e6, 60e6);
    const std::string status = SweepOnce();
    EXPECT_EQ(status.find("Error"), std::string::npos) << status;
    // The library delivered seven points per query: every one of them arrived.
    ExpectSpaceIs(1, &TSParameters::S11, "S11");
    ExpectSpaceIs(0, &TSParameters::S21, "S21");
    EXPECT_NE(CallLog("a_vna").find("Sweep "), std::string::npos);

    // Back to the built-in analyzer: the library is closed.
    Form->QUIB1->trigger();
    EXPECT_FALSE(AnalyzerDLLLoaded());
    EXPECT_FALSE(Form->DLLSelectItems[0]->isChecked());
    EXPECT_NE(CallLog("a_vna").find("Close\n"), std::string::npos);
}

// The layouts a library may deliver its points in: raw readings of the current direction (1),
// of both directions in blocks of their own (4), or both directions in one sweep (15). Without a
// calibration the data spaces show the readings as they came.
TEST_F(InstrumentLibrary, EveryDataLayoutReachesTheDataSpaces) {
    const std::string settings = ReadFileBytes(Home.Folder + "QUIB.ini");
    int n = 0;
    for (int mode : {1, 4, 15}) {
        SCOPED_TRACE(mode);
        const std::string name = "layout" + std::to_string(n++);
        WriteFileBytes(Home.Folder + "QUIB.ini", settings);
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        AddLibrary(name, "Name=Alpha\r\nStep=3\r\nDUT=" + TwoPort + "\r\nDataMode=" + std::to_string(mode) + "\r\n");
        ASSERT_NO_FATAL_FAILURE(StartForm());
        ASSERT_NO_FATAL_FAILURE(SelectLibrary(0));
        SetSweep(31, 10e6, 60e6);
        const std::string status = SweepOnce();
        EXPECT_EQ(status.find("Error"), std::string::npos) << status;
        ExpectSpaceIs(1, &TSParameters::S11, "S11");
        ExpectSpaceIs(0, &TSParameters::S21, "S21");
        if (mode == 15) {
            ExpectSpaceIs(3, &TSParameters::S22, "S22");
            ExpectSpaceIs(2, &TSParameters::S12, "S12");
            EXPECT_TRUE(Sweep.S2PBufferValid);
        }
        StopForm();
        ResetProgramState();
    }
}

// An instrument state keeps the selected library's own files; loading it puts them back and
// selects the library anew.
TEST_F(InstrumentLibrary, AStateKeepsTheLibrarysOwnFiles) {
    const std::string settings = "Name=Alpha\r\nDUT=" + TwoPort + "\r\n";
    AddLibrary("a_vna", settings);
    ASSERT_NO_FATAL_FAILURE(StartForm());
    ASSERT_NO_FATAL_FAILURE(SelectLibrary(0));
    std::filesystem::create_directories(Home.Folder + "states");
    const std::string state = Home.Folder + "states/lib.zis";
    ASSERT_TRUE(Form->SaveInstrumentState(state));
    // The library was asked to save its state first, and its calibration file was written.
    EXPECT_NE(CallLog("a_vna").find("SaveState\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Home.Folder + "a_vna.cal"));

    WriteFileBytes(Home.Folder + "a_vna.ini", "Name=Changed\r\n");
    std::filesystem::remove(Home.Folder + "a_vna.cal");
    ASSERT_TRUE(Form->LoadInstrumentState(state, true));
    EXPECT_EQ(ReadFileBytes(Home.Folder + "a_vna.ini"), settings);
    EXPECT_TRUE(std::filesystem::exists(Home.Folder + "a_vna.cal"));
    ASSERT_TRUE(AnalyzerDLLLoaded());
    EXPECT_EQ(Instrument.DLLDeviceName, "Alpha");
    const std::string log = CallLog("a_vna");
    EXPECT_NE(log.find("Close\nInit\n"), std::string::npos) << log;
}

TEST_F(InstrumentLibrary, ASweepItCannotRunEndsWithItsReason) {
    struct TCase {
        const char* Settings;
        double Stop;
        const char* Status;
    } const cases[] = {
        {"Online=0\r\n", 60e6, "Error: Device \"Alpha\" is offline!"},
        {"SweepResult=0\r\n", 60e6, "Error: DLL device unable to sweep."},
        {"FreqMax=50000000\r\n", 60e6, "Error: Frequency outside instrument range."},
        {"Fail=1\r\n", 60e6, "Sweep error in DLL Device. Sweep terminated."},
    };
    // Each case starts from the settings of the demo, on the built-in analyzer.
    const std::string settings = ReadFileBytes(Home.Folder + "QUIB.ini");
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Settings);
        // A library once loaded stays mapped: each case has a file of its own.
        const std::string name = "a_vna" + std::to_string(n++);
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        WriteFileBytes(Home.Folder + "QUIB.ini", settings);
        AddLibrary(name, std::string("Name=Alpha\r\nDUT=") + TwoPort + "\r\n" + c.Settings);
        ASSERT_NO_FATAL_FAILURE(StartForm());
        ASSERT_NO_FATAL_FAILURE(SelectLibrary(0));
        SetSweep(21, 10e6, c.Stop);
        EXPECT_EQ(SweepOnce(), c.Status);
        StopForm();
        ResetProgramState();
    }
}

// The switch, the post-processing library the settings name and the counter library picked
// from the counter's menu, all following the library's sweeps.
TEST_F(InstrumentLibrary, ProcessLibrariesFollowTheSweeps) {
    AddLibrary("a_vna", "Name=Alpha\r\nDUT=" + TwoPort + "\r\n");
    std::filesystem::copy_file(QUIB_EMU_SWITCH, Home.Folder + "SwitchDLL.so");
    std::filesystem::copy_file(QUIB_EMU_POST_PROCESS, Home.Folder + "post.so");
    std::filesystem::copy_file(QUIB_EMU_COUNTER, Home.Folder + "counter.so");
    WriteFileBytes(Home.Folder + "QUCommon.ini", "PostProcessing=2\r\nPostDLL=post.so\r\n");
    ASSERT_NO_FATAL_FAILURE(StartForm());
    // The start wakes the test set: the switch follows both directions.
    EXPECT_EQ(ReadFileBytes(Home.Folder + "SwitchDLL.log").rfind("Init\nProcess 0\nProcess 1\n", 0), 0u);
    const size_t switched = ReadFileBytes(Home.Folder + "SwitchDLL.log").size();
    EXPECT_EQ(ReadFileBytes(Home.Folder + "post.log"), "Init\n");
    ASSERT_NO_FATAL_FAILURE(SelectLibrary(0));

    TTestDialogs dialogs;
    dialogs.AnswerOpen(Home.Folder + "counter.so");
    Form->loadpostcounter->trigger();
    EXPECT_TRUE(Form->LDLL->isVisibleTo(Form->LDLL->parentWidget()));
    EXPECT_EQ(Form->LDLL->toolTip().toStdString(), Home.Folder + "counter.so loaded");
    EXPECT_FALSE(Form->loadpostcounter->isVisible());

    std::vector<std::string> status;
    QObject::connect(Form->StatusBar1, &QStatusBar::messageChanged,
                     [&status](const QString& text) { status.push_back(text.toStdString()); });
    SetSweep(21, 10e6, 60e6);
    SweepOnce();
    EXPECT_NE(std::find(status.begin(), status.end(), "Counter 1"), status.end());
    ASSERT_TRUE(PumpUntil([&] { return ReadFileBytes(Home.Folder + "post.log").find("Process ") != std::string::npos; }));
    EXPECT_NE(ReadFileBytes(Home.Folder + "post.log").find("points=21 mode=2 f0=1e+07 f1=6e+07"), std::string::npos);
    // The sweep's forward direction reached the switch.
    EXPECT_NE(ReadFileBytes(Home.Folder + "SwitchDLL.log").find("Process 0\n", switched), std::string::npos);

    // Post-processing off: the library is closed; the counter library goes from its menu.
    Form->off4Click();
    EXPECT_NE(ReadFileBytes(Home.Folder + "post.log").find("Close\n"), std::string::npos);
    Form->unloadpostprocessingDLL1->trigger();
    EXPECT_FALSE(Form->LDLL->isVisibleTo(Form->LDLL->parentWidget()));
    EXPECT_TRUE(Form->loadpostcounter->isVisible());
    StopForm();
    EXPECT_NE(ReadFileBytes(Home.Folder + "SwitchDLL.log").find("Close\n"), std::string::npos);
}

// The counter library the settings name comes back at the start: from the program folder at
// once, from elsewhere only when the user agrees.
TEST_F(InstrumentLibrary, TheCounterLibraryOfTheSettingsLoadsAtTheStart) {
    const std::string outside = Home.Folder + "../elsewhere-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(outside);
    std::filesystem::copy_file(QUIB_EMU_COUNTER, Home.Folder + "counter.so");
    std::filesystem::copy_file(QUIB_EMU_COUNTER, outside + "counter.so");
    const std::string settings = ReadFileBytes(Home.Folder + "QUIB.ini");
    struct TCase {
        std::string File;
        int Answer;  // 0: nobody is asked
        bool Loaded;
    } const cases[] = {{Home.Folder + "counter.so", 0, true}, {outside + "counter.so", IDNO, false}, {outside + "counter.so", IDYES, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File + " " + std::to_string(c.Answer));
        WriteFileBytes(Home.Folder + "QUIB.ini", settings + "FreqDLLLoaded=1\r\nFreqDLL=" + c.File + "\r\n");
        TTestDialogs dialogs;
        if (c.Answer) dialogs.AnswerMessage("outside the program's folders", c.Answer);
        ASSERT_NO_FATAL_FAILURE(StartForm());
        EXPECT_EQ(Form->LDLL->isVisibleTo(Form->LDLL->parentWidget()), c.Loaded);
        EXPECT_EQ(Instrument.FreqDLLLoaded, c.Loaded);
        StopForm();
        ResetProgramState();
    }
    std::filesystem::remove_all(outside);
}

// "Data Client" - "Open" prepares the client's folder (the marker, the library from the
// installation, the address of this copy's data server) and starts the program on it.
TEST_F(InstrumentLibrary, OpeningADataClientPreparesItsFolderAndStartsIt) {
    const int port = FreeBasePort();
    ASSERT_NE(port, 0);
    Scripting.TCPBasePort = port;
    ASSERT_NO_FATAL_FAILURE(StartForm());
    const std::string started = Home.Folder + "started";
    // A stand-in for the program that says where it was started.
    WriteFileBytes(Home.Folder + "client.sh", "#!/bin/sh\npwd > " + started + "\nexec sleep 120\n");
    std::filesystem::permissions(Home.Folder + "client.sh", std::filesystem::perms::owner_all);
    SetDataClientProgram(Home.Folder + "client.sh");
    ASSERT_TRUE(Form->DataClientMain->menuAction()->isVisible());
    // Nothing to send to while no data server runs.
    Form->SendSijdatatoclient1->trigger();
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Cannot send. Data server not active!");
    Form->DataClient1->trigger();
    const std::string folder = Home.Folder + "QUIB_TCP_Client/";
    EXPECT_TRUE(std::filesystem::exists(folder + "forcedataclient"));
    EXPECT_TRUE(std::filesystem::exists(folder + "dll_devices/QUIB_client.so"));
    EXPECT_EQ(ReadFileBytes(folder + "QUIB_client.ini"), "Host=127.0.0.1\r\nPort=" + std::to_string(port + 1) + "\r\n");
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "TCP/IP data server running");
    // The client takes the current data again: all four parameters, point by point.
    TClient stream;
    ASSERT_TRUE(stream.Connect(port + 1));
    // Sent again until the server has taken the connection.
    ASSERT_TRUE(PumpUntil([&] {
        Form->SendSijdatatoclient1->trigger();
        stream.Socket.waitForReadyRead(10);
        stream.Buffer += stream.Socket.readAll().toStdString();
        return stream.Buffer.find("sweep_complete") != std::string::npos;
    }));
    EXPECT_EQ(stream.Buffer.rfind("sweep_start ", 0), 0u) << stream.Buffer.substr(0, 80);
    const std::string mask = " " + std::to_string(16 * 16776961 + Sweep.SweepType) + " ";
    EXPECT_NE(stream.Buffer.find(mask), std::string::npos) << stream.Buffer.substr(0, 80);
    EXPECT_NE(stream.Buffer.find("data " + std::string(5, ' ') + "0 "), std::string::npos);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(started) && !ReadFileBytes(started).empty(); }));
    EXPECT_EQ(ReadFileBytes(started), folder.substr(0, folder.size() - 1) + "\n");
    // Closing this copy ends the client it started.
    ASSERT_EQ(Form->DataClientPids.size(), 1u);
    const std::string process = "/proc/" + std::to_string(Form->DataClientPids[0]);
    StopForm();
    EXPECT_TRUE(PumpUntil([&] { return !std::filesystem::exists(process); })) << ReadFileBytes(process + "/stat");
    SetDataClientProgram({});
}

// A copy that runs as a data client opens no server of its own: the ports are the first copy's.
TEST_F(InstrumentLibrary, ADataClientCopyOpensNoServers) {
    const int port = FreeBasePort();
    ASSERT_NE(port, 0);
    Scripting.TCPBasePort = port;
    ASSERT_NO_FATAL_FAILURE(StartForm());
    ASSERT_NE(FormRC, nullptr);
    App.DataClientInstance = true;
    EXPECT_FALSE(FormRC->SetDataServer(true));
    FormRC->TCPIPClick();
    EXPECT_FALSE(FormRC->TCPIP->isChecked());
    EXPECT_FALSE(Scripting.TCPRemoteActive);
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_FALSE(probe.waitForConnected(5000));
    // The same copy as a first copy opens them.
    App.DataClientInstance = false;
    FormRC->TCPIPClick();
    EXPECT_TRUE(Scripting.TCPRemoteActive);
    FormRC->TCPIPClick();
}

}  // namespace
