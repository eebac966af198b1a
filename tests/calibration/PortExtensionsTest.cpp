#include "calibration/PortExtensions.h"

#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace quib;

TEST(LineCatalogue, RowsAsTheyAreSold) {
    struct Case {
        int index;
        const char* name;
        double z0, vf, k0, k1, k2;
    } cases[] = {
        {0, "Andrew Braided CNT-100", 50, 0.66, 0.352647, 0.691672, 0.001106},
        {22, "Belden 8219    (RG-58A/U)", 53.5, 0.73, 0.104718, 0.398776, 0.005265},
        {62, "Times  LMR-400", 50, 0.85, 0.026405, 0.124805, 0.000187},
        {82, "UTP Category 3", 100, 0.61, 0.247548, 0.683349, 0.083457},
        {86, "Wireman 551 Ladder Line", 400, 0.902, 0.249956, 0.044559, 0.0012},
        {97, "Ideal (lossless) 50 ohm", 50, 0.66, 0, 0, 0},
        {98, "Ideal (lossless) 75 ohm", 75, 0.66, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TLineCatalogueEntry& row = LineCatalogue[c.index];
        EXPECT_STREQ(row.Name, c.name);
        EXPECT_EQ(row.Z0, c.z0) << c.name;
        EXPECT_EQ(row.VF, c.vf) << c.name;
        EXPECT_EQ(row.K0, c.k0) << c.name;
        EXPECT_EQ(row.K1, c.k1) << c.name;
        EXPECT_EQ(row.K2, c.k2) << c.name;
    }
    EXPECT_STREQ(LineCatalogue[UserSpecifiedLine].Name, "User specified");
    EXPECT_STREQ(LineCatalogue[1].Name, "Andrew Braided CNT-195");
    EXPECT_STREQ(LineCatalogue[96].Name, "Generic 600 ohm Open");

    // Every line is a physical one: a name of its own, a positive impedance, a wave slower than
    // light and no loss that shrinks with frequency.
    std::set<std::string> names;
    for (const TLineCatalogueEntry& row : LineCatalogue) {
        EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
        EXPECT_GT(row.Z0, 0) << row.Name;
        EXPECT_GT(row.VF, 0) << row.Name;
        EXPECT_LE(row.VF, 1) << row.Name;
        EXPECT_GE(row.K0, 0) << row.Name;
        EXPECT_GE(row.K1, 0) << row.Name;
        EXPECT_GE(row.K2, 0) << row.Name;
    }
}

TEST(LineLosses, CoefficientsAndLineModelConvertBothWays) {
    // 1 dB per 100 ft of dc loss on a 50 ohm line is 50 LossConst ohm per metre.
    EXPECT_EQ(FormatG8(LineRdcFromK0(1, 50)), "0.37772065");
    EXPECT_DOUBLE_EQ(LineK0FromRdc(LineRdcFromK0(1, 50), 50), 1);
    struct Case {
        double k, z0;
    } cases[] = {{0.352647, 50}, {0.0012, 400}, {0.683349, 100}, {0.005265, 53.5}};
    for (const auto& c : cases) {
        EXPECT_NEAR(LineK0FromRdc(LineRdcFromK0(c.k, c.z0), c.z0), c.k, 1e-15);
        EXPECT_NEAR(LineK1FromRskin(LineRskinFromK1(c.k, c.z0), c.z0), c.k, 1e-15);
        EXPECT_NEAR(LineK2FromGac(LineGacFromK2(c.k, c.z0), c.z0), c.k, 1e-15);
    }
    // The skin term is per sqrt(Hz) while k1 is per sqrt(MHz); the dielectric term per Hz.
    EXPECT_DOUBLE_EQ(LineRskinFromK1(1, 50), LineRdcFromK0(1, 50) / 1000);
    EXPECT_DOUBLE_EQ(LineGacFromK2(1, 50), LossConst * 1e-6 / 50);
    EXPECT_DOUBLE_EQ(LossConst, std::log(10.0) / 304.8);
}

TEST(PortExtLabel, ModeAndDirection) {
    struct Case {
        int mode;
        bool embed;
        std::string label;
    } cases[] = {
        {0, false, "Dly"}, {0, true, "Dly"},  {1, false, "dTL"},   {1, true, "eTL"},   {2, false, "dmb"},
        {3, true, "emb"},  {99, true, "emb"}, {100, false, "old"}, {-1, false, "old"},
    };
    for (const auto& c : cases) {
        Calibration.PortExtMode = c.mode;
        Calibration.PortExtEmbed = c.embed;
        std::string text = "old";
        GetPortExtLabel(text);
        EXPECT_EQ(text, c.label) << c.mode;
    }
}

TEST(DelayLength, FourDigitsWithPrefix) {
    EXPECT_EQ(DelayLengthText(100e-12, 0.5), "= 14.99 mm");
    EXPECT_EQ(DelayLengthText(1e-9, 0.7), "= 209.9 mm");
    EXPECT_EQ(DelayLengthText(-1e-6, 1), "= -299.8 m");
    EXPECT_EQ(DelayLengthText(0, 0.7), "= 0 m");
}

TEST(UnitFactors, OutsideTheTableTheFirstUnit) {
    EXPECT_EQ(PortTimeUnitFactor(1), 1e-9);
    EXPECT_EQ(PortTimeUnitFactor(9), 1e-12);
    EXPECT_EQ(LineLengthUnitFactor(5), 0.3048);
    EXPECT_EQ(LineLengthUnitFactor(-1), 1e-6);
}

TEST(CopyDisplayToS2PBuffer, BlocksIntoBothHalves) {
    constexpr int N = 3;
    Sweep.NumPoints = N;
    Sweep.DataSpaces.assign(99 * N, TComplex{});
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < N; ++i) Sweep.DataSpaces[b * N + i] = {double(b), double(i)};
    Sweep.S2PForward.assign(2 * N, TComplex{9, 9});
    Sweep.S2PReverse.assign(2 * N - 1, TComplex{9, 9});  // one short: the last point stays out
    CopyDisplayToS2PBuffer();
    for (int i = 0; i < N; ++i) {
        EXPECT_EQ(Sweep.S2PForward[i].Re, 0);
        EXPECT_EQ(Sweep.S2PForward[N + i].Re, 1);
        EXPECT_EQ(Sweep.S2PForward[N + i].Im, i);
        EXPECT_EQ(Sweep.S2PReverse[i].Re, 2);
    }
    EXPECT_EQ(Sweep.S2PReverse[N].Re, 3);
    EXPECT_EQ(Sweep.S2PReverse[N + 1].Re, 3);
}

TEST(WheelStepValue, StepsAndSnapsToZero) {
    EXPECT_EQ(WheelStepValue(50, 1, false, 1e-6), 49);
    EXPECT_EQ(WheelStepValue(0.5, 1, false, 1e-10), -0.5);
    EXPECT_EQ(WheelStepValue(0.1 + 0.2, 0.3, false, 1e-6), 0);  // not 5.55e-17
    EXPECT_EQ(WheelStepValue(-0.01, 0.01, true, 1e-16), 0);
    EXPECT_EQ(WheelStepValue(1, 100, true, 1e-6), 101);
}
