// The files of what the traces show, and the move of a trace's values into a memory.
#include "core/NumberFormat.h"
#include "files/PlotDataFile.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"
#include "tests/files/FilesFixtures.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;

namespace {

constexpr int32_t FormatReal = 3;  // the plotted value is the real part
constexpr int32_t FormatImag = 4;
constexpr int32_t FormatSmith = 1;
constexpr int32_t FormatLCR = 27;

class PlotDataFile : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::string File(const std::string& name) { return Dir.path().toStdString() + "/" + name; }
    void SetUp() override {
        MakeSweep(3, {1e6, 2e6, 3e6});
        Sweep.DispValues.assign(3, 0);
        Traces.TraceEnabled = {false, false, false, false, false, false, false};
    }
    void ShowTrace(int32_t n, int32_t source, int32_t format) {
        Traces.TraceEnabled[size_t(n)] = true;
        Traces.TraceType[size_t(n)] = source;
        Traces.DisplayType[size_t(n)] = format;
    }
};

TEST_F(PlotDataFile, OneTraceLinesOfTwoRealTexts) {
    ShowTrace(1, 1, FormatReal);
    Sweep.DataSpaces[3] = {-20.5, 0};  // S11 at 1 MHz
    ASSERT_TRUE(WriteTraceDataFile(File("one.dat"), 1));
    EXPECT_EQ(ReadFileBytes(File("one.dat")),
              " 1.00000000000000E+0006 -2.05000000000000E+0001\r\n"
              " 2.00000000000000E+0006  1.01000000000000E+0000\r\n"
              " 3.00000000000000E+0006  1.02000000000000E+0000\r\n");
}

TEST_F(PlotDataFile, OneTraceXAxis) {
    struct Case {
        const char* name;
        double fStop;
        int32_t source;
        int32_t sweepType;
        std::vector<double> x;
    } cases[] = {
        {"zero span: seconds since the start", 1e6, 1, 1, {0, 0.001, 0.002}},
        {"time domain: the time axis", 3e6, 40, 1, {-1e-9, 0, 1e-9}},
        {"plot space of a listed sweep: the grid", 3e6, 25, 3, {1e6, 2e6, 3e6}},
        {"plot space of a linear sweep: its own points", 3e6, 25, 1, {7e6, 8e6}},
    };
    for (const auto& c : cases) {
        Sweep.FStart = 1e6;
        Sweep.FStop = c.fStop;
        Sweep.TimePerPointMs = 1;
        Sweep.SweepType = c.sweepType;
        Display.TStart = -1e-9;
        Display.TStop = 1e-9;
        Sweep.PlotSpaces[2] = {{7e6, {1, 0}}, {8e6, {2, 0}}};
        ShowTrace(2, c.source, FormatReal);
        ASSERT_TRUE(WriteTraceDataFile(File("x.dat"), 2)) << c.name;
        std::string expected;
        for (double x : c.x) expected += RealToStr23(x);
        const std::string text = ReadFileBytes(File("x.dat"));
        std::string got;
        for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) got += text.substr(at, 23);
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST_F(PlotDataFile, OneTraceCommandRefusals) {
    TRecordingDataFileView view;
    TTestDialogs dialogs;  // no dialog may open
    ShowTrace(1, 1, FormatSmith);
    SaveTraceDisplayData(1);
    ShowTrace(2, 1, FormatLCR);
    SaveTraceDisplayData(2);
    SaveTraceDisplayData(3);  // hidden
    ShowTrace(4, 1, FormatReal);
    Sweep.DispValues.resize(2);  // values of another point count
    SaveTraceDisplayData(4);
    EXPECT_EQ(view.StatusTexts, std::vector<std::string>(4, "No plot data to save!"));
}

TEST_F(PlotDataFile, OneTraceCommandAsksBeforeReplacing) {
    TRecordingDataFileView view;
    ShowTrace(1, 0, FormatImag);
    Files.DatDir = File("*.dat");
    WriteFileBytes(File("t.dat"), "mine");
    TTestDialogs dialogs;
    dialogs.AnswerSave(File("t.dat"))
        .AnswerMessage("File " + File("t.dat") + " exists.", mrCancel, "Warning");
    SaveTraceDisplayData(1);
    EXPECT_EQ(ReadFileBytes(File("t.dat")), "mine");
    EXPECT_EQ(Files.DatDir, File("*.dat"));
    EXPECT_EQ(dialogs.Shown()[0].Filter, "Data files (*.dat)|*.dat");
}

// A Smith trace becomes two columns of its complex values, a scalar trace one column as wide as
// its title; the LCR trace is left out.
TEST_F(PlotDataFile, AllTracesDatFile) {
    TRecordingDataFileView view;  // captions "Src n" and "Fmtn"
    ShowTrace(1, 1, FormatSmith);
    ShowTrace(2, 0, FormatReal);
    ShowTrace(3, 2, FormatLCR);
    ASSERT_TRUE(WriteAllTracesFile(File("all.dat"), false));
    const std::string text = ReadFileBytes(File("all.dat"));
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "/*            f/Hz  Src1:Fmt1:Re  Src1:Fmt1:Im     Src2:Fmt2\r\n");
    EXPECT_EQ(text.substr(text.find('\n') + 1, 63),
              " 1.0000000000E+006  1.00000E+000 -2.00000E-001  0.00000E+000 \r\n");
}

TEST_F(PlotDataFile, AllTracesCsvInTheUsersLocale) {
    TRecordingDataFileView view;
    ShowTrace(1, 1, FormatSmith);
    ShowTrace(5, 0, FormatReal);
    struct Case {
        char locale;
        const char* header;
        const char* line;
    } cases[] = {
        {'.', "              f/Hz,  Src1:Fmt1:Re,Src1:Fmt1:Im,    Src5:Fmt5\r\n",
         " 1.0000000000E+006, 1.00000E+000,-2.00000E-001, 0.00000E+000\r\n"},
        {',', "              f/Hz;  Src1:Fmt1:Re;Src1:Fmt1:Im;    Src5:Fmt5\r\n",
         " 1,0000000000E+006; 1,00000E+000;-2,00000E-001; 0,00000E+000\r\n"},
    };
    for (const auto& c : cases) {
        Core.LocaleDecimalSeparator = c.locale;
        ASSERT_TRUE(WriteAllTracesFile(File("all.csv"), true));
        const std::string text = ReadFileBytes(File("all.csv"));
        const size_t eol = text.find('\n') + 1;
        EXPECT_EQ(text.substr(0, eol), c.header);
        EXPECT_EQ(text.substr(eol, text.find('\n', eol) + 1 - eol), c.line);
    }
}

TEST_F(PlotDataFile, AllTracesNeedAShownTrace) {
    TRecordingDataFileView view;
    ShowTrace(2, 0, FormatLCR);
    TTestDialogs dialogs;
    SaveAllTracesDisplayData(true);
    EXPECT_EQ(view.StatusTexts, std::vector<std::string>{"no displayed data to save"});
    EXPECT_FALSE(WriteAllTracesFile(File("none.dat"), false));
}

TEST_F(PlotDataFile, MoveTraceDisplayToMemory) {
    TRecordingDataFileView view;
    ShowTrace(1, 1, 0);  // |S11| in dB
    Sweep.DataSpaces[3] = {0.1, 0};
    ASSERT_TRUE(MoveTraceDisplayToMemory(1, 5));
    EXPECT_NEAR(Sweep.DataSpaces[5 * 3].Re, -20, 1e-12);
    EXPECT_EQ(Sweep.DataSpaces[5 * 3].Im, 0);
    ShowTrace(2, 24, FormatReal);
    Sweep.PlotSpaces[1] = {{1e6, {1, 0}}};
    EXPECT_FALSE(MoveTraceDisplayToMemory(2, 4));
    EXPECT_EQ(view.StatusTexts, std::vector<std::string>{"Not implemented!"});
}

TEST(PlotDataFormats, Classes) {
    for (int32_t f = 0; f < 36; ++f) {
        EXPECT_EQ(IsComplexDisplayType(f), f == 1 || (f >= 23 && f <= 26)) << f;
        EXPECT_EQ(IsNotLCRDisplayType(f), f != 27) << f;
    }
}

}  // namespace
