// quib-emulator, the command that rewrites emulator.ini for a user.
#include "emulator/model/EmulatorConfig.h"
#include "emulator/model/FirmwareImage.h"
#include "emulator/tool/EmulatorTool.h"
#include "tests/support/TestFiles.h"

#include "core/ProgramFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

using namespace quib;

namespace {

struct TRun {
    int Code;
    std::string Out, Err;
};

TRun Tool(const std::vector<std::string>& args) {
    TRun r;
    r.Code = RunEmulatorTool(args, r.Out, r.Err);
    return r;
}

std::string Settings() { return test::ReadFileBytes(EmulatorConfigFileName()); }

}  // namespace

TEST(EmulatorTool, WritesWhatTheUserAsksFor) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"dut", "short"}, "DUT=short"},
        {{"DUT", "thru"}, "DUT=thru"},
        {{"errorbox", "none"}, "ErrorBox=none"},
        {{"noisedb", "-80"}, "NoiseDb=-80"},
        {{"noisedb", "off"}, "NoiseDb=off"},
        {{"speed", "fast"}, "Speed=fast"},
        {{"samplerate", "44100"}, "SampleRate=44100"},
        {{"devices", "2"}, "Devices=2"},
        {{"disconnect"}, "Connected=0"},
        {{"connect"}, "Connected=1"},
        {{"set", "FailRequest", "13@2"}, "FailRequest=13@2"},
        {{"echofault", "both@500"}, "EchoFault=both@500"},
    };
    for (const auto& c : cases) {
        std::remove(EmulatorConfigFileName().c_str());
        TRun r = Tool(c.args);
        EXPECT_EQ(r.Code, 0) << c.line << r.Err;
        EXPECT_EQ(Settings(), c.line + "\r\n");
    }
}

TEST(EmulatorTool, RefusesWhatWouldNotRead) {
    test::WriteFileBytes(EmulatorConfigFileName(), "DUT=open\r\n");
    const std::vector<std::vector<std::string>> refused{
        {},
        {"dut", "banana"},
        {"dut", "missing.s2p"},  // no such file in the program folder
        {"samplerate", "44000"},
        {"devices", "9"},
        {"frobnicate"},
        {"set", "Colour", "blue"},
        {"unset", "Colour"},
        {"dut"},
        {"firmware", "5"},
        {"firmware", "5.x"},
    };
    for (const auto& args : refused) {
        TRun r = Tool(args);
        EXPECT_EQ(r.Code, 2) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(r.Err.empty());
        EXPECT_EQ(Settings(), "DUT=open\r\n");
    }
    EXPECT_NE(Tool({"dut", "banana"}).Err.find("\"banana\" is not a value for DUT"), std::string::npos);
}

TEST(EmulatorTool, TakesATouchstoneFileThatExists) {
    test::WriteFileBytes(ProgramFolder() + "filter.s2p", "# Hz S RI R 50\n1000 0 0 1 0 1 0 0 0\n");
    test::WriteFileBytes(ProgramFolder() + "empty.s2p", "# Hz S RI R 50\n");
    const TRun refused = Tool({"dut", "empty.s2p"});
    EXPECT_EQ(refused.Code, 2);
    EXPECT_NE(refused.Err.find("empty.s2p: the file holds no points"), std::string::npos) << refused.Err;
    EXPECT_EQ(Tool({"dut", "filter.s2p"}).Code, 0);
    EXPECT_EQ(Settings(), "DUT=filter.s2p\r\n");
    EXPECT_EQ(ReadEmulatorConfig(EmulatorConfigFileName()).DutFile, ProgramFolder() + "filter.s2p");
}

TEST(EmulatorTool, ShowsEverySettingAndWhichAreDefaults) {
    std::remove(EmulatorConfigFileName().c_str());
    ASSERT_EQ(Tool({"dut", "load"}).Code, 0);
    TRun r = Tool({"show"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_NE(r.Out.find("\nDUT=load\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\nErrorBox=typical   (default)\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\nNoiseDb=-100   (default)\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\nFlashFault=0   (default)\n"), std::string::npos) << r.Out;

    EXPECT_EQ(Tool({"unset", "dut"}).Code, 0);
    EXPECT_EQ(Settings(), "");
    ASSERT_EQ(Tool({"dut", "load"}).Code, 0);
    EXPECT_EQ(Tool({"reset"}).Code, 0);
    EXPECT_TRUE(test::ReadFileBytes(EmulatorConfigFileName()).empty());
    EXPECT_NE(Tool({"show"}).Out.find("not written yet"), std::string::npos);
}

TEST(EmulatorTool, WritesFirmwareImagesThatFitTheEmulatedAnalyzer) {
    TRun r = Tool({"firmware", "5.21"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(test::ReadFileBytes(ProgramFolder() + "firmwares/QUIB_USB_V5.21.hex"), IntelHexOfImage(FirmwareImage(5, 21)));
    const std::string file = ProgramFolder() + "other.hex";
    EXPECT_EQ(Tool({"firmware", "5.17", file}).Code, 0);
    EXPECT_EQ(test::ReadFileBytes(file), IntelHexOfImage(FirmwareImage(5, 17)));
    EXPECT_EQ(Tool({"firmware", "5.17", ProgramFolder() + "no folder/x.hex"}).Code, 1);
}

TEST(EmulatorTool, ProgramWritesIntoTheProgramFolderOfItsEnvironment) {
    QProcess process;
    process.start(QUIB_EMULATOR_TOOL, {"dut", "short"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "DUT=short\n");
    EXPECT_EQ(Settings(), "DUT=short\r\n");

    process.start(QUIB_EMULATOR_TOOL, {"dut", "banana"});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "quib-emulator: \"banana\" is not a value for DUT\n");
}
