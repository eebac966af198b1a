/*
 * Checks how a measured trace in the data spaces is kept as a calibration standard and how it is
 * written as a one-port file. The fixture fills the global sweep state with two points; each test
 * then sets the globals its calls depend on, such as the direction or the frequency unit, before
 * calling.
 */
#include "calibration/Workbench.h"

#include "core/ProgramFolder.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/SweepState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quib;
using namespace quib::test;

namespace {

class Workbench : public ::testing::Test {
protected:
    void SetUp() override {
        Sweep.NumPoints = 2;
        Sweep.Frequencies = {1e6, 12.5e6};
        Sweep.DataSpaces.assign(size_t(99) * 2, TComplex{});
        // With two points per block, indices 2 and 3 are points 0 and 1 of block 1, the block both
        // tests read back.
        Sweep.DataSpaces[2] = {0.25, -0.5};
        Sweep.DataSpaces[3] = {-0.125, 1};
    }
};

TEST_F(Workbench, StandardsGoIntoTheCurrentDirectionsSlot) {
    Sweep.MeasDirection = 2;
    StoreWorkbenchStandard(CalShort);
    EXPECT_EQ(Calibration.MeasShort[2].size(), 2u);
    EXPECT_EQ(Calibration.MeasShort[2][1].Im, 1);
    EXPECT_EQ(Calibration.CalStatus[2], CalShort);
    EXPECT_EQ(Calibration.MeasuredStandards[2], CalShort);
    // One standard does not complete the set: CalStatus reads CalReflect only after SHORT, OPEN
    // and LOAD are all stored.
    EXPECT_FALSE(WorkbenchReflectComplete());
    StoreWorkbenchStandard(CalOpen);
    StoreWorkbenchStandard(CalLoad);
    EXPECT_EQ(Calibration.CalStatus[2], CalReflect);
    EXPECT_TRUE(WorkbenchReflectComplete());
    EXPECT_EQ(Calibration.CalStatus[0], 0u) << "the forward slot stays";
}

TEST_F(Workbench, OnePortFileOfADataSpace) {
    Core.fUnit = 2;
    Sweep.SweepType = 2;
    // The frequency's leading blanks go behind it; the values keep their own.
    EXPECT_EQ(S1PDataSpaceText(1), "! ListType=Log\r\n# MHZ S RI R 50\r\n"
                                   "1.0000000     0.2500000  -0.5000000 \r\n"
                                   "12.5000000   -0.1250000   1.0000000 \r\n");
    const std::string file = ProgramFolder() + "corr_x.s1p";
    ASSERT_TRUE(WriteS1PDataSpace(file, 1));
    EXPECT_EQ(ReadFileBytes(file), S1PDataSpaceText(1));
    std::filesystem::remove(file);
    // A missing folder makes the write fail; it is not created on the way.
    EXPECT_FALSE(WriteS1PDataSpace(ProgramFolder() + "no such folder/corr_x.s1p", 1));
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "no such folder"));
}

}  // namespace
