// The three-port tools' arithmetic: the balun reductions against the identities of the
// impedance and admittance matrices and against a resistor network worked out by hand, the
// renormalisation, and three two-port files combined into the three-port golden file.
#include "tools/ThreePort.h"

#include "core/ProgramFolder.h"
#include "files/DataFileView.h"
#include "files/TouchstoneWriter.h"
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <string>
#include <unistd.h>

using namespace quib;
using namespace quib::test;
using Cx = std::complex<double>;

namespace {

// Small dense matrices for the expected values, row-major, rows and columns from 0.
template <size_t N>
using TMat = std::array<std::array<Cx, N>, N>;

template <size_t N>
TMat<N> Identity() {
    TMat<N> m{};
    for (size_t i = 0; i < N; ++i) m[i][i] = 1;
    return m;
}

template <size_t N>
TMat<N> Inverse(TMat<N> a) {
    TMat<N> r = Identity<N>();
    for (size_t c = 0; c < N; ++c) {
        size_t pivot = c;
        for (size_t k = c + 1; k < N; ++k)
            if (std::abs(a[k][c]) > std::abs(a[pivot][c])) pivot = k;
        std::swap(a[c], a[pivot]);
        std::swap(r[c], r[pivot]);
        const Cx d = a[c][c];
        for (size_t k = 0; k < N; ++k) {
            a[c][k] /= d;
            r[c][k] /= d;
        }
        for (size_t k = 0; k < N; ++k) {
            if (k == c) continue;
            const Cx f = a[k][c];
            for (size_t j = 0; j < N; ++j) {
                a[k][j] -= f * a[c][j];
                r[k][j] -= f * r[c][j];
            }
        }
    }
    return r;
}

template <size_t N>
TMat<N> Mul(const TMat<N>& a, const TMat<N>& b) {
    TMat<N> r{};
    for (size_t i = 0; i < N; ++i)
        for (size_t j = 0; j < N; ++j)
            for (size_t k = 0; k < N; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

template <size_t N>
TMat<N> Scaled(TMat<N> a, Cx f) {
    for (auto& row : a)
        for (Cx& z : row) z *= f;
    return a;
}

// S of a normalised admittance matrix: (I + y)^-1 (I - y); and of a normalised impedance matrix:
// (z - I)(z + I)^-1.
template <size_t N>
TMat<N> SFromY(const TMat<N>& y) {
    TMat<N> plus = y, minus = Scaled(y, -1);
    for (size_t i = 0; i < N; ++i) {
        plus[i][i] += 1;
        minus[i][i] += 1;
    }
    return Mul(Inverse(plus), minus);
}

template <size_t N>
TMat<N> SFromZ(const TMat<N>& z) {
    TMat<N> plus = z, minus = z;
    for (size_t i = 0; i < N; ++i) {
        plus[i][i] += 1;
        minus[i][i] -= 1;
    }
    return Mul(minus, Inverse(plus));
}

class ThreePort : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = 2;
        Sweep.FStart = 1e6;
        Sweep.FStop = 2e6;
        AllocatePointArrays();
    }
    // The device of admittance matrix Y (siemens) at every point, stored at 50 ohms.
    static void StoreDevice(const TMat<3>& y) {
        const TMat<3> s = SFromY(Scaled(y, 50));
        for (int32_t i = 0; i < Sweep.NumPoints; ++i)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) SetThreePortPoint(i, r + 1, c + 1, {s[r][c].real(), s[r][c].imag()});
    }
    // The reduced two-port as the data spaces hold it at point I, [row][column] from 0.
    static TMat<2> Reduced(int32_t i) {
        auto at = [i](int32_t b) { return Cx(DataSpaceBlock(b)[i].Re, DataSpaceBlock(b)[i].Im); };
        return {{{at(1), at(2)}, {at(0), at(3)}}};
    }
    static void ExpectTwoPort(const TMat<2>& expected, const std::string& what, double tolerance = 1e-9) {
        for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
            const TMat<2> got = Reduced(i);
            for (size_t r = 0; r < 2; ++r)
                for (size_t c = 0; c < 2; ++c)
                    EXPECT_NEAR(std::abs(got[r][c] - expected[r][c]), 0, tolerance)
                        << what << " S" << r + 1 << c + 1 << " got " << got[r][c] << " expected " << expected[r][c];
        }
    }
};

// A device with coupling everywhere (admittances in siemens, not reciprocal).
TMat<3> CoupledDevice() {
    return {{{Cx(0.021, 0.004), Cx(-0.006, 0.001), Cx(-0.003, -0.002)},
             {Cx(-0.005, 0.002), Cx(0.030, -0.010), Cx(-0.008, 0.0)},
             {Cx(-0.002, -0.001), Cx(-0.009, 0.003), Cx(0.025, 0.006)}}};
}

TEST(PortAssignment, TheSixRowsOfTheTable) {
    struct Case {
        bool balancedInputs;
        int32_t item;
        std::array<int32_t, 3> p, labels;
    } cases[] = {
        {false, 0, {1, 2, 3}, {1, 2, 3}}, {false, 1, {2, 1, 3}, {2, 1, 3}}, {false, 2, {3, 1, 2}, {3, 1, 2}},
        {true, 0, {3, 1, 2}, {1, 2, 3}},  {true, 1, {2, 1, 3}, {1, 3, 2}},  {true, 2, {1, 2, 3}, {2, 3, 1}},
    };
    for (const Case& c : cases) {
        const TPortAssignment a = UpdatePortAssignment(c.balancedInputs, c.item);
        EXPECT_EQ((std::array<int32_t, 3>{a.P[1], a.P[2], a.P[3]}), c.p) << c.balancedInputs << c.item;
        EXPECT_EQ(a.Labels, c.labels) << c.balancedInputs << c.item;
    }
}

// Common mode ties the pair together: the pair's admittances add. Differential mode puts the
// pair in series opposition: the impedances of port 2 minus port 3.
TEST_F(ThreePort, ReductionsFollowTheMatrixIdentities) {
    const TMat<3> y = CoupledDevice();
    StoreDevice(y);
    const TPortAssignment outputs = UpdatePortAssignment(false, 0);

    ASSERT_TRUE(ReduceToTwoPort(outputs, true));
    const TMat<2> common{{{y[0][0], y[0][1] + y[0][2]}, {y[1][0] + y[2][0], y[1][1] + y[1][2] + y[2][1] + y[2][2]}}};
    ExpectTwoPort(SFromY(Scaled(common, 50)), "common mode");

    ASSERT_TRUE(ReduceToTwoPort(outputs, false));
    const TMat<3> z = Inverse(y);
    const TMat<2> differential{{{z[0][0], z[0][1] - z[0][2]}, {z[1][0] - z[2][0], z[1][1] - z[1][2] - z[2][1] + z[2][2]}}};
    const TMat<2> expected = SFromZ(Scaled(differential, 1.0 / 50));
    ExpectTwoPort(expected, "differential mode");
    EXPECT_TRUE(Sweep.S2PBufferValid);
    ExpectComplexNear(Sweep.S2PForward[size_t(Sweep.NumPoints)], expected[0][0], 1e-9, "buffer S11");
    ExpectComplexNear(Sweep.S2PReverse[0], expected[0][1], 1e-9, "buffer S12");

    // Balanced inputs: index 1 of the reduction is the output, so the two-port turns round.
    ASSERT_TRUE(ReduceToTwoPort(UpdatePortAssignment(true, 2), false));
    ExpectTwoPort({{{expected[1][1], expected[1][0]}, {expected[0][1], expected[0][0]}}}, "balanced inputs");
}

// Port 1 a matched 50-ohm input, isolated; between ports 2 and 3 a resistor R, and from each of
// them Rg to ground. The pair's differential input is R parallel to 2 Rg, its common-mode input
// Rg / 2, both seen against 50 ohms.
TEST_F(ThreePort, BalunIntoAResistorNetwork) {
    const double r = 100, rg = 200;
    const TMat<3> y{{{1.0 / 50, 0, 0}, {0, 1 / r + 1 / rg, -1 / r}, {0, -1 / r, 1 / r + 1 / rg}}};
    StoreDevice(y);
    const TPortAssignment outputs = UpdatePortAssignment(false, 0);
    ASSERT_TRUE(ReduceToTwoPort(outputs, false));
    const double zd = 1 / (1 / r + 1 / (2 * rg));
    ExpectTwoPort({{{0, 0}, {0, (zd - 50) / (zd + 50)}}}, "differential");
    ASSERT_TRUE(ReduceToTwoPort(outputs, true));
    const double zc = rg / 2;
    ExpectTwoPort({{{0, 0}, {0, (zc - 50) / (zc + 50)}}}, "common");
}

// A single-ended port isolated from the pair keeps its own reflection; nothing is transmitted.
TEST_F(ThreePort, IsolatedSingleEndedPort) {
    TMat<3> y = CoupledDevice();
    y[0][1] = y[0][2] = y[1][0] = y[2][0] = 0;
    StoreDevice(y);
    TComplex s11;
    ASSERT_TRUE(GetThreePortPoint(0, 1, 1, s11));
    for (bool common : {false, true}) {
        ASSERT_TRUE(ReduceToTwoPort(UpdatePortAssignment(false, 0), common));
        ExpectComplexNear(DataSpaceBlock(1)[0], {s11.Re, s11.Im}, 1e-12, common ? "common S11" : "differential S11");
        ExpectComplexNear(DataSpaceBlock(0)[0], {0, 0}, 1e-12, "S21");
        ExpectComplexNear(DataSpaceBlock(2)[0], {0, 0}, 1e-12, "S12");
    }
}

// The reference impedances describe the same device: renormalised to different impedances per
// port, every assignment reduces to what the 50-ohm data reduce to. Each stored port keeps its
// own impedance wherever the assignment puts it.
TEST_F(ThreePort, ReductionIndependentOfTheStoredReferences) {
    StoreDevice(CoupledDevice());
    for (int32_t item = 0; item < 3; ++item) {
        const TPortAssignment a = UpdatePortAssignment(false, item);
        Tools.ThreePortRefImpedance = {50, 50, 50};
        StoreDevice(CoupledDevice());
        ASSERT_TRUE(ReduceToTwoPort(a, false));
        const TMat<2> at50 = Reduced(0);
        ASSERT_TRUE(RenormalizeThreePort({50, 50, 50}, {50, 75, 30}));
        ASSERT_TRUE(ReduceToTwoPort(a, false));
        ExpectTwoPort(at50, "ports item " + std::to_string(item));
    }
}

TEST_F(ThreePort, Renormalisation) {
    // Three matched 50-ohm loads seen from 75 ohms reflect (50 - 75) / (50 + 75).
    StoreDevice({{{1.0 / 50, 0, 0}, {0, 1.0 / 50, 0}, {0, 0, 1.0 / 50}}});
    ASSERT_TRUE(RenormalizeThreePort({50, 50, 50}, {75, 50, 100}));
    TComplex s;
    ASSERT_TRUE(GetThreePortPoint(1, 1, 1, s));
    ExpectComplexNear(s, {-0.2, 0}, 1e-12, "S(1,1)");
    ASSERT_TRUE(GetThreePortPoint(1, 3, 3, s));
    ExpectComplexNear(s, {-1.0 / 3, 0}, 1e-12, "S(3,3)");
    EXPECT_EQ(Tools.ThreePortRefImpedance, (TPortImpedances3{75, 50, 100}));

    // There and back again, and 50 to 50, leave the data as they were.
    StoreDevice(CoupledDevice());
    std::array<TComplex, 9> before;
    for (int k = 0; k < 9; ++k) GetThreePortPoint(0, k / 3 + 1, k % 3 + 1, before[size_t(k)]);
    ASSERT_TRUE(RenormalizeThreePort({50, 50, 50}, {50, 50, 50}));
    ASSERT_TRUE(RenormalizeThreePort({50, 50, 50}, {10, 120, 33}));
    ASSERT_TRUE(RenormalizeThreePort({10, 120, 33}, {50, 50, 50}));
    const char* names[9] = {"S11", "S12", "S13", "S21", "S22", "S23", "S31", "S32", "S33"};
    for (int k = 0; k < 9; ++k) {
        GetThreePortPoint(0, k / 3 + 1, k % 3 + 1, s);
        ExpectComplexNear(s, {before[size_t(k)].Re, before[size_t(k)].Im}, 1e-12, names[k]);
    }

    // A reference that is not positive changes nothing.
    EXPECT_FALSE(RenormalizeThreePort({50, 50, 50}, {50, 0, 50}));
    EXPECT_FALSE(RenormalizeThreePort({-50, 50, 50}, {50, 50, 50}));
    GetThreePortPoint(0, 1, 1, s);
    ExpectComplexNear(s, {before[0].Re, before[0].Im}, 1e-15, "after a refusal");
}

class CombineFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chdir(QUIB_TOOLS_FIXTURES), 0); }
    void TearDown() override { ASSERT_EQ(chdir(ProgramFolder().c_str()), 0); }
};

// The default rows (1 to 2, 1 to 3, 3 to 2): S(1,1) comes from the second file, S(2,2) and
// S(3,3) from the third; the result is the golden three-port file.
TEST_F(CombineFiles, ThreeTwoPortFilesMakeTheGoldenThreePort) {
    Tools.ThreePortRefImpedance = {75, 75, 75};
    std::string error;
    ASSERT_TRUE(CombineTwoPortFiles({{{"1_2.s2p", 0, 1}, {"1_3.s2p", 0, 2}, {"3_2.s2p", 2, 1}}}, error)) << error;
    EXPECT_TRUE(Sweep.S3PBufferValid);
    EXPECT_EQ(Tools.ThreePortRefImpedance, (TPortImpedances3{50, 50, 50}));
    EXPECT_EQ(LastDataFileStatus(), "Import successful, 3 data points read from 3_2.s2p");
    const std::string written = ProgramFolder() + "combined.s3p";
    ASSERT_TRUE(WriteS3PFile(written, "", TouchstoneRI, &error)) << error;
    EXPECT_EQ(ReadFileBytes(written), ReadFileBytes("combined.s3p"));
}

// A row whose two nodes are the same writes every block onto that node's diagonal entry, the
// file's S22 last.
TEST_F(CombineFiles, RowWithEqualNodesEndsWithS22) {
    std::string error;
    ASSERT_TRUE(CombineTwoPortFiles({{{"1_2.s2p", 0, 1}, {"1_3.s2p", 0, 2}, {"3_2.s2p", 1, 1}}}, error)) << error;
    TComplex s;
    ASSERT_TRUE(GetThreePortPoint(0, 2, 2, s));
    ExpectComplexNear(s, {0.34, -0.034}, 1e-12, "S(2,2)");
}

// A file that does not load stops the combination: what data spaces 0..3 held before is never
// taken for a measurement.
TEST_F(CombineFiles, FileThatDoesNotLoadStops) {
    std::string error;
    ASSERT_TRUE(CombineTwoPortFiles({{{"1_2.s2p", 0, 1}, {"1_3.s2p", 0, 2}, {"3_2.s2p", 2, 1}}}, error));
    TComplex s;
    GetThreePortPoint(0, 3, 3, s);
    EXPECT_FALSE(CombineTwoPortFiles({{{"1_2.s2p", 0, 1}, {"missing.s2p", 0, 2}, {"3_2.s2p", 2, 1}}}, error));
    EXPECT_EQ(error, "Error: missing.s2p could not be loaded, no 3-port data combined!");
    EXPECT_FALSE(Sweep.S3PBufferValid);
    TComplex after;
    GetThreePortPoint(0, 3, 3, after);
    EXPECT_EQ(after.Re, s.Re) << "S(3,3) untouched by the stale data";
}

}  // namespace
