#include "calibration/LLCStandards.h"

#include "calibration/CalKitModel.h"
#include "state/CalibrationState.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

TEST(LLCStandards, ANewStandardAndItsRecommendedRange) {
    const T_LLC_Pars first = NewLLCStandard(0);
    EXPECT_EQ(first.Name, "LLC 1");
    EXPECT_EQ(first.ESR, "0");
    EXPECT_EQ(first.Delay, 0);
    EXPECT_DOUBLE_EQ(first.CNom, 100e-12);
    EXPECT_DOUBLE_EQ(first.FFrom, 25e6);  // 0.75 and 1.5 times 1 / (300e6 C), 3 digits
    EXPECT_DOUBLE_EQ(first.FTo, 50e6);
    const T_LLC_Pars third = NewLLCStandard(2);
    EXPECT_EQ(third.Name, "LLC 3");
    EXPECT_DOUBLE_EQ(third.CNom, 300e-12);
    EXPECT_DOUBLE_EQ(third.FFrom, 8.33e6);
    EXPECT_DOUBLE_EQ(third.FTo, 16.6e6);
}

TEST(LLCStandards, NamesAreUniqueExceptForOneself) {
    Calibration.LLCStandards = {NewLLCStandard(0), NewLLCStandard(1)};
    EXPECT_FALSE(LLCNameAvailable("LLC 2", 0));
    EXPECT_TRUE(LLCNameAvailable("LLC 2", 1));
    EXPECT_TRUE(LLCNameAvailable("llc 2", 0)) << "case counts";
    EXPECT_TRUE(LLCNameAvailable("new", 0));
}

// Deleting the first of three standards: the readings and status bits of the other two stay with
// them, so a reading is never paired with another standard's model.
TEST(LLCStandards, DeletingMovesReadingsAndBitsWithTheirStandards) {
    ResetCalKitModels();
    Calibration.CalStandardModel = 2;
    Calibration.LLCStandards = {NewLLCStandard(0), NewLLCStandard(1), NewLLCStandard(2)};
    Calibration.LLCStandards[2].ESR = "0.1";
    for (size_t slot : {0u, 2u}) {
        for (size_t k = 0; k < 3; ++k) Calibration.LLCMeasured[slot][k] = {{double(k), double(slot)}};
        Calibration.MeasuredStandards[slot] = CalReflect | (CalLLCFirst << 1) | (CalLLCFirst << 2);
        Calibration.CalStatus[slot] = CalReflect | (CalLLCFirst << 2);
    }
    Calibration.SelectedLLCStandard = 2;
    DeleteLLCStandardAt(0);
    ASSERT_EQ(Calibration.LLCStandards.size(), 2u);
    EXPECT_EQ(Calibration.LLCStandards[0].Name, "LLC 2");
    EXPECT_EQ(Calibration.LLCStandards[1].ESR, "0.1");
    for (size_t slot : {0u, 2u}) {
        EXPECT_EQ(Calibration.LLCMeasured[slot][0][0].Re, 1) << slot;
        EXPECT_EQ(Calibration.LLCMeasured[slot][1][0].Re, 2) << slot;
        EXPECT_TRUE(Calibration.LLCMeasured[slot][2].empty()) << slot;
        EXPECT_EQ(Calibration.MeasuredStandards[slot], CalReflect | CalLLCFirst | (CalLLCFirst << 1)) << slot;
        EXPECT_EQ(Calibration.CalStatus[slot], CalReflect | (CalLLCFirst << 1)) << slot;
    }
    EXPECT_EQ(Calibration.SelectedLLCStandard, 1);
    EXPECT_EQ(LLCDeletedText(0), "Standard LLC1 deleted.");
    // The remaining models sit in their new parser slots: the second one has the 0.1 ohm.
    EXPECT_TRUE(KitModelErrors().LLC[1].Message.empty());
    DeleteLLCStandardAt(1);
    EXPECT_EQ(Calibration.SelectedLLCStandard, -1) << "the standard measured next is gone";
    DeleteLLCStandardAt(5);  // no such standard
    EXPECT_EQ(Calibration.LLCStandards.size(), 1u);
    ResetCalKitModels();
}

TEST(LLCStandards, InformationLabel) {
    T_LLC_Pars llc = NewLLCStandard(0);
    EXPECT_EQ(LLCInfoText(llc, "note"), "pF    note");
    llc.CMeas = 98.76e-12;
    EXPECT_EQ(LLCInfoText(llc, "note"), "pF,  C meas = 98.8 pF   note");
}

}  // namespace
