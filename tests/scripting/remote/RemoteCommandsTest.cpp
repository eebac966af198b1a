// The remote command table without the script window: a line or a message in, the status, the
// answer and the operations it asked for out (the window's operations are recorded, not run).
#include "scripting/remote/RemoteCommands.h"

#include "core/InstrumentLevels.h"
#include "core/ProgramFolder.h"
#include "measure/SweepControl.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "tests/support/RecordingRemoteOperations.h"
#include "core/NumberFormat.h"
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/ModelFit.h"
#include "tools/SplineModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

using TCalls = std::vector<std::string>;

// The calls, with the refusals' texts left out: the window tests check what they say.
TCalls Shown(const TCalls& calls) {
    TCalls out;
    for (const std::string& call : calls) out.push_back(call.starts_with("ShowRefusal(") ? "ShowRefusal" : call);
    return out;
}

// A client's line as the command server takes it, with the file names as a client left them.
struct TTcpRun {
    TRemoteReply Reply;
    TCalls Calls;
};
TTcpRun RunTcp(const std::string& line) {
    TRecordingRemoteOperations ops;
    Scripting.RemoteStatus = -7;
    TTcpRun run;
    run.Reply = RunTcpCommand(ops, line);
    run.Calls = Shown(ops.Calls);
    return run;
}

TCalls RunScript(const std::string& line) {
    TRecordingRemoteOperations ops;
    RunScriptCommand(ops, line);
    return Shown(ops.Calls);
}

}  // namespace

TEST(RemoteCommandTable, EveryWordAndCodeHasOneRow) {
    std::set<std::pair<uint8_t, std::string>> words;
    std::set<int32_t> codes;
    for (const TRemoteCommandRow& row : RemoteCommandTable()) {
        ASSERT_NE(row.Run, nullptr);
        ASSERT_TRUE(row.Word || row.Code >= 0) << "a row nobody reaches";
        EXPECT_EQ(row.Word != nullptr, row.Languages != NoWord) << (row.Word ? row.Word : "code");
        for (uint8_t language : {uint8_t(InScripts), uint8_t(OverTcp)}) {
            if (row.Word && (row.Languages & language)) {
                EXPECT_TRUE(words.insert({language, row.Word}).second) << row.Word << " twice";
            }
        }
        if (row.Code >= 0) {
            EXPECT_TRUE(codes.insert(row.Code).second) << "code " << row.Code << " twice";
        }
    }
    // Every numbered command a window-message client may send.
    for (int32_t code = 0; code <= 29; ++code) EXPECT_TRUE(codes.count(code)) << "code " << code;
    EXPECT_TRUE(codes.count(255));
    // A word ending in "*" takes every word it begins, in its own language only.
    ASSERT_NE(FindRemoteCommand(OverTcp, "sg_anything"), nullptr);
    EXPECT_EQ(FindRemoteCommand(OverTcp, "sg_anything"), FindRemoteCommand(OverTcp, "sg_freq"));
    EXPECT_EQ(FindRemoteCommand(OverTcp, "sgx"), nullptr);
    EXPECT_EQ(FindRemoteCommand(InScripts, "sg_freq"), nullptr);
    EXPECT_EQ(FindRemoteCommand(30u), nullptr);
}

// Every word alone, as a client that forgot its arguments sends it. A word of the table without
// an entry here fails: a new command states what it does without its arguments.
TEST(RemoteTcpCommands, EveryWordWithoutItsArgumentsGivesItsStatus) {
    App.InstrumentType = 1;
    const std::map<std::string, std::pair<int32_t, TCalls>> bare = {
        {"hardware?", {0, {}}},
        {"*idn?", {0, {}}},
        {"installation_folder?", {0, {}}},
        {"runscript", {1, {}}},
        {"loadcal", {1, {}}},
        {"loadcalkit", {1, {}}},
        {"loadmastercal", {1, {}}},
        {"savecal", {1, {}}},
        {"writes2p", {1, {}}},
        {"writes1p", {1, {"Finish(1)"}}},
        {"readsnp", {1, {"Finish(1)"}}},
        {"write-cust-expr", {0, {"WriteCustomExpression(,)"}}},  // the operation says 2: no expression
        {"splineopt", {1, {}}},
        {"rms_distance", {1, {}}},
        {"stop", {0, {}}},
        {"range", {1, {"Finish(1)"}}},
        {"frame", {1, {"Finish(1)"}}},
        {"setgrid", {1, {}}},
        {"timeperpoint", {1, {"Finish(1)"}}},
        {"settxpower", {1, {"Finish(1)"}}},
        {"sweep", {1, {}}},
        {"calsweep", {1, {}}},
        {"caldir", {1, {"Finish(1)"}}},
        {"sg", {1, {}}},      // model 1 has no generator
        {"sg_*", {1, {}}},
        {"autosetupaudio", {10, {}}},
        {"zentrim", {1, {}}},
        {"download-zentrim-models", {0, {"DownloadZentrimModels()"}}},
        {"exitquib", {0, {"StoreBounds()"}}},
    };
    for (const TRemoteCommandRow& row : RemoteCommandTable()) {
        if (!row.Word || !(row.Languages & OverTcp)) continue;
        const auto expected = bare.find(row.Word);
        ASSERT_NE(expected, bare.end()) << row.Word << " has no case";
        const std::string word = row.Word == std::string("sg_*") ? "sg_freq" : row.Word;
        const TTcpRun run = RunTcp(word);
        EXPECT_EQ(Scripting.RemoteStatus, expected->second.first) << word;
        EXPECT_EQ(run.Calls, expected->second.second) << word;
    }
    RunTcp("bogus");
    EXPECT_EQ(Scripting.RemoteStatus, 1);
}

TEST(RemoteTcpCommands, ArgumentsChooseTheOperationOrTheStatus) {
    App.InstrumentType = 1;
    const int32_t tooMany = GetMaxDataPoints() + 1;
    struct Case {
        std::string line;
        int32_t status;
        TCalls calls;
        std::string readFile = "r0", writeFile = "w0";  // the remote file names afterwards
    } cases[] = {
        // File names keep their case and blanks; "%20" is a blank.
        {"loadcal   Cal Files/A%20B.cal", 0, {"LoadCalibration(Cal Files/A B.cal)"}, "Cal Files/A B.cal"},
        {"loadcalkit Kit.ckt", 0, {"LoadCalKit(Kit.ckt)"}, "Kit.ckt"},
        {"loadmastercal M.cal", 0, {"LoadMasterCalibration(M.cal)"}, "M.cal"},
        {"savecal \"My Cal.cal\"  first try", 0, {"SaveCalibration(My Cal.cal,first try)"}, "r0", "My Cal.cal"},
        {"savecal x%20y.cal", 0, {"SaveCalibration(x y.cal,)"}, "r0", "x y.cal"},
        {"writes2p out dir/X.s2p", 0, {"WriteS2PList(out dir/X.s2p)"}, "r0", "out dir/X.s2p"},
        {"writes1p X.s1p S21", 0, {"WriteS1PList(X.s1p,0)"}, "r0", "X.s1p"},
        {"writes1p s22", 0, {"WriteS1PList(w0,3)"}},  // without a name the last one again
        {"writes1p X.s1p", 1, {"Finish(1)"}},         // the name taken for the parameter word
        {"writes1p X.s1p s33", 1, {"Finish(1)"}},
        {"readsnp F.s2p 2 1", 0, {"ReadSnpFile(2,1,F.s2p)"}, "F.s2p"},
        {"readsnp F.s2p 2", 1, {"Finish(1)"}},  // a refused line keeps the names
        {"readsnp F.s2p x 0", 1, {"Finish(1)"}},
        {"runscript \"A B.scr\"", 0, {"RunScriptFile()"}, "A B.scr"},
        {"write-cust-expr S21*2 Out File.s1p", 0, {"WriteCustomExpression(s21*2,Out File.s1p)"}},
        // The electronic calibrator's standards, by name or by its own number.
        {"zentrim short", 0, {"SetZentrimState(0)"}},
        {"zentrim thru", 0, {"SetZentrimState(3)"}},
        {"zentrim 2", 0, {"SetZentrimState(2)"}},
        {"zentrim sideways", 1, {}},
        // The sweep.
        {"range 1e6 2e6", 0, {"SetAxisFrequency(1,1000000)", "SetAxisFrequency(2,2000000)", "Finish(0)"}},
        {"range 1e6", 1, {"SetAxisFrequency(1,1000000)", "Finish(1)"}},  // the start is set
        {"range x 2e6", 1, {"Finish(1)"}},
        {"range 1e6 0", 1, {"ShowRefusal", "Finish(1)"}},
        {"range -1e6 2e6", 1, {"ShowRefusal", "Finish(1)"}},
        {"frame 201 LOG", 0, {"SetNumPoints(201)", "SetSweepScale(1)"}},
        {"frame 201 lin", 0, {"SetNumPoints(201)", "SetSweepScale(0)"}},
        {"frame 201", 1, {"SetNumPoints(201)", "Finish(1)"}},  // the points are set
        {"frame 201 sideways", 1, {"SetNumPoints(201)", "Finish(1)"}},
        {"frame many lin", 1, {"Finish(1)"}},
        {"frame 0 lin", 1, {"ShowRefusal", "Finish(1)"}},
        {"setgrid list 1e6 2e6 3 5e6 6e6 2", 0, {"SetFrequencyGrid(3,1000000-2000000/3,5000000-6000000/2)"}},
        {"setgrid LOG 1e6 2e6 11", 0, {"SetFrequencyGrid(2,1000000-2000000/11)"}},
        {"setgrid list", 0, {"SetFrequencyGrid(3)"}},
        {"setgrid bogus 1e6 2e6 3", 1, {}},
        {"setgrid lin 1e6 2e6", 3, {}},
        {"setgrid lin 1e6 x 3", 3, {}},
        {"setgrid lin 1e6 2e6 3 4e6", 3, {}},
        {"setgrid list 1e6 2e6 3 0 1e6 2", 3, {"ShowRefusal"}},
        {"setgrid list 1e6 2e6 1", 2, {}},
        {"setgrid list 1e6 2e6 " + std::to_string(tooMany), 2, {}},
        {"timeperpoint 2.5", 0, {"SetTimePerPoint(2500)"}},
        {"timeperpoint -1", 1, {"Finish(1)"}},
        {"timeperpoint 5e6", 1, {"Finish(1)"}},
        {"settxpower 20000", 0, {"SetTXPower(16383)", "ShowStatus(TX Power = 3FFF hex)"}},
        {"settxpower -5", 0, {"SetTXPower(0)", "ShowStatus(TX Power = 0000 hex)"}},
        {"settxpower 1.5", 1, {"Finish(1)"}},
        {"caldir Reverse", 0, {"SetDirection(reverse)"}},
        {"caldir forward", 0, {"SetDirection(forward)"}},
        {"caldir up", 1, {"Finish(1)"}},
        {"sweep s21 S12", 0, {"StartSweep(s21 s12)"}},
        {"sweep s22 s12 s11 s21 s33", 0, {"StartSweep(s21 s11 s12 s22)"}},  // four words at most
        {"sweep s33", 1, {}},
        {"sweep s21 \"s11\"", 1, {}},
        {"calsweep thrumatch", 0, {"StartCalSweep(5)"}},
        {"calsweep short nv", 0, {"StartCalSweep(0)"}},  // over TCP never interactive
        {"calsweep bogus", 1, {}},
        {"autosetupaudio 3", 1, {"ShowStatus(AutoSetupAudio 3)"}},  // no main window to set up
        {"autosetupaudio x", 10, {}},
        {"Bogus x", 1, {}},
    };
    for (const Case& c : cases) {
        Scripting.RemoteReadFile = "r0";
        Scripting.RemoteWriteFile = "w0";
        const TTcpRun run = RunTcp(c.line);
        EXPECT_EQ(Scripting.RemoteStatus, c.status) << c.line;
        EXPECT_EQ(run.Calls, c.calls) << c.line;
        EXPECT_FALSE(run.Reply.Answered) << c.line;
        EXPECT_EQ(Scripting.RemoteReadFile, c.readFile) << c.line;
        EXPECT_EQ(Scripting.RemoteWriteFile, c.writeFile) << c.line;
    }
    // Only the client's own script is reported to it at its end.
    Scripting.ScriptRunning = false;
    RunTcp("runscript");
    EXPECT_FALSE(Scripting.ScriptRunning);
    RunTcp("runscript s.scr");
    EXPECT_TRUE(Scripting.ScriptRunning);
}

// Gates of the signal generator, in their order; past them the main window's generator panel
// decides, and without one the command is not taken.
TEST(RemoteTcpCommands, SignalGeneratorGatesInOrder) {
    struct Case {
        int32_t type, controlMode;
        bool open;
        int32_t status;
    } cases[] = {
        {1, 2, true, 1}, {0, 2, true, 1}, {3, 0, true, 2}, {2, 1, true, 2}, {2, 2, false, 3}, {3, 2, true, 4},
    };
    for (const Case& c : cases) {
        App.InstrumentType = c.type;
        App.ControlMode = c.controlMode;
        Instrument.USBDeviceOpen = c.open;
        for (const char* line : {"sg on", "sg_freq 10", "sg_whatever"}) {
            EXPECT_TRUE(RunTcp(line).Calls.empty()) << line;
            EXPECT_EQ(Scripting.RemoteStatus, c.status) << line << " model " << c.type;
        }
    }
}

TEST(RemoteTcpCommands, QueriesAnswerWithTheClientsLineEnd) {
    for (char terminator : {'\n', '\0'}) {
        Scripting.CommandTerminator = terminator;
        const std::string end(1, terminator);
        const TTcpRun idn = RunTcp("*IDN?");
        EXPECT_TRUE(idn.Reply.Answered);
        EXPECT_EQ(idn.Reply.Answer.rfind("QX7MRL QUIB ", 0), 0u) << idn.Reply.Answer;
        EXPECT_EQ(idn.Reply.Answer.back(), terminator);
        EXPECT_EQ(RunTcp("installation_folder?").Reply.Answer, ProgramFolder() + end);
        EXPECT_EQ(RunTcp("hardware?").Reply.Answer, HardwareAnswer() + end);
        EXPECT_EQ(Scripting.RemoteStatus, 0);
        // The status answers the rest: the window sends it.
        const TTcpRun plain = RunTcp("caldir forward");
        EXPECT_FALSE(plain.Reply.Answered);
        EXPECT_TRUE(plain.Reply.Answer.empty());
        EXPECT_FALSE(plain.Reply.AfterAnswer);
    }
}

// "exitquib" answers before anything ends: the window sends the answer, then runs what closes
// the program.
TEST(RemoteTcpCommands, ExitQuibAnswersFirstAndClosesAfter) {
    Scripting.CommandTerminator = '\n';
    const TTcpRun run = RunTcp("exitquib");
    EXPECT_TRUE(run.Reply.Answered);
    EXPECT_EQ(run.Reply.Answer, "Error Code:  0\n");
    EXPECT_EQ(run.Calls, (TCalls{"StoreBounds()"}));
    EXPECT_TRUE(run.Reply.AfterAnswer);
    // A script and a window-message client end the program with the closing notice instead.
    EXPECT_EQ(RunScript("exitquib"), (TCalls{"ExitQUIB1Click()"}));
    TRecordingRemoteOperations ops;
    RunMessageCommand(ops, 0, 0);
    EXPECT_EQ(ops.Calls, (TCalls{"ExitQUIB1Click()"}));
}

// The model-fitting tool's two commands over a sweep whose S11 is a straight line in each part,
// without its window: they answer with their numbers and a NUL, whatever line end the client uses.
TEST(RemoteTcpCommands, SplineAndDistanceAnswerFromTheModelFit) {
    FreeFitParsers();
    Sweep.SweepType = 1;
    Sweep.FStart = 1e6;
    Sweep.FStop = 101e6;
    Sweep.NumPoints = 101;
    AllocatePointArrays();
    for (int i = 0; i < 101; ++i) DataSpaceBlock(1)[i] = {0.01 * i, -0.02 * i};
    Scripting.CommandTerminator = '\n';
    struct Case {
        const char* line;
        int32_t status;
    } refused[] = {
        {"splineopt s11 4 0 2 1 101", 1},      // order 2 or 3
        {"splineopt s11 2 4 2 1 101", 1},      // mode at most 3
        {"splineopt s11 2 -1 2 1 101", 1},
        {"splineopt s11 2 0 15 1 101", 1},     // 2 .. 14 grid points
        {"splineopt s11 2 0 1 1", 1},
        {"splineopt s11 2 0 3 1 50", 1},       // fewer grid points than said
        {"splineopt s11 2 0 2 1 x", 1},
        {"splineopt s11 2 0 2 1 101 10", 1},   // a range of one limit
        {"splineopt s11 2 0 2 1 101 10 x", 1},
        {"splineopt s11 2 0 3 1 60 30", 1},    // not ascending: nothing was fitted
        {"splineopt nosuch 2 0 2 1 101", 1},   // the target does not compile
        {"rms_distance", 1},
        {"rms_distance s11 1", 1},
        {"rms_distance s11 x 2", 1},
    };
    for (const Case& c : refused) {
        const TTcpRun run = RunTcp(c.line);
        EXPECT_EQ(Scripting.RemoteStatus, c.status) << c.line;
        EXPECT_FALSE(run.Reply.Answered) << c.line;
    }

    TTcpRun run = RunTcp("splineopt s11 2 2 4 1 31 61 101 x 90");  // a bad first limit: unrestricted
    EXPECT_EQ(Scripting.RemoteStatus, 0);
    ASSERT_TRUE(run.Reply.Answered);
    const std::string& answer = run.Reply.Answer;
    ASSERT_EQ(answer.rfind("spline ", 0), 0u) << answer;
    EXPECT_EQ(answer.back(), '\0');
    EXPECT_FALSE(Tools.OptSRestrictF);
    EXPECT_NEAR(Tools.OptSY[2], 0.6, 1e-6);
    EXPECT_NE(answer.find(" " + Format("%e", {Tools.OptSY[2]}) + " "), std::string::npos) << answer;

    run = RunTcp("rms_distance s11-spline");
    EXPECT_EQ(Scripting.RemoteStatus, 0);
    ASSERT_TRUE(run.Reply.Answered);
    EXPECT_EQ(run.Reply.Answer.rfind("rms_distance ", 0), 0u);
    double d = -1;
    ASSERT_TRUE(TryStrToFloat(run.Reply.Answer.substr(13, run.Reply.Answer.size() - 15), d)) << run.Reply.Answer;
    EXPECT_LT(d, 1e-6);
    EXPECT_EQ(run.Reply.Answer.substr(run.Reply.Answer.size() - 2), std::string(" \0", 2));
    EXPECT_EQ(RunTcp("rms_distance s11 10 20").Reply.Answer, "rms_distance " + Format("%e ", {GetRMSDistance("s11", true, 10, 20)}) + std::string(1, '\0'));
    EXPECT_TRUE(Tools.OptDRestrictF);
    EXPECT_EQ(RunTcp("rms_distance x1").Reply.Answer, "rms_distance 1.00000000000000E+030 " + std::string(1, '\0'));
    FreeFitParsers();
}

TEST(RemoteTcpCommands, HardwareNamesTheModelAndWhatItMeasures) {
    struct Case {
        int32_t type;
        bool aux, usb, testSetAuto;
        const char* answer;
    } cases[] = {
        {0, false, true, false, "online  3 QUIB1"},
        {1, false, false, false, "offline 3 QUIB2"},
        {2, true, true, false, "online  7 QUIB2E"},
        {3, true, true, true, "online  15 QUIB3E"},
        {7, true, true, false, "online  7 "},  // a model without a name
        {-1, false, false, false, "offline 3 QF6T VNA"},
    };
    for (const Case& c : cases) {
        App.InstrumentType = c.type;
        App.AuxAudioAvailable = c.aux;
        App.TestSetAvailable = App.TestSetAuto = c.testSetAuto;
        Instrument.USBDeviceOpen = c.usb;
        EXPECT_EQ(HardwareAnswer(), c.answer) << c.type;
    }
}

// A script line ends in exactly one acknowledgement: a line that fails (an unknown command, one
// only TCP clients have, an argument missing or wrong) fails with one Finish and runs nothing.
TEST(RemoteScriptCommands, EveryWordWithoutItsArgumentsFailsOnce) {
    for (const TRemoteCommandRow& row : RemoteCommandTable()) {
        if (!row.Word) continue;
        const std::string word = row.Word == std::string("sg_*") ? "sg_freq" : row.Word;
        const TCalls expected = word == "exitquib" ? TCalls{"ExitQUIB1Click()"} : TCalls{"Finish(1)"};
        Scripting.RemoteStatus = 0;
        EXPECT_EQ(RunScript(word), expected) << word;
        if (word != "exitquib") {
            EXPECT_EQ(Scripting.RemoteStatus, 1) << word;
        }
    }
}

TEST(RemoteScriptCommands, ArgumentsChooseTheOperationOrTheStatus) {
    App.InstrumentType = 0;
    struct Case {
        std::string line;
        TCalls calls;
    } cases[] = {
        {"LoadCal  C:/My Cals/x%20y.cal", {"LoadCalibration(C:/My Cals/x y.cal)"}},
        {"savecal C.cal my comment", {"SaveCalibration(C.cal,my comment)"}},
        {"writes2p Out.s2p", {"WriteS2PList(Out.s2p)"}},
        {"writes1p o.s1p s12", {"WriteS1PList(o.s1p,2)"}},
        {"readsnp f.s1p 1 1", {"ReadSnpFile(1,1,f.s1p)"}},
        {"range 1e6 2e6", {"SetAxisFrequency(1,1000000)", "SetAxisFrequency(2,2000000)", "Finish(0)"}},
        {"frame 201", {"SetNumPoints(201)", "Finish(1)"}},
        {"timeperpoint 1", {"SetTimePerPoint(1000)"}},
        {"settxpower 5", {"SetTXPower(5)", "ShowStatus(TX Power = 0005 hex)"}},  // no model gate in scripts
        {"caldir reverse", {"SetDirection(reverse)"}},
        // A script reads its own words: in double quotes a word keeps its case.
        {"sweep \"s21\" s11", {"StartSweep(s21 s11)"}},
        {"sweep \"S21\"", {"Finish(1)"}},
        {"sweep s33", {"Finish(1)"}},
        // A script asks for the standard to be connected unless told "nv".
        {"calsweep open", {"StartCalSweep(1,interactive)"}},
        {"calsweep open NV", {"StartCalSweep(1)"}},
        {"calsweep open now", {"Finish(1)"}},
        {"calsweep crosstalk", {"StartCalSweep(3,interactive)"}},
        // Commands only TCP clients have.
        {"runscript a.scr", {"Finish(1)"}},
        {"setgrid lin 1e6 2e6 3", {"Finish(1)"}},
        {"sg on", {"Finish(1)"}},
        {"stop", {"Finish(1)"}},
        {"\"LOADCAL\" x.cal", {"Finish(1)"}},
    };
    for (const Case& c : cases) {
        Scripting.RemoteStatus = 0;
        EXPECT_EQ(RunScript(c.line), c.calls) << c.line;
    }
}

TEST(RemoteCommands, ASweepWhileOneRunsIsRefused) {
    struct TButtonUp {
        ~TButtonUp() { SetSweepButton(false); }
    } buttonUp;
    SetSweepButton(true);
    EXPECT_TRUE(RunTcp("sweep s21").Calls.empty());
    EXPECT_EQ(Scripting.RemoteStatus, 2);
    EXPECT_EQ(RunScript("sweep s21"), (TCalls{"Finish(2)"}));
    // A window-message client's sweep goes to the operation, which knows the buttons.
    TRecordingRemoteOperations ops;
    RunMessageCommand(ops, 1, 1);
    EXPECT_EQ(ops.Calls, (TCalls{"StartSweep(s21)"}));
}

// A window-message client passes numbers in the parameter and file names through the read- and
// write-file names it built before.
TEST(RemoteMessageCommands, EachCodeRunsItsOperation) {
    struct Case {
        uint32_t code, parameter;
        TCalls calls;
    } cases[] = {
        {1, 0x5, {"StartSweep(s21 s12)"}},
        {1, 0, {"StartSweep()"}},
        {2, 0, {"LoadCalibration(r.cal)"}},
        {3, 0, {"LoadMasterCalibration(r.cal)"}},
        {4, 0, {"WriteS2PList(w.s2p)"}},
        {5, 38, {"WriteS1PList(w.s2p,38)"}},
        {6, 65, {"AddReadFileChar(65)"}},
        {7, 0, {"AddWriteFileChar(0)"}},
        {8, 1000000, {"SetStartFrequency(1000000)"}},
        {9, 4000000000u, {"SetStopFrequency(4000000000)"}},
        {10, 4000000000u, {"SetPointCount(4000000000)"}},
        {11, 1500, {"SetTimePerPoint(1500)"}},
        {12, 7, {"SetSweepScale(7)"}},
        {13, 0, {"RunScriptFile()"}},
        {14, 10700000, {"SetRFDDSFrequency(10700000)"}},
        {15, 10, {"SetLODDSFrequency(10)"}},
        {16, 7000000, {"SetSignalFrequency(7000000)"}},
        {17, 0x80000005u, {"SetTXPower(5)"}},
        {18, 0xF, {"StartSweep(s21 s11 s12 s22,continuous)"}},
        {19, 1, {"StopSweep(now)"}},
        {19, 2, {"StopSweep(after)"}},
        {20, 3, {"SetDirection(reverse)"}},
        {20, 2, {"SetDirection(forward)"}},
        {21, 0x14, {"StartCalSweep(4,interactive)"}},
        {21, 0x06, {"StartCalSweep(6)"}},  // the operation refuses it
        {22, 0x12, {"ReadSnpFile(1,2,r.cal)"}},
        {23, 0, {"LoadSpecFile(r.cal)"}},
        {24, 0x3, {"StartSpecMeasurement(s21 s11)"}},
        {25, 0, {"ReadSpecResult()"}},
        {26, 1, {"LoadState(r.cal,full)"}},
        {26, 2, {"LoadState(r.cal,normal)"}},
        {27, 0, {"SaveState(w.s2p)"}},
        {28, 0, {"SaveCalibration(r.cal,)"}},  // the read-file name, as the clients expect
        {29, 0, {"LoadCalKit(r.cal)"}},
        {255, 12345, {"PostToCallback(65791,12345)"}},
        {30, 1, {}},
        {254, 1, {}},
    };
    for (const Case& c : cases) {
        Scripting.RemoteReadFile = "r.cal";
        Scripting.RemoteWriteFile = "w.s2p";
        Scripting.ScriptRunning = false;
        TRecordingRemoteOperations ops;
        RunMessageCommand(ops, c.code, c.parameter);
        EXPECT_EQ(ops.Calls, c.calls) << "code " << c.code;
        EXPECT_EQ(Scripting.RemoteReadFile, "r.cal") << "code " << c.code;
        EXPECT_EQ(Scripting.RemoteWriteFile, "w.s2p") << "code " << c.code;
        EXPECT_FALSE(Scripting.ScriptRunning) << "code " << c.code;
    }
}
