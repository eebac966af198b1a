#include "calibration/KitExport.h"

#include "calibration/CalKitModel.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace quib;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return lines;
}

class KitExport : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCalKitModels();
        Sweep.NumPoints = KitExportPoints;
        Sweep.Frequencies.resize(KitExportPoints);
        for (int32_t i = 0; i < KitExportPoints; ++i) Sweep.Frequencies[size_t(i)] = 50e6 + i * 1e6;
    }
};

TEST_F(KitExport, IdealModelTables) {
    Calibration.CalStandardModel = 1;
    Calibration.IdealStandards = true;
    const std::vector<std::string> lines = Lines(KitExportText("/some/folder/MyKit.kit"));
    ASSERT_EQ(lines.size(), 813u);
    EXPECT_EQ(lines[0], "\"MyKit\"");
    EXPECT_EQ(lines[1], "\"True\"");
    EXPECT_EQ(lines[2], "0,0,0,0,0,0,0,0");
    EXPECT_EQ(lines[3], "0");
    EXPECT_EQ(lines[4], "0,0");
    EXPECT_EQ(lines[5], "\"True\"");
    const std::string zero = " 0.00000000000000E+0000", one = " 1.00000000000000E+0000";
    EXPECT_EQ(lines[6], " 5.00000000000000E+0001," + zero + "," + zero);  // LOAD at 50 MHz
    EXPECT_EQ(lines[207], "\"True\"");
    EXPECT_EQ(lines[208], " 5.00000000000000E+0001," + zero + "," + zero + "," + one + "," + zero + "," + one + "," +
                              zero + "," + zero + "," + zero);  // THRU: R, T, T, R
    EXPECT_EQ(lines[409], "\"True\"");
    EXPECT_EQ(lines[410], " 5.00000000000000E+0001,-1.00000000000000E+0000," + zero);  // SHORT
    EXPECT_EQ(lines[611], " 5.00000000000000E+0001," + one + "," + zero);  // OPEN, right after SHORT
    EXPECT_EQ(lines[811], " 2.50000000000000E+0002," + one + "," + zero);  // its last point
    EXPECT_EQ(lines[812], "EOF");
}

TEST_F(KitExport, TheSimpleModelAsItIs) {
    Calibration.CalStandardModel = 0;
    Calibration.CalTThru = 0.5;
    const std::vector<std::string> lines = Lines(KitExportText("x.kit"));
    ASSERT_EQ(lines.size(), 813u);
    EXPECT_EQ(lines[0], "\"x\"");
    // The thru's factor shows in S21 and S12 of every line.
    EXPECT_EQ(lines[208].substr(24 * 3, 23), " 5.00000000000000E-0001");
}

TEST(ExtractBaseName, FolderAndExtensionGo) {
    EXPECT_EQ(ExtractBaseName("/a/b/MyKit.kit"), "MyKit");
    EXPECT_EQ(ExtractBaseName("C:\\kits\\Old.Kit.kit"), "Old.Kit");
    EXPECT_EQ(ExtractBaseName("plain"), "plain");
}

}  // namespace
