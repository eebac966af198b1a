// The matching tool's arithmetic: every L-network variant the solver offers, built from its
// element values, presents each side the conjugate of the other at its frequency; and the
// recalculation of the two-port buffer for new port terminations.
#include "tools/MatchingNetworks.h"

#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <string>

using namespace quib;
using namespace quib::test;
using Cx = std::complex<double>;

namespace {

constexpr double Pi = std::numbers::pi;

// The admittance of a resistance with a parallel capacitance (pF) at angular frequency W.
Cx Admittance(double r, double cpF, double w) { return Cx(1 / r, w * cpF * 1e-12); }

// The series element's impedance and the shunt element's admittance of a variant.
Cx SeriesImpedance(const TLVariant& v, double w) {
    const int32_t bits = v.Kind > 15 ? v.Kind >> 4 : v.Kind;
    return bits & LSeriesL_A ? Cx(0, w * v.Series) : Cx(0, -1 / (w * v.Series));
}
Cx ShuntAdmittance(const TLVariant& v, double w) {
    const int32_t bits = v.Kind > 15 ? v.Kind >> 4 : v.Kind;
    return bits & LShuntL_A ? Cx(0, -1 / (w * v.Shunt)) : Cx(0, w * v.Shunt);
}

TEST(LNetworks, EveryVariantMatchesConjugately) {
    struct Case {
        const char* what;
        double portR, portCpF, deviceR, deviceCpF, fMHz;
        int minimumVariants;
    } cases[] = {
        {"low-ohm device", 50, 0, 10, 0, 100, 2},
        {"high-ohm device", 50, 0, 200, 0, 14, 2},
        {"capacitive device input", 50, 0, 300, 5, 144, 2},
        {"port with capacitance", 75, 12, 20, 0, 50, 2},
        {"negative device capacitance (inductive)", 50, 0, 25, -40, 430, 2},
        {"nearly equal resistances", 50, 0, 50.005, 0, 10, 2},
        {"kilo-ohm device", 50, 0, 4700, 1.5, 3.5, 2},
    };
    for (const Case& c : cases) {
        const double w = 2 * Pi * c.fMHz * 1e6;
        const Cx port = Admittance(c.portR, c.portCpF, w);
        const Cx device = Admittance(c.deviceR, c.deviceCpF, w);
        const TLNetworks networks = SolveLNetworks(c.portCpF, c.portR, c.deviceCpF, c.deviceR, c.fMHz);
        int valid = 0;
        for (size_t k = 0; k < networks.size(); ++k) {
            const TLVariant& v = networks[k];
            if (v.Kind < 0) continue;
            ++valid;
            const bool familyB = k >= 4;
            EXPECT_EQ(familyB, v.Kind > 15) << c.what << " variant " << k;
            EXPECT_GT(v.Series, 0) << c.what;
            EXPECT_GT(v.Shunt, 0) << c.what;
            // The shunt element sits on the near side; through the series element the far side
            // must see its own conjugate.
            const Cx nearSide = (familyB ? device : port) + ShuntAdmittance(v, w);
            const Cx seen = 1.0 / (1.0 / nearSide + SeriesImpedance(v, w));
            const Cx wanted = std::conj(familyB ? port : device);
            EXPECT_NEAR(std::abs(seen - wanted) / std::abs(wanted), 0, 1e-6)
                << c.what << " variant " << k << " seen " << seen << " wanted " << wanted;
        }
        EXPECT_GE(valid, c.minimumVariants) << c.what;
    }
}

// A shunt element can only lower the conductance it sits on as seen through the series element:
// a family whose far side is less conductive than its near side (without susceptances) has no
// solution, all four candidates with error 100; the same pair the other way round has.
TEST(LNetworks, FamilyWithoutSolution) {
    // Near conductance 1/10, far 1/50: D = Gf^2 - Gn Gf < 0.
    const auto family = CalcLNetworkFamily(1.0 / 10, 0, 1.0 / 50, 0);
    for (const TLCandidate& c : family) EXPECT_EQ(c.Error, 100);
    // The same pair the other way round has solutions.
    const auto other = CalcLNetworkFamily(1.0 / 50, 0, 1.0 / 10, 0);
    int solved = 0;
    for (const TLCandidate& c : other) solved += c.Error < 1e-10;
    EXPECT_EQ(solved, 2);
}

TEST(LNetworks, ElementTextsWithPrefixes) {
    EXPECT_EQ(LElementText("Ls = ", 1.23456e-7, "H"), "Ls = 123 nH");
    EXPECT_EQ(LElementText("Cp = ", 4.7e-12, "F"), "Cp = 4.7 pF");
    EXPECT_EQ(LElementText("Lp = ", 2.2e-6, "H"), "Lp = 2.2 \xB5H");
}

class Terminations : public ::testing::Test {
protected:
    // A two-port of N points in the buffer: S11 a 50-ohm match, S22 a given reflection, S21 = S12.
    void Buffer(int32_t n, Cx s22, Cx s21) {
        Sweep.NumPoints = n;
        Sweep.FStart = 10e6;
        Sweep.FStop = 20e6;
        AllocatePointArrays();
        Sweep.S2PForward.assign(2 * size_t(n), TComplex{});
        Sweep.S2PReverse.assign(2 * size_t(n), TComplex{});
        for (size_t i = 0; i < size_t(n); ++i) {
            Sweep.S2PForward[i] = {s21.real(), s21.imag()};
            Sweep.S2PReverse[i] = {s21.real(), s21.imag()};
            Sweep.S2PReverse[size_t(n) + i] = {s22.real(), s22.imag()};
        }
    }
};

TEST_F(Terminations, FiftyOhmsGiveTheBufferBack) {
    Buffer(4, {0.3, -0.2}, {0.5, 0.1});
    ASSERT_TRUE(RecalculateTerminations({50, 0}, {50, 0}));
    for (int32_t i = 0; i < 4; ++i) {
        ExpectComplexNear(DataSpaceBlock(1)[i], {0, 0}, 1e-12, "S11", i);
        ExpectComplexNear(DataSpaceBlock(3)[i], {0.3, -0.2}, 1e-12, "S22", i);
        ExpectComplexNear(DataSpaceBlock(0)[i], {0.5, 0.1}, 1e-12, "S21", i);
    }
}

// An isolated 50-ohm load at port 1 seen from new terminations: S11 = (1 - y) / (1 + y) with the
// normalised admittance y = (1/50 - j w C) R.
TEST_F(Terminations, NewTerminationsRenormaliseEachPort) {
    Buffer(3, {0, 0}, {0, 0});
    struct Case {
        TTermination port1;
        const char* what;
    } cases[] = {
        {{75, 0}, "75 ohms"},
        {{25, 10e-12}, "25 ohms with 10 pF"},
        {{1000, -3e-12}, "1 kohm with a negative capacitance"},
        {{0, 0}, "a short, raised to 1e-10 ohm"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RecalculateTerminations(c.port1, {50, 0}));
        for (int32_t i = 0; i < 3; ++i) {
            const double w = 2 * Pi * Sweep.Frequencies[size_t(i)];
            const Cx y = Cx(1.0 / 50, -w * c.port1.C) * std::max(c.port1.R, 1e-10);
            ExpectComplexNear(DataSpaceBlock(1)[i], (1.0 - y) / (1.0 + y), 1e-9, c.what, i);
            ExpectComplexNear(DataSpaceBlock(0)[i], {0, 0}, 1e-12, c.what, i);
        }
    }
}

TEST_F(Terminations, BufferShorterThanTheSweepChangesNothing) {
    Buffer(3, {0.1, 0}, {0.2, 0});
    Sweep.S2PForward.resize(2);
    DataSpaceBlock(1)[0] = {9, 9};
    EXPECT_FALSE(RecalculateTerminations({75, 0}, {50, 0}));
    EXPECT_EQ(DataSpaceBlock(1)[0].Re, 9);
}

}  // namespace
