#include "calibration/KitCommands.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalKitModel.h"
#include "core/ProgramFolder.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace quib;
using namespace quib::test;

TEST(ThruFactor, LinearAndDecibelEdits) {
    struct Case { double linear; double stored; std::string db; } cases[] = {
        {0.5, 0.5, " 6.0206"},
        {0, 1e-20, "400.0000"},  // floored: a thru never vanishes
        {1, 1, " 0.0000"},
        {2, 2, "-6.0206"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetThruFactorLinear(c.linear), c.db) << c.linear;
        EXPECT_EQ(Calibration.CalTThru, c.stored);
    }
    EXPECT_EQ(SetThruFactorDb(6), "0.501187233627272");
    EXPECT_DOUBLE_EQ(Calibration.CalTThru, std::pow(10, -0.3));
    EXPECT_EQ(SetThruFactorDb(-20), "10");
}

TEST(LengthTexts, ReflectStandardsAreTravelledTwice) {
    Calibration.CVF = 0.7;
    EXPECT_EQ(ThruLengthText(100e-12), "=>  mechanical length = 20.99 mm");
    EXPECT_EQ(ReflectLengthText(100e-12), "=>  one way mechanical length = 10.49 mm");
    Calibration.CVF = 1;
    EXPECT_EQ(ThruLengthText(1e-9), "=>  mechanical length = 299.8 mm");
    EXPECT_EQ(FormatLengthText(0), "0 m");
}

TEST(ThruDelayLabel, TransmissionDelayOfThePortExtensions) {
    Calibration.PortExtThruDelay = 10e-12;
    EXPECT_EQ(ThruDelayLabelText(), "Delay S21= -10.00ps");
    Calibration.PortExtDelay1 = 100e-12;
    Calibration.PortExtDelay2 = 23.456e-12;
    EXPECT_EQ(ThruDelayLabelText(), "Delay S21= 113.46ps");
}

TEST(ResetCalKit, EverythingBackToTheIdealKit) {
    namespace fs = std::filesystem;
    const std::string folder = ProgramFolder();
    for (const char* name : {"CalKit.jpg", "CalKit_Open.jpg", "CalKit_Thru.jpg"}) WriteFileBytes(folder + name, "jpg");
    TCalibrationState& c = Calibration;
    c.CalStdName = "/kits/x.ckf";
    c.CalStdComment = "mine";
    c.CalStdType = "N-50";
    c.CalStandardModel = 2;
    c.CVF = 0.66;
    c.DelayOpen = 1e-12;
    c.R_Load = 49;
    c.CalTThru = 0.7;
    c.PortExtThruDelay = 3e-12;
    c.CalExtModelType[2] = 1;
    c.CalExtModelExpr = {"", "a", "b", "c", "d", "e"};
    c.CalExtModelDelay[4] = 1e-12;
    c.LLCStandards.resize(2);
    c.LLCMeasured[2][1] = {TComplex{1, 1}};
    c.CalStatus[0] = 7 | CalLLCFirst;
    Core.SplineTable.resize(3);

    ResetCalKit();
    EXPECT_TRUE(c.CalStdName.empty());
    EXPECT_TRUE(c.CalStdComment.empty());
    EXPECT_TRUE(c.CalStdType.empty());
    EXPECT_EQ(c.CalStandardModel, 1);
    EXPECT_TRUE(c.IdealStandards);
    EXPECT_EQ(c.CVF, 0.7);
    EXPECT_EQ(c.DelayOpen, 0);
    EXPECT_EQ(c.R_Load, 50);
    EXPECT_EQ(c.CalTThru, 1);
    EXPECT_EQ(c.PortExtThruDelay, 0);
    EXPECT_EQ(c.CalExtModelType[2], 0);
    EXPECT_EQ(c.CalExtModelExpr, (std::array<std::string, 6>{"", "1", "-1", "0", "1", "0"}));
    EXPECT_EQ(c.CalExtModelDelay[4], 0);
    EXPECT_TRUE(c.LLCStandards.empty());
    EXPECT_TRUE(c.LLCMeasured[2][1].empty());
    EXPECT_EQ(c.CalStatus[0], 7u);
    EXPECT_TRUE(Core.SplineTable.empty());
    EXPECT_TRUE(KitModelErrors().ModelsValid);
    for (const char* name : {"CalKit.jpg", "CalKit_Open.jpg", "CalKit_Thru.jpg"}) EXPECT_FALSE(fs::exists(folder + name));

    c.CalStdName = "kit.ckf";
    c.CalStdComment = std::string("comment");
    ForgetKitName();
    EXPECT_TRUE(c.CalStdName.empty());
    EXPECT_TRUE(c.CalStdComment.empty());
}
