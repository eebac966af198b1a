#include "measure/PointStorage.h"

#include "calibration/ErrorCorrection.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/ErrorBox.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace quib;
using namespace quib::test;

namespace {

constexpr double Pi = std::numbers::pi;

class PointStorage : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.Reset();
        Calibration.Reset();
        App.ControlMode = 0;
        Sweep.NumPoints = N;
        Sweep.FStart = 10e6;
        Sweep.FStop = 40e6;
        AllocatePointArrays();
        Calibration.CalStandardModel = 1;  // ideal thru unless a test says otherwise
        Calibration.DisplayCalOption = 0;
        Sweep.SweepKinds = 1;
    }
    static TComplex Block(int32_t block, int32_t i) { return Sweep.DataSpaces[block * N + i]; }
    static constexpr int32_t N = 4;
};

}  // namespace

TEST_F(PointStorage, TransmissionNormalisedByTheSourceCode) {
    // Distinct isolation and thru readings in the current (c) and master (m) slot of each
    // direction, a thru standard of 0.5: the code picks which take part.
    Calibration.CalStandardModel = 0;
    Calibration.CalTThru = 0.5;
    const TCx r(0.4, 0.3), ic(0.01, 0.02), im(0.03, -0.01), tc(0.8, 0.1), tm(0.7, -0.2);
    const TCx expected[9] = {
        r, r - im, r / tm * 0.5, (r - im) / (tm - im) * 0.5, r - ic, (r - ic) / (tm - ic) * 0.5,
        r / tc * 0.5, (r - im) / (tc - im) * 0.5, (r - ic) / (tc - ic) * 0.5,
    };
    for (int32_t direction : {0, 2}) {
        Sweep.MeasDirection = Sweep.MeasSlot = direction;
        Calibration.MeasIsolation[direction][2] = ToT(ic);
        Calibration.MeasIsolation[direction + 1][2] = ToT(im);
        Calibration.MeasThru[direction][2] = ToT(tc);
        Calibration.MeasThru[direction + 1][2] = ToT(tm);
        for (int32_t code = 0; code <= 8; ++code) {
            Calibration.CalSourceCode = {direction == 0 ? code : 0, direction == 2 ? code : 0};
            StoreTransmissionPoint(ReadingOfPass(2, ToT(r)));
            ExpectComplexNear(Sweep.MeasS[direction][2], r, 0, "raw");
            ExpectComplexNear(Calibration.UndeembeddedS[direction][2], expected[code], 1e-15, "corrected");
            ExpectComplexNear(Block(direction, 2), expected[code], 1e-15, "data space");  // S21 or S12
        }
    }
}

TEST_F(PointStorage, ThruEqualToTheReadingGivesOne) {
    Calibration.CalSourceCode = {6, 0};
    Calibration.MeasThru[0][1] = {0.3, -0.7};
    StoreTransmissionPoint(ReadingOfPass(1, {0.3, -0.7}));
    ExpectComplexNear(Calibration.UndeembeddedS[0][1], 1.0, 1e-15);
}

TEST_F(PointStorage, EnhancedThruCorrection) {
    // The one-path forms are exact where their assumptions hold: the load-match form for a
    // device with a matched output and no reverse transmission, the source-match form when the
    // far port's load is matched. The terms come from the current slot, or from the master slot
    // when the current one has no reflect calibration (then the reading is corrected with the
    // master's terms).
    struct Case { int32_t option; bool matchedLoad; uint32_t current, master; int32_t termSlot; } cases[] = {
        {2, false, 0x3F, 0, 0},     // thru match present: load-match form
        {3, false, 0x3F, 0, 0},
        {1, true, 0x3F, 0, 0},      // option 1 enforces the source-match form
        {2, true, 0x1F, 0, 0},      // no thru match: source-match form
        {2, false, 0x18, 0x3F, 1},  // current slot without reflect terms: the master's
        {2, false, 0x37, 0, 0},     // no isolation step: a box without crosstalk
        {1, true, 0x17, 0, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        Calibration.CalStandardModel = 0;
        Calibration.CalTThru = 0.9;
        Calibration.CalDelThru = 120e-12;
        Sweep.SweepKinds = 3;
        Calibration.DisplayCalOption = c.option;
        Calibration.CalStatus = {c.current, c.master, 0, 0};
        UpdateCalSourceCodes();
        for (int32_t i = 0; i < N; ++i) {
            TPortErrors f = ForwardErrors(i);
            if (c.matchedLoad) f.El = 0;
            if (!((c.current | c.master) & CalIsolation)) f.Ex = 0;
            const TCx t = 0.9 * std::polar(1.0, -2 * Pi * Sweep.Frequencies[i] * 120e-12);
            // Isolation and thru in slot 0 (the source code reads them there); one-port and thru
            // match in the slot that supplies the terms.
            InstallTwoPortCalibration(i, f, ReverseErrors(i), t, 0.0, c.termSlot, 2);
            if (c.termSlot != 0) {
                Calibration.MeasThru[0][i] = Calibration.MeasThru[c.termSlot][i];
                Calibration.MeasIsolation[0][i] = Calibration.MeasIsolation[c.termSlot][i];
            }
            const TTwoPort dut{std::polar(0.4, 0.3 * i), std::polar(0.7, -1.0 + 0.2 * i), 0.0,
                               c.matchedLoad ? std::polar(0.3, 1.0) : TCx(0)};
            const TRawReadings raw = MeasureThroughErrorBox(f, ReverseErrors(i), dut);
            StoreReflectionPoint(ReadingOfPass(i, ToT(raw.S11)));
            StoreTransmissionPoint(ReadingOfPass(i, ToT(raw.S21)));
            ExpectComplexNear(Calibration.UndeembeddedS[0][i], dut.S21, 1e-12, c.option == 2 && c.termSlot ? "S21 master" : "S21");
            EXPECT_EQ(Sweep.MeasDirection, 0);
        }
    }
}

TEST_F(PointStorage, WithoutEnhancementOnlyTheThruFactor) {
    Calibration.CalStandardModel = 0;
    Calibration.CalTThru = 0.5;
    Calibration.CalStatus = {0x3F, 0, 0, 0};
    UpdateCalSourceCodes();
    for (int32_t slot = 0; slot < 4; ++slot) InstallOnePort(slot, 0, ForwardErrors(0));
    Calibration.MeasThru[0][0] = {2, 0};
    Calibration.MeasIsolation[0][0] = {0, 0};
    Sweep.SweepKinds = 1;  // no reflection measured: no enhancement whatever the option
    Calibration.DisplayCalOption = 2;
    StoreTransmissionPoint(ReadingOfPass(0, {1, 0}));
    ExpectComplexNear(Calibration.UndeembeddedS[0][0], 0.25, 1e-15);
    Sweep.SweepKinds = 3;
    Calibration.DisplayCalOption = 0;  // option 0: neither form
    StoreTransmissionPoint(ReadingOfPass(0, {1, 0}));
    ExpectComplexNear(Calibration.UndeembeddedS[0][0], 0.25, 1e-15);
}

TEST_F(PointStorage, ReflectionCurrentThenMasterThenRaw) {
    const TCx g = std::polar(0.6, 1.2);
    const TPortErrors current = ForwardErrors(1), master = ForwardErrors(5);
    InstallOnePort(2, 1, current);
    InstallOnePort(3, 1, master);
    Sweep.MeasDirection = Sweep.MeasSlot = 2;
    struct Case { uint32_t status; bool masterActive; uint32_t stored; TPortErrors box; bool corrected; } cases[] = {
        {7, false, 0, current, true},
        {3, true, 7, master, true},
        {3, false, 7, master, false},  // master not active
        {3, true, 3, master, false},
    };
    for (const auto& c : cases) {
        Calibration.CalStatus = {0, 0, c.status, 0};
        Calibration.MasterCalActive = c.masterActive;
        Calibration.MasterCalStoredStatus = {0, c.stored};
        const TCx m = MeasureReflection(c.box, g);
        StoreReflectionPoint(ReadingOfPass(1, ToT(m)));
        ExpectComplexNear(Sweep.MeasS[3][1], m, 0, "raw S22");
        ExpectComplexNear(Calibration.UndeembeddedS[3][1], c.corrected ? g : m, 1e-12, "S22");
        ExpectComplexNear(Block(3, 1), c.corrected ? g : m, 1e-12, "block 3");
        EXPECT_EQ(Sweep.MeasDirection, 2);
    }
    EXPECT_EQ(Block(1, 1).Re, 0);  // forward reflection untouched
}

TEST_F(PointStorage, FullTwoPortPointsAndTheBufferFlag) {
    // A two-port sequence in its reverse pass: every transmission point is corrected with the
    // 12-term model; only the last one marks the two-port buffer complete.
    App.InstrumentType = 3;
    Calibration.DisplayCalOption = 3;
    Sweep.BothDirectionsCalibrated = true;
    Sweep.SeqState = 7;
    Sweep.SweepMask = 8;
    Calibration.CalStatus = {0x3F, 0, 0x3F, 0};
    ASSERT_TRUE(SelectCalibrationSources());
    for (int32_t i = 0; i < N; ++i) {
        InstallTwoPortCalibration(i, ForwardErrors(i), ReverseErrors(i), 1.0, 0.0);
        const TRawReadings raw = MeasureThroughErrorBox(ForwardErrors(i), ReverseErrors(i), SampleDevice(i));
        Sweep.MeasS[0][i] = ToT(raw.S21);
        Sweep.MeasS[1][i] = ToT(raw.S11);
        Sweep.MeasS[3][i] = ToT(raw.S22);
        Sweep.MeasDirection = Sweep.MeasSlot = 2;
        StoreTransmissionPoint(ReadingOfPass(i, ToT(raw.S12)));
        EXPECT_EQ(Sweep.S2PBufferValid, i == N - 1) << i;
        const TTwoPort dut = SampleDevice(i);
        ExpectComplexNear(Block(0, i), dut.S21, 1e-12, "S21");
        ExpectComplexNear(Block(1, i), dut.S11, 1e-12, "S11");
        ExpectComplexNear(Block(2, i), dut.S12, 1e-12, "S12");
        ExpectComplexNear(Block(3, i), dut.S22, 1e-12, "S22");
        ExpectComplexNear(Sweep.S2PReverse[N + i], dut.S22, 1e-12, "buffer S22");
    }
}

TEST(TwoPortCorrectionDue, BySequenceStateAndInstrument) {
    // type, aux, library reflection/transmission/paired, seq, mask, mask at start -> due, due on reflection
    struct Case { int32_t type; bool aux, refl, trans, paired; int32_t seq, mask, atStart; bool due, dueRefl; } cases[] = {
        {3, false, 0, 0, 0, 7, 8, 15, true, false},
        {3, false, 0, 0, 0, 7, 4, 15, false, false},
        {3, false, 0, 0, 0, 3, 12, 15, false, false},  // aux channel needed
        {3, true, 0, 0, 0, 3, 12, 15, true, true},
        {3, true, 0, 0, 0, 3, 12, 3, true, false},
        {3, false, 0, 0, 0, 15, 0, 15, true, true},
        {-1, false, 0, 0, 0, 3, 4, 15, true, false},
        {-1, false, 0, 0, 0, 2, 12, 15, false, false},
        {-2, false, 1, 1, 0, 7, 8, 15, true, false},
        {-2, false, 1, 1, 0, 3, 12, 15, false, false},
        {-2, false, 1, 1, 1, 3, 12, 15, true, false},
        {-2, false, 0, 1, 1, 15, 0, 15, false, false},  // library without reflection
    };
    for (const auto& c : cases) {
        App.InstrumentType = c.type;
        App.AuxAudioAvailable = c.aux;
        Instrument.DLLHasReflection = c.refl;
        Instrument.DLLHasTransmission = c.trans;
        Instrument.DLLPairedReadings = c.paired;
        Sweep.SeqState = c.seq;
        Sweep.SweepMask = c.mask;
        Sweep.SweepMaskAtStart = c.atStart;
        Sweep.BothDirectionsCalibrated = true;
        Calibration.DisplayCalOption = 3;
        EXPECT_EQ(TwoPortCorrectionDue(), c.due) << c.type << " seq " << c.seq << " mask " << c.mask;
        EXPECT_EQ(TwoPortCorrectionDueOnReflection(), c.dueRefl) << c.type << " seq " << c.seq;
        Calibration.DisplayCalOption = 2;
        EXPECT_FALSE(TwoPortCorrectionDue());
        EXPECT_FALSE(TwoPortCorrectionDueOnReflection());
        Calibration.DisplayCalOption = 4;
        Sweep.BothDirectionsCalibrated = false;
        EXPECT_FALSE(TwoPortCorrectionDue());
        EXPECT_FALSE(TwoPortCorrectionDueOnReflection());
    }
}

TEST_F(PointStorage, RFIVReadingIsTheRatioOfTheChannels) {
    App.InstrumentType = 2;
    App.OperationMode = 2;
    Sweep.MeasS[2][1] = {0.5, 0.5};
    StoreTransmissionPoint(ReadingOfPass(1, {0, 2}));
    ExpectComplexNear(Sweep.MeasS[0][1], TCx(0, 2), 0);
    ExpectComplexNear(Sweep.MeasS[1][1], TCx(0.25, -0.25), 1e-15);
    ExpectComplexNear(Block(1, 1), TCx(0.25, -0.25), 1e-15);
    EXPECT_EQ(Sweep.MeasDirection, 0);
    EXPECT_EQ(Sweep.MeasSlot, 0);

    // The QF6T family's RF-IV box, corrected with the forward terms.
    App.InstrumentType = -1;
    App.OperationMode = 0;
    Instrument.QF6TRFIVMode = true;
    InstallOnePort(0, 1, ForwardErrors(2));
    Calibration.CalStatus[0] = 7;
    const TCx g(0.1, -0.3);
    Sweep.MeasS[2][1] = ToT(MeasureReflection(ForwardErrors(2), g));
    StoreTransmissionPoint(ReadingOfPass(1, {1, 0}));
    ExpectComplexNear(Block(1, 1), g, 1e-12);
}

TEST_F(PointStorage, ExternalBridgeTransmissionIsPort2Reflection) {
    App.InstrumentType = 3;
    App.OperationMode = 4;
    StoreTransmissionPoint(ReadingOfPass(3, {0.2, 0.1}));
    ExpectComplexNear(Sweep.MeasS[3][3], TCx(0.2, 0.1), 0);
    ExpectComplexNear(Block(3, 3), TCx(0.2, 0.1), 0);
    ExpectComplexNear(Sweep.MeasS[0][3], 0.0, 0);
    EXPECT_EQ(Sweep.MeasDirection, 0);
    EXPECT_EQ(Sweep.MeasSlot, 0);
}

TEST_F(PointStorage, SpectrumLevels) {
    Calibration.CalSourceCode = {4, 0};
    Calibration.MeasIsolation[0][0] = {0.1, 0};
    Calibration.CalStandardModel = 0;
    Calibration.CalTThru = 0.5;  // no thru factor for levels
    StoreSpectrumTransmission(ReadingOfPass(0, {0.6, 0}));
    ExpectComplexNear(Block(0, 0), 0.5, 1e-15);
    ExpectComplexNear(Sweep.MeasS[0][0], 0.6, 0);

    Calibration.MeasLoad[0][0] = {0.1, 0};
    Calibration.MeasShort[0][0] = {0.9, 0};
    Calibration.MeasOpen[0][0] = {1.1, 0};
    Calibration.MeasLoad[1][0] = {0.2, 0};
    Calibration.MeasShort[1][0] = {1.2, 0};
    Calibration.MeasOpen[1][0] = {0.8, 0};
    struct Case { uint32_t current, master; bool active; double expected; } cases[] = {
        {7, 0, false, 0.5},   // (0.6 - 0.1) / 1
        {0, 7, true, 0.4},    // the master slot's status word, when active
        {0, 7, false, 0.6},
    };
    for (const auto& c : cases) {
        Calibration.CalStatus = {c.current, c.master, 0, 0};
        Calibration.MasterCalActive = c.active;
        StoreSpectrumReflection(ReadingOfPass(0, {0.6, 0.3}));
        ExpectComplexNear(Block(1, 0), TCx(c.expected, c.active || c.current ? 0 : 0.3), 1e-15);
        EXPECT_EQ(Sweep.MeasDirection, 0);
    }
}

TEST_F(PointStorage, PointsOutsideTheSweepAreIgnored) {
    StoreTransmissionPoint(ReadingOfPass(N, {1, 1}));
    StoreReflectionPoint(ReadingOfPass(-1, {1, 1}));
    StoreSpectrumReflection(ReadingOfPass(N + 5, {1, 1}));
    Sweep.MeasSlot = 1;  // no direction
    StoreReflectionPoint(ReadingOfPass(0, {1, 1}));
    for (int32_t block = 0; block < 4; ++block)
        for (int32_t i = 0; i < N; ++i) EXPECT_EQ(Block(block, i).Re, 0);
    for (const auto& a : Sweep.MeasS)
        for (const TComplex& z : a) EXPECT_EQ(z.Re, 0);
}

// The detector's readings go to the storage as values: each lands in the arrays of its own
// direction and slot, corrected with its direction's terms, whatever direction the program has
// selected meanwhile, and the selection stays as it was.
TEST_F(PointStorage, ReadingsLandInTheirOwnDirection) {
    // Reverse reflect terms at point 2; the forward direction has none.
    const TCx g = std::polar(0.5, -0.7);
    const TPortErrors reverse = ReverseErrors(2);
    const TCx rawReverse = MeasureReflection(reverse, g);
    struct Case {
        TReadingKind kind;
        TReading reading;
        int32_t measSlot;    // where the raw value lands in Sweep.MeasS
        int32_t block;       // and the value in the data spaces (0 S21, 1 S11, 2 S12, 3 S22)
        TCx expected;        // the stored, corrected value
    } cases[] = {
        {TReadingKind::Transmission, {1, 0, 0, {0.3, 0.1}}, 0, 0, {0.3, 0.1}},
        {TReadingKind::Reflection, {1, 0, 0, {0.2, -0.4}}, 1, 1, {0.2, -0.4}},
        {TReadingKind::Transmission, {3, 2, 2, {-0.6, 0.5}}, 2, 2, {-0.6, 0.5}},
        {TReadingKind::Reflection, {2, 2, 2, ToT(rawReverse)}, 3, 3, g},  // corrected with slot 2's terms
        {TReadingKind::SpectrumTransmission, {0, 2, 2, {0.7, 0}}, 2, 2, {0.7, 0}},
    };
    for (int32_t selected : {0, 2}) {
        for (const Case& c : cases) {
            SetUp();
            InstallOnePort(2, 2, reverse);
            Calibration.CalStatus = {0, 0, CalReflect, 0};
            Sweep.MeasDirection = Sweep.MeasSlot = selected;
            StoreReading(c.kind, c.reading);
            const int32_t i = c.reading.Point;
            ExpectComplexNear(Sweep.MeasS[c.measSlot][i], TCx(c.reading.Value.Re, c.reading.Value.Im), 0, "raw");
            ExpectComplexNear(Block(c.block, i), c.expected, 1e-12, "data space");
            for (int32_t b = 0; b < 4; ++b) {
                if (b == c.block) continue;
                EXPECT_EQ(Block(b, i).Re, 0) << "block " << b << " of point " << i;
            }
            EXPECT_EQ(Sweep.MeasDirection, selected);
            EXPECT_EQ(Sweep.MeasSlot, selected);
        }
    }
}
