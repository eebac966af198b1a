/*
 * Checks the transfer of calibrator models between an instrument library and the calibration kit,
 * using a fake library that stores spline models and logs each call. A download reads the
 * instrument's standards 0, 1, 2 and turns them into the kit in Calibration and Core.SplineTable;
 * an upload checks that the kit still has that form and writes it back. The two sides order the
 * standards differently, so the tests follow the models by their point counts. Further tests cover
 * the menu conditions, erasing, and the switch used by the calibration sequence.
 */
#include "calibration/InternalCalibrator.h"

#include "calibration/CalKitModel.h"
#include "state/AppCodes.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/SweepState.h"
#include "tests/support/CalibrationViews.h"

#include <gtest/gtest.h>

using namespace quib;
using namespace quib::test;

namespace {

// A spline model of N points with the values V + k / 100 on a grid of MHz.
TSPL Model(int32_t n, double v, int32_t order = 3, int32_t mode = 2) {
    TSPL s;
    s.Count = n;
    s.Order = order;
    s.Mode = mode;
    // Distinct nonzero end values, so the download test can tell that they were carried over and
    // not left at a default.
    s.Start1 = 0.5;
    s.End2 = -0.25;
    for (int32_t k = 0; k < n; ++k) {
        // Model(4, 1) gives 1, 1.01, 1.02 and 1.03 at 100, 200, 300 and 400 MHz, and 0 to -0.003
        // in the second curve.
        s.Points1.push_back({(k + 1) * 100e6, v + k / 100.0});
        s.Points2.push_back({(k + 1) * 100e6, -k / 1000.0});
    }
    return s;
}

// The kit lives in global state, so it is reset both before and after each test. Tests steer the
// fake through its fields, such as the number of the call that should fail, and read its Calls
// log.
class InternalCalibrator : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCalKitModels();
        App.InstrumentType = InstrumentTypeLibraryFirst;
        Sweep.NumPoints = 2;
        // Both sweep points fall on grid points of the models, so a model value can be compared
        // without allowing for interpolation.
        Sweep.Frequencies = {100e6, 300e6};
        // The counts 3, 4 and 5 identify SHORT, OPEN and LOAD after the kit has reordered them.
        Library.Stored = {{InternalShort, Model(3, -1)}, {InternalOpen, Model(4, 1)}, {InternalLoad, Model(5, 0)}};
        Library.Dates = {{InternalShort, 45000.5}, {InternalOpen, 45000.5}, {InternalLoad, 45000.5}};
    }
    void TearDown() override { ResetCalKitModels(); }
    TFakeInstrumentCalibrator Library;
};

TEST_F(InternalCalibrator, MenusNeedTheSelectedLibraryOfTheirDeviceCode) {
    struct Case {
        int32_t type, code;
        bool online;
        bool models, kitExport;
    } cases[] = {
        {InstrumentTypeLibraryFirst, DeviceCodeInternalCalibrator, true, true, false},
        {InstrumentTypeLibraryFirst, DeviceCodeInternalCalibrator, false, false, false},  // needs the device
        {InstrumentTypeLibraryFirst, DeviceCodeKitExport, false, false, true},            // offline too
        {InstrumentTypeLibraryFirst, 0x123, true, false, false},
        {BuiltInModel3, DeviceCodeInternalCalibrator, true, false, false},  // no library selected
    };
    // The two offers are independent: the models need their device code and a live device, the
    // export only its own code. The last row differs from the first in the instrument type alone.
    for (const Case& c : cases) {
        App.InstrumentType = c.type;
        Library.Code = c.code;
        Library.Online = c.online;
        EXPECT_EQ(InternalCalibratorModelsOffered(), c.models) << c.code << c.online;
        EXPECT_EQ(KitExportOffered(), c.kitExport) << c.code << c.online;
    }
}

TEST_F(InternalCalibrator, DownloadMakesTheKitOfTheThreeSplines) {
    // One leftover LLC standard, so that the empty list below proves the download removed it.
    Calibration.LLCStandards.resize(1);
    const TInternalCalibratorResult result = LoadInternalCalibratorModels();
    ASSERT_TRUE(result.Success) << result.Status;
    EXPECT_EQ(Library.Calls, (std::vector<std::string>{"read 0", "read 1", "read 2"}));
    const TCalibrationState& c = Calibration;
    EXPECT_EQ(c.CalStandardModel, 2);
    // Expression slots count from 1 and spline names from 0, so slot 1 uses spline0 and slot 3
    // uses spline2.
    EXPECT_EQ(c.CalExtModelExpr[1], "spline0");
    EXPECT_EQ(c.CalExtModelExpr[3], "spline2");
    EXPECT_TRUE(c.LLCStandards.empty());
    // Finding the text at position 0 makes this a prefix test; what follows it is left unchecked.
    EXPECT_EQ(c.CalStdComment.rfind("QUIB5 internal calibrator spline model created ", 0), 0u);
    EXPECT_EQ(result.NameLabel.rfind("Last loaded/saved: from QUIB5 Device at ", 0), 0u);
    // The kit orders OPEN, SHORT, LOAD: the instrument's standards 1, 0, 2.
    ASSERT_EQ(Core.SplineTable.size(), 3u);
    EXPECT_EQ(Core.SplineTable[0].Model.Alias, "sp_open");
    EXPECT_EQ(Core.SplineTable[0].Model.Count, 4);
    EXPECT_EQ(Core.SplineTable[1].Model.Alias, "sp_short");
    EXPECT_EQ(Core.SplineTable[1].Model.Count, 3);
    EXPECT_EQ(Core.SplineTable[2].Model.Count, 5);
    EXPECT_EQ(Core.SplineTable[0].Model.Start1, 0.5);
    EXPECT_EQ(Core.SplineTable[0].Model.End2, -0.25);
    TComplex open;
    GetOpenModel(0, open);
    // Sweep point 0 is 100 MHz, the first grid point of the OPEN model, where its value is 1.
    EXPECT_NEAR(open.Re, 1, 1e-9);
    EXPECT_TRUE(KitHasInternalCalibratorModels());
}

TEST_F(InternalCalibrator, AFailedReadChangesNothing) {
    Calibration.CalStandardModel = 0;
    // Counts calls from 1, so the read of standard 1 fails. It is still logged, and the kit model
    // must keep its 0.
    Library.FailReadAt = 2;
    const TInternalCalibratorResult result = LoadInternalCalibratorModels();
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.Status, "Error reading QUIB5 cal models, aborted.");
    EXPECT_EQ(Library.Calls, (std::vector<std::string>{"read 0", "read 1"}));  // no third read
    EXPECT_EQ(Calibration.CalStandardModel, 0);
}

TEST_F(InternalCalibrator, AModelBeyondTheEditorLeavesAResetKit) {
    Library.Stored[InternalLoad] = Model(21, 0);
    Calibration.CalStandardModel = 0;
    const TInternalCalibratorResult result = LoadInternalCalibratorModels();
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.Status, "Error: Corrupted model data in QUIB5 device");
    // All the reads succeed here and the data is refused later, when the kit has already been
    // reset: model 1 replaces the 0 set above, unlike after a failed read.
    EXPECT_EQ(Calibration.CalStandardModel, 1);
    EXPECT_TRUE(Core.SplineTable.empty());
}

TEST_F(InternalCalibrator, UploadOnlyOfAKitInTheInstrumentsForm) {
    ASSERT_TRUE(LoadInternalCalibratorModels().Success);
    // Emptied so that whatever is found in the library afterwards was written by the upload.
    Library.Stored.clear();
    Library.Calls.clear();
    // Unchanged, the kit goes back: OPEN, SHORT, LOAD as the instrument's 1, 0, 2.
    TInternalCalibratorResult result = SaveInternalCalibratorModels();
    EXPECT_TRUE(result.Success);
    EXPECT_EQ(result.Status, "Cal models successfully saved to QUIB5");
    EXPECT_EQ(Library.Calls, (std::vector<std::string>{"build 1", "build 0", "build 2"}));
    EXPECT_EQ(Library.Stored[InternalOpen].Count, 4);
    EXPECT_GT(Library.Dates[InternalOpen], 40000);

    // Clearing the log first lets an empty one prove that the kit was turned down before any
    // standard was written.
    const auto refused = [this](const char* what) {
        Library.Calls.clear();
        const TInternalCalibratorResult r = SaveInternalCalibratorModels();
        EXPECT_FALSE(r.Success) << what;
        EXPECT_EQ(r.Status, "Cannot save, no QUIB5 model") << what;
        EXPECT_TRUE(Library.Calls.empty()) << what;
    };
    // Each change below is undone before the next, so every refusal has a single cause. Aliases
    // and expressions must match in case as well.
    Core.SplineTable[0].Model.Alias = "SP_OPEN";
    refused("an alias in another case");
    Core.SplineTable[0].Model.Alias = "sp_open";
    Calibration.CalExtModelType[2] = 1;
    refused("an admittance");
    Calibration.CalExtModelType[2] = 0;
    Calibration.CalExtModelExpr[3] = "Spline2";
    refused("another expression");
    Calibration.CalExtModelExpr[3] = "spline2";
    Library.BuildExport = false;
    refused("no spline export");
}

TEST_F(InternalCalibrator, ARefusedWriteEndsTheUpload) {
    ASSERT_TRUE(LoadInternalCalibratorModels().Success);
    Library.Calls.clear();
    // This is the position of the call, not a standard: the first write happens to be standard 1,
    // the OPEN. Its failure must prevent the other two.
    Library.FailBuildAt = 1;
    const TInternalCalibratorResult result = SaveInternalCalibratorModels();
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.Status, "Cannot save, no QUIB5 model");
    EXPECT_EQ(Library.Calls, (std::vector<std::string>{"build 1"}));
}

// Erasing writes all three empty models and says whether they were taken.
TEST_F(InternalCalibrator, EraseReportsWhatTheInstrumentDid) {
    TInternalCalibratorResult result = ClearInternalCalibratorModels();
    EXPECT_TRUE(result.Success);
    EXPECT_EQ(result.Status, "Cal models deleted successfully from QUIB5.");
    EXPECT_EQ(Library.Calls, (std::vector<std::string>{"build 1", "build 0", "build 2"}));
    EXPECT_EQ(Library.Stored[InternalLoad].Count, 0);
    // An erased standard is recognisable by no points, mode 3 and date 0, where the stored models
    // had mode 2.
    EXPECT_EQ(Library.Stored[InternalLoad].Mode, 3);
    EXPECT_EQ(Library.Dates[InternalLoad], 0);
    Library.Calls.clear();
    // Clearing Calls does not restart the count of builds, so the failing call is set relative to
    // it: the second write of this erase. Unlike an upload, the erase carries on after it.
    Library.FailBuildAt = Library.Builds + 2;
    result = ClearInternalCalibratorModels();
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.Status, "Error: models in QUIB5 could not be deleted.");
    EXPECT_EQ(Library.Calls.size(), 3u) << "every standard still gets its write";
}

// The built-in calibrator's switch, for the calibration window's sequence.
TEST_F(InternalCalibrator, TheProgramsControlSwitchesThroughTheLibrary) {
    TCalibratorControl* control = CalibratorControl();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->InternalCalibratorOnline());
    EXPECT_TRUE(control->HasInternalCalibrator());
    control->SetInternalCalibrator(2);
    control->SetInternalCalibrator(7);  // no such state: not passed on
    EXPECT_EQ(Library.Calls, (std::vector<std::string>{"set 2"}));
    // Without the switching function the calibrator counts as absent, even though the device is
    // still online.
    Library.SetExport = false;
    EXPECT_FALSE(control->HasInternalCalibrator());
    App.InstrumentType = BuiltInModel3;
    EXPECT_FALSE(control->InternalCalibratorOnline());
}

}  // namespace
