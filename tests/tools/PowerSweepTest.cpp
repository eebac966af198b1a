// The power sweep's attenuator arithmetic, level table, analysis and files.
#include "tools/PowerSweep.h"

#include "core/NumberFormat.h"
#include "measure/DataSpaces.h"
#include "state/CoreState.h"
#include "state/SweepState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quib;
using namespace quib::test;

namespace {

TEST(PowerSweepAttenuator, CodesAndActualAttenuations) {
    struct Case { double target; int32_t code; const char* actualText; double actual; } cases[] = {
        {0, 16383, "0", 0},
        {6, 8211, "6", -20 * std::log10(8211.0 / 16383)},
        {50, 52, "49.968", -20 * std::log10(52.0 / 16383)},
        {90, 1, "84.288", -20 * std::log10(1.0 / 16383)},  // the smallest code above off
        {100, 0, "inf", 200},                              // nothing left: the output is off
        {-3, 16383, "0", 0},  // above full scale the 14 bits cannot go: full scale
    };
    for (const Case& c : cases) {
        const TLevelEntry e = LevelOfTarget(c.target);
        EXPECT_EQ(e.Code, c.code) << c.target;
        EXPECT_EQ(e.Target, c.target);
        EXPECT_NEAR(e.Actual, c.actual, 1e-12) << c.target;
        EXPECT_EQ(ActualAttenuationText(e.Code), c.actualText) << c.target;
    }
    // Typing into the grid: a leading "-" and a text that is no number leave the row alone.
    EXPECT_EQ(ActualCellOf("90"), "84.288");
    EXPECT_EQ(ActualCellOf("-"), std::nullopt);
    EXPECT_EQ(ActualCellOf("-3"), std::nullopt);
    EXPECT_EQ(ActualCellOf("9x"), std::nullopt);

    // "auto-fill list": fifteen levels from 50 dB to 0 dB.
    const TLevelAy filled = GridToLevels(AutoFillTargets(), {});
    ASSERT_EQ(filled.size(), 15u);
    EXPECT_EQ(filled.front().Target, 50);
    EXPECT_EQ(filled.back().Code, 16383);
    EXPECT_EQ(filled.back().Actual, 0);
}

TEST(PowerSweepLevels, GridRowsEndAtTheFirstRowWithoutANumber) {
    TLevelAy old{{100, 1, 2, 0.5, -0.5}, {200, 3, 4, 1.5, -1.5}};
    const TLevelAy levels = GridToLevels({"10", "20", "30", "", "40"}, old);
    ASSERT_EQ(levels.size(), 3u);
    // The code follows the target; the results of entries that existed stay.
    EXPECT_EQ(levels[0].Code, AttenuationCode(10));
    EXPECT_EQ(levels[0].Re, 0.5);
    EXPECT_EQ(levels[1].Im, -1.5);
    EXPECT_EQ(levels[2].Re, 0);
    EXPECT_EQ(GridToLevels({"10", "abc", "30"}, {}).size(), 1u);
}

TEST(PowerSweepLevels, AttenuationListFiles) {
    Core.LocaleDecimalSeparator = ',';
    const std::string text = FormatAttenuationList({"50", "0.5", "90", "", "7"}, {"49.968", "0.5", "84.288"});
    EXPECT_EQ(text, "50;49,968;\r\n0,5;0,5;\r\n90;84,288;");
    EXPECT_EQ(ParseAttenuationList(text), (std::vector<std::string>{"50", "0.5", "90"}));
    // An empty line is an empty row: the level table ends there.
    const std::vector<std::string> rows = ParseAttenuationList("10;9.999;\r\n\r\n20;20;\n");
    EXPECT_EQ(rows, (std::vector<std::string>{"10", "", "20"}));
    EXPECT_EQ(GridToLevels(rows, {}).size(), 1u);
}

TEST(PowerSweepAnalysis, PhaseProgressionIsRemovedBeforeAveraging) {
    // A zero-span sweep whose phase turns on by 0.4 rad per point: without the correction the
    // points nearly cancel, with it the mean is their common magnitude.
    Sweep.NumPoints = 50;
    AllocatePointArrays();
    TComplex* s21 = DataSpaceBlock(0);
    for (int i = 0; i < 50; ++i) s21[i] = {0.25 * std::cos(1 + 0.4 * i), 0.25 * std::sin(1 + 0.4 * i)};
    const TComplex raw = AverageBlock(0, false);
    EXPECT_LT(std::hypot(raw.Re, raw.Im), 0.02);
    const TComplex corrected = AverageBlock(0, true);
    EXPECT_NEAR(corrected.Re, 0.25, 1e-12);
    EXPECT_NEAR(corrected.Im, 0, 1e-12);
    EXPECT_NEAR(s21[17].Re, 0.25, 1e-12) << "the data space itself is corrected";
}

TEST(PowerSweepAnalysis, ExpressionOverTheMeansOfTheSweep) {
    Sweep.NumPoints = 4;
    AllocatePointArrays();
    for (int i = 0; i < 4; ++i) {
        DataSpaceBlock(0)[i] = {0.1 * (i + 1), 0};  // mean 0.25
        DataSpaceBlock(5)[i] = {0, 2};               // Mem2
        DataSpaceBlock(38)[i] = {3, 0};              // cus6
    }
    TPowerSweepAnalysis a;
    TPowerSweepAnalysis::TCompileError error;
    struct Case { const char* expression; std::optional<TComplex> dll; TComplex expected; } cases[] = {
        {"db(S21)", {}, {20 * std::log10(0.25), 0}},
        {"s21*mem2+CUS6", {}, {3, 0.5}},
        {"att_db", {}, {12.5, 0}},
        {"dll*2", TComplex{1, -1}, {2, -2}},
        {"dll", {}, {0, 0}},  // no library: 0
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(a.CompileAnalysis(c.expression, error)) << c.expression;
        const TComplex z = a.Evaluate(12.5, false, c.dll);
        EXPECT_NEAR(z.Re, c.expected.Re, 1e-12) << c.expression;
        EXPECT_NEAR(z.Im, c.expected.Im, 1e-12) << c.expression;
    }
    // The text before the error and the parser's message, for the window's two error labels.
    EXPECT_FALSE(a.CompileAnalysis("db(s21", error));
    EXPECT_EQ(std::string("db(s21").substr(0, error.Before.size()), error.Before);
    EXPECT_FALSE(error.Message.empty());
    EXPECT_FALSE(a.CompileAnalysis("s21+xyz", error));
    EXPECT_EQ(error.Before.substr(0, 4), "s21+") << error.Before;

    ASSERT_TRUE(a.CompileGuide("0-x", error));
    EXPECT_EQ(a.GuideAt(7), -7);
}

// The measurement and memory files of one small sequence: three levels, two of them measured.
class PowerSweepFiles : public ::testing::Test {
protected:
    TLevelAy Levels{{16383, 0, 0, -20.5, 0.25}, {5181, 10, 10.0004, -30.5, -1}, {0, 100, 200, 0, 0}};
};

TEST_F(PowerSweepFiles, GoldenMeasurementAndMemoryFiles) {
    Core.LocaleDecimalSeparator = ',';
    struct Case { TMeasurementFileKind kind; bool relative; const char* fixture; } cases[] = {
        {TMeasurementFileKind::Dat, false, "psweep-measurement.dat"},
        {TMeasurementFileKind::Txt, false, "psweep-measurement.txt"},
        {TMeasurementFileKind::Txt, true, "psweep-measurement-relative.txt"},
        {TMeasurementFileKind::Csv, false, "psweep-measurement.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMeasurementFile(c.kind, Levels, 1, -17, c.relative),
                  ReadFileBytes(std::string(QUIB_TOOLS_FIXTURES) + "/" + c.fixture))
            << c.fixture;
    EXPECT_EQ(FormatMeasurementFile(TMeasurementFileKind::None, Levels, 1, -17, false), "");
    EXPECT_EQ(FormatMemoryFile(TLevelAy(Levels.begin(), Levels.begin() + 2), -20, 1.5),
              ReadFileBytes(std::string(QUIB_TOOLS_FIXTURES) + "/psweep-memory.dat"));

    EXPECT_EQ(MeasurementFileKind("/a/b.dat"), TMeasurementFileKind::Dat);
    EXPECT_EQ(MeasurementFileKind("/a/b.csv"), TMeasurementFileKind::Csv);
    EXPECT_EQ(MeasurementFileKind("/a/b.DAT"), TMeasurementFileKind::None);
    EXPECT_EQ(MeasurementFileKind("/a.dat/b"), TMeasurementFileKind::None);
}

TEST_F(PowerSweepFiles, FilesReadBack) {
    // A memory file into a memory: reference, offset and the points.
    TLevelAy memory;
    float ref = 0, offset = 0;
    ASSERT_TRUE(ParseMemoryFile(FormatMemoryFile(Levels, -20, 1.5), memory, ref, offset));
    EXPECT_EQ(ref, -20);
    EXPECT_EQ(offset, 1.5);
    ASSERT_EQ(memory.size(), 3u);
    EXPECT_EQ(memory[1].Actual, 10.0004);
    EXPECT_EQ(memory[1].Re, -30.5);
    EXPECT_EQ(memory[1].Code, 0) << "a memory keeps no codes";

    // A measurement file into the level table: the count sizes it, the entries up to the last
    // index get their results, the rest of the table keeps its fields.
    TLevelAy table{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}, {16, 17, 18, 19, 20}};
    double refLevel = 0;
    int32_t last = -5;
    ASSERT_TRUE(ParseMeasurementFile(FormatMeasurementFile(TMeasurementFileKind::Dat, Levels, 1, -12.5, false), table,
                                     refLevel, last));
    EXPECT_EQ(refLevel, -12.5);
    EXPECT_EQ(last, 1);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].Re, -20.5);
    EXPECT_EQ(table[1].Im, -1);
    EXPECT_EQ(table[1].Code, 6) << "the code stays";
    EXPECT_EQ(table[2].Re, 14) << "beyond the last index nothing is read";
}

TEST_F(PowerSweepFiles, BrokenFilesChangeNothing) {
    for (const std::string& bytes : {std::string("-17 0 3 1\r\n 1 2 3\r\n"),   // ends early
                                     std::string("-17 0 3 5\r\n"),              // last index beyond count
                                     std::string("-17 0 999999999 0\r\n"),     // absurd count
                                     std::string("abc"), std::string()}) {
        TLevelAy table = Levels;
        double ref = 1;
        int32_t last = 7;
        EXPECT_FALSE(ParseMeasurementFile(bytes, table, ref, last)) << bytes;
        EXPECT_EQ(table.size(), 3u);
        EXPECT_EQ(ref, 1);
        EXPECT_EQ(last, 7);
        TLevelAy memory = Levels;
        float r = 1, o = 2;
        EXPECT_FALSE(ParseMemoryFile(bytes, memory, r, o)) << bytes;
        EXPECT_EQ(memory.size(), 3u);
    }
    // A memory keeps its reference level as a single: one beyond its range is refused rather
    // than kept as infinite, which no file could hold again.
    TLevelAy memory = Levels;
    float r = 1, o = 2;
    EXPECT_FALSE(ParseMemoryFile("-2E+100 0 0 -1\r\n", memory, r, o));
    EXPECT_EQ(r, 1);
}

TEST(PowerSweepPlot, RangesAndCoordinates) {
    const std::array<TLevelAy, 4> noMems{};
    const std::array<float, 4> refs{-17, -17, -17, -17};
    const std::array<bool, 4> none{};
    // Nothing measured, nothing remembered: 0..50 and 0..1, widened by 5 % each side.
    TPlotRanges r = ComputePlotRanges({}, -1, -17, noMems, refs, none, true, std::nullopt);
    EXPECT_DOUBLE_EQ(r.XMin, -2.5);
    EXPECT_DOUBLE_EQ(r.XMax, 52.5);
    EXPECT_DOUBLE_EQ(r.ReMin, -0.05);
    EXPECT_DOUBLE_EQ(r.ReMax, 1.05);

    // Absolute levels: 10 dB below the reference of -17 dBm is -27 dBm; a memory measured with
    // -20 dBm as its reference draws the same attenuation at -30 dBm.
    const TLevelEntry e{0, 10, 10, -5, 0};
    EXPECT_EQ(XValue(e, false, -17), -27);
    EXPECT_EQ(XValue(e, false, -20), -30);
    EXPECT_EQ(XValue(e, true, -20), 10);

    // The measurement spans x over the whole table, results only up to the last one; a shown
    // memory joins in (without its offset), a hidden one does not; a fixed range wins.
    const TLevelAy levels{{0, 0, 0, -1, 0}, {0, 0, 20, -21, 0}, {0, 0, 40, 99, 0}};
    std::array<TLevelAy, 4> mems{};
    mems[1] = {{0, 0, 30, -40, 2}};
    mems[3] = {{0, 0, 90, 500, 0}};
    r = ComputePlotRanges(levels, 1, -17, mems, refs, {false, true, false, false}, true, std::nullopt);
    EXPECT_DOUBLE_EQ(r.XMin, 0 - 2);
    EXPECT_DOUBLE_EQ(r.XMax, 40 + 2);
    EXPECT_DOUBLE_EQ(r.ReMin, -40 - 1.95);
    EXPECT_DOUBLE_EQ(r.ReMax, -1 + 1.95);
    EXPECT_DOUBLE_EQ(r.ImMax, 2 + 0.1);
    r = ComputePlotRanges(levels, 1, -17, mems, refs, {}, true, std::pair{-40.0, 10.0});
    EXPECT_EQ(r.XMin, -40);
    EXPECT_EQ(r.XMax, 10);
}

TEST(PowerSweepPlot, GuideLineFitsAndMemoryOffsets) {
    // Results that fall 1 dB per dB of attenuation from 3: the fixed-slope fit finds them.
    TLevelAy levels;
    for (double a : {0.0, 5.0, 10.0, 20.0}) levels.push_back({0, a, a, 3 - a, 0});
    TGuideFit fit = FitGuideLine(levels, 3, -17, true, -1, 100, true);
    ASSERT_TRUE(fit.Ok) << fit.Status;
    EXPECT_EQ(fit.Expression, "3-1*x");
    EXPECT_EQ(fit.Status, "Fit(x) = 3-1*x  |  max. y-error = +/-0");
    // Only the points in view count; absolute x (reference -17) with a free slope.
    levels[3].Re = 50;
    fit = FitGuideLine(levels, 3, -17, false, -30, -10, false);
    ASSERT_TRUE(fit.Ok) << fit.Status;
    EXPECT_EQ(fit.Expression, "20+1*x");  // re = 3 - a, x = -17 - a
    EXPECT_EQ(FitGuideLine(levels, 3, -17, true, 4, 6, true).Status, "Cannot fit to less than 2 points!");
    EXPECT_EQ(FitGuideLine(levels, 0, -17, true, -1, 100, false).Status, "Cannot fit to less than 2 points!");

    TPowerSweepAnalysis a;
    TPowerSweepAnalysis::TCompileError error;
    ASSERT_TRUE(a.CompileGuide("3-x", error));
    const TLevelAy memory{{0, 0, 0, 1, 0}, {0, 0, 10, -9, 0}, {0, 0, 30, 0, 0}};
    // Two points in view lie 2 below the guide: moved up by 2.
    EXPECT_EQ(MemoryOffsetToGuide(memory, -17, true, -1, 15, a), 2);
    // None in view: the offset stays as it is.
    EXPECT_EQ(MemoryOffsetToGuide(memory, -17, true, 40, 50, a), std::nullopt);
    EXPECT_EQ(MemoryOffsetToGuide({}, -17, true, -1, 15, a), 0);
}

}  // namespace
