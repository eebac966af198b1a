#include "calibration/SlidingLoad.h"

#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

using namespace quib;
using namespace quib::test;

namespace {

TComplexArray OnCircle(TComplex centre, double radius, std::initializer_list<double> degrees) {
    TComplexArray points;
    for (double a : degrees)
        points.push_back({centre.Re + radius * std::cos(a * M_PI / 180), centre.Im + radius * std::sin(a * M_PI / 180)});
    return points;
}

TEST(FitCircle, ThreePositionsOnACircleGiveItExactly) {
    const TComplexArray p = OnCircle({0.02, 0.01}, 0.1, {10, 130, 250});
    const TCircleFit fit = FitCircle(p.data(), p.size());
    EXPECT_NEAR(fit.Centre.Re, 0.02, 1e-12);
    EXPECT_NEAR(fit.Centre.Im, 0.01, 1e-12);
    EXPECT_NEAR(fit.Radius, 0.1, 1e-12);
    EXPECT_NEAR(fit.RmsError, 0, 1e-12);
}

// A slider moves the load's reflection along an arc, not around the whole circle, and the
// readings are noisy: the centre still comes out close, and the rms error shows the noise.
TEST(FitCircle, NoisyPositionsOnAnArc) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1e-4);
    TComplexArray p = OnCircle({-0.03, 0.015}, 0.05, {0, 20, 40, 60, 80, 100, 120, 140});
    for (TComplex& z : p) {
        z.Re += noise(random);
        z.Im += noise(random);
    }
    const TCircleFit fit = FitCircle(p.data(), p.size());
    EXPECT_NEAR(fit.Centre.Re, -0.03, 1e-3);
    EXPECT_NEAR(fit.Centre.Im, 0.015, 1e-3);
    EXPECT_NEAR(fit.Radius, 0.05, 1e-3);
    EXPECT_GT(fit.RmsError, 1e-5);
    EXPECT_LT(fit.RmsError, 3e-4);
}

// The fit runs after every position: too few points or points on a line must not fail.
TEST(FitCircle, DegenerateSetsGiveTheMean) {
    struct Case {
        TComplexArray points;
        TComplex centre;
        double radius;
    } cases[] = {
        {{}, {0, 0}, 0},
        {{{0.3, 0.1}}, {0.3, 0.1}, 0},
        {{{0.1, 0}, {0.3, 0}}, {0.2, 0}, 0.1},
        {{{0, 0}, {0.1, 0.1}, {0.2, 0.2}}, {0.1, 0.1}, std::sqrt(2 * 0.01 * 2 / 3)},
        {{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}, {0.5, 0.5}, 0},
    };
    for (const Case& c : cases) {
        const TCircleFit fit = FitCircle(c.points.data(), c.points.size());
        EXPECT_TRUE(std::isfinite(fit.Centre.Re) && std::isfinite(fit.Radius) && std::isfinite(fit.RmsError));
        EXPECT_NEAR(fit.Centre.Re, c.centre.Re, 1e-12) << c.points.size();
        EXPECT_NEAR(fit.Centre.Im, c.centre.Im, 1e-12) << c.points.size();
        EXPECT_NEAR(fit.Radius, c.radius, 1e-12) << c.points.size();
    }
}

class SlidingLoad : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = 3;
        Sweep.SweepType = 1;
        Sweep.Frequencies = {1e6, 50.5e6, 100e6};
        Sweep.DataSpaces.assign(size_t(99) * 3, TComplex{});
        // Three positions per point on circles around (0.01 k, -0.02).
        for (double a : {0.0, 120.0, 240.0}) {
            TComplexArray position;
            for (int k = 0; k < 3; ++k) position.push_back(OnCircle({0.01 * k, -0.02}, 0.1, {a + 7 * k})[0]);
            Calibration.SlidingLoadData[0].push_back(position);
        }
        Calibration.SlidingLoadData[1] = {Calibration.SlidingLoadData[0][0]};
    }
    void TearDown() override {
        std::filesystem::remove(ProgramFolder() + "slide.sld");
        for (int k = 0; k < 3; ++k) std::filesystem::remove(ProgramFolder() + "a_fwd_" + std::to_string(k) + ".s1p");
    }
};

TEST_F(SlidingLoad, FitAllAndTheMemories) {
    FitAll(0);
    ASSERT_EQ(Calibration.SlidingLoadCentre.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(Calibration.SlidingLoadCentre[k].Re, 0.01 * double(k), 1e-12);
        EXPECT_NEAR(Calibration.SlidingLoadCentre[k].Im, -0.02, 1e-12);
        EXPECT_NEAR(Calibration.SlidingLoadRadius[k], 0.1, 1e-12);
    }
    CopySlidingLoadToMemories();
    EXPECT_NEAR(Sweep.DataSpaces[85 * 3 + 2].Re, 0.02, 1e-12);   // memory 8: the centre
    EXPECT_NEAR(Sweep.DataSpaces[86 * 3 + 1].Re, 0.1, 1e-12);    // memory 9: the radius
    EXPECT_NEAR(Sweep.DataSpaces[87 * 3 + 1].Re, 0, 1e-12);      // memory 10: the error
}

TEST_F(SlidingLoad, ApplyNeedsThreePositions) {
    EXPECT_EQ(SlidingLoadShortfall(0), "");
    EXPECT_EQ(SlidingLoadShortfall(1), "Not enough measurements (n=1<3)!");
    Calibration.SlidingLoadData[0].pop_back();
    EXPECT_EQ(SlidingLoadShortfall(0), "Not enough measurements (n=2<3)!");
}

TEST_F(SlidingLoad, ApplyMakesTheCentresTheLoad) {
    struct Case {
        bool testSet;
        uint32_t reverseMeasured;
    } cases[] = {{true, 0}, {false, CalLoad}};  // forward only: the reverse direction gets them too
    for (const Case& c : cases) {
        Calibration.MeasuredStandards = {CalShort | CalOpen, 0, 0, 0};
        Calibration.CalStatus = {0, 0, 0, 0};
        Calibration.MeasLoad = {};
        App.InstrumentType = 3;
        App.TestSetAvailable = c.testSet;
        FitAll(0);
        ApplySlidingLoad(0);
        EXPECT_EQ(Calibration.MeasuredStandards[0], CalReflect);
        EXPECT_EQ(Calibration.CalStatus[0], CalReflect) << "the reflect terms are in use";
        ASSERT_EQ(Calibration.MeasLoad[0].size(), 3u);
        EXPECT_NEAR(Calibration.MeasLoad[0][1].Re, 0.01, 1e-12);
        EXPECT_EQ(Calibration.MeasuredStandards[2], c.reverseMeasured) << c.testSet;
        EXPECT_EQ(Calibration.MeasLoad[2].size(), c.testSet ? 0u : 3u);
    }
}

TEST_F(SlidingLoad, SLDFileRoundTrip) {
    const std::string file = ProgramFolder() + "slide.sld";
    ASSERT_TRUE(SaveSLDFile(file));
    const std::string text = ReadFileBytes(file);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "3 1 3 1  1.00000000000000E+0006  1.00000000000000E+0008");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 3 * 3 + 1 * 3);
    const auto saved = Calibration.SlidingLoadData;
    Calibration.SlidingLoadData = {};
    const TSLDLoad load = LoadSLDFile(file, TSLDCheck::Full);
    EXPECT_TRUE(load.Accepted);
    ASSERT_EQ(Calibration.SlidingLoadData[0].size(), 3u);
    ASSERT_EQ(Calibration.SlidingLoadData[1].size(), 1u);
    for (size_t p = 0; p < 3; ++p)
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(Calibration.SlidingLoadData[0][p][k].Re, saved[0][p][k].Re, 1e-14);
            EXPECT_NEAR(Calibration.SlidingLoadData[0][p][k].Im, saved[0][p][k].Im, 1e-14);
        }
    EXPECT_NEAR(Calibration.SlidingLoadCentre[2].Re, 0.02, 1e-12) << "fitted on loading";
}

// The file's frequencies are 15 digits: the sweep's own, written and read back, must still be
// taken, or the program's autosave would throw the positions away at the next opening.
TEST_F(SlidingLoad, OwnAutosaveIsTakenAgain) {
    Sweep.Frequencies = {1.0 / 3.0 * 1e6, 50.5e6, 2.0 / 3.0 * 1e8};
    const std::string file = ProgramFolder() + "slide.sld";
    ASSERT_TRUE(SaveSLDFile(file));
    EXPECT_TRUE(LoadSLDFile(file, TSLDCheck::Full).Accepted);
}

TEST_F(SlidingLoad, AnotherFrameIsRefused) {
    const std::string file = ProgramFolder() + "slide.sld";
    ASSERT_TRUE(SaveSLDFile(file));
    Sweep.Frequencies.back() = 200e6;
    TSLDLoad load = LoadSLDFile(file, TSLDCheck::Full);
    EXPECT_FALSE(load.Accepted);
    EXPECT_EQ(load.Mismatch,
              "Framedata does not match!\rnumber of points must be 3\rFrequency grid must be LIN\rStart frequency must be "
              "0.001GHz\rStop frequency must be 0.1GHz");
    EXPECT_TRUE(Calibration.SlidingLoadData[0].empty()) << "the current port's positions are cleared";
    EXPECT_EQ(Calibration.SlidingLoadData[1].size(), 1u);

    // A dropped file compares points and grid only: the frequencies may differ.
    EXPECT_TRUE(LoadSLDFile(file, TSLDCheck::GridOnly).Accepted);
    Sweep.SweepType = 2;
    load = LoadSLDFile(file, TSLDCheck::GridOnly);
    EXPECT_EQ(load.Mismatch, "Framedata does not match!\rnumber of points must be 3\rFrequency grid must be LIN");
    EXPECT_EQ(Calibration.SlidingLoadData[0].size(), 3u) << "a dropped file keeps the positions";

    EXPECT_FALSE(LoadSLDFile(ProgramFolder() + "missing.sld", TSLDCheck::Full).Read);
    // A damaged header with an absurd count is refused, not allocated.
    WriteFileBytes(file, "3 2 999999999 0 1 2\r\n");
    EXPECT_FALSE(LoadSLDFile(file, TSLDCheck::GridOnly).Accepted);
}

TEST_F(SlidingLoad, OnePortFilesPerPosition) {
    Calibration.SlidingLoadPort = 0;
    ASSERT_TRUE(SaveSlidingLoadS1P(ProgramFolder() + "a.s1p"));
    for (int k = 0; k < 3; ++k) {
        const std::string text = ReadFileBytes(ProgramFolder() + "a_fwd_" + std::to_string(k) + ".s1p");
        EXPECT_EQ(text.rfind("! sliding load measurement\r\n# MHz S RI R 50\r\n 1.00000000000000E+0000 ", 0), 0u) << k;
    }
}

}  // namespace
