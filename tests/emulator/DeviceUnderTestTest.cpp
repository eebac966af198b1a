// What is connected to the emulated analyzer: Touchstone files, the standards, the demo filter.
#include "emulator/model/DeviceUnderTest.h"

#include "tests/support/TestFiles.h"

#include "core/ProgramFolder.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quib;
using quib::test::ExpectComplexNear;

namespace {

TPhasor Deg(double magnitude, double degrees) { return std::polar(magnitude, degrees * std::numbers::pi / 180); }

TEST(Touchstone, ReadsEveryFormatUnitAndReference) {
    struct Case {
        const char* name;
        int ports;
        const char* text;
        double hz;
        TSParameters first;
    } cases[] = {
        {"defaults: GHz, magnitude and angle", 1, "# S\n1.5 0.5 90\n", 1.5e9, {Deg(0.5, 90), 0, 0, 0}},
        {"real and imaginary in Hz", 1, "! comment\n#  hz s ri r 50 \n1000 0.25 -0.5 ! tail\n", 1000,
         {{0.25, -0.5}, 0, 0, 0}},
        {"decibels in kHz", 1, "# KHZ S DB R 50\n2 -6.020599913279624 180\n", 2000, {Deg(0.5, 180), 0, 0, 0}},
        {"75 ohms: a matched 75-ohm load is 0.2 against 50", 1, "# MHz S RI R 75\n1 0 0\n", 1e6, {{0.2, 0}, 0, 0, 0}},
        {"two-port order S11 S21 S12 S22", 2, "# MHz S RI\n10 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8\n", 10e6,
         {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.7, 0.8}}},
        {"a thru stays a thru against any reference", 2, "# MHz S RI R 75\n1 0 0 1 0 1 0 0 0\n", 1e6,
         {0, 1.0, 1.0, 0}},
        {"75 ohms: a 75-ohm resistor in series", 2, "# MHz S RI R 75\n1 0.3333333333333333 0 0.6666666666666666 0 "
                                                   "0.6666666666666666 0 0.3333333333333333 0\n", 1e6,
         {3.0 / 7, 4.0 / 7, 4.0 / 7, 3.0 / 7}},  // 75 / (75 + 100) and 100 / (75 + 100)
        {"a point may span lines", 2, "# MHz S RI\n10 0.1 0.2\n 0.3 0.4 0.5 0.6\n0.7 0.8\n", 10e6,
         {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.7, 0.8}}},
    };
    for (const Case& c : cases) {
        TTouchstone t;
        std::string error;
        ASSERT_TRUE(ParseTouchstone(c.text, c.ports, t, error)) << c.name << ": " << error;
        ASSERT_EQ(t.Points.size(), 1u) << c.name;
        EXPECT_EQ(t.Ports, c.ports);
        EXPECT_DOUBLE_EQ(t.Frequencies[0], c.hz) << c.name;
        ExpectComplexNear(t.Points[0].S11, c.first.S11, 1e-9, c.name);
        ExpectComplexNear(t.Points[0].S21, c.first.S21, 1e-9, c.name);
        ExpectComplexNear(t.Points[0].S12, c.first.S12, 1e-9, c.name);
        ExpectComplexNear(t.Points[0].S22, c.first.S22, 1e-9, c.name);
    }
}

TEST(Touchstone, TwoPortNoiseDataIsSkipped) {
    TTouchstone t;
    std::string error;
    ASSERT_TRUE(ParseTouchstone("# GHz S MA\n1 .9 0 .1 0 .1 0 .9 0\n2 .8 0 .2 0 .2 0 .8 0\n"
                                "! noise parameters\n1 2.5 0.3 45 0.2\n2 2.7 0.35 50 0.25\n",
                                2, t, error))
        << error;
    EXPECT_EQ(t.Points.size(), 2u);
}

TEST(Touchstone, RefusesWhatItCannotRead) {
    struct Case {
        const char* text;
        int ports;
        const char* says;
    } cases[] = {
        {"# MHz Y RI\n1 0 0\n", 1, "only S-parameters"},
        {"# MHz S XY\n1 0 0\n", 1, "unknown option"},
        {"# MHz S RI R -5\n1 0 0\n", 1, "reference impedance"},
        {"[Version] 2.0\n", 2, "keywords"},
        {"# MHz S RI\n1 0 zero\n", 1, "no number"},
        {"# MHz S RI\n1 0 0\n2 0\n", 1, "incomplete"},
        {"# MHz S RI\n2 0 0\n1 0 0\n", 1, "do not rise"},
        {"# MHz S RI\n-1 0 0\n", 1, "out of range"},
        {"! nothing\n", 1, "no points"},
        {"# MHz S RI\n1 0 0\n", 3, "one- and two-port"},
    };
    for (const Case& c : cases) {
        TTouchstone t;
        std::string error;
        EXPECT_FALSE(ParseTouchstone(c.text, c.ports, t, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(Touchstone, InterpolatesBetweenPointsAndHoldsTheEnds) {
    TTouchstone t;
    std::string error;
    ASSERT_TRUE(ParseTouchstone("# Hz S RI\n100 1 0\n200 0 1\n", 1, t, error));
    ExpectComplexNear(InterpolateTouchstone(t, 150).S11, {0.5, 0.5}, 1e-9, "midway");
    ExpectComplexNear(InterpolateTouchstone(t, 175).S11, {0.25, 0.75}, 1e-9, "three quarters");
    ExpectComplexNear(InterpolateTouchstone(t, 10).S11, {1, 0}, 1e-9, "below");
    ExpectComplexNear(InterpolateTouchstone(t, 1e9).S11, {0, 1}, 1e-9, "above");
}

TEST(DeviceUnderTest, TheConfigurationChoosesWhatIsConnected) {
    const std::string onePort = ProgramFolder() + "dut.s1p";
    test::WriteFileBytes(onePort, "# Hz S RI\n100 0.5 0\n");
    struct Case {
        TDutKind kind;
        std::string file;
        TSParameters expected;
        bool problem;
    } cases[] = {
        {TDutKind::Open, "", {1.0, 0, 0, 1.0}, false},
        {TDutKind::Short, "", {-1.0, 0, 0, -1.0}, false},
        {TDutKind::Load, "", {0, 0, 0, 0}, false},
        {TDutKind::Thru, "", {0, 1.0, 1.0, 0}, false},
        {TDutKind::File, onePort, {0.5, 0, 0, 1.0}, false},  // port 2 stays open
        {TDutKind::File, ProgramFolder() + "missing.s2p", {1.0, 0, 0, 1.0}, true},  // nothing connected
    };
    for (const Case& c : cases) {
        TEmulatorConfig config;
        config.Dut = c.kind;
        config.DutFile = c.file;
        const auto dut = TDeviceUnderTest::FromConfig(config);
        const TSParameters s = dut->At(100);
        ExpectComplexNear(s.S11, c.expected.S11, 1e-9, c.file);
        ExpectComplexNear(s.S21, c.expected.S21, 1e-9, c.file);
        ExpectComplexNear(s.S12, c.expected.S12, 1e-9, c.file);
        ExpectComplexNear(s.S22, c.expected.S22, 1e-9, c.file);
        EXPECT_EQ(!dut->Problem().empty(), c.problem) << dut->Problem();
    }
}

TEST(DeviceUnderTest, TheDemoIsAPassiveBandPass) {
    auto db = [](TPhasor z) { return 20 * std::log10(std::abs(z)); };
    const TSParameters centre = DemoBandPass(14.1e6);
    EXPECT_GT(db(centre.S21), -1.5) << "insertion loss";
    EXPECT_LT(db(centre.S11), -10) << "matched in its pass band";
    // Deep in the stop band at 5 MHz, where the host's audio setup expects no transmission.
    EXPECT_LT(db(DemoBandPass(5e6).S21), -100);
    EXPECT_GT(std::abs(DemoBandPass(5e6).S11), 0.99);
    EXPECT_LT(db(DemoBandPass(30e6).S21), -60);
    for (double hz = 1e5; hz < 2e8; hz *= 1.1) {
        const TSParameters s = DemoBandPass(hz);
        ExpectComplexNear(s.S21, s.S12, 1e-9, "reciprocal");
        EXPECT_LE(std::norm(s.S11) + std::norm(s.S21), 1 + 1e-12) << hz;
    }
}

}  // namespace
