#include "calibration/CalKitFile.h"

#include "calibration/CalKitModel.h"
#include "core/ProgramFolder.h"
#include "scripting/parser/ComplexParser.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/SweepState.h"
#include "tests/support/CalibrationViews.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

const std::string Fixtures = QUIB_CALIBRATION_FIXTURES;

TSpline Spline(const std::string& alias, std::vector<TSplinePoint> p1, std::vector<TSplinePoint> p2) {
    TSpline s;
    s.Model.Alias = alias;
    s.Model.Count = static_cast<int32_t>(p1.size());
    s.Model.Mode = 3;
    s.Model.Order = 3;
    s.Model.Points1 = std::move(p1);
    s.Model.Points2 = std::move(p2);
    s.Model.Changed = 1;
    return s;
}

// The kit of the golden file FullKit.ckf, which was written out by hand from the file format.
void SetFullKit() {
    TCalibrationState& c = Calibration;
    c.CalStdType = "N-Type 50";
    c.CalStandardModel = 2;
    c.CVF = 0.66;
    c.DelayOpen = 12.5e-12;
    c.DelayShort = -3.25e-12;
    c.DelayLoad = 1e-12;
    c.R_Load = 49.9;
    c.C_Load = 15e-15;
    c.L_Load = 0.12e-9;
    c.CalDelThru = 45e-12;
    c.CalTThru = 0.985;
    c.CalExtModelType = {0, 2, 0, 1};
    c.CalExtModelExpr = {"", "1/(i*w*(40e-15+Spline0))", "-1", "0.01", "0.99*exp(-i*w*1e-11)", "0"};
    c.CalExtModelDelay = {0, 2e-12, -1e-12, 0, 5e-12};
    T_LLC_Pars a, b;
    a.Name = "C100";
    a.ESR = "0.02+f*1e-12";
    a.CNom = 100e-12;
    a.CMeas = 99.5e-12;
    a.Delay = 8e-12;
    a.InUse = true;
    b.Name = "C 1n";
    b.ESR = "0.01";
    b.CNom = 1e-9;
    c.LLCStandards = {a, b};
    TSpline s = Spline("sp_open", {{1e6, 1e-14}, {1e8, 2e-14}, {1e9, 3e-14}}, {{1e6, 0}, {1e8, 0.1}, {1e9, 0.2}});
    s.Model.End1 = 1e-12;
    s.Model.Start2 = -1e-10;
    Core.SplineTable = {s};
}

class KitFile : public ::testing::Test {
protected:
    void SetUp() override { Folder = ProgramFolder(); }
    std::string Write(const std::string& name, const std::string& text) {
        WriteFileBytes(Folder + name, text);
        return Folder + name;
    }
    std::string Folder;
};

// The golden file with the lines of Keys taken out.
std::string Without(const std::string& text, std::initializer_list<std::string> keys) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start) + 2;
        const std::string line = text.substr(start, end - start);
        bool drop = false;
        for (const std::string& k : keys) drop = drop || line.rfind(k, 0) == 0;
        if (!drop) out += line;
        start = end;
    }
    return out;
}

}  // namespace

TEST_F(KitFile, InitialStateFirstAndLastLines) {
    const std::string text = CalKitFileText("first kit");
    EXPECT_EQ(text.substr(0, text.find("DelayShort=")),
              "CalStdType=\r\n"
              "CalStdComment=first kit\r\n"
              "CalType=0\r\n"
              "CalStandardModel=0\r\n"
              "CVF= 7.00000000000000E-0001\r\n"
              "DelayOpen= 0.00000000000000E+0000\r\n");
    EXPECT_NE(text.find("\r\nR_Load= 5.00000000000000E+0001\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nCalExtModelExpr2=-1\r\nCalExtModelDelay2= 0.00000000000000E+0000\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 13), "sps_high=-1\r\n");
}

TEST_F(KitFile, GoldenFileWrittenAndRead) {
    SetFullKit();
    const std::string golden = ReadFileBytes(Fixtures + "/FullKit.ckf");
    ASSERT_FALSE(golden.empty());
    ASSERT_TRUE(WriteCalKitFile(Folder + "out.ckf", "bench kit, CVF= in a comment"));
    EXPECT_EQ(ReadFileBytes(Folder + "out.ckf"), golden);

    // Read into a fresh kit, then written again: the same bytes, the same model.
    Calibration.Reset();
    Core.SplineTable.clear();
    TRecordingCalKitView view;
    ASSERT_TRUE(LoadCalKitFile(Fixtures + "/FullKit.ckf"));
    EXPECT_EQ(view.Refreshed, 1);
    EXPECT_EQ(Calibration.CalStdName, Fixtures + "/FullKit.ckf");
    EXPECT_EQ(Calibration.CalStdComment, "bench kit, CVF= in a comment");
    EXPECT_EQ(Calibration.CVF, 0.66);
    EXPECT_FALSE(Calibration.IdealStandards);
    EXPECT_EQ(CalKitFileText(Calibration.CalStdComment), golden);
    ASSERT_EQ(Calibration.LLCStandards.size(), 2u);
    EXPECT_TRUE(Calibration.LLCStandards[0].InUse);
    EXPECT_EQ(Calibration.LLCStandards[0].FFrom, 25e6);  // the recommended range follows C nom
    EXPECT_EQ(Calibration.LLCStandards[0].FTo, 50e6);
    ASSERT_EQ(Core.SplineTable.size(), 1u);
    EXPECT_EQ(Core.SplineTable[0].Model.Points2[2].X, 1e9);
    EXPECT_TRUE(Calibration.PendingSplineModels.empty());
    // Every model compiled, the spline alias registered with the kit parsers.
    EXPECT_TRUE(ReflectParser().IsCompiled(0) && ReflectParser().IsCompiled(2) && ReflectParser().IsCompiled(4));
    EXPECT_TRUE(ThruParser().IsCompiled(0) && ThruParser().IsCompiled(1));
    EXPECT_EQ(ReflectParser().FindVariable("SP_OPEN"), ReflectParser().FindVariable("SPLINE0"));
    EXPECT_TRUE(KitModelErrors().ModelsValid);
}

TEST_F(KitFile, MissingKeysDefaultsAndStops) {
    const std::string golden = ReadFileBytes(Fixtures + "/FullKit.ckf");
    // Missing simple values: three get their defaults, the others stay.
    Calibration.DelayOpen = 7e-12;
    Calibration.DelayLoad = 9e-12;
    Calibration.R_Load = 75;
    Calibration.L_Load = 1e-9;
    Calibration.C_Load = 3e-15;
    ASSERT_TRUE(LoadCalKitFile(Write("a.ckf", Without(golden, {"DelayOpen=", "DelayLoad=", "R_Load=", "L_Load=", "C_Load="}))));
    EXPECT_EQ(Calibration.DelayOpen, 7e-12);
    EXPECT_EQ(Calibration.DelayLoad, 0);
    EXPECT_EQ(Calibration.R_Load, 50);
    EXPECT_EQ(Calibration.L_Load, 0);
    EXPECT_EQ(Calibration.C_Load, 3e-15);
    EXPECT_EQ(Calibration.DelayShort, -3.25e-12);

    // Without the SHORT's expression the block of the reflect models stops there: its kind was
    // read, its expression and the whole LOAD stay; the thru block is read; all compile.
    Calibration.Reset();
    Calibration.CalExtModelExpr[3] = "0.5";
    Calibration.CalExtModelType[3] = 0;
    ASSERT_TRUE(LoadCalKitFile(Write("b.ckf", Without(golden, {"CalExtModelExpr2="}))));
    EXPECT_EQ(Calibration.CalExtModelExpr[1], "1/(i*w*(40e-15+Spline0))");
    EXPECT_EQ(Calibration.CalExtModelType[2], 0);
    EXPECT_EQ(Calibration.CalExtModelExpr[2], "-1");
    EXPECT_EQ(Calibration.CalExtModelDelay[2], 0);
    EXPECT_EQ(Calibration.CalExtModelExpr[3], "0.5");
    EXPECT_EQ(Calibration.CalExtModelType[3], 0);
    EXPECT_EQ(Calibration.CalExtModelExpr[4], "0.99*exp(-i*w*1e-11)");
    EXPECT_EQ(Calibration.CalExtModelDelay[4], 5e-12);
    EXPECT_TRUE(ReflectParser().IsCompiled(1) && ReflectParser().IsCompiled(2) && ThruParser().IsCompiled(1));
}

TEST_F(KitFile, ModelTypeValues) {
    struct Case { std::string value; int model; bool ideal; } cases[] = {
        {"1", 1, true}, {"0", 0, false}, {"2", 2, false},
        {"7", 2, false},   // not a model: the type stays
        {"x", 2, false},   // not a number: missing
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(LoadCalKitFile(Write("m.ckf", "CalStdType=\r\nCalStandardModel=" + c.value + "\r\n")));
        EXPECT_EQ(Calibration.CalStandardModel, c.model) << c.value;
        EXPECT_EQ(Calibration.IdealStandards, c.ideal) << c.value;
    }
}

TEST_F(KitFile, AtMostEightLLCStandards) {
    std::string text = "CalStdType=\r\n";
    for (int k = 0; k < 9; ++k)
        text += "LLC_name" + std::to_string(k) + "=C" + std::to_string(k) + "\r\nLLC_ESR" + std::to_string(k) +
                "=0\r\nLLC_on" + std::to_string(k) + "=" + std::to_string(k % 2) + "\r\n";
    ASSERT_TRUE(LoadCalKitFile(Write("llc.ckf", text)));
    ASSERT_EQ(Calibration.LLCStandards.size(), 8u);
    EXPECT_EQ(Calibration.LLCStandards[7].Name, "C7");
    EXPECT_FALSE(Calibration.LLCStandards[0].InUse);
    EXPECT_TRUE(Calibration.LLCStandards[1].InUse);
    EXPECT_EQ(Calibration.LLCStandards[1].CNom, 0);  // missing: the new entry's zero
    // The first missing name ends the list.
    ASSERT_TRUE(LoadCalKitFile(Write("llc2.ckf", "LLC_name0=a\r\nLLC_name2=c\r\n")));
    EXPECT_EQ(Calibration.LLCStandards.size(), 1u);
}

TEST_F(KitFile, KeysInsideFreeTextAreNotTakenForThem) {
    // Keys count only at the start of a line: a comment mentioning "CVF=" before the real line,
    // or "sps_high=" (found after the LLC list ends and the search starts over), changes nothing.
    ASSERT_TRUE(LoadCalKitFile(Write("c.ckf",
                                     "CalStdType=t\r\nCalType=0\r\nCalStandardModel=0\r\nCalStdComment=see CVF=0.55\r\n"
                                     "CVF= 8.00000000000000E-0001\r\n")));
    EXPECT_EQ(Calibration.CalStdComment, "see CVF=0.55");
    EXPECT_EQ(Calibration.CVF, 0.8);

    SetFullKit();
    Calibration.LLCStandards.resize(1);
    const std::string comment = "spline count sps_high=3, LLC_name1=x";
    const std::string text = CalKitFileText(comment);
    Calibration.Reset();
    Core.SplineTable.clear();
    ASSERT_TRUE(LoadCalKitFile(Write("d.ckf", text)));
    EXPECT_EQ(Calibration.LLCStandards.size(), 1u);
    EXPECT_EQ(Core.SplineTable.size(), 1u);
    EXPECT_EQ(CalKitFileText(comment), text);
}

TEST_F(KitFile, UnreadableAndDamagedFiles) {
    Calibration.CalStdName = "before.ckf";
    Calibration.CVF = 0.5;
    EXPECT_FALSE(LoadCalKitFile(Folder + "missing.ckf"));
    fs::create_directory(Folder + "folder.ckf");
    EXPECT_FALSE(LoadCalKitFile(Folder + "folder.ckf"));
    // Files that are no kit: not one line begins with a key of the kit.
    std::string noise;
    for (uint32_t x = 12345, i = 0; i < 4096; ++i) {
        x = x * 1103515245u + 12345u;
        noise += char(x >> 23);
    }
    WriteFileBytes(Folder + "CalKit.jpg", "picture in use");
    for (const std::string& text : {noise, std::string("# MHz S RI R 50\r\n1 0.5 0\r\n! CVF=0.1\r\n"), std::string()}) {
        TRecordingCalKitView view;
        EXPECT_FALSE(LoadCalKitFile(Write("noise.ckf", text)));
        EXPECT_EQ(view.Refreshed, 0);
    }
    EXPECT_EQ(ReadFileBytes(Folder + "CalKit.jpg"), "picture in use");
    EXPECT_EQ(Calibration.CalStdName, "before.ckf");
    EXPECT_EQ(Calibration.CVF, 0.5);
    EXPECT_EQ(Calibration.R_Load, 50);
    Calibration.R_Load = 75;
    EXPECT_FALSE(LoadCalKitFile(Folder + "noise.ckf"));
    EXPECT_EQ(Calibration.R_Load, 75) << "a missing R_Load= would have reset it to 50";

    // A file cut short in the spline points: what is there is read, the rest stays zero.
    const std::string golden = ReadFileBytes(Fixtures + "/FullKit.ckf");
    const std::string cut = golden.substr(0, golden.find("sps_PYy_0_1="));
    ASSERT_TRUE(LoadCalKitFile(Write("cut.ckf", cut + "sps_PYy_0_1= 2.0")));
    ASSERT_EQ(Core.SplineTable.size(), 1u);
    const TSPL& m = Core.SplineTable[0].Model;
    ASSERT_EQ(m.Points1.size(), 3u);
    EXPECT_EQ(m.Points1[1].X, 1e8);
    EXPECT_EQ(m.Points1[1].Y, 2);
    EXPECT_EQ(m.Points2[1].Y, 0);
    EXPECT_EQ(m.Points1[2].X, 0);

    // Absurd counts are bounded: at most ten splines, and a point count beyond reason is none.
    ASSERT_TRUE(LoadCalKitFile(Write("big.ckf", "sps_high=2000000000\r\nsps_n_0=1000000000\r\nsps_n_1=-5\r\n")));
    EXPECT_EQ(Core.SplineTable.size(), 10u);
    EXPECT_TRUE(Core.SplineTable[0].Model.Points1.empty());
    EXPECT_EQ(Core.SplineTable[1].Model.Count, 0);
}

TEST_F(KitFile, SplinesOfTheFileReplaceTheKits) {
    Core.SplineTable = {Spline("old", {{1, 1}, {2, 2}}, {{1, 0}, {2, 0}})};
    // A file without the key keeps the splines; one that states none removes them.
    ASSERT_TRUE(LoadCalKitFile(Write("k.ckf", "CalStdType=\r\n")));
    EXPECT_EQ(Core.SplineTable.size(), 1u);
    ASSERT_TRUE(LoadCalKitFile(Write("k.ckf", "CalStdType=\r\nsps_high=-1\r\n")));
    EXPECT_TRUE(Core.SplineTable.empty());
    EXPECT_EQ(ReflectParser().FindVariable("OLD"), -1);
}

TEST_F(KitFile, PicturesInUseComeFromTheTypeAndTheKit) {
    fs::create_directories(Folder + "DefaultCalKits");
    Write("DefaultCalKits/SMA.jpg", "default kit");
    Write("DefaultCalKits/SMA_Open.jpg", "default open");
    Write("DefaultCalKits/SMA_Short.jpg", "default short");
    fs::create_directories(Folder + "kits");
    Write("kits/mine.jpg", "my kit");
    Write("kits/mine_Short.jpg", "my short");
    Write("CalKit_Load.jpg", "previous load");
    Write("kits/mine.ckf", "CalStdType=SMA\r\n");
    ASSERT_TRUE(LoadCalKitFile(Folder + "kits/mine.ckf"));
    EXPECT_EQ(ReadFileBytes(Folder + "CalKit.jpg"), "my kit");
    EXPECT_EQ(ReadFileBytes(Folder + "CalKit_Open.jpg"), "default open");
    EXPECT_EQ(ReadFileBytes(Folder + "CalKit_Short.jpg"), "my short");
    EXPECT_FALSE(fs::exists(Folder + "CalKit_Load.jpg"));
    EXPECT_FALSE(fs::exists(Folder + "CalKit_Thru.jpg"));

    // A type that is not a plain name does not name picture files.
    fs::create_directories(Folder + "outside");
    Write("outside/x_Open.jpg", "not a kit picture");
    Write("kits/odd.ckf", "CalStdType=../outside/x\r\n");
    ASSERT_TRUE(LoadCalKitFile(Folder + "kits/odd.ckf"));
    EXPECT_FALSE(fs::exists(Folder + "CalKit_Open.jpg"));
    EXPECT_FALSE(fs::exists(Folder + "CalKit.jpg"));
    for (const char* type : {"..", "a/b", "a\\b", "C:x", ""}) EXPECT_FALSE(IsPlainKitType(type)) << type;
    EXPECT_TRUE(IsPlainKitType("N-Type 50"));
}

TEST_F(KitFile, SaveWritesTheCkfFileAndItsPictures) {
    fs::create_directories(Folder + "DefaultCalKits");
    Write("DefaultCalKits/SMA.jpg", "default kit");
    Write("DefaultCalKits/SMA_Thru.jpg", "default thru");
    Write("CalKit_Open.jpg", "open in use");
    fs::create_directories(Folder + "save");
    Write("save/kit.txt", "not a kit");
    Write("save/kit_Load.jpg", "stale load");
    Calibration.CalStdType = "SMA";
    Calibration.CalStdComment = "saved";
    // The name chosen with another extension: the kit goes to kit.ckf, kit.txt is left alone.
    ASSERT_TRUE(SaveCalKit(Folder + "save/kit.txt"));
    EXPECT_EQ(ReadFileBytes(Folder + "save/kit.txt"), "not a kit");
    EXPECT_EQ(ReadFileBytes(Folder + "save/kit.ckf"), CalKitFileText("saved"));
    EXPECT_EQ(Calibration.CalStdName, Folder + "save/kit.ckf");
    EXPECT_EQ(ReadFileBytes(Folder + "save/kit.jpg"), "default kit");
    EXPECT_EQ(ReadFileBytes(Folder + "save/kit_Thru.jpg"), "default thru");
    EXPECT_EQ(ReadFileBytes(Folder + "save/kit_Open.jpg"), "open in use");
    EXPECT_FALSE(fs::exists(Folder + "save/kit_Load.jpg"));
    EXPECT_EQ(KitFileNameFor("/a.b/kit"), "/a.b/kit.ckf");

    // A kit file that cannot be written is reported and changes nothing.
    Calibration.CalStdName = "kept";
    EXPECT_FALSE(SaveCalKit(Folder + "no/such/folder/kit.ckf"));
    EXPECT_EQ(Calibration.CalStdName, "kept");
    EXPECT_FALSE(WriteCalKitFile(Folder + "no/such/folder/kit.ckf", ""));
}

TEST_F(KitFile, OpenKitFileLoadsWithoutRecalculation) {
    // With real-time recalibration on and no stored reading, the model change of the file
    // raises (the window is refreshed before it passes); the open command switches it off for
    // the load and restores it.
    Sweep.MeasS[1].clear();
    Calibration.ReCal = true;
    Calibration.GenCal = true;
    const std::string file = Write("r.ckf", "CalStdType=\r\nCalStandardModel=1\r\n");
    TRecordingCalKitView view;
    EXPECT_THROW(LoadCalKitFile(file), ECalibrationError);
    EXPECT_EQ(view.Refreshed, 1);
    Calibration.CalStandardModel = 0;
    Calibration.GenCal = true;  // the ideal model had switched it off
    EXPECT_TRUE(OpenKitFile(file));
    EXPECT_EQ(Calibration.CalStandardModel, 1);
    EXPECT_TRUE(Calibration.ReCal);
    EXPECT_TRUE(Calibration.GenCal);
}
