// The small windows of the tools, driven offscreen through their controls: the Smith chart's
// reference impedance, the tools configuration, the proposed port extensions, the combining of
// three two-port files and the three-port analyzer.
#include "tools/FCombine.h"
#include "tools/Form3Port.h"
#include "tools/FormDelay.h"
#include "tools/FormTools.h"
#include "tools/FSmithR.h"

#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "measure/DataSpaces.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/TestDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quib;

namespace {

// ---- Smith chart reference impedance ----------------------------------------------------------

TEST(FSmithR, RealPartMustBePositive) {
    // The state is set before the window is shown because the edits are filled from it. The
    // expected texts carry one decimal, and they are trimmed so that padding does not matter.
    Display.RenormZ0 = {50, 10};
    TFSmithR form;
    form.show();
    EXPECT_EQ(form.EReal->text().trimmed(), "50.0");
    EXPECT_EQ(form.EImag->text().trimmed(), "10.0");
    for (const char* text : {"0", "-50"}) {
        // The beep counter runs on across refusals, so it is read afresh for each text and only an
        // increase is checked.
        const int64_t beeps = ErrorBeepCount();
        form.EReal->setText(text);
        EXPECT_EQ(form.StatusBar1->text(), "Real part of Z0 must be positive!") << text;
        EXPECT_GT(ErrorBeepCount(), beeps) << text;
        // Zero and negative values are both readable numbers, yet neither gets as far as the
        // display state, which keeps the 50 it started with.
        EXPECT_EQ(Display.RenormZ0.Re, 50) << text;
    }
    EXPECT_TRUE(form.close()) << "a refused value does not hold the window open";
}

TEST(FSmithR, ChangesApplyAtOnce) {
    TFSmithR form;
    form.show();
    form.EImag->setText("-25");
    EXPECT_EQ(Display.RenormZ0.Im, -25);
    form.EReal->setText("75.5");
    EXPECT_EQ(Display.RenormZ0.Re, 75.5);
    // Changing the real part must leave the imaginary part entered just before it at -25, so
    // applying one edit cannot reset the other.
    EXPECT_EQ(Display.RenormZ0.Im, -25);
    EXPECT_TRUE(Display.RedrawRequested);
}

// An emptied or unreadable edit holds the window open until it holds a number again.
TEST(FSmithR, EmptiedEditBlocksClosing) {
    TFSmithR form;
    form.show();
    form.EImag->setText("");
    // The flag is raised as soon as the text changes, and close() then refuses. The readable 5
    // entered below clears it and is applied in the same step.
    EXPECT_TRUE(form.InputError);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    form.EImag->setText("5");
    EXPECT_TRUE(form.close());
    EXPECT_EQ(Display.RenormZ0.Im, 5);
}

// ---- Tools configuration ------------------------------------------------------------------

TEST(FormTools, EnableBoxesAtOnceTheRestOnClosing) {
    // The entry starts switched off, so the single click below has to turn it on. Its name and
    // argument differ from the texts typed later, which makes the moment of the write visible.
    Tools.ToolTable[2] = {false, "Old", "/opt/old", "-a", false};
    TFormTools form;
    form.show();
    EXPECT_EQ(form.EN[2]->text(), "Old");
    form.C[2]->click();
    EXPECT_TRUE(Tools.ToolTable[2].On) << "the enable box takes effect at once";
    form.EN[2]->setText("Plotter");
    form.EA[2]->setText("--file \"default.s2p\"");
    form.CF[2]->setChecked(true);
    form.CMatch->setChecked(false);
    EXPECT_EQ(Tools.ToolTable[2].Name, "Old") << "names wait for the window to close";
    form.close();
    EXPECT_EQ(Tools.ToolTable[2].Name, "Plotter");
    // The quotes inside the argument come through unaltered.
    EXPECT_EQ(Tools.ToolTable[2].Argument, "--file \"default.s2p\"");
    EXPECT_TRUE(Tools.ToolTable[2].AutoSave);
    EXPECT_FALSE(Tools.MatcherOn);
    EXPECT_TRUE(Tools.CalculatorOn);

    // Shown again after a loaded state changed the tools: it shows, and keeps, what is in force.
    Tools.ToolTable[2].Name = "From a state";
    // This is the same form object, whose edit still held "Plotter" from the first showing.
    // Showing it must reload the controls from the table, otherwise closing would write the old
    // text over the name just loaded.
    form.show();
    EXPECT_EQ(form.EN[2]->text(), "From a state");
    form.close();
    EXPECT_EQ(Tools.ToolTable[2].Name, "From a state");
}

TEST(FormTools, PathButtonTakesTheChosenFile) {
    TFormTools form;
    form.EP[1]->setText("/opt/kept");
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen("");
        form.B[1]->click();
    }
    EXPECT_EQ(form.EP[1]->text(), "/opt/kept") << "cancelled";
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen("/usr/local/bin/viewer");
        form.B[1]->click();
        // Programs carry no extension here: all files are offered, and none is added.
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].FilterIndex, 2);
        EXPECT_EQ(dialogs.Shown()[0].DefaultExt, "");
    }
    EXPECT_EQ(form.EP[1]->text(), "/usr/local/bin/viewer");
}

// ---- Proposed port extensions ---------------------------------------------------------------

TEST(FormDelay, TerminalThreeStartsFromPortTwo) {
    // Delays are stored in seconds and shown in the chosen unit, so with picoseconds 20e-12
    // appears as 20.
    Calibration.PortExtTimeUnit = 0;  // ps
    Calibration.PortExtDelay1 = 10e-12;
    Calibration.PortExtDelay2 = 20e-12;
    // With -1e99 stored for terminal 3, the form proposes port 2's delay instead of showing the
    // number. The 7e-12 further down is an ordinary value and is shown as 7.
    Sweep.TerminalPortExtension[3] = -1e99;
    TFormDelay form;
    form.show();
    EXPECT_EQ(form.Edit3->text(), "20");
    EXPECT_EQ(form.Label6->text(), "ps");
    // Showing the window is enough to store the proposal; no edit has been touched yet.
    EXPECT_DOUBLE_EQ(Sweep.TerminalPortExtension[3], 20e-12) << "the value shown is the proposal";
    EXPECT_DOUBLE_EQ(Sweep.TerminalPortExtension[1], 10e-12);
    form.Edit3->setText("35");
    EXPECT_DOUBLE_EQ(Sweep.TerminalPortExtension[3], 35e-12);
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay2, 20e-12) << "terminal 3 has no analyzer port of its own";
    form.close();

    // A terminal 3 of its own is shown as it is.
    Sweep.TerminalPortExtension[3] = 7e-12;
    form.show();
    EXPECT_EQ(form.Edit3->text(), "7");
}

TEST(FormDelay, UnitAndRefusal) {
    Calibration.PortExtTimeUnit = 1;  // ns
    TFormDelay form;
    form.show();
    // With nanoseconds chosen, 1.5 becomes 1.5e-9 s. It goes both to terminal 1 and to the
    // analyzer's port 1 delay, which have to stay equal.
    form.Edit1->setText("1.5");
    EXPECT_DOUBLE_EQ(Sweep.TerminalPortExtension[1], 1.5e-9);
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay1, 1.5e-9);
    EXPECT_EQ(form.Label2->text(), "ns");
    // The trailing letter makes the whole text unreadable; the leading 1.5 is not accepted on its
    // own.
    form.Edit2->setText("1.5x");
    EXPECT_TRUE(form.InputError);
    // Escape in a Qt dialog ends in reject(), so the refusal has to hold on this path too.
    form.reject();
    EXPECT_TRUE(form.isVisible()) << "refuses to close with an unreadable delay";
    // Negative delays are allowed: -2 is stored as -2e-9 s, and as a readable number it lets the
    // dialog close again.
    form.Edit2->setText("-2");
    EXPECT_DOUBLE_EQ(Calibration.PortExtDelay2, -2e-9);
    form.reject();
    EXPECT_FALSE(form.isVisible());
}

// ---- Combining three two-port files ---------------------------------------------------------

class FCombineTest : public ::testing::Test {
protected:
    // The default rows hold bare file names, which are looked up in the working directory.
    // TearDown goes back to the program folder so that later tests do not start in the fixtures.
    void SetUp() override { ASSERT_EQ(chdir(QUIB_TOOLS_FIXTURES), 0); }
    void TearDown() override { ASSERT_EQ(chdir(ProgramFolder().c_str()), 0); }
};

TEST_F(FCombineTest, LoadCombinesTheDefaultRows) {
    TFCombine form;
    EXPECT_EQ(form.E[3]->text(), "3_2.s2p");
    EXPECT_EQ(form.I[3]->currentText(), "3");
    EXPECT_EQ(form.O[3]->currentText(), "2");
    form.Button4->click();
    EXPECT_TRUE(Sweep.S3PBufferValid);
    EXPECT_EQ(form.StatusBar1->text(), "Import successful, 3 data points read from 3_2.s2p");
    TComplex s;
    ASSERT_TRUE(GetThreePortPoint(0, 1, 1, s));
    // The rows 1 to 2 and 1 to 3 both deliver an S(1,1). Rows are combined in order, so the second
    // file's value replaces the first's.
    EXPECT_DOUBLE_EQ(s.Re, 0.21) << "S(1,1) from the second file";
}

// A chosen file's name goes into the row; its folder is where the row's name is looked for.
TEST_F(FCombineTest, BrowseRemembersTheFolder) {
    TFCombine form;
    // Leaving the fixtures means the bare names no longer resolve through the working directory.
    // The load below can then succeed only through the folder remembered from the dialog.
    ASSERT_EQ(chdir(ProgramFolder().c_str()), 0);
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(std::string(QUIB_TOOLS_FIXTURES) + "/1_3.s2p");
        form.B[1]->click();
    }
    EXPECT_EQ(form.E[1]->text(), "1_3.s2p");
    // The file was chosen with button 1, but the path is asked for row 2: the remembered folder
    // serves the other rows as well, not just the one browsed.
    EXPECT_EQ(form.RowFileName(2), std::string(QUIB_TOOLS_FIXTURES) + "/1_3.s2p");
    form.Button4->click();
    EXPECT_TRUE(Sweep.S3PBufferValid) << form.StatusBar1->text().toStdString();

    form.E[2]->setText("nothing.s2p");
    form.Button4->click();
    // The load before this one left the flag true, so a failed combination has to clear it.
    EXPECT_FALSE(Sweep.S3PBufferValid);
    EXPECT_TRUE(form.StatusBar1->text().contains("nothing.s2p could not be loaded"));
}

// ---- Three-port analyzer --------------------------------------------------------------------

class Form3PortTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The point count comes first, since the arrays are allocated for it.
        Sweep.NumPoints = 2;
        AllocatePointArrays();
        // Blocks 14 to 22 hold the nine three-port parameters. Each gets its own real part, 0.14
        // up to 0.22, so block 18 starts at 0.18.
        for (int k = 14; k <= 22; ++k) DataSpaceBlock(k)[0] = {0.01 * k, -0.02};
    }
};

TEST_F(Form3PortTest, PortAssignmentShowsItsPicture) {
    TForm3Port form;
    // Qt reports children of a window that is not shown as invisible, so the isVisible() checks
    // need the form on screen.
    form.show();
    EXPECT_TRUE(form.Bal_Out->isVisible());
    EXPECT_FALSE(form.Bal_In->isVisible());
    // Item 2 with a single-ended input gives the labels 3, 1, 2: port 3 feeds the pair made of
    // ports 1 and 2. The minus sign stands for the differential mode.
    form.C_Ports_SE_In->setCurrentIndex(2);
    EXPECT_EQ(form.L_In->text(), "3");
    EXPECT_EQ(form.L_Out1->text(), "1");
    EXPECT_EQ(form.LM1->text(), "-");
    form.C_Orientation->setCurrentIndex(0);
    // Item 1 with balanced inputs gives the labels 1, 3, 2, so the pair is ports 1 and 3 and the
    // output is port 2. Mode index 1 is the common mode, which turns the sign to plus.
    form.C_Ports_Bal_In->setCurrentIndex(1);
    form.CMode->setCurrentIndex(1);
    EXPECT_TRUE(form.Bal_In->isVisible());
    EXPECT_FALSE(form.C_Ports_SE_In->isVisible());
    EXPECT_EQ(form.L_In2->text(), "3");
    EXPECT_EQ(form.L_Out->text(), "2");
    EXPECT_EQ(form.LM2->text(), "+");
    form.Button1->click();
    EXPECT_TRUE(Sweep.S2PBufferValid);
}

TEST_F(Form3PortTest, RenormalizeChecksEveryEntry) {
    TForm3Port form;
    form.show();
    EXPECT_EQ(form.F[2]->text(), "50");
    const TComplex before = DataSpaceBlock(18)[0];
    // Zero is a number but not a usable impedance, while "abc" is no number at all. The two get
    // different messages, and both are refused before data or stored references change.
    form.T[2]->setText("0");
    EXPECT_FALSE(form.Button2Click());
    EXPECT_EQ(form.LErr->text(), "Error: non-positive value illegal.");
    form.T[2]->setText("abc");
    EXPECT_FALSE(form.Button2Click());
    EXPECT_EQ(form.LErr->text(), "Error: illegal numeric input: abc");
    EXPECT_EQ(DataSpaceBlock(18)[0].Re, before.Re) << "nothing renormalised";
    EXPECT_EQ(Tools.ThreePortRefImpedance[1], 50);

    form.T[2]->setText("50");
    EXPECT_TRUE(form.Button2Click());
    EXPECT_EQ(form.LErr->text(), "Renormalization performed successfully.");
    EXPECT_NEAR(DataSpaceBlock(18)[0].Re, before.Re, 1e-12) << "50 to 50 changes nothing";

    // The form counts ports from 1 and the stored references from 0, so entry 1 here ends up in
    // element 0. After a successful run the 75 just reached is also the impedance the next run
    // starts from.
    form.T[1]->setText("75");
    ASSERT_TRUE(form.Button2Click());
    EXPECT_EQ(form.F[1]->text(), "75");
    EXPECT_EQ(Tools.ThreePortRefImpedance[0], 75);
    // The reset converts the data back as well as the references: block 18 must return to its
    // first value, which merely overwriting the stored 75 with 50 would not achieve.
    EXPECT_TRUE(form.ResetTo50Ohm());
    EXPECT_EQ(Tools.ThreePortRefImpedance[0], 50);
    EXPECT_NEAR(DataSpaceBlock(18)[0].Re, before.Re, 1e-12);
}

}  // namespace
