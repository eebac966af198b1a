/*
 * Checks the model file in both directions: the global tool settings are turned into text, and a
 * file is read back into them. Most tests fill the settings from one sample, write the text, reset
 * the program state and read, so that a value found afterwards must come from the file. The text
 * itself is held against a stored file byte for byte. The rest covers incomplete, absent and
 * malformed files, where a setting either stays, falls back to its default or is refused by
 * itself.
 */
#include "tools/ModelFile.h"

#include "core/ProgramFolder.h"
#include "state/ToolsState.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace quib;

namespace {

const std::string Fixtures = QUIB_TOOLS_FIXTURES;

// A model that uses every part of the file: three grid points, a text, sub-expressions.
void SampleModel() {
    // Nearly every setting gets a value of its own, unlike its neighbours', so that two keys mixed
    // up in writing or reading show in a comparison.
    TToolsState& t = Tools;
    t.OptMode = 1;
    t.OptExpr = "z2s(r+i*w*l+1/(i*w*c))";
    t.OptFrom = 16;
    t.OptTo = 2;
    t.OptIText = "abc";
    t.OptRestrictF = true;
    t.OptF1 = 1e6;
    t.OptF2 = -2.5e8;
    t.OptAlias = {"r", "l", "c"};
    t.OptVal = {12, 3.3e-7, 4.7e-11, 0, 0, 0, 0, 0, 0, -1};
    t.OptD = {1, 1e-8, 1e-12};
    t.OptFit = {true, true, true, false, false, false, false, false, false, true};
    t.OptimizerSubAliases[0] = "zl";
    t.OptSub[0] = "i*w*l";
    t.OptSub[19] = "sub1*2";
    t.OptSExpr = "S11";
    t.OptSMode = 3;
    t.OptYP0 = 1.5e-9;
    t.OptYPn = -2e-9;
    t.OptZP0 = 0.25;
    t.OptZPn = 0;
    t.OptSplineOrder = 3;
    t.OptSRestrictF = false;
    t.OptSF1 = 2e6;
    t.OptSF2 = 3e6;
    t.OptSF = {1e6, 2e6, 3e6};
    t.OptSY = {0.5, 0.25, 0.125};
    t.OptSZ = {-1, 0, 1};
    t.CFY = false;
    t.CFZ = true;
}

// Returns the full path, so that a call can stand directly inside the one that reads the file.
std::string WriteModel(const std::string& name, const std::string& text) {
    const std::string file = ProgramFolder() + name;
    test::WriteFileBytes(file, text);
    return file;
}

TEST(ModelFile, GoldenFile) {
    SampleModel();
    const std::string text = ModelFileText("C:\\pictures\\model.bmp");
    // Every byte counts, line ends included. A deliberate change of the format needs a new stored
    // file.
    EXPECT_EQ(text, test::ReadFileBytes(Fixtures + "/golden.mod"));
    // Lines the format fixes, seen in the text itself.
    EXPECT_NE(text.find("\r\nOptImage=model.bmp\r\n"), std::string::npos) << "the name part only";
    EXPECT_NE(text.find("\r\nOptIText=616263\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nOptF1= 1.00000000000000E+0006\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nOptVal2= 3.30000000000000E-0007\r\n"), std::string::npos);
    // Two lines of 8 characters and 2 for the line end make 20. These are the check boxes, CFY off
    // and CFZ on, which reuse the key names of the derivatives.
    EXPECT_EQ(text.substr(text.size() - 20), "OptYP0=0\r\nOptZP0=1\r\n");
}

TEST(ModelFile, ReadsBackWhatItWrote) {
    SampleModel();
    const std::string text = ModelFileText("model.bmp");
    test::ResetProgramState();
    Tools.OptimizerSubAliases[5] = "kept?";  // the file has every key: nothing of before stays
    ASSERT_TRUE(ReadModelFile(WriteModel("back.mod", text)));
    // Writing again and comparing the whole text covers every key at once, also those not looked
    // at below.
    EXPECT_EQ(ModelFileText("model.bmp"), text);
    EXPECT_EQ(Tools.OptImage, "model.bmp");
    EXPECT_EQ(Tools.OptIText, "abc");
    EXPECT_EQ(Tools.OptYP0, 1.5e-9) << "the first OptYP0= is the derivative";
    EXPECT_FALSE(Tools.CFY) << "the last one the check box";
    EXPECT_TRUE(Tools.CFZ);
    EXPECT_EQ(Tools.OptSF1, 2e6) << "the range, not grid point 1";
    EXPECT_EQ(Tools.OptSF[1], 2e6);
}

TEST(ModelFile, MissingKeys) {
    SampleModel();
    std::string text = ModelFileText("");
    // Without the spline grid and the check boxes: the file ends after "OptSF2=".
    text = text.substr(0, text.find("OptSN="));
    // Removes the line break before the key and the line up to the next break. Starting at a break
    // prevents a match inside another key. A failed ASSERT leaves only the lambda, not the test.
    auto erase = [&text](const std::string& key) {
        const size_t at = text.find("\r\n" + key);
        ASSERT_NE(at, std::string::npos) << key;
        text.erase(at, text.find("\r\n", at + 2) - at);
    };
    erase("Opt3SubA=");
    erase("Opt3Sub=");
    erase("OptAlias3=");
    erase("OptRestrictF=");
    erase("OptIText=");

    test::ResetProgramState();
    // The settings now get values found neither in the file nor in the defaults, so each check
    // below can tell kept, reset and read apart.
    Tools.OptSF = {7, 8};
    Tools.OptSY = {7, 8};
    Tools.OptSZ = {7, 8};
    Tools.CFY = true;
    Tools.OptAlias[2] = "mine";
    Tools.OptimizerSubAliases[2] = "gone";
    Tools.OptSub[2] = "gone too";
    Tools.OptRestrictF = true;
    Tools.OptIText = "old text";
    ASSERT_TRUE(ReadModelFile(WriteModel("short.mod", text)));
    EXPECT_EQ(Tools.OptSF, (TFloatArray{7, 8})) << "the grid as it was";
    EXPECT_TRUE(Tools.CFY) << "the search wrapped round to the real-valued line and left it";
    EXPECT_EQ(Tools.OptYP0, 1.5e-9);
    EXPECT_EQ(Tools.OptAlias[2], "mine") << "a missing alias of x3 stays";
    EXPECT_EQ(Tools.OptimizerSubAliases[2], "") << "a missing sub-expression row is reset";
    EXPECT_EQ(Tools.OptSub[2], "1");
    EXPECT_FALSE(Tools.OptRestrictF) << "off unless the file says 1";
    EXPECT_EQ(Tools.OptIText, "");
    EXPECT_EQ(Tools.OptExpr, "z2s(r+i*w*l+1/(i*w*c))");
}

TEST(ModelFile, NoFileChangesNothing) {
    Tools.OptExpr = "before";
    EXPECT_FALSE(ReadModelFile(ProgramFolder() + "absent.mod"));
    EXPECT_FALSE(ReadModelFile(ProgramFolder()));  // a folder
    EXPECT_EQ(Tools.OptExpr, "before");
    // This is the default text, which the test has not set. It must still be there, so the test
    // relies on starting from a reset state.
    EXPECT_EQ(Tools.OptIText, "Right-click to load\ra descriptive text\ror picture!");
}

TEST(ModelFile, HostileValuesAreRefused) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        // A std::string and not a char pointer, because the binary case contains zero bytes that
        // would end a C string early.
        std::string text;
    } cases[] = {
        {"huge grid", "OptSN=1000000000\r\nOptSF0=1\r\n"},
        {"negative grid", "OptSN=-3\r\n"},
        {"one grid point", "OptSN=1\r\nOptSF0=5\r\n"},
        {"lists out of range", "OptMode=7\r\nOptFrom=29\r\nOptTo=-1\r\nOptSMode=4\r\nOptSplineOrder=0\r\n"},
        {"numbers that are not", "OptFrom=2x\r\nOptVal1=1e999999\r\nOptD1=nan\r\nOptSN=3z\r\n"},
        {"a picture elsewhere", "OptImage=../../../etc/passwd\r\n"},
        {"a picture elsewhere, other separators", "OptImage=..\\..\\secret.bmp\r\n"},
        {"text that is not hexadecimal", "OptIText=4142zz43\r\n"},
        {"binary", "\0\xff\r\r\n=\x01OptExpr=\0\r\nOptSN=\r\n"s},
    };
    for (const Case& c : cases) {
        test::ResetProgramState();
        // The comparison is with the state just after the reset, so each case stands alone and a
        // refused value must leave the default.
        const TToolsState before = Tools;
        // A bad value does not make the reading fail: the file was read, and only that value is
        // passed over.
        ASSERT_TRUE(ReadModelFile(WriteModel("hostile.mod", c.text))) << c.what;
        EXPECT_EQ(Tools.OptSF.size(), before.OptSF.size()) << c.what;
        // The three grid lists must keep one length, since they describe the same points.
        EXPECT_EQ(Tools.OptSY.size(), Tools.OptSF.size()) << c.what;
        EXPECT_EQ(Tools.OptMode, before.OptMode) << c.what;
        EXPECT_EQ(Tools.OptFrom, before.OptFrom) << c.what;
        EXPECT_EQ(Tools.OptTo, before.OptTo) << c.what;
        EXPECT_EQ(Tools.OptSMode, before.OptSMode) << c.what;
        EXPECT_EQ(Tools.OptSplineOrder, before.OptSplineOrder) << c.what;
        EXPECT_EQ(Tools.OptVal[0], before.OptVal[0]) << c.what;
        EXPECT_EQ(Tools.OptImage.find_first_of("/\\"), std::string::npos) << c.what;
    }
    test::ResetProgramState();
    ASSERT_TRUE(ReadModelFile(WriteModel("hex.mod", "OptIText=4142zz43\r\n")));
    // 41 and 42 are the codes of A and B. The pair "zz" ends the decoding, so the 43 after it is
    // not used.
    EXPECT_EQ(Tools.OptIText, "AB") << "decoding stops at the first pair that is no byte";
    ASSERT_TRUE(ReadModelFile(WriteModel("picture.mod", "OptImage=../../../etc/passwd\r\n")));
    // Only the part after the last separator is kept, the same rule as when writing.
    EXPECT_EQ(Tools.OptImage, "passwd");
}

}  // namespace
