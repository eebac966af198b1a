// The sweep set-up windows of the running main window against the emulated analyzer: a value is
// changed in a window as a user changes it, a sweep runs, and the sweep the instrument decoded
// from its requests (points, frequencies, timing) has changed with it.
#include "app/FormMain.h"

#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "measure/MultiplierTable.h"
#include "measure/DataSpaces.h"
#include "measure/gui/FFList.h"
#include "measure/gui/FormAx.h"
#include "measure/gui/FormMult.h"
#include "measure/gui/FormSA.h"
#include "measure/gui/FormSettings.h"
#include "state/DisplayState.h"
#include "tests/integration/EmulatedSweepHarness.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/support/ProgramHome.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace quib;
using namespace quib::test;

namespace {

// What the emulated analyzer decoded from the last sweep it was given.
struct TDecodedSweep {
    int Count = 0;
    std::vector<double> RF;       // Hz, per point
    std::vector<int64_t> Ticks;   // device-timer ticks from the sweep start, per point
};

TDecodedSweep DecodedSweep() {
    TDecodedSweep d;
    auto* count = EmulatorExport<int()>("quibemu_point_count");
    auto* frequency = EmulatorExport<double(int, int)>("quibemu_point_frequency");
    auto* tick = EmulatorExport<int64_t(int)>("quibemu_point_start_tick");
    if (!count || !frequency || !tick) return d;
    d.Count = count();
    for (int i = 0; i < d.Count; ++i) {
        d.RF.push_back(frequency(i, QUIBEMU_RF));
        d.Ticks.push_back(tick(i));
    }
    return d;
}

class SweepSetupDialogs : public TEmulatedMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TEmulatedMainWindow::SetUp());
        Home.WriteEmulatorIni({{"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    }

    void Start() {
        ASSERT_NO_FATAL_FAILURE(StartForm());
        ASSERT_TRUE(FormSettings && FormAx && FFList && FormMult && FormSA);
    }

    // One single sweep, to its end.
    void SweepOnce() {
        Form->SpeedButtonSweep->click();
        ASSERT_TRUE(PumpUntil([&] { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }))
            << Form->StatusBar1->currentMessage().toStdString();
    }

    // The instrument swept the grid's points (and the extra end points the host appends).
    static void ExpectTheInstrumentSweptTheGrid(const TDecodedSweep& d) {
        ASSERT_EQ(d.Count, Sweep.NumPoints + Instrument.USBExtraEndPoints);
        const double ifFrequency = GetIFFrequency();
        int wrong = 0;
        for (int i = 0; i < Sweep.NumPoints && wrong < 5; ++i) {
            const double rf = CalcRFFrequency(Sweep.Frequencies[static_cast<size_t>(i)], ifFrequency);
            // One step of a 32-bit tuning word of a clock of a few GHz.
            if (std::abs(d.RF[static_cast<size_t>(i)] - rf) > 2 + 1e-9 * rf) {
                ++wrong;
                ADD_FAILURE() << "point " << i << ": decoded " << d.RF[static_cast<size_t>(i)] << " Hz, grid " << rf;
            }
        }
    }

    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    TTestDialogs Dialogs;
};

}  // namespace

TEST_F(SweepSetupDialogs, PointCountAndTimePerPointReachTheInstrument) {
    Start();
    SweepOnce();
    const TDecodedSweep before = DecodedSweep();
    ExpectTheInstrumentSweptTheGrid(before);

    // "Settings" > "Sweep": the dialog over the disabled main window.
    Form->Sweep1->trigger();
    TFormSettings& f = *FormSettings;
    ASSERT_TRUE(f.isVisible());
    EXPECT_FALSE(Form->Client->isEnabled());
    Type(f.EditNPts, "37");
    f.TrackTime->setValue(150);  // 7 ms: 10 timer counts of prescaler 125
    f.close();
    EXPECT_TRUE(Form->Client->isEnabled());
    ASSERT_EQ(Sweep.NumPoints, 37);

    SweepOnce();
    const TDecodedSweep after = DecodedSweep();
    ExpectTheInstrumentSweptTheGrid(after);
    EXPECT_NE(after.Count, before.Count);
    ASSERT_GE(after.Count, 3);
    EXPECT_EQ(after.Ticks[2] - after.Ticks[1], 10 * 125) << "the time per point the slider set";
    EXPECT_NE(before.Ticks[2] - before.Ticks[1], after.Ticks[2] - after.Ticks[1]);
}

TEST_F(SweepSetupDialogs, AxisDialogRangeReachesTheInstrument) {
    Start();
    // A double click on the start label opens the axis dialog.
    QTest::mouseDClick(Form->Labelfl, Qt::LeftButton);
    TFormAx& f = *FormAx;
    ASSERT_TRUE(f.isVisible());
    Type(f.EditL, "20");
    Type(f.EditR, "40");
    EXPECT_EQ(Form->Labelfl->text(), "Start = 20 MHz");
    EXPECT_EQ(Form->Labelfr->text(), "Stop = 40 MHz");
    // Centre and span in kHz: the range moves, the units of start and stop stay.
    f.ComboCU->setCurrentIndex(1);
    f.ComboCUChange();
    Type(f.EditC, "25000");
    EXPECT_EQ(f.EditL->text(), "15");
    f.Button1->click();
    EXPECT_FALSE(f.isVisible());

    SweepOnce();
    const TDecodedSweep d = DecodedSweep();
    ExpectTheInstrumentSweptTheGrid(d);
    const double ifFrequency = GetIFFrequency();
    EXPECT_NEAR(d.RF.front(), CalcRFFrequency(15e6, ifFrequency), 2);
    EXPECT_NEAR(d.RF[static_cast<size_t>(Sweep.NumPoints - 1)], CalcRFFrequency(35e6, ifFrequency), 2);

    // The unit item of the centre label's menu.
    Form->PopupListTypeLabel = Form->Labelfc;
    Form->MHz1Click();
    EXPECT_EQ(f.EditC->text(), "25");
    EXPECT_EQ(Core.cUnit, 2);
}

TEST_F(SweepSetupDialogs, ListedSweepReachesTheInstrument) {
    Start();
    bool editorShown = false;
    QTimer::singleShot(0, [&] {
        editorShown = FFList->isVisible();
        FFList->SetRows({{"10", "20", "MHz", "5"}, {"50", "60", "MHz", "3"}});
        FFList->close();
    });
    Form->ListedSweep1->trigger();
    ASSERT_TRUE(editorShown);
    EXPECT_EQ(Sweep.SweepType, 3);
    EXPECT_TRUE(Form->ListedSweep1->isChecked());
    EXPECT_TRUE(Form->openfrequencylisteditor->isVisible());
    EXPECT_FALSE(Form->listedsweep->isVisible());
    ASSERT_EQ(Sweep.NumPoints, 8);
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{10e6, 12.5e6, 15e6, 17.5e6, 20e6, 50e6, 55e6, 60e6}));

    SweepOnce();
    ExpectTheInstrumentSweptTheGrid(DecodedSweep());

    // The list survives to the next run.
    Form->SaveFrequencyList();
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "FList.csv"), "10,20,MHz,5\r\n50,60,MHz,3\r\n");

    // Back to a linear sweep from the labels' menu: the axis dialog follows.
    Form->linearsweep->trigger();
    EXPECT_EQ(Sweep.SweepType, 1);
    EXPECT_EQ(FormAx->ComboSType->currentIndex(), 0);
}

TEST_F(SweepSetupDialogs, ClockMultiplierTableReachesTheInstrument) {
    Sweep.DDSAutoMult = true;
    Start();
    Form->SetNumPoints(41);
    FormAx->SetStartStop(2, false, 10, 70);
    SweepOnce();
    ExpectTheInstrumentSweptTheGrid(DecodedSweep());
    const size_t segmentsBefore = Instrument.USBSegments.size();

    // A row that starts a new segment in the middle of the sweep, with other multipliers.
    TFormMult& f = *FormMult;
    f.show();
    const double ratio = 40e6 / MultiplierBaseClock();
    TMultRows rows = f.Rows();
    rows.insert(rows.begin() + 2, TMultRow{"", "", FloatToStr(ratio), "12", "11", "", ""});
    rows.pop_back();
    f.SetRows(rows);
    f.exit2->trigger();
    ASSERT_FALSE(f.isVisible()) << f.StatusBar1->currentMessage().toStdString();
    EXPECT_EQ(Core.ActiveMultipliers[2].LOMult, 12);

    SweepOnce();
    ExpectTheInstrumentSweptTheGrid(DecodedSweep());
    EXPECT_EQ(Instrument.USBSegments.size(), segmentsBefore + 1);
    EXPECT_EQ(Instrument.USBSegments.back().MultLO, 12);
    EXPECT_EQ(Instrument.USBSegments.back().MultRF, 11);
}

TEST_F(SweepSetupDialogs, SpectrumAnalyzerOffsetReachesTheInstrument) {
    App.OperationMode = 3;
    App.SASubMode = 0;  // the receiver at the displayed frequency
    Start();
    Form->SetNumPoints(21);
    FormAx->SetStartStop(2, false, 10, 30);
    Form->Sweep1->trigger();
    TFormSA& f = *FormSA;
    ASSERT_TRUE(f.isVisible());
    Type(f.Edit1, "1");  // the generator 1 MHz above the receiver
    f.close();

    SweepOnce();
    const TDecodedSweep d = DecodedSweep();
    ExpectTheInstrumentSweptTheGrid(d);
    EXPECT_NEAR(d.RF.front(), 10e6 + 1e6 - GetIFFrequency(), 2);
}
