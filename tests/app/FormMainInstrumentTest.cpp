/*
 * Runs the main window's maintenance commands and its USB initialisation against a fake device and
 * checks what was sent or reported. A test first sets up the device and the Instrument fields,
 * then starts a command through its menu item or its handler. The fake records the transfers,
 * which are compared as request and value pairs, so their order counts. Failures are read from the
 * status bar or from message boxes whose answers were queued beforehand.
 */
#include "app/FormMain.h"

#include "core/DdsHardware.h"
#include "instrument/USBDDSHardware.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestDialogs.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>

using namespace quib;
using quib::test::TFakeUSBDevice;

namespace {

class FormMainInstrument : public ::testing::Test {
protected:
    void SetUp() override { Form = std::make_unique<TFormMain>(); }
    // The window is destroyed before the fake device and the counter, which it may still use while
    // closing.
    void TearDown() override { Form.reset(); }
    std::vector<std::pair<int, int>> Sent() const {
        std::vector<std::pair<int, int>> sent;
        for (const auto& t : Device.Fake->Transfers) sent.push_back({t.Request, t.Value});
        return sent;
    }
    // The maintenance commands wait between their requests; a counter that runs ahead lets them
    // through at once.
    quib::test::TFakePerfCounter Counter{0, 50000000};
    TFakeUSBDevice Device;
    std::unique_ptr<TFormMain> Form;
};

}  // namespace

TEST_F(FormMainInstrument, OptionsMenuCarriesTheMaintenanceCommands) {
    EXPECT_EQ(Form->Options1->title(), "&Options");
    EXPECT_EQ(Form->PowercycleQUIB1->text(), "&Powercycle QUIB");
    EXPECT_FALSE(Form->PowercycleQUIB1->isVisible());
    EXPECT_EQ(Form->HardresetDDS1->text(), "Hardreset DDS");
    EXPECT_TRUE(Form->HardresetDDS1->isVisible());
    // The window connects the frequency helpers to the analyzer while it lives.
    EXPECT_EQ(DDSHardware(), &USBDDSHardware());
    // The helpers must not keep a pointer to the analyzer once the window is gone. TearDown then
    // resets an already empty pointer, which does nothing.
    Form.reset();
    EXPECT_EQ(DDSHardware(), nullptr);
}

TEST_F(FormMainInstrument, PowercycleLeavesTheSupplyOffWithEnergyModeZero) {
    Device.Open();
    Core.PremultiplierIndex = 1;
    Instrument.USB_EnergyMode = 0;
    Form->PowercycleQUIB1->trigger();
    // In mode 0 the switching-off pair is sent twice and nothing follows; mode 2 sends it once and
    // then 96 and 113 with the value 1.
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{113, 255}, {96, 0}, {113, 255}, {96, 0}}));
    // Emptied so that the second comparison sees only its own requests.
    Device.Fake->Transfers.clear();
    Instrument.USB_EnergyMode = 2;
    Form->PowercycleQUIB1Click();
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{113, 255}, {96, 0}, {96, 1}, {113, 1}}));
}

TEST_F(FormMainInstrument, HardResetWithAndWithoutDevice) {
    Instrument.USBProduct = "QX7MRL-QUIB";
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Could not find USB device QX7MRL-QUIB with vid=$16C0 and pid=$5DC !", mrOk, "Error");
        Form->HardresetDDS1->trigger();
    }
    // The same command now finds its device: a single request goes out and no box appears.
    Device.Open();
    Form->HardresetDDS1Click();
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, int>>{{112, 0}}));
}

TEST_F(FormMainInstrument, InitialisationReportsInTheStatusBar) {
    Device.State().Devices.clear();
    EXPECT_FALSE(Form->Find_USB_Devices());
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "No QUIB hardware found on USB buses!");
    EXPECT_FALSE(Form->InitInterface(false));
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Error: Could not find QUIB USB device!");
}

TEST_F(FormMainInstrument, OpeningErrorsBecomeAnErrorBox) {
    // The device is listed but refuses to open, which is reported in a box and not, like an empty
    // bus, in the status bar.
    Device.State().Devices[0].Openable = false;
    Instrument.USBVendorID = 0x20A0;
    Instrument.USBProductID = 0x4118;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Warning: cannot open USB device fake library error", mrOk, "Error");
    EXPECT_FALSE(Form->InitInterface(false));
}
