// What every kind of correction promises: calibrated through random error boxes, it takes them
// off again, so that a device measured through the same boxes (and, for de-embedding, behind the
// port networks) shows in the data spaces as it is. Each kind is calibrated and measured the way
// the program does it: raw standard readings, the terms computed from them, the sweep's readings
// handed to the point storage one by one, forward pass then reverse pass.
#include "calibration/CalKitModel.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/MasterCal.h"
#include "calibration/UDeembed.h"
#include "measure/DataSpaces.h"
#include "measure/PointStorage.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/ErrorBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <complex>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;

namespace {

constexpr int32_t Points = 7;
// The kinds come back within about 6e-16 of the device; a missed or misplaced term costs
// orders of magnitude more.
constexpr double Tolerance = 1e-13;

// The boxes of both directions and the device, drawn anew for every kind from one seed.
struct TScene {
    TRandomPortErrors Forward, Reverse;
    TRandomTwoPort Device;
};

// One kind of correction: the restrictions its model needs (a response calibration knows no
// match terms, the enhanced response assumes a unilateral device with a matched output), how
// the user calibrates for it, what the instrument's ports see of the device, and the data spaces
// it corrects (0 S21, 1 S11, 2 S12, 3 S22).
struct TCorrectionKind {
    const char* Name;
    void (*Restrict)(TScene& scene);
    void (*Calibrate)(const TScene& scene, std::mt19937& random);
    TTwoPort (*Embed)(const TTwoPort& device, int32_t i);
    std::vector<int32_t> Corrected;
};

double Frequency(int32_t i) {
    return Sweep.Frequencies[static_cast<size_t>(i)];
}

// A built-in analyzer with a test set, a linear sweep of N points and the simple kit model with
// imperfect standards and a lossy, delayed thru.
void StartAnalyzer(int32_t n) {
    App.InstrumentType = 3;
    App.ControlMode = 0;
    App.TestSetAvailable = true;
    App.StartingUp = false;
    Sweep.SweepType = 1;
    Sweep.FStart = 1e6;
    Sweep.FStop = 301e6;
    Sweep.NumPoints = n;
    Sweep.SweepKinds = 3;
    AllocatePointArrays();
    Calibration.IdealStandards = false;
    Calibration.CalStandardModel = 0;
    Calibration.DelayOpen = 18e-12;
    Calibration.DelayShort = -7e-12;
    Calibration.R_Load = 49.5;
    Calibration.C_Load = 25e-15;
    Calibration.L_Load = 0.15e-9;
    Calibration.CalTThru = 0.95;
    Calibration.CalDelThru = 60e-12;
    Calibration.DisplayCalOption = 0;
}

// Every standard measured through the boxes in both directions on the current grid; the terms
// in Active switched on, and computed as the calibration window has them computed.
void MeasureStandards(const TScene& scene, uint32_t active) {
    for (int32_t i = 0; i < Sweep.NumPoints; ++i)
        MeasureCalibrationStandards(i, scene.Forward.At(Frequency(i)), scene.Reverse.At(Frequency(i)),
                                    KitStandards(i));
    Calibration.MeasuredStandards = {0x3F, 0, 0x3F, 0};
    Calibration.CalStatus = {active, 0, active, 0};
    UpdateCalSourceCodes();
    RecalculateCalibration(false);
}

// The full two-port correction takes over when both directions are calibrated, as a sequence's
// start decides.
void UseTwoPortCorrection() {
    Calibration.DisplayCalOption = 3;
    Sweep.BothDirectionsCalibrated = SelectCalibrationSources();
    ASSERT_TRUE(Sweep.BothDirectionsCalibrated);
}

TTwoPort AsItIs(const TTwoPort& device, int32_t) {
    return device;
}

// The port networks the de-embedding removes, as S11, S21, S12, S22 of network A (instrument
// to the device's port 1) or B (the device's port 2 to the instrument).
TTwoPort Network(int32_t first, int32_t i) {
    const auto at = [&](int32_t block) { return ToC(DataSpaceBlock(block)[i]); };
    return {at(first + 1), at(first), at(first + 2), at(first + 3)};
}

const TCorrectionKind Kinds[] = {
    {"OnePort",
     [](TScene& s) { s.Device.S21.Magnitude = s.Device.S12.Magnitude = 0; },
     [](const TScene& s, std::mt19937&) { MeasureStandards(s, CalReflect); },
     AsItIs,
     {1, 3}},
    {"Response",
     [](TScene& s) {
         for (TRandomPortErrors* box : {&s.Forward, &s.Reverse}) box->Es.Magnitude = box->El.Magnitude = 0;
     },
     [](const TScene& s, std::mt19937&) { MeasureStandards(s, CalIsolation | CalThru); },
     AsItIs,
     {0, 2}},
    {"EnhancedResponse",
     [](TScene& s) { s.Device.S12.Magnitude = s.Device.S22.Magnitude = 0; },
     [](const TScene& s, std::mt19937&) {
         MeasureStandards(s, 0x3F);
         Calibration.DisplayCalOption = 2;
     },
     AsItIs,
     {0, 1}},
    {"TwelveTerm",
     [](TScene&) {},
     [](const TScene& s, std::mt19937&) {
         MeasureStandards(s, 0x3F);
         UseTwoPortCorrection();
     },
     AsItIs,
     {0, 1, 2, 3}},
    {"MasterCalibration",
     [](TScene&) {},
     [](const TScene& s, std::mt19937&) {
         // Captured on a grid of twice the density; the sweep's grid takes every other point
         // of it, where the interpolation is exact, and has no current calibration of its own.
         ASSERT_TRUE(SetNumberOfPoints(2 * Points - 1));
         MeasureStandards(s, 0x3F);
         CopyCalToMasterCal();
         SetMasterCalActivator(&ActivateMasterCal);
         ASSERT_TRUE(SetNumberOfPoints(Points));
         ASSERT_TRUE(Calibration.MasterCalActive);
         ASSERT_EQ(Calibration.CalStatus[0] | Calibration.CalStatus[2], 0u);
         UseTwoPortCorrection();
     },
     AsItIs,
     {0, 1, 2, 3}},
    {"Deembedding",
     [](TScene&) {},
     [](const TScene& s, std::mt19937& random) {
         MeasureStandards(s, 0x3F);
         UseTwoPortCorrection();
         // Lossy lines of another impedance and of different lengths between the calibrated
         // ports and the device.
         Calibration.PortExtMode = 1;
         Calibration.PortExtOn = true;
         Calibration.PortExtEmbed = false;
         Calibration.TLineZ0 = Uniform(random, 30, 90);
         Calibration.TLineLength1 = Uniform(random, 0.1, 2);
         Calibration.TLineLength2 = Uniform(random, 0.1, 2);
         UpdateDeembedding();
     },
     [](const TTwoPort& device, int32_t i) {
         return Cascade(Cascade(Network(89, i), device), Network(93, i));
     },
     {0, 1, 2, 3}},
};

// The forward pass (S11, S21 at each point) and then the reverse pass (S22, S12), each reading
// as the detector hands it over.
void MeasureDevice(const TScene& scene, const TCorrectionKind& kind) {
    Sweep.MeasDirection = Sweep.MeasSlot = 0;
    Sweep.SeqState = 0;
    Sweep.SweepMask = 3;
    for (int32_t i = 0; i < Points; ++i) {
        const double f = Frequency(i);
        const TRawReadings raw = MeasureThroughErrorBox(scene.Forward.At(f), scene.Reverse.At(f),
                                                        kind.Embed(scene.Device.At(f), i));
        StoreReflectionPoint(ReadingOfPass(i, ToT(raw.S11)));
        StoreTransmissionPoint(ReadingOfPass(i, ToT(raw.S21)));
    }
    Sweep.MeasDirection = Sweep.MeasSlot = 2;
    Sweep.SeqState = 7;
    Sweep.SweepMask = 12;
    for (int32_t i = 0; i < Points; ++i) {
        const double f = Frequency(i);
        const TRawReadings raw = MeasureThroughErrorBox(scene.Forward.At(f), scene.Reverse.At(f),
                                                        kind.Embed(scene.Device.At(f), i));
        StoreReflectionPoint(ReadingOfPass(i, ToT(raw.S22)));
        StoreTransmissionPoint(ReadingOfPass(i, ToT(raw.S12)));
    }
}

// Data space Block (S21, S11, S12, S22) of the device.
TCx Parameter(const TTwoPort& device, int32_t block) {
    const TCx inBlockOrder[] = {device.S21, device.S11, device.S12, device.S22};
    return inBlockOrder[block];
}

// The kind by its name in a failure.
void PrintTo(const TCorrectionKind& kind, std::ostream* out) {
    *out << kind.Name;
}

class ErrorCorrectionContract : public ::testing::TestWithParam<TCorrectionKind> {
protected:
    void TearDown() override { SetMasterCalActivator(nullptr); }
};

}  // namespace

TEST_P(ErrorCorrectionContract, RemovesTheErrorBoxItWasCalibratedFor) {
    const TCorrectionKind& kind = GetParam();
    std::mt19937 random(20240611);
    TScene scene{RandomPortErrors(random), RandomPortErrors(random), RandomTwoPort(random)};
    kind.Restrict(scene);
    StartAnalyzer(Points);
    kind.Calibrate(scene, random);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Sweep.NumPoints, Points);

    MeasureDevice(scene, kind);

    for (int32_t block : kind.Corrected) {
        const std::string what = std::string(kind.Name) + " S-parameter of block " + std::to_string(block);
        double rawError = 0;
        for (int32_t i = 0; i < Points; ++i) {
            const TCx device = Parameter(scene.Device.At(Frequency(i)), block);
            ExpectComplexNear(DataSpaceBlock(block)[i], device, Tolerance, what, i);
            rawError = std::max(rawError, std::abs(ToC(Sweep.MeasS[static_cast<size_t>(block)][i]) - device));
        }
        EXPECT_GT(rawError, 1e-3) << what << ": the boxes must change what the instrument reads";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ErrorCorrectionContract, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<TCorrectionKind>& info) {
                             return info.param.Name;
                         });
