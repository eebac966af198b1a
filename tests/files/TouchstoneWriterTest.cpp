// The Touchstone texts the program writes, byte for byte.
#include "core/ComplexMath.h"
#include "files/TouchstoneWriter.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "tests/files/FilesFixtures.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace quib;
using namespace quib::test;

namespace {

class TouchstoneWriter : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::string File(const std::string& name) { return Dir.path().toStdString() + "/" + name; }

    // A two-point two-port buffer at 1 and 2 MHz whose four parameters are told apart by their
    // values.
    void MakeTwoPortBuffer() {
        MakeSweep(2, {1e6, 2e6});
        Sweep.S2PForward = {{0.5, 0}, {-0.5, 0.25}, {0.1, 0.2}, {0.3, -0.4}};  // S21, then S11
        Sweep.S2PReverse = {{0.01, -0.02}, {0.03, 0.04}, {-1, 0}, {0, 1}};     // S12, then S22
    }
};

TEST_F(TouchstoneWriter, OnePortRealImaginaryLine) {
    MakeSweep(1, {1.5e6});
    Sweep.DataSpaces[1] = {0.25, -0.5};  // S11
    ASSERT_TRUE(WriteTraceS1PFile(File("a.s1p"), "", 1, TouchstoneRI));
    EXPECT_EQ(ReadFileBytes(File("a.s1p")),
              "! ListType=Lin\r\n"
              "# MHz S RI R 50\r\n"
              "1.5000000     0.2500000  -0.5000000 \r\n");
}

// The golden lines stay whole.
// clang-format off
TEST_F(TouchstoneWriter, TwoPortFileInEachFormat) {
    MakeTwoPortBuffer();
    struct Case { int32_t format; const char* expected; } cases[] = {
        {TouchstoneRI,
         "! ListType=Lin\r\n"
         "# MHZ S RI R 50\r\n"
         "1.0000000     0.1000000   0.2000000   0.5000000   0.0000000   0.0100000  -0.0200000  -1.0000000   0.0000000\r\n"
         "2.0000000     0.3000000  -0.4000000  -0.5000000   0.2500000   0.0300000   0.0400000   0.0000000   1.0000000\r\n"},
        // A negative real number has the angle +180; a vanishing imaginary part of S21 gives 0.
        {TouchstoneMA,
         "! ListType=Lin\r\n"
         "# MHZ S MA R 50\r\n"
         "1.0000000     0.2236068  63.4349488   0.5000000   0.0000000   0.0223607 -63.4349488   1.0000000 180.0000000\r\n"
         "2.0000000     0.5000000 -53.1301024   0.5590170 153.4349488   0.0500000  53.1301024   1.0000000  90.0000000\r\n"},
        {TouchstoneDB,
         "! ListType=Lin\r\n"
         "# MHZ S DB R 50\r\n"
         "1.0000000   -13.0103000  63.4349488  -6.0205999   0.0000000 -33.0103000 -63.4349488   0.0000000 180.0000000\r\n"
         "2.0000000    -6.0205999 -53.1301024  -5.0514998 153.4349488 -26.0205999  53.1301024   0.0000000  90.0000000\r\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteS2PFile(File("two.s2p"), "", c.format));
        EXPECT_EQ(ReadFileBytes(File("two.s2p")), c.expected) << "format " << c.format;
    }
}
// clang-format on

TEST_F(TouchstoneWriter, ThreePortFileHasThreeLinesPerPointEachEndingWithABlank) {
    MakeSweep(1, {1e6});
    ASSERT_TRUE(WriteS3PFile(File("three.s3p"), "", TouchstoneRI));
    EXPECT_EQ(ReadFileBytes(File("three.s3p")),
              "! ListType=Lin\r\n"
              "# MHZ S RI R 50\r\n"
              "1.0000000    14.0000000  -1.5000000  15.0000000  -1.6000000  16.0000000  -1.7000000 \r\n"
              " 17.0000000  -1.8000000  18.0000000  -1.9000000  19.0000000  -2.0000000 \r\n"
              " 20.0000000  -2.1000000  21.0000000  -2.2000000  22.0000000  -2.3000000 \r\n");
}

TEST_F(TouchstoneWriter, FrequencyUnitAndListType) {
    struct Case {
        int32_t unit, sweepType;
        const char *head, *line;
    } cases[] = {
        {0, 1, "! ListType=Lin\r\n# HZ S RI R 50\r\n", "1500000.0000000 "},
        {1, 2, "! ListType=Log\r\n# KHZ S RI R 50\r\n", "1500.0000000 "},
        {3, 3, "! ListType=List\r\n# GHZ S RI R 50\r\n", "0.0015000   "},
    };
    for (const auto& c : cases) {
        MakeSweep(1, {1.5e6});
        Core.fUnit = c.unit;
        Sweep.SweepType = c.sweepType;
        Sweep.S2PForward.assign(2, {});
        Sweep.S2PReverse.assign(2, {});
        ASSERT_TRUE(WriteS2PFile(File("u.s2p"), "", TouchstoneRI));
        const std::string text = ReadFileBytes(File("u.s2p"));
        EXPECT_EQ(text.substr(0, std::string(c.head).size()), c.head);
        EXPECT_EQ(text.substr(std::string(c.head).size(), std::string(c.line).size()), c.line);
    }
}

TEST_F(TouchstoneWriter, CommentLinesFollowTheListType) {
    MakeTwoPortBuffer();
    Files.SParComment = "not this one";
    ASSERT_TRUE(WriteS2PFile(File("c.s2p"), "first line\r\n!!second line", TouchstoneRI));
    const std::string head = "! ListType=Lin\r\n!!first line\r\n!!second line\r\n# MHZ S RI R 50\r\n1.0";
    EXPECT_EQ(ReadFileBytes(File("c.s2p")).substr(0, head.size()), head);
    // An empty comment writes no comment line, whatever the remembered comment is.
    ASSERT_TRUE(WriteS2PFile(File("c.s2p"), "", TouchstoneRI));
    EXPECT_EQ(ReadFileBytes(File("c.s2p")).substr(0, 36), "! ListType=Lin\r\n# MHZ S RI R 50\r\n1.0");
}

// The one-port exports follow the phase through -180 degrees; the two-port file of the same
// values jumps back into one turn.
TEST_F(TouchstoneWriter, OnePortPhaseIsContinuousTwoPortPhaseIsNot) {
    const double degrees[] = {-170, -190, -200};
    MakeSweep(3, {1e6, 2e6, 3e6});
    Sweep.S2PForward.assign(6, {});
    Sweep.S2PReverse.assign(6, {});
    for (int i = 0; i < 3; ++i) {
        const TComplex z = MakePolar(1, degrees[i] * std::numbers::pi / 180);
        Sweep.DataSpaces[size_t(1 * 3 + i)] = z;  // S11 in the data spaces
        Sweep.S2PForward[size_t(3 + i)] = z;      // S11 in the buffer
    }
    ASSERT_TRUE(WriteTraceS1PFile(File("p.s1p"), "", 3, TouchstoneMA));
    EXPECT_EQ(ReadFileBytes(File("p.s1p")),
              "! ListType=Lin\r\n"
              "# MHz S MA R 50\r\n"
              "1.0000000     1.0000000 -170.0000000\r\n"
              "2.0000000     1.0000000 -190.0000000\r\n"
              "3.0000000     1.0000000 -200.0000000\r\n");
    ASSERT_TRUE(WriteS2PFile(File("p.s2p"), "", TouchstoneMA));
    const std::string text = ReadFileBytes(File("p.s2p"));
    EXPECT_NE(text.find("2.0000000     1.0000000 170.0000000"), std::string::npos) << text;
    EXPECT_NE(text.find("3.0000000     1.0000000 160.0000000"), std::string::npos) << text;
}

// A quotient that cannot be formed (the previous value beyond 1e100) repeats the step before.
TEST_F(TouchstoneWriter, ContinuousPhaseRepeatsTheLastStepOverAFault) {
    MakeSweep(4, {1e6, 2e6, 3e6, 4e6});
    const TComplex values[] = {{1, 0}, {0, 1}, {-1e101, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) Sweep.DataSpaces[size_t(4 + i)] = values[i];
    ASSERT_TRUE(WriteTraceS1PFile(File("f.s1p"), "", 4, TouchstoneDB));
    const std::string text = ReadFileBytes(File("f.s1p"));
    EXPECT_NE(text.find("  90.0000000\r\n3.0000000"), std::string::npos) << text;
    EXPECT_NE(text.find(" 180.0000000\r\n4.0000000"), std::string::npos) << text;
    EXPECT_NE(text.find(" 270.0000000\r\n"), std::string::npos) << text;  // 180 + the step 90 again
}

TEST_F(TouchstoneWriter, ZeroSpanHeaderOnlyForAZeroSpanUSBSweep) {
    const std::string zeroSpan =
        "! SweepTime= 3.00000000000000E-0003 s\r\n"
        "! Clock= 3.59000000000000E+0001 MHz\r\n"
        "! LO_Mult=9\r\n"
        "! RF_Mult=10\r\n"
        "! PreMult= 3.00000000000000E+0000\r\n";
    struct Case {
        double fStop;
        int32_t instrument, controlMode;
        bool header;
    } cases[] = {
        {1e6, 3, 2, true},   {2e6, 3, 2, false},  // a span
        {1e6, -1, 2, false},                      // the second hardware family
        {1e6, 1, 2, false},                       // an old parallel-port model
        {1e6, 3, 0, false},                       // parallel port
    };
    for (const auto& c : cases) {
        MakeSweep(2, {1e6, 1e6});
        Sweep.FStart = 1e6;
        Sweep.FStop = c.fStop;
        Sweep.TimePerPointMs = 1.5;
        App.InstrumentType = c.instrument;
        App.ControlMode = c.controlMode;
        ASSERT_TRUE(WriteTraceS1PFile(File("z.s1p"), "a comment", 0, TouchstoneRI));
        const std::string expected =
            "! ListType=Lin\r\n!!a comment\r\n" + (c.header ? zeroSpan : "") + "# MHz S RI R 50\r\n";
        EXPECT_EQ(ReadFileBytes(File("z.s1p")).substr(0, expected.size()), expected) << c.instrument;
    }
}

TEST_F(TouchstoneWriter, PlotSpaceWithItsOwnPointsAndListType) {
    MakeSweep(201, std::vector<double>(201, 1e6));
    Sweep.PlotSweepType[2] = 2;
    for (int i = 0; i < 17; ++i) Sweep.PlotSpaces[2].push_back({1e6 * (i + 1), {0.5, -0.25}});
    ASSERT_TRUE(WritePlotS1PFile(File("plot.s1p"), "", 2, TouchstoneRI));
    const std::string text = ReadFileBytes(File("plot.s1p"));
    EXPECT_EQ(text.substr(0, 33), "! ListType=Log\r\n# MHz S RI R 50\r\n");
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 2u + 17u);
    EXPECT_NE(text.find("\r\n17.0000000    0.5000000  -0.2500000 \r\n"), std::string::npos);
    EXPECT_FALSE(WritePlotS1PFile(File("empty.s1p"), "", 3, TouchstoneRI));  // an empty plot space
}

TEST_F(TouchstoneWriter, TwoPortToFolderOnlyIntoAnExistingFolder) {
    MakeSweep(2, {1e6, 2e6});
    EXPECT_TRUE(WriteS2PToFolder(File("tool.exe"), "default.s2p"));
    const std::string text = ReadFileBytes(File("default.s2p"));
    // S11 S21 S12 S22 are blocks 1, 0, 2, 3.
    EXPECT_NE(
        text.find("1.0000000     1.0000000  -0.2000000   0.0000000  -0.1000000   2.0000000  -0.3000000   "
                  "3.0000000  -0.4000000\r\n"),
        std::string::npos)
        << text;
    EXPECT_FALSE(WriteS2PToFolder(File("missing/tool.exe"), "default.s2p"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(File("missing/default.s2p"))));
}

// A file that cannot be written is reported, and the file of that name stays as it was: the text
// goes to a temporary file that only replaces it when complete.
TEST_F(TouchstoneWriter, FailedWriteLeavesTheOldFile) {
    MakeTwoPortBuffer();
    const std::string folder = File("locked");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    WriteFileBytes(folder + "/old.s2p", "old contents");
    {
        TReadOnlyFolder locked(folder);
        if (!locked.Usable()) GTEST_SKIP() << "this file system lets every write through";
        std::string error;
        EXPECT_FALSE(WriteS2PFile(folder + "/old.s2p", "", TouchstoneRI, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(ReadFileBytes(folder + "/old.s2p"), "old contents");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"old.s2p"});
}

TEST_F(TouchstoneWriter, RefusesWhatTheDataSpacesDoNotHold) {
    MakeSweep(4, {1e6, 2e6, 3e6, 4e6});
    Sweep.S2PForward.assign(3, {});  // shorter than two blocks
    Sweep.S2PReverse.assign(8, {});
    EXPECT_FALSE(WriteS2PFile(File("x.s2p"), "", TouchstoneRI));
    EXPECT_FALSE(WriteTraceS1PFile(File("x.s1p"), "", 99 * 4, TouchstoneRI));      // past the last block
    EXPECT_FALSE(WriteTraceS1PFile(File("x.s1p"), "", 98 * 4 + 1, TouchstoneRI));  // runs past the end
    EXPECT_TRUE(WriteTraceS1PFile(File("y.s1p"), "", 98 * 4, TouchstoneRI));       // the last block
    Sweep.DataSpaces.resize(22 * 4);
    EXPECT_FALSE(WriteS3PFile(File("x.s3p"), "", TouchstoneRI));
    for (const char* name : {"x.s2p", "x.s1p", "x.s3p"})
        EXPECT_FALSE(QFile::exists(QString::fromStdString(File(name))));
}

}  // namespace
