// The recalibration workbench of the kit window in the program's main window: a click on the
// evaluation panel asks for the uncalibrated OPEN, SHORT and LOAD files and a device file, each
// read through the main window's file loading, and shows the device corrected with them; a
// standard exchanged on its own panel recorrects the stored device reading.
#include "app/FormMain.h"

#include "calibration/gui/FormCalSettings.h"
#include "core/NumberFormat.h"
#include "measure/DataSpaces.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/support/ErrorBox.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <complex>
#include <string>

using namespace quib;
using namespace quib::test;

namespace {

class RecalibrationWorkbench : public TEmulatedMainWindow {};

// A one-port file of the reflections seen through Box, at 10, 20 and 30 MHz.
std::string RawFile(const std::string& file, const TPortErrors& box, const TCx actual[3]) {
    std::string text = "# MHz S RI R 50\n";
    for (int i = 0; i < 3; ++i) {
        const TCx raw = MeasureReflection(box, actual[i]);
        text += IntToStr(10 * (i + 1)) + " " + FloatToStr(raw.real()) + " " + FloatToStr(raw.imag()) + "\n";
    }
    WriteFileBytes(file, text);
    return file;
}

TEST_F(RecalibrationWorkbench, EvaluationPanelCorrectsTheDeviceFile) {
    ASSERT_NO_FATAL_FAILURE(StartForm());
    Form->CalibrationKit1->trigger();
    ASSERT_NE(FormCalSettings, nullptr);
    ASSERT_TRUE(FormCalSettings->isVisible());
    FormCalSettings->PageControl1->setCurrentWidget(FormCalSettings->Panel5->parentWidget());

    // Directivity, reflection tracking and source match; a one-port needs no more.
    const TPortErrors box{TCx(0.05, -0.02), TCx(0.9, 0.1), TCx(0.1, 0.05), TCx(), TCx(), TCx()};
    const TCx open[3] = {1.0, 1.0, 1.0}, shorts[3] = {-1.0, -1.0, -1.0}, load[3] = {0.0, 0.0, 0.0};
    const TCx dut[3] = {TCx(0.3, -0.2), TCx(-0.1, 0.4), TCx(0.6, 0.1)};
    const std::string folder = Home.Folder;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("of \"OPEN\" measurement!", mrOk).AnswerOpen(RawFile(folder + "raw-open.s1p", box, open));
    dialogs.AnswerMessage("of \"SHORT\" measurement!", mrOk).AnswerOpen(RawFile(folder + "raw-short.s1p", box, shorts));
    dialogs.AnswerMessage("of \"LOAD\" measurement!", mrOk).AnswerOpen(RawFile(folder + "raw-load.s1p", box, load));
    dialogs.AnswerMessage("of \"DUT\" measurement!", mrOk).AnswerOpen(RawFile(folder + "raw-dut.s1p", box, dut));
    QTest::mouseClick(FormCalSettings->Panel5, Qt::LeftButton);

    EXPECT_EQ(FormCalSettings->SBar->currentMessage(), "Corrected: raw-dut.s1p");
    EXPECT_EQ(FormCalSettings->LOpen->text(), "raw-open.s1p");
    EXPECT_EQ(FormCalSettings->LLoad->text(), "raw-load.s1p");
    const size_t slot = size_t(Sweep.MeasDirection);
    EXPECT_EQ(Calibration.CalStatus[slot] & CalReflect, CalReflect);
    ASSERT_EQ(Sweep.NumPoints, 3);
    const TComplex* s11 = DataSpaceBlock(1);
    ASSERT_NE(s11, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(s11[i].Re, dut[i].real(), 1e-6) << i;
        EXPECT_NEAR(s11[i].Im, dut[i].imag(), 1e-6) << i;
    }

    // One standard exchanged on its own panel: the stored device reading is recorrected with it.
    // A wrong OPEN (a file of a half-reflecting open) moves the device; the right one brings it back.
    const TCx half[3] = {0.5, 0.5, 0.5};
    dialogs.AnswerMessage("of \"OPEN\" measurement!", mrOk).AnswerOpen(RawFile(folder + "half-open.s1p", box, half));
    QTest::mouseClick(FormCalSettings->POpen, Qt::LeftButton);
    EXPECT_EQ(FormCalSettings->LOpen->text(), "half-open.s1p");
    EXPECT_TRUE(FormCalSettings->CheckRecal->isChecked());
    // The device data space shows the last file loaded; the recorrected device is in the
    // calibration's corrected readings.
    ASSERT_EQ(Calibration.UndeembeddedS[1].size(), 3u);
    EXPECT_GT(std::abs(TCx(Calibration.UndeembeddedS[1][0].Re, Calibration.UndeembeddedS[1][0].Im) - dut[0]), 0.05);
    dialogs.AnswerMessage("of \"OPEN\" measurement!", mrOk).AnswerOpen(folder + "raw-open.s1p");
    QTest::mouseClick(FormCalSettings->POpen, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(std::abs(TCx(Calibration.UndeembeddedS[1][size_t(i)].Re, Calibration.UndeembeddedS[1][size_t(i)].Im) - dut[i]),
                    0, 1e-6) << i;

    // A device file on another grid would pair other frequencies with the standards: refused.
    WriteFileBytes(folder + "other-grid.s1p", "# MHz S RI R 50\n10 0.1 0\n15 0.1 0\n20 0.1 0\n30 0.1 0\n");
    dialogs.AnswerMessage("of \"OPEN\" measurement!", mrOk).AnswerOpen(folder + "raw-open.s1p");
    dialogs.AnswerMessage("of \"SHORT\" measurement!", mrOk).AnswerOpen(folder + "raw-short.s1p");
    dialogs.AnswerMessage("of \"LOAD\" measurement!", mrOk).AnswerOpen(folder + "raw-load.s1p");
    dialogs.AnswerMessage("of \"DUT\" measurement!", mrOk).AnswerOpen(folder + "other-grid.s1p");
    QTest::mouseClick(FormCalSettings->Panel5, Qt::LeftButton);
    EXPECT_EQ(FormCalSettings->SBar->currentMessage(), "Error while loading file.");
}

}  // namespace
