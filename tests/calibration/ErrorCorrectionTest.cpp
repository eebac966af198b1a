#include "calibration/ErrorCorrection.h"

#include "calibration/CalKitModel.h"
#include "calibration/OnePortTerms.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/CalibrationViews.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/ErrorBox.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr double Pi = std::numbers::pi;

// A perfect instrument: A = 1, B = C = 0, as the ideal short, open and load readings give.
const TPortErrors Ideal{0.0, 1.0, 0.0, 0.0, 1.0, 0.0};

class Correction : public ::testing::Test {
protected:
    void SetUp() override {
        SizeCalibrationArrays(Points);
        Sweep.Frequencies.assign(Points, 0);
        for (int32_t i = 0; i < Points; ++i) Sweep.Frequencies[i] = 1e6 + 50e6 * i;
    }
    static constexpr int32_t Points = 7;
};

}  // namespace

TEST_F(Correction, IdealTermsGiveTheReadingBack) {
    const TCx readings[] = {{0.3, -0.4}, {-1, 0}, {1, 0}, {0, 0}, {2.5, 7}};
    for (int32_t slot = 0; slot < 4; ++slot) InstallOnePort(slot, 2, Ideal);
    for (TCx m : readings) {
        TComplex g{9, 9}, raw{9, 9}, es{9, 9}, n{9, 9};
        CorrectOnePort(ToT(m), 2, g);
        ExpectComplexNear(g, m, 1e-15, "corrected", 2);
        UncorrectOnePort(g, 2, 0, raw);
        ExpectComplexNear(raw, m, 1e-15, "uncorrected", 2);
        NormalizeReflection(ToT(m), 2, 1, n);
        ExpectComplexNear(n, m, 1e-15, "normalised", 2);
        CalcSourceMatchNeg(2, 3, es);
        ExpectComplexNear(es, 0, 0, "source match", 2);
    }
}

TEST_F(Correction, OnePortRemovesAKnownErrorBoxInEverySlot) {
    // Reflections across the chart, each seen through a different point's error box; the
    // slot is the one MeasDirection names (the master slots when raised by one).
    const TCx reflections[] = {{-1, 0}, {1, 0}, {0, 0}, std::polar(0.7, 2.0), std::polar(0.05, -1.0),
                               std::polar(0.99, -3.0), {0.2, 0.1}};
    for (int32_t slot = 0; slot < 4; ++slot) {
        Sweep.MeasDirection = slot;
        for (int32_t i = 0; i < Points; ++i) {
            const TPortErrors e = slot < 2 ? ForwardErrors(i + slot) : ReverseErrors(i + slot);
            InstallOnePort(slot, i, e);
            const TCx m = MeasureReflection(e, reflections[i]);
            TComplex g, raw, n, es;
            CorrectOnePort(ToT(m), i, g);
            ExpectComplexNear(g, reflections[i], 1e-12, "corrected", i);
            UncorrectOnePort(ToT(reflections[i]), i, slot, raw);
            ExpectComplexNear(raw, m, 1e-12, "uncorrected", i);
            NormalizeReflection(ToT(m), i, slot, n);
            ExpectComplexNear(n, (m - e.Ed) / e.Er, 1e-12, "normalised", i);
            CalcSourceMatchNeg(i, slot, es);
            ExpectComplexNear(es, e.Es, 1e-12, "source match", i);
        }
    }
}

TEST_F(Correction, RefusedDivisionGivesTheNumerator) {
    // C M - 1 beyond 1e100: the division is refused and B - A M comes back.
    Calibration.OnePortA[0][0] = {2, 0};
    Calibration.OnePortB[0][0] = {1, 1};
    Calibration.OnePortC[0][0] = {1e101, 0};
    TComplex g;
    CorrectOnePort({1, 0}, 0, g);
    EXPECT_EQ(g.Re, -1);
    EXPECT_EQ(g.Im, 1);
}

TEST_F(Correction, PointsOutsideTheTermsPassTheReadingThrough) {
    TComplex g{9, 9};
    CorrectOnePort({0.25, 0.5}, Points, g);
    EXPECT_EQ(g.Re, 0.25);
    EXPECT_EQ(g.Im, 0.5);
    Sweep.MeasDirection = 4;  // no such slot
    CorrectOnePort({0.5, 0.25}, 0, g);
    EXPECT_EQ(g.Re, 0.5);
}

TEST_F(Correction, TwelveTermWithIdealTermsGivesTheRawReadings) {
    Calibration.CalStandardModel = 1;  // ideal thru
    for (int32_t i = 0; i < Points; ++i) {
        InstallTwoPortCalibration(i, Ideal, Ideal, 1.0, 0.0);
        const TTwoPort dut = SampleDevice(i);
        Sweep.MeasS[0][i] = ToT(dut.S21);
        Sweep.MeasS[1][i] = ToT(dut.S11);
        Sweep.MeasS[2][i] = ToT(dut.S12);
        Sweep.MeasS[3][i] = ToT(dut.S22);
    }
    Calibration.CalStatus = {0x3F, 0, 0x3F, 0};
    Correct12TermAll();
    for (int32_t i = 0; i < Points; ++i)
        for (int32_t s = 0; s < 4; ++s)
            ExpectComplexNear(Calibration.UndeembeddedS[s][i], ToC(Sweep.MeasS[s][i]), 1e-15, "S", i);
}

TEST_F(Correction, TwelveTermRemovesAKnownErrorBox) {
    // A lossy, delayed thru standard; error boxes and the device change from point to point;
    // isolation in both directions. The terms come once from the current slots and once from
    // the master slots (isolation then from the stored master status).
    Calibration.CalStandardModel = 0;
    Calibration.CalTThru = 0.93;
    Calibration.CalDelThru = 35e-12;
    struct Case { int32_t fwdSlot, revSlot; std::array<uint32_t, 4> status; std::array<uint32_t, 2> master; } cases[] = {
        {0, 2, {0x3F, 0, 0x3F, 0}, {0, 0}},
        {1, 3, {0, 0x3F, 0, 0x3F}, {0x3F, 0x3F}},
    };
    for (const Case& c : cases) {
        SetUp();
        Calibration.CalStatus = c.status;
        Calibration.MasterCalStoredStatus = c.master;
        Calibration.CalSourceSlots = {c.fwdSlot, c.fwdSlot, c.fwdSlot, c.revSlot, c.revSlot, c.revSlot};
        for (int32_t i = 0; i < Points; ++i) {
            const TCx t = 0.93 * std::polar(1.0, -2 * Pi * Sweep.Frequencies[i] * 35e-12);
            InstallTwoPortCalibration(i, ForwardErrors(i), ReverseErrors(i), t, 0.0, c.fwdSlot, c.revSlot);
            const TRawReadings raw = MeasureThroughErrorBox(ForwardErrors(i), ReverseErrors(i), SampleDevice(i));
            Sweep.MeasS[0][i] = ToT(raw.S21);
            Sweep.MeasS[1][i] = ToT(raw.S11);
            Sweep.MeasS[2][i] = ToT(raw.S12);
            Sweep.MeasS[3][i] = ToT(raw.S22);
        }
        Correct12TermAll();
        for (int32_t i = 0; i < Points; ++i) {
            const TTwoPort dut = SampleDevice(i);
            ExpectComplexNear(Calibration.UndeembeddedS[0][i], dut.S21, 1e-12, "S21", i);
            ExpectComplexNear(Calibration.UndeembeddedS[1][i], dut.S11, 1e-12, "S11", i);
            ExpectComplexNear(Calibration.UndeembeddedS[2][i], dut.S12, 1e-12, "S12", i);
            ExpectComplexNear(Calibration.UndeembeddedS[3][i], dut.S22, 1e-12, "S22", i);
        }
    }
}

TEST_F(Correction, IsolationFromTheStatusWordsNotFromTheSourceSlots) {
    // Ideal terms and a thru reading of 1: S21 = (reading - iso) / (1 - iso). The forward
    // isolation comes from slot 0 when its status has the bit, else from slot 1 when the stored
    // master status has it, else there is none, whatever CalSourceSlots say.
    Calibration.CalStandardModel = 1;
    struct Case { uint32_t current, master; double iso; } cases[] = {
        {0x3F, 0x3F, 0.1},  // current wins
        {0x37, 0x3F, 0.2},  // master
        {0x37, 0x37, 0.0},  // none
        {0x3F, 0x00, 0.1},
    };
    for (const Case& c : cases) {
        SetUp();
        for (int32_t slot = 0; slot < 4; ++slot) {
            InstallOnePort(slot, 0, Ideal);
            Calibration.MeasThru[slot][0] = {1, 0};
        }
        Calibration.MeasIsolation[0][0] = {0.1, 0};
        Calibration.MeasIsolation[1][0] = {0.2, 0};
        Calibration.CalStatus = {c.current, 0, 0x37, 0};
        Calibration.MasterCalStoredStatus = {c.master, 0};
        Calibration.CalSourceSlots = {1, 1, 1, 2, 2, 2};
        Sweep.MeasS[0][0] = {0.6, 0};
        Correct12Term(0);
        ExpectComplexNear(Calibration.UndeembeddedS[0][0], (0.6 - c.iso) / (1 - c.iso), 1e-15, "S21", 0);
    }
}

TEST_F(Correction, TwelveTermIndicatorAtTheFirstAndLastPoint) {
    TRecordingCalibrationView view;
    Correct12TermAll();
    Sweep.NumPoints = 1;
    Correct12Term(0);
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"12 on", "12 off", "12 on", "12 off"}));
}

TEST_F(Correction, LoadMatchFromTheThruMatchReading) {
    // The thru-match reading corrected and moved back through the thru is the far port's load
    // match, for the thru of the kit model.
    Calibration.CalStandardModel = 0;
    Calibration.CalTThru = 0.9;
    Calibration.CalDelThru = 100e-12;
    for (int32_t i = 0; i < Points; ++i) {
        const TCx t = 0.9 * std::polar(1.0, -2 * Pi * Sweep.Frequencies[i] * 100e-12);
        InstallTwoPortCalibration(i, ForwardErrors(i), ReverseErrors(i), t, 0.0, 0, 3);
        TComplex el, mixed;
        CorrectThruMatch(i, 0, el);
        ExpectComplexNear(el, ForwardErrors(i).El, 1e-12, "forward load match", i);
        CorrectThruMatch(i, 3, el);
        ExpectComplexNear(el, ReverseErrors(i).El, 1e-12, "reverse load match", i);
        // The reflect terms of one slot with the thru-match reading of another.
        InstallOnePort(1, i, ForwardErrors(i));
        CalcLoadMatch(i, 1, 0, mixed);
        ExpectComplexNear(mixed, ForwardErrors(i).El, 1e-12, "load match from slot 1 terms", i);
    }
}

TEST_F(Correction, TwelveTermFromTheRawStandards) {
    // The whole chain: raw readings of imperfect standards (the simple kit model) and of a lossy
    // thru through random error boxes, one-port terms computed from them in both directions,
    // then a device measured through the same boxes comes back. Without an isolation step the
    // boxes have no crosstalk; with one they have.
    Calibration.CalStandardModel = 0;
    Calibration.DelayOpen = 18e-12;
    Calibration.DelayShort = -7e-12;
    Calibration.R_Load = 49.5;
    Calibration.C_Load = 25e-15;
    Calibration.L_Load = 0.15e-9;
    Calibration.CalTThru = 0.95;
    Calibration.CalDelThru = 60e-12;
    for (bool isolation : {false, true}) {
        SetUp();
        for (int32_t i = 0; i < Points; ++i) {
            TPortErrors f = ForwardErrors(i), r = ReverseErrors(i);
            if (!isolation) f.Ex = r.Ex = 0.0;
            MeasureCalibrationStandards(i, f, r, KitStandards(i));
            MeasureDevice(i, f, r, SampleDevice(i));
        }
        for (int32_t direction : {0, 2}) {
            Sweep.MeasDirection = direction;
            ComputeExtendedCalParams();
        }
        Sweep.MeasDirection = 0;
        const uint32_t status = isolation ? 0x3F : 0x37;
        Calibration.CalStatus = {status, 0, status, 0};
        ASSERT_TRUE(SelectCalibrationSources());
        Correct12TermAll();
        for (int32_t i = 0; i < Points; ++i) {
            const TTwoPort dut = SampleDevice(i);
            const char* what = isolation ? "with isolation" : "without isolation";
            ExpectComplexNear(Calibration.UndeembeddedS[0][i], dut.S21, 1e-12, what, i);
            ExpectComplexNear(Calibration.UndeembeddedS[1][i], dut.S11, 1e-12, what, i);
            ExpectComplexNear(Calibration.UndeembeddedS[2][i], dut.S12, 1e-12, what, i);
            ExpectComplexNear(Calibration.UndeembeddedS[3][i], dut.S22, 1e-12, what, i);
        }
    }
}

TEST(ScaleByCalTerm, LoadIsZeroMeanOfShortAndOpenIsFullScale) {
    SizeCalibrationArrays(2);
    Sweep.MeasDirection = 2;
    Calibration.MeasLoad[2] = {{0.1, 5}, {0.1, 0}};
    Calibration.MeasShort[2] = {{0.9, 7}, {-0.5, 0}};
    Calibration.MeasOpen[2] = {{1.1, 7}, {0.5, 0}};  // point 1: mean 0
    EXPECT_DOUBLE_EQ(ScaleByCalTerm(0, 1.1), 1.0);   // (1.1 - 0.1) / 1, imaginary parts unused
    EXPECT_DOUBLE_EQ(ScaleByCalTerm(0, 0.1), 0.0);
    EXPECT_DOUBLE_EQ(ScaleByCalTerm(1, 0.3), 0.3);   // mean 0: X itself
}

TEST(GetCalSourceCode, CurrentTermsWinOverTheMaster) {
    // Rows: current isolation/thru bits; columns: master bits.
    const uint32_t bits[4] = {0, CalIsolation, CalThru, CalIsolation | CalThru};
    const int32_t expected[4][4] = {{0, 1, 2, 3}, {4, 4, 5, 5}, {6, 7, 6, 7}, {8, 8, 8, 8}};
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 4; ++column) {
            Calibration.CalStatus = {bits[row] | CalReflect, 0, bits[column], 0};
            Calibration.MasterCalStoredStatus = {bits[column] | CalThruMatch, bits[row]};
            EXPECT_EQ(GetCalSourceCode(0), expected[row][column]) << row << "," << column;
            EXPECT_EQ(GetCalSourceCode(1), expected[0][column]) << "slot 1 reads the master slot's own word";
            EXPECT_EQ(GetCalSourceCode(3), expected[0][row]);
        }
    }
    EXPECT_EQ(GetCalSourceCode(-1), 0);
    EXPECT_EQ(GetCalSourceCode(4), 0);
    Calibration.CalStatus = {CalIsolation, 0, CalThru, 0};
    Calibration.MasterCalStoredStatus = {CalThru, CalIsolation};
    UpdateCalSourceCodes();
    EXPECT_EQ(Calibration.CalSourceCode[0], 5);
    EXPECT_EQ(Calibration.CalSourceCode[1], 7);
}

TEST(InvalidateCalibration, DropsTheCurrentTermsKeepsMeasurementsAndMaster) {
    TRecordingCalibrationView view;
    Calibration.CalStatus = {0x3F, 0x3F, 0x3F, 0x3F};
    Calibration.MeasuredStandards = {0x3F, 0x3F, 0x3F, 0x3F};
    Calibration.MasterCalStoredStatus = {CalThru, 0};
    Calibration.CalSourceCode = {8, 8};
    InvalidateCalibration();
    EXPECT_EQ(Calibration.CalStatus, (std::array<uint32_t, 4>{0, 0x3F, 0, 0x3F}));
    EXPECT_EQ(Calibration.MeasuredStandards, (std::array<uint32_t, 4>{0x3F, 0x3F, 0x3F, 0x3F}));
    EXPECT_EQ(Calibration.CalSourceCode, (std::array<int32_t, 2>{2, 0}));  // master thru only
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"window", "label", "description"}));
}
