/*
 * Drives the calibration settings window through its widgets and handlers and checks what arrives
 * in the global state behind it. A test first puts the kit it needs into Calibration, then builds
 * the window, because the constructor takes its starting state from there. Changing an edit stores
 * a scaled value and refreshes the length or dB text beside it. Where generation, recalibration or
 * simulation is on, it also rewrites the traces in Sweep. Rejected input is observed through the
 * running count of error beeps, so tests compare that count before and after a step.
 */
#include "calibration/gui/FormCalSettings.h"

#include "calibration/CalKitModel.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/gui/WheelEdit.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/ErrorBox.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

using namespace quib;
using namespace quib::test;

namespace {

// Number of frequency points. Every array sized in SetUp and every loop over points depends on it,
// so N - 1 is the highest frequency.
constexpr int N = 4;

// Sizes the global arrays for N points but leaves the window unbuilt, so that a test can still
// change Calibration before it calls Create. The window goes away with the fixture unless a test
// resets it earlier.
class KitWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SizeCalibrationArrays(N);
        // One flat array holds 99 blocks of N points each, one block after the other; Block does
        // the index arithmetic.
        Sweep.DataSpaces.assign(99 * N, TComplex{});
        Sweep.S2PForward.assign(2 * N, TComplex{});
        Sweep.S2PReverse.assign(2 * N, TComplex{});
        Sweep.Frequencies.resize(N);
        // The points are 1, 301, 601 and 901 MHz. None is zero, so an expression that divides by
        // the angular frequency stays finite at each of them.
        for (int i = 0; i < N; ++i) Sweep.Frequencies[i] = 1e6 + 300e6 * i;
    }
    void Create() { Form = std::make_unique<TFormCalSettings>(); }
    // Shown and active, so that the focus can move as the handlers move it.
    void Show() {
        Form->show();
        // The hasFocus checks only hold in an active window, and the pending show and activation
        // events have to be delivered before a test goes on.
        QApplication::setActiveWindow(Form.get());
        QApplication::processEvents();
    }
    // Point i of a block, returned as a copy: with N = 4, Block(2, 1) reads element 9. The tests
    // find S21 in block 0, S11 in block 1 and S12 in block 2.
    static TComplex Block(int block, int i) { return Sweep.DataSpaces[block * N + i]; }
    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    // Asks the tab bar rather than the page, because a page that is merely not the current one is
    // not visible either.
    bool TabVisible(QWidget* page) const {
        return Form->PageControl1->isTabVisible(Form->PageControl1->indexOf(page));
    }

    std::unique_ptr<TFormCalSettings> Form;
};

}  // namespace

// Besides the captions this pins the lifetime of the two global ways to the window: both lead to
// it once it is built and are null again after its destruction.
TEST_F(KitWindow, LooksAsItShould) {
    Create();
    EXPECT_EQ(Form->windowTitle(), "Calibration Settings");
    EXPECT_EQ(FormCalSettings, Form.get());
    EXPECT_EQ(CalKitView(), Form.get());
    EXPECT_EQ(Form->parent(), nullptr);  // a window of its own
    EXPECT_FALSE(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Form->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QStringList pages{"General Settings", "Simple SOLT Model Settings", "Arbitrary SOLT Model Settings",
                            "Special Settings", "SOLT Simulation Settings",   "Measurement Simulation"};
    // An assertion that ends the test, since the loop below indexes both lists by the same k.
    ASSERT_EQ(Form->PageControl1->count(), pages.size());
    for (int k = 0; k < pages.size(); ++k) EXPECT_EQ(Form->PageControl1->tabText(k), pages[k]);
    EXPECT_EQ(Form->ComboSOLT->itemText(0), "ideal calibration standards");
    EXPECT_EQ(Form->minimumHeight(), 200);
    Form.reset();
    EXPECT_EQ(FormCalSettings, nullptr);
    EXPECT_EQ(CalKitView(), nullptr);
}

TEST_F(KitWindow, ModelSelectorRecalculatesTheCalibration) {
    // Standards of a simple kit with a delayed OPEN measured through random error boxes, and a
    // device measured through the same boxes: only the simple model gives the device back.
    App.TestSetAvailable = true;  // both directions are recalculated
    // Model numbers and list positions differ: entry 0 of the list is model 1 (ideal), entry 1 is
    // model 0 (simple), entry 2 is model 2 (arbitrary).
    Calibration.CalStandardModel = 0;
    Calibration.DelayOpen = -40e-12;
    for (int i = 0; i < N; ++i) {
        MeasureCalibrationStandards(i, ForwardErrors(i), ReverseErrors(i), KitStandards(i));
        MeasureDevice(i, ForwardErrors(i), ReverseErrors(i), SampleDevice(i));
    }
    Calibration.CalStatus = Calibration.MeasuredStandards = {0x3F, 0, 0x3F, 0};
    // With recalibration on, choosing a model is enough to compute the corrected data again from
    // the stored standards; nothing else in this test starts it.
    Calibration.ReCal = true;
    Create();

    Form->ComboSOLT->setCurrentIndex(1);
    EXPECT_EQ(Calibration.CalStandardModel, 0);
    EXPECT_FALSE(Calibration.IdealStandards);
    for (int i = 0; i < N; ++i) {
        // The result is checked in two places, the corrected S11 in UndeembeddedS and the
        // displayed S21 in DataSpaces, so a recalculation that fills only one of them is noticed.
        ExpectComplexNear(Calibration.UndeembeddedS[1][i], SampleDevice(i).S11, 1e-9, "S11", i);
        ExpectComplexNear(Block(0, i), SampleDevice(i).S21, 1e-9, "block 0", i);
    }
    EXPECT_TRUE(TabVisible(Form->TabSOLSim));
    EXPECT_FALSE(TabVisible(Form->TabSOLExt));

    Form->ComboSOLT->setCurrentIndex(0);
    EXPECT_EQ(Calibration.CalStandardModel, 1);
    EXPECT_TRUE(Calibration.IdealStandards);
    // The wrong model shows best at the highest point: 40 ps is a phase of about 0.23 rad at 901
    // MHz, but only 0.00025 rad at 1 MHz.
    EXPECT_GT(std::abs(ToC(Calibration.UndeembeddedS[1][N - 1]) - SampleDevice(N - 1).S11), 1e-3);
    EXPECT_FALSE(Form->CheckRecal->isEnabled());
    EXPECT_FALSE(TabVisible(Form->TabSOLSim));
    EXPECT_FALSE(TabVisible(Form->TabRecalc));

    Form->ComboSOLT->setCurrentIndex(2);
    EXPECT_EQ(Calibration.CalStandardModel, 2);
    EXPECT_TRUE(TabVisible(Form->TabSOLExt));
    EXPECT_TRUE(TabVisible(Form->TabRecalc));
}

// Each edit shows a handy unit and stores the SI value: delays are scaled by 1e-12, the
// capacitance by 1e-15, the inductance by 1e-9, and the resistance is taken as it is.
TEST_F(KitWindow, SimpleEditsStoreSIValues) {
    Create();
    struct Case {
        QLineEdit* edit;
        const char* text;
        double* global;
        double value;
    } cases[] = {
        {Form->EditOpenL, "10", &Calibration.DelayOpen, 1e-11},
        {Form->EditShortL, "-5", &Calibration.DelayShort, -5e-12},
        {Form->EditLoadDel, "2.5", &Calibration.DelayLoad, 2.5e-12},
        {Form->EditLoadR, "75", &Calibration.R_Load, 75},
        {Form->EditLoadC, "50", &Calibration.C_Load, 50e-15},
        {Form->EditLoadL, "2e-3", &Calibration.L_Load, 2e-12},
    };
    for (const auto& c : cases) {
        // Setting the text emits the change signal, so the handler stores the value without a key
        // press or a change of focus.
        c.edit->setText(c.text);
        EXPECT_DOUBLE_EQ(*c.global, c.value) << c.text;
    }
    // Half the path, as the wave runs to the standard and back: 10 ps times the speed of light
    // times the velocity factor 0.7 is 2.099 mm, halved 1.049 mm. The load's 2.5 ps gives 262.3
    // µm, where the unit switches.
    EXPECT_EQ(Text(Form->LabelOpen), "=>  one way mechanical length = 1.049 mm");
    EXPECT_EQ(Text(Form->LabelLoad), "=>  one way mechanical length = 262.3 \xC2\xB5m");

    // Text that is not a number keeps the value and beeps; letters are not even typed.
    Show();
    const int64_t beeps = ErrorBeepCount();
    // Text set by the program bypasses the filter on typed keys, which is how a malformed number
    // gets as far as the handler.
    Form->EditLoadR->setText("7x");
    EXPECT_EQ(Calibration.R_Load, 75);
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    EXPECT_TRUE(Form->EditLoadR->hasFocus());
    Form->EditThruDel->clear();
    QTest::keyClicks(Form->EditThruDel, "-1a");
    EXPECT_EQ(Form->EditThruDel->text(), "-1");
    Form->EditThruTrans->clear();
    // This edit drops the minus sign as well, whereas the delay edit above accepts it.
    QTest::keyClicks(Form->EditThruTrans, "-0.5");
    EXPECT_EQ(Form->EditThruTrans->text(), "0.5");
}

TEST_F(KitWindow, MouseWheelSteps) {
    Create();
    Calibration.WheelStep = 1;
    Form->EditLoadR->setText("50");
    bool handled = false;
    // The wheel handler only rewrites the text; the edit's own change handler then stores the
    // number, so the edit and the global are both checked.
    Form->MWD(Form->EditLoadR, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Form->EditLoadR->text(), "49");
    EXPECT_EQ(Calibration.R_Load, 49);

    Form->W1->setText("0.5");
    // Stepping may cross zero: 0.5 less one step of 1 is -0.5, stored as -0.5 ps.
    Form->MWDX(Form->W1, handled);
    EXPECT_EQ(Form->W1->text(), "-0.5");
    EXPECT_DOUBLE_EQ(Calibration.CalExtModelDelay[1], -0.5e-12);

    // The menu sets the step; the compatibility delay always steps by 1; the thru factor edits
    // ignore the wheel. A real wheel notch reaches the handlers too.
    const auto steps = Form->PopupIncrements->actions()[0]->menu()->actions();
    steps[3]->trigger();
    EXPECT_EQ(Calibration.WheelStep, 10);
    Form->Edit3->setText("2");
    Form->MWU(Form->Edit3, handled);
    EXPECT_EQ(Form->Edit3->text(), "3");
    Form->EditThruTrans->setText("0.5");
    Form->MWU(Form->EditThruTrans, handled);
    EXPECT_EQ(Form->EditThruTrans->text(), "0.5");
    Form->EditOpenL->setText("5");
    // An angle delta of 120 is one standard notch upwards. With the step of 10 chosen from the
    // menu, 5 becomes 15. Sending the event delivers it at once, so the text can be checked right
    // after.
    QWheelEvent notch(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form->EditOpenL, &notch);
    EXPECT_EQ(Form->EditOpenL->text(), "15");
    EXPECT_DOUBLE_EQ(Calibration.DelayOpen, 15e-12);
}

TEST_F(KitWindow, ThruFactorInLinearAndDecibels) {
    Create();
    // The dB edit shows the loss as a positive number, -20 times the decimal logarithm of the
    // factor: 0.5 gives 6.0206, padded with a space in front.
    Form->EditThruTrans->setText("0.5");
    EXPECT_EQ(Calibration.CalTThru, 0.5);
    EXPECT_EQ(Form->EditThruDB->text(), " 6.0206");
    // Zero has no logarithm, so 1e-20 is stored in its place, which gives the 400 dB shown.
    Form->EditThruTrans->setText("0");
    EXPECT_EQ(Calibration.CalTThru, 1e-20);
    EXPECT_EQ(Form->EditThruDB->text(), "400.0000");
    EXPECT_EQ(Form->EditThruTrans->text(), "0");  // kept as typed

    // The dB edit writes the linear edit without the linear handler running again: the factor is
    // the power itself, not the fifteen digits the edit shows.
    Form->EditThruDB->setText("6");
    // 6 dB is a factor of 10 to the power -6/20, hence -0.3. The comparison is exact on purpose: a
    // factor read back from the shown digits could differ in the last bits.
    EXPECT_EQ(Calibration.CalTThru, std::pow(10.0, -0.3));
    EXPECT_EQ(Form->EditThruTrans->text(), "0.501187233627272");

    const int64_t beeps = ErrorBeepCount();
    Form->EditThruDB->setText("6e");
    EXPECT_EQ(Calibration.CalTThru, std::pow(10.0, -0.3));
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
}

// Separates two kinds of edit: a delay changes the kit and recalculates, while the velocity factor
// changes only the lengths shown. The failing recalculation serves as the probe, since its beep
// tells whether one was attempted.
TEST_F(KitWindow, LengthsFollowTheVelocityFactorWithoutRecalculation) {
    // The recalibration is on without a reading: every recalculation fails and beeps.
    Calibration.CalStatus = {CalReflect, 0, 0, 0};
    Calibration.ReCal = true;
    Sweep.MeasS[1].clear();
    Create();
    ASSERT_TRUE(Form->CheckRecal->isChecked());
    int64_t beeps = ErrorBeepCount();
    Form->EditThruDel->setText("100");
    EXPECT_DOUBLE_EQ(Calibration.CalDelThru, 1e-10);  // stored, then the recalculation failed
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    // The wave passes the thru once, so nothing is halved: 100 ps at a velocity factor of 0.7 is
    // 20.99 mm, twice the 10.49 mm shown for an open with the same delay.
    EXPECT_EQ(Text(Form->LabelThru), "=>  mechanical length = 20.99 mm");
    Form->EditOpenL->setText("100");
    EXPECT_EQ(Text(Form->LabelOpen), "=>  one way mechanical length = 10.49 mm");
    // Written straight into the global, so its label can only become right if the velocity factor
    // refreshes the lengths from the stored delays.
    Calibration.CalExtModelDelay[4] = 200e-12;

    // Counted afresh, because the edit of the open's delay above may have beeped too.
    beeps = ErrorBeepCount();
    Form->EVF->setText("0.5");
    EXPECT_EQ(Calibration.CVF, 0.5);
    EXPECT_EQ(ErrorBeepCount(), beeps);
    EXPECT_EQ(Text(Form->LabelThru), "=>  mechanical length = 14.99 mm");
    EXPECT_EQ(Text(Form->LabelOpen), "=>  one way mechanical length = 7.495 mm");
    EXPECT_EQ(Text(Form->LD5), "=>  mechanical length = 29.98 mm");
    Form->EVF->setText("0.5.");
    EXPECT_EQ(Calibration.CVF, 0.5);
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
}

TEST_F(KitWindow, CompatibilityThruDelayMovesThePortExtensions) {
    Calibration.PortExtOn = true;
    // All parameters are 1 with phase zero, so whatever phase appears in the blocks comes from the
    // delay alone.
    for (auto& s : Calibration.UndeembeddedS) s.assign(N, TComplex{1, 0});
    Create();
    Form->Edit3->setText("10");
    EXPECT_DOUBLE_EQ(Calibration.PortExtThruDelay, 10e-12);
    EXPECT_EQ(Text(Form->LabelTru), "Delay S21= -10.00ps");
    for (int i = 0; i < N; ++i) {
        // At 301 MHz, 10 ps turns the phase by about -0.019 rad. The transmission gets this once
        // and the reflection twice, for the way there and back.
        const double phase = -2 * std::numbers::pi * Sweep.Frequencies[i] * 10e-12;
        ExpectComplexNear(Block(0, i), std::polar(1.0, phase), 1e-12, "S21", i);
        ExpectComplexNear(Block(1, i), std::polar(1.0, 2 * phase), 1e-12, "S11", i);
    }
    const int64_t beeps = ErrorBeepCount();
    // An empty edit counts as no number: the last delay stays in force and the beep reports it.
    Form->Edit3->setText("");
    EXPECT_DOUBLE_EQ(Calibration.PortExtThruDelay, 10e-12);
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
}

// Both switches decide what fills the traces, so turning one on must turn the other off in the
// check box as well as in its global flag.
TEST_F(KitWindow, GenerationAndRecalibrationExcludeEachOther) {
    // Recalibration needs a reflect calibration to work on; without one the window takes the
    // switch away on activation, as the next test shows.
    Calibration.CalStatus = {CalReflect, 0, 0, 0};
    Create();
    Form->CheckGen->click();
    EXPECT_TRUE(Calibration.GenCal);
    Form->CheckRecal->click();
    EXPECT_TRUE(Calibration.ReCal);
    EXPECT_FALSE(Form->CheckGen->isChecked());
    EXPECT_FALSE(Calibration.GenCal);
    Form->CheckGen->click();
    EXPECT_FALSE(Form->CheckRecal->isChecked());
    EXPECT_FALSE(Calibration.ReCal);
    // The caption of the recalibration switch toggles it.
    Form->Label47Click();
    EXPECT_TRUE(Form->CheckRecal->isChecked());
    EXPECT_TRUE(Calibration.ReCal);
    EXPECT_FALSE(Form->CheckGen->isChecked());
}

TEST_F(KitWindow, ActivationWithoutReflectCalibrationEndsTheRecalibration) {
    Calibration.ReCal = true;
    Create();
    ASSERT_TRUE(Form->CheckRecal->isChecked());
    // Creation takes the flag over as it finds it; it is the activation that compares it with the
    // calibration present. The handler is called directly because the window is never shown here.
    Form->FormActivate();
    EXPECT_FALSE(Form->CheckRecal->isChecked());
    EXPECT_FALSE(Form->CheckRecal->isEnabled());
    EXPECT_FALSE(Calibration.ReCal);
}

TEST_F(KitWindow, ClosingWaitsForEveryModelToCompile) {
    Calibration.CalStandardModel = 2;
    Create();
    Show();
    // No Return and no loss of focus follows, so the expression is still unchecked when the window
    // is asked to close, and closing itself has to compile it.
    Form->E2->setText("-1+(");
    // Moves away from the faulty edit, so that closing has to bring back the outer page, the inner
    // page and the focus.
    Form->PageControl1->setCurrentIndex(0);
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabSOLExt);
    EXPECT_EQ(Form->PageControl2->currentWidget(), Form->TabShort);
    EXPECT_TRUE(Form->E2->hasFocus());
    EXPECT_EQ(Text(Form->ErrorLabels1[2]), "-1+");  // the text up to the error
    EXPECT_FALSE(Text(Form->ErrorLabels2[2]).empty());

    Form->E2->setText("-1");
    Form->move(40, 30);
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Form->isVisible());
    // Closing stores the window position. It is compared with the window's own x rather than with
    // 40, so the test does not rely on the platform honouring the move exactly.
    EXPECT_EQ(Calibration.CalSettingsBounds.Left, Form->x());
    EXPECT_TRUE(quib::Display.RedrawRequested);
}

TEST_F(KitWindow, ExpressionModels) {
    Calibration.CalStandardModel = 2;
    Create();
    // An impedance is compiled inside "z2s(...)": the error shows the wrapper.
    Form->C1->setCurrentIndex(2);
    EXPECT_EQ(Calibration.CalExtModelType[1], 2);
    Form->E1->setText("1/(i*w*");
    QTest::keyClick(Form->E1, Qt::Key_Return);
    // A search backwards from position 0 can only match at the start, so this tests for a prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(Text(Form->ErrorLabels1[1]).rfind("z2s(1/(i*w*", 0), 0u) << Text(Form->ErrorLabels1[1]);
    EXPECT_FALSE(KitModelErrors().ModelsValid);
    Form->E1->setText("1/(i*w*50e-15)");
    QTest::keyClick(Form->E1, Qt::Key_Return);
    EXPECT_EQ(Text(Form->ErrorLabels1[1]), "");
    EXPECT_TRUE(KitModelErrors().ModelsValid);
    TComplex open;
    GetOpenModel(1, open);
    // The impedance of 50 fF is -i/(wC), about -10.6 kOhm at point 1 (301 MHz). The next line
    // turns it into a reflection against 50 Ohm. The delay is entered only afterwards, so it plays
    // no part yet.
    const std::complex<double> z(0, -1 / (2 * std::numbers::pi * Sweep.Frequencies[1] * 50e-15));
    ExpectComplexNear(open, (z - 50.0) / (z + 50.0), 1e-12, "open");

    Form->W1->setText("3");
    EXPECT_DOUBLE_EQ(Calibration.CalExtModelDelay[1], 3e-12);
    EXPECT_EQ(Text(Form->LengthLabels[1]), "=>  one way mechanical length = 314.8 \xC2\xB5m");
}

// A new thru delay is neither stored nor drawn as long as one of the thru expressions is faulty;
// once the expression compiles, delays are accepted again.
TEST_F(KitWindow, ThruDelayWaitsWhileAThruExpressionDoesNotCompile) {
    Calibration.CalStandardModel = 2;
    Create();
    Form->ETR->setText("1+(");
    Form->ETRExit();
    EXPECT_EQ(Text(Form->LErr15), "1+");
    // Cleared here so that a redraw requested by the edit below can be told from an earlier one.
    quib::Display.RedrawRequested = false;
    Form->WT->setText("5");
    EXPECT_EQ(Calibration.CalExtModelDelay[4], 0);
    EXPECT_FALSE(quib::Display.RedrawRequested);
    Form->ETR->setText("0");
    QTest::keyClick(Form->ETR, Qt::Key_Return);
    EXPECT_EQ(Text(Form->LErr15), "");
    // A number other than the refused 5, since setting the same text again would emit no change
    // signal.
    Form->WT->setText("6");
    EXPECT_DOUBLE_EQ(Calibration.CalExtModelDelay[4], 6e-12);
}

TEST_F(KitWindow, WheelOnTheThruDelayRegeneratesTheThruTrace) {
    Calibration.CalStandardModel = 2;
    // Entry 4 is the transmission of the thru and entry 5 its reflection, as the S21 and S11
    // checks below show.
    Calibration.CalExtModelExpr[4] = "0.5";
    Calibration.CalExtModelExpr[5] = "0.1";
    Create();
    Form->WT->setText("0");
    Form->CheckGen->click();
    // Wipes what switching generation on has drawn, so the values found below must come from the
    // wheel step.
    Sweep.DataSpaces.assign(99 * N, TComplex{});
    Calibration.WheelStep = 100;
    bool handled = false;
    Form->MWUX(Form->WT, handled);
    EXPECT_DOUBLE_EQ(Calibration.CalExtModelDelay[4], 100e-12);
    for (int i = 0; i < N; ++i) {
        // Only the transmission is delayed: 100 ps turns S21 by about -0.19 rad at 301 MHz and
        // keeps its size of 0.5. S11 stays 0.1 and S12 is exactly zero, hence the tolerance of 0.
        ExpectComplexNear(Block(0, i),
                          std::polar(0.5, -2 * std::numbers::pi * Sweep.Frequencies[i] * 100e-12), 1e-12,
                          "S21", i);
        ExpectComplexNear(Block(1, i), 0.1, 1e-15, "S11", i);
        ExpectComplexNear(Block(2, i), 0, 0, "S12", i);
    }
}

// Follows one kit through save, refused overwrite, clear and load. Clearing in between matters:
// the values seen after loading can then only come from the file.
TEST_F(KitWindow, KitSavedAndOpenedThroughTheFileDialogs) {
    namespace fs = std::filesystem;
    const std::string folder = ProgramFolder() + "kits/";
    fs::create_directories(folder);
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The content is PNG under a jpg name, so the window has to recognise the picture by its
    // content.
    ASSERT_TRUE(picture.save(QString::fromStdString(ProgramFolder() + "CalKit.jpg"), "PNG"));
    Create();
    Show();
    Form->ComboSOLT->setCurrentIndex(1);
    Form->EditOpenL->setText("12");
    Form->EType->setText("MyKit");

    {
        TTestDialogs dialogs;
        // The dialog opens inside the click handler, so its answer must be queued beforehand. The
        // name ends in .txt to show that the kit's own extension replaces it.
        dialogs.AnswerSave(folder + "a.txt");
        Form->BSaveClick();
    }
    const std::string kit = folder + "a.ckf";
    ASSERT_TRUE(fs::exists(kit));
    EXPECT_FALSE(fs::exists(folder + "a.txt"));
    // The file keeps the SI value and not the text of the edit: 12 ps is written as 1.2E-0011 with
    // a full mantissa and a CRLF line end.
    EXPECT_NE(ReadFileBytes(kit).find("DelayOpen= 1.20000000000000E-0011\r\n"), std::string::npos);
    EXPECT_EQ(Calibration.CalStdName, kit);
    EXPECT_EQ(Text(Form->LName), "Last loaded/saved: " + kit);
    EXPECT_TRUE(fs::exists(folder + "a.jpg"));  // the picture shown goes with the kit

    // Saving over it asks; Cancel leaves the file.
    Form->EditOpenL->setText("13");
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(folder + "a.ckf").AnswerMessage("File " + kit + " exists.", IDCANCEL, "Warning");
        Form->BSaveClick();
    }
    // The edit already says 13; the 12 still in the file proves that Cancel wrote nothing.
    EXPECT_NE(ReadFileBytes(kit).find("DelayOpen= 1.20000000000000E-0011\r\n"), std::string::npos);

    Form->ClearALLClick();
    EXPECT_EQ(Calibration.DelayOpen, 0);
    EXPECT_EQ(Form->ComboSOLT->currentIndex(), 0);
    EXPECT_EQ(Form->EType->text(), "");

    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(kit);
        Form->BLoadClick();
    }
    EXPECT_DOUBLE_EQ(Calibration.DelayOpen, 12e-12);
    EXPECT_EQ(Form->EditOpenL->text(), "12");
    EXPECT_EQ(Calibration.CalStandardModel, 0);
    EXPECT_EQ(Form->ComboSOLT->currentIndex(), 1);
    EXPECT_EQ(Form->EType->text(), "MyKit");
    EXPECT_EQ(Text(Form->LName), "Last loaded/saved: " + kit);
    EXPECT_FALSE(Form->Image->pixmap().isNull());  // the kit's own picture is in use again
    EXPECT_EQ(Form->OpenCK.InitialDir, folder);

    // A file that is no kit is refused with a message, and the kit stays.
    const std::string other = folder + "not a kit.ckf";
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one, after 8 of the 16 bytes.
    WriteFileBytes(other, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(other).AnswerMessage("The calibration kit " + other + " could not be read.", mrOk);
        Form->BLoadClick();
    }
    EXPECT_EQ(Form->EType->text(), "MyKit");
    EXPECT_EQ(Calibration.CalStdName, kit);
}

// Every setting is first moved off its default, so that each check below sees a real reset, in the
// global as well as in the edit that shows it.
TEST_F(KitWindow, ClearAllLeavesTheIdealKit) {
    Calibration.CalStandardModel = 2;
    Calibration.LLCStandards.resize(2);
    Calibration.CalStdName = "/x/k.ckf";
    Create();
    Form->CheckGen->click();
    Form->EVF->setText("0.5");
    Form->EditLoadR->setText("75");
    Form->EditThruTrans->setText("0.25");
    Form->E1->setText("2");
    Form->ClearALLClick();
    EXPECT_EQ(Calibration.CalStandardModel, 1);
    EXPECT_EQ(Form->ComboSOLT->currentIndex(), 0);
    EXPECT_EQ(Calibration.CVF, 0.7);
    EXPECT_EQ(Form->EVF->text(), "0.7");
    EXPECT_EQ(Calibration.R_Load, 50);
    EXPECT_EQ(Form->EditLoadR->text(), "50");
    EXPECT_EQ(Calibration.CalTThru, 1);
    EXPECT_EQ(Form->EditThruDB->text(), " 0.0000");
    EXPECT_TRUE(Calibration.LLCStandards.empty());
    // The ideal reflections and the ideal thru: 1 for the open (entry 1), -1 for the short (entry
    // 2), transmission 1 and reflection 0 for the thru (entries 4 and 5).
    const std::array<std::string, 6> expressions{"", "1", "-1", "0", "1", "0"};
    EXPECT_EQ(Calibration.CalExtModelExpr, expressions);
    EXPECT_EQ(Form->E1->text(), "1");
    EXPECT_EQ(Text(Form->LName), "Last loaded/saved: ");
    EXPECT_FALSE(Form->CheckGen->isChecked());
    EXPECT_FALSE(Calibration.GenCal);
}

TEST_F(KitWindow, ClearCommentForgetsTheKitFileToo) {
    Calibration.CalStdName = "/x/k.ckf";
    Calibration.CalStdComment = "ours";
    Create();
    // The window is not shown in this test, so the handler that fills the two labels is called
    // directly.
    Form->FormShow();
    EXPECT_EQ(Text(Form->LComment), "ours");
    Form->PopupComment->actions()[0]->trigger();
    EXPECT_EQ(Calibration.CalStdName, "");
    EXPECT_EQ(Calibration.CalStdComment, "");
    EXPECT_EQ(Text(Form->LName), "Last loaded/saved: ");
    EXPECT_EQ(Text(Form->LComment), "");
}

TEST_F(KitWindow, KitPictureAddedAndRemoved) {
    const std::string source = ProgramFolder() + "photo.jpg";
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(source), "PNG"));
    Create();
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(source);
        Form->LoadImage1Click();
    }
    const std::string inUse = ProgramFolder() + "CalKit.jpg";
    // The picture is taken over byte for byte, not decoded and written again.
    EXPECT_EQ(ReadFileBytes(inUse), ReadFileBytes(source));
    EXPECT_FALSE(Form->Image->pixmap().isNull());
    Form->ClearImage1Click();
    EXPECT_FALSE(std::filesystem::exists(inUse));
    EXPECT_TRUE(Form->Image->pixmap().isNull());
}

TEST_F(KitWindow, SimulationPage) {
    Create();
    Show();
    Form->ES21->clear();
    // Typed rather than set, because the text is stored on key release and setting it produces
    // none.
    QTest::keyClicks(Form->ES21, "0.5");
    EXPECT_EQ(Calibration.Sim21, "0.5");  // every key release stores the text

    Form->BSim->click();
    EXPECT_EQ(Form->SBar->currentMessage(), "Error: 12 term correction NOT available.");

    // Error terms that change nothing, so the corrected result must equal the simulated device:
    // 0.5 as typed for S21, and 1 for S12, which the test leaves alone.
    const TPortErrors ideal{0.0, 1.0, 0.0, 0.0, 1.0, 0.0};
    Calibration.CalStandardModel = 1;
    Calibration.IdealStandards = true;
    Calibration.CalStatus = {0x37, 0, 0x37, 0};
    for (int i = 0; i < N; ++i) InstallTwoPortCalibration(i, ideal, ideal, 1.0, 0.0);
    Form->BSim->click();
    EXPECT_EQ(Form->SBar->currentMessage(), "12 term correction available.");
    for (int i = 0; i < N; ++i) {
        ExpectComplexNear(Block(0, i), 0.5, 1e-12, "S21", i);
        ExpectComplexNear(Block(2, i), 1, 1e-12, "S12", i);
    }

    // Enter checks an expression without running the simulation.
    const int64_t beeps = ErrorBeepCount();
    Form->ES11->setText("1+(");
    // Setting the text produced no key release, so the handler that stores the expression is
    // called by hand.
    Form->ES11KeyUp(Form->ES11);
    QTest::keyClick(Form->ES11, Qt::Key_Return);
    EXPECT_EQ(Text(Form->LSErr1), "1+");
    EXPECT_FALSE(Text(Form->LSErr2).empty());
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    // A marker in point 0 of block 1. If it survives the next run, the faulty expression stopped
    // the simulation before any data was written.
    Sweep.DataSpaces[N].Re = 9;
    Form->BSim->click();  // the run stops before it touches the data
    EXPECT_EQ(Block(1, 0).Re, 9);
    EXPECT_TRUE(Form->ES11->hasFocus());
    Form->ES11->setText("0.2");
    QTest::keyClick(Form->ES11, Qt::Key_Return);
    EXPECT_EQ(Text(Form->LSErr1), "");
    EXPECT_EQ(Text(Form->LSErr2), "");
}
