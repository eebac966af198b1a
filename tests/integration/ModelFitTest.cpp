// The model-fitting tool on measured data: a series circuit connected to the emulated analyzer,
// swept by the main window and fitted through the tool's own menu; and the spline and distance
// commands of a remote client of the real program.
#include "app/FormMain.h"

#include "core/NumberFormat.h"
#include "core/gui/WheelEdit.h"
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/integration/EmulatedMainWindow.h"
#include "tests/integration/RemoteClient.h"
#include "tests/support/StandInMainWindow.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/FFit.h"
#include "tools/ModelFit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

using namespace quib;
using namespace quib::test;

namespace {

constexpr double R = 12, L = 330e-9, Cap = 47e-12;

// The reflection of R, L and C in series to ground, 50 ohms.
std::complex<double> SeriesRLC(double f) {
    const double w = 2 * std::numbers::pi * f;
    const std::complex<double> z(R, w * L - 1 / (w * Cap));
    return (z - 50.0) / (z + 50.0);
}

// A one-port file of the circuit from 0.5 to 110 MHz, dense enough that the emulator's
// interpolation between its points does not show.
std::string WriteSeriesCircuit(const std::string& folder) {
    std::string text = "! series R L C to ground\r\n# MHz S RI R 50\r\n";
    for (int i = 0; i <= 2190; ++i) {
        const double mhz = 0.5 + 0.05 * i;
        const std::complex<double> s = SeriesRLC(mhz * 1e6);
        text += Format("%.4f %.9f %.9f\r\n", {mhz, s.real(), s.imag()});
    }
    const std::string file = folder + "series-rlc.s1p";
    WriteFileBytes(file, text);
    return file;
}

class MainWindowModelFit : public TEmulatedMainWindow {};

TEST_F(MainWindowModelFit, FitsTheSeriesCircuitTheAnalyzerMeasured) {
    Home.WriteEmulatorIni(
        {{"DUT", WriteSeriesCircuit(Home.Folder)}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    ASSERT_NO_FATAL_FAILURE(StartForm());
    SetSweep(201, 1e6, 100e6);
    Form->SpeedButtonSweep->click();
    ASSERT_TRUE(PumpUntil([&] { return !Form->SpeedButtonSweep->isChecked() && Sweep.SweepIdle; }));

    // Tools > Optimizer opens the window.
    QAction* optimizer = nullptr;
    for (QAction* a : Form->Tools1->actions())
        if (a->text() == "&Optimizer") optimizer = a;
    ASSERT_NE(optimizer, nullptr);
    ASSERT_TRUE(optimizer->isEnabled());
    optimizer->trigger();
    ASSERT_NE(FFit, nullptr);
    ASSERT_TRUE(FFit->isVisible());
    QCoreApplication::processEvents();

    // The model with its three values thirty per cent off, fitted to S11 by the menu's Optimize.
    TFFit& f = *FFit;
    f.EExpr->setText("z2s(r+i*w*l+1/(i*w*c))");
    const char* aliases[3] = {"r", "l", "c"};
    const double truth[3] = {R, L, Cap};
    for (size_t i = 1; i <= 10; ++i) {
        f.E[i]->setText(i <= 3 ? aliases[i - 1] : "");
        f.C[i]->setChecked(i <= 3);
    }
    for (size_t i = 1; i <= 3; ++i) {
        f.EV[i]->setText(QString::fromStdString(Format("%20.13e", {truth[i - 1] * 1.3})));
        f.D[i]->setText(QString::fromStdString(Format("%7.1e", {truth[i - 1] * 0.13})));
    }
    f.CFit->setCurrentIndex(2);   // S11
    f.CDest->setCurrentIndex(2);  // Opt
    f.Optimize1->trigger();

    for (size_t i = 1; i <= 3; ++i) {
        double v = 0;
        ASSERT_TRUE(TryStrToFloat(f.EV[i]->text().toStdString(), v));
        EXPECT_NEAR(v, truth[i - 1], truth[i - 1] * 2e-3) << aliases[i - 1];
    }
    EXPECT_EQ(f.LErr2->text().toStdString().rfind("# function calls = ", 0), 0u) << f.LErr2->text().toStdString();
    // The simulation lies on the measurement in data space 51 (the trace source "Opt. Expr.").
    EXPECT_LT(ComputeRMSDistance("s11-opt"), 2e-3);
    f.close();
}

// The real program with its TCP servers on the emulated analyzer with a smooth one-port.
class RemoteModelFit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Home.Prepared);
        Port = FreeBasePort();
        ASSERT_NE(Port, 0);
    }
    TProgramHome Home;
    int Port = 0;
};

std::vector<double> Numbers(const std::string& text) {
    std::vector<double> values;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        double v = 0;
        if (TryStrToFloat(word, v)) values.push_back(v);
    }
    return values;
}

TEST_F(RemoteModelFit, SplineAndDistanceAnswerOverTcp) {
    Home.WriteEmulatorIni(
        {{"DUT", WriteSeriesCircuit(Home.Folder)}, {"ErrorBox", "none"}, {"NoiseDb", "off"}, {"Speed", "fast"}});
    TRemoteQuib quib(Home.Folder, Port);
    ASSERT_TRUE(quib.Process.waitForStarted(10000));
    TClient c;
    ASSERT_TRUE(c.Connect(Port)) << quib.Process.readAllStandardError().toStdString();

    // Below the circuit's resonance: S11 turns smoothly through 60 degrees.
    EXPECT_EQ(c.Send("range 2000000 12000000"), "Error Code:  0");
    EXPECT_EQ(c.Send("frame 101 lin"), "Error Code:  0");
    ASSERT_EQ(c.Send("sweep s11"), "Error Code:  0");
    ASSERT_EQ(c.Next(), "sweep_complete");

    EXPECT_EQ(c.Send("splineopt s11 5 0 2 2 12"), "Error Code:  1") << "order 2 or 3";
    EXPECT_EQ(c.Send("splineopt s11 3 2 3 2 8 5"), "Error Code:  1") << "grid not ascending";
    EXPECT_EQ(c.Send("rms_distance s11 2"), "Error Code:  1");

    // A cubic spline of real and imaginary part through four grid points.
    const std::string answer = c.Send("splineopt s11 3 2 4 2 5 8 12");
    ASSERT_EQ(answer.rfind("spline ", 0), 0u) << answer;
    const std::vector<double> v = Numbers(answer.substr(7));
    ASSERT_EQ(v.size(), 3u + 4 + 3 + 4);
    // y values and z values at the grid points follow the measured real and imaginary parts.
    const double grid[4] = {2e6, 5e6, 8e6, 12e6};
    for (int j = 0; j < 4; ++j) {
        const std::complex<double> s = SeriesRLC(grid[j]);
        EXPECT_NEAR(v[size_t(3 + j)], s.real(), 5e-3) << "y at " << grid[j];
        EXPECT_NEAR(v[size_t(10 + j)], s.imag(), 5e-3) << "z at " << grid[j];
    }
    EXPECT_LT(v[0], 1e-3) << "y merit";
    EXPECT_LT(v[7], 1e-3) << "z merit";

    // The spline now lies on the measured S11: its distance is small, the plain S11's is not.
    std::string distance = c.Send("rms_distance s11-spline");
    ASSERT_EQ(distance.rfind("rms_distance ", 0), 0u) << distance;
    const double near = Numbers(distance.substr(13)).at(0);
    EXPECT_LT(near, 5e-3);
    distance = c.Send("rms_distance s11 2 5");
    ASSERT_EQ(distance.rfind("rms_distance ", 0), 0u) << distance;
    EXPECT_GT(Numbers(distance.substr(13)).at(0), 0.5);
    distance = c.Send("rms_distance nosuchname");
    EXPECT_EQ(distance, "rms_distance 1.00000000000000E+030 ");
    EXPECT_EQ(c.Send("*idn?").rfind("QX7MRL QUIB ", 0), 0u) << "the program still serves";
}

}  // namespace
