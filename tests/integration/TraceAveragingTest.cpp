// Averaging and smoothing on the emulated analyzer, as a user switches them in the averaging
// window: the memory that averages noisy sweeps of a filter comes closer to the filter than any
// single sweep, and smoothing calms the shown trace while the measured data stays as it was.
#include "app/FormMain.h"

#include "display/gui/FormAA.h"
#include "measure/DataSpaces.h"
#include "measure/TraceValues.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/support/ProgramHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace quib;
using namespace quib::test;

namespace {

const std::string TwoPort = std::string(QUIB_EMULATOR_FIXTURES) + "/twoport.s2p";

class TraceAveraging : public TEmulatedMainWindow {
protected:
    void Start() {
        Traces.TraceEnabled = {false, true, false, false, false, false, false};
        Traces.TraceType[1] = 0;    // S21
        Traces.DisplayType[1] = 0;  // dB
        ASSERT_NO_FATAL_FAILURE(StartForm());
        Sweep.DataSpaces.clear();  // a new point count: every block anew, as the sweep dialog does it
        SetSweep(201, 10e6, 60e6);
    }
    void SweepOnce() {
        Form->SpeedButtonSweep->click();
        ASSERT_TRUE(PumpUntil([&] { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }))
            << Form->StatusBar1->currentMessage().toStdString();
    }
    // Root mean square distance of block Block from the filter's S21.
    static double ErrorFromDut(int32_t block) {
        const std::vector<TSParameters> dut = DutOnGrid(TwoPort);
        const TComplex* data = DataSpaceBlock(block);
        double sum = 0;
        for (size_t i = 0; i < dut.size(); ++i) {
            const TCx d = ToCx(data[i]) - dut[i].S21;
            sum += std::norm(d);
        }
        return std::sqrt(sum / double(dut.size()));
    }
    // Sum of squared second differences of the values trace 1 shows.
    static double Roughness() {
        ComputeTraceValues(1);
        const TFloatArray& v = Sweep.DispValues;
        double sum = 0;
        for (size_t i = 1; i + 1 < v.size(); ++i) sum += std::pow(v[i + 1] - 2 * v[i] + v[i - 1], 2);
        return sum;
    }

    TTestDialogs Dialogs;
};

TEST_F(TraceAveraging, AveragedMemoryIsCloserToTheDeviceThanOneSweep) {
    Home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "-45"}, {"Speed", "fast"}});
    Start();
    ASSERT_NE(FormAA, nullptr);
    Form->AverageandAutosave1->trigger();
    FormAA->ComboS->setCurrentIndex(0);  // S21
    FormAA->ComboT->setCurrentIndex(0);  // into Mem1
    FormAA->ComboAP->setCurrentIndex(1);
    EXPECT_EQ(Form->LabelAv->text(), "Av");
    EXPECT_FALSE(Form->LabelAv->isHidden());

    constexpr int Sweeps = 8;
    Form->averagingclear1Click();
    for (int k = 0; k < Sweeps; ++k) SweepOnce();
    EXPECT_EQ(Traces.AveragingCount, Sweeps);
    EXPECT_EQ(FormAA->LabelN->text(), "n = 8");
    EXPECT_EQ(Form->LabelAv->toolTip(), "n = 8");
    const double single = ErrorFromDut(0), averaged = ErrorFromDut(4);
    EXPECT_GT(single, 0);
    // Eight sweeps of independent noise: the mean's noise is about a third of one sweep's.
    EXPECT_LT(averaged, 0.6 * single) << "single " << single << ", averaged " << averaged;

    // Clear restarts: the next sweep alone is the mean.
    Form->averagingclear1Click();
    EXPECT_EQ(Traces.AveragingCount, 0);
    SweepOnce();
    EXPECT_EQ(Traces.AveragingCount, 1);
    EXPECT_DOUBLE_EQ(DataSpaceBlock(4)[100].Re, DataSpaceBlock(0)[100].Re);
}

TEST_F(TraceAveraging, SmoothingCalmsTheShownTraceAndLeavesTheData) {
    Home.WriteEmulatorIni({{"DUT", TwoPort}, {"ErrorBox", "none"}, {"NoiseDb", "-45"}, {"Speed", "fast"}});
    Start();
    SweepOnce();
    const double rough = Roughness();
    const TComplexArray measured(DataSpaceBlock(0), DataSpaceBlock(0) + Sweep.NumPoints);

    FormAA->TS[1]->setValue(30);
    FormAA->CS[1]->click();
    EXPECT_EQ(Sweep.DoSmooth[1], 30);
    EXPECT_EQ(Form->LabelAv->text(), "Sm");
    EXPECT_EQ(FormAA->LS[1]->text(), "18 Points");
    Form->RedrawDiagrams();
    const double smooth = Roughness();
    EXPECT_LT(smooth, 0.2 * rough) << "rough " << rough << ", smoothed " << smooth;
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) ASSERT_EQ(DataSpaceBlock(0)[i].Re, measured[size_t(i)].Re) << i;

    Form->smoothingoff1Click();
    EXPECT_NEAR(Roughness(), rough, 1e-9 * rough);
    EXPECT_TRUE(Form->LabelAv->isHidden());
}

}  // namespace
