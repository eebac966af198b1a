#include "instrument/USBDevices.h"

#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>


using namespace quib;
using fakeusb::TReply;
using quib::test::TFakeUSBDevice;
using quib::test::TRecordingInstrumentView;

namespace {

// One analyzer with firmware 5.22 that answers every request of the initialisation the way a
// healthy instrument does; each test changes what it is about.
class InitInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Device.Bound.Result, 0);
        quib::test::AnswerLikeAHealthyAnalyzer(Device.State());
    }
    void SetAnswer(int request, std::vector<uint8_t> bytes) {
        Device.State().Fixed[request] = quib::test::Answer(std::move(bytes));
    }
    bool Sent(int request) const { return !Device.Fake->TransfersOf(request).empty(); }

    TFakeUSBDevice Device;
    TRecordingInstrumentView View;
};

}  // namespace

TEST_F(InitInterfaceTest, HealthyModel3TakesFeaturesClockAndOptions) {
    App.InstrumentType = 2;
    Core.DDS1Amp = 1000;
    Core.DDS2Amp = 2000;
    Sweep.ModMode = 3;
    EXPECT_TRUE(InitInterface(false));

    EXPECT_TRUE(Instrument.USBDeviceOpen);
    EXPECT_TRUE(Instrument.USBDeviceFound);
    EXPECT_FALSE(Instrument.USBTrafficBlocked);
    EXPECT_EQ(Instrument.SegmentCapacity, 39);
    EXPECT_EQ(Instrument.PreviousInstrumentType, 2);
    EXPECT_EQ(App.InstrumentType, 3);
    EXPECT_EQ(Instrument.SerialStringAddress, 0x07F2);
    EXPECT_EQ(Instrument.FirmwareVersion, (std::array<uint8_t, 2>{5, 22}));
    EXPECT_TRUE(Instrument.USBExtendedProtocol);
    EXPECT_TRUE(App.PowerLevelsAvailable);
    EXPECT_TRUE(View.PowerLevelsItem);
    EXPECT_TRUE(Instrument.AutoPremultAvailable);
    EXPECT_EQ(Instrument.TemperatureSensor, 1);
    EXPECT_DOUBLE_EQ(Instrument.TemperatureOffset, 22282 * 0.0152587890625);
    EXPECT_TRUE(Instrument.ModulationAvailable);
    EXPECT_TRUE(Instrument.ModulationMode3Available);
    EXPECT_TRUE(Instrument.ModulationExtrasAvailable);
    EXPECT_EQ(Sweep.ModMode, 3);
    EXPECT_DOUBLE_EQ(Core.DDS1Clock, 12.5e6);
    EXPECT_DOUBLE_EQ(Core.DDS2Clock, 12.5e6);
    EXPECT_TRUE(App.TestSetAvailable);
    EXPECT_TRUE(App.TestSetAuto);
    EXPECT_TRUE(App.ControlTestSet);
    EXPECT_TRUE(App.ControlS11S21);
    EXPECT_TRUE(Sweep.LeftChannel);
    EXPECT_EQ(App.SwitchDelayMs, 100);
    EXPECT_EQ(Instrument.USBMinTimerMult, 31);
    EXPECT_FALSE(Instrument.LaunchFirmwareWizard);
    // The levels go out as soon as the instrument says it has them.
    auto levels = Device.Fake->TransfersOf(88);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].Value, 2000);
    EXPECT_EQ(levels[0].Index, 1000);
    // The firmware's working mark is read from the last page of the application area.
    auto pages = Device.Fake->TransfersOf(238);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Index, 0x77C0);
    EXPECT_EQ(View.Status.back(), "QUIB USB Mode started.");
}

TEST_F(InitInterfaceTest, FeatureBitsAreActiveLow) {
    struct Case {
        uint8_t features;
        bool extended, levels, autoPremult, temperature, modulation, mode3, extras;
        int32_t modModeAfter;  // from 3
    } cases[] = {
        {0x01, false, true, true, true, true, true, true, 3},  // only the extended protocol missing
        {0xFE, true, false, false, false, false, false, false, 0},
        {0x7F, false, false, false, false, false, false, false, 0},
        {0x20, true, true, true, true, true, false, true, 0},
        {0xFF, false, false, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.features));
        CloseUSBDevice();
        Device.Fake->Transfers.clear();
        SetAnswer(242, {c.features});
        Sweep.ModMode = 3;
        InitInterface(true);
        EXPECT_EQ(Instrument.USBExtendedProtocol, c.extended);
        EXPECT_EQ(App.PowerLevelsAvailable, c.levels);
        EXPECT_EQ(Instrument.AutoPremultAvailable, c.autoPremult);
        EXPECT_EQ(Instrument.TemperatureSensor != 0, c.temperature);
        EXPECT_EQ(Instrument.ModulationAvailable, c.modulation);
        EXPECT_EQ(Instrument.ModulationMode3Available, c.mode3);
        EXPECT_EQ(Instrument.ModulationExtrasAvailable, c.extras);
        EXPECT_EQ(Sweep.ModMode, c.modModeAfter);
        // Clock, options and timer limit belong to the extended protocol.
        EXPECT_EQ(Sent(70), c.extended);
        EXPECT_EQ(Sent(79), c.extended);
        EXPECT_EQ(Sent(243), c.extended);
        EXPECT_EQ(Sent(134), c.temperature);
    }
}

TEST_F(InitInterfaceTest, IntermediateFirmwareIsNotAskedForFeatures) {
    SetAnswer(255, {21, 5});
    InitInterface(true);
    EXPECT_TRUE(Instrument.USBDeviceOpen);
    EXPECT_FALSE(Sent(151));
    EXPECT_FALSE(Sent(242));
    EXPECT_FALSE(Instrument.USBExtendedProtocol);
    EXPECT_FALSE(App.PowerLevelsAvailable);
    EXPECT_FALSE(Instrument.ModulationAvailable);
    EXPECT_FALSE(Instrument.AutoPremultAvailable);
    EXPECT_EQ(Instrument.TemperatureSensor, 0);
}

TEST_F(InitInterfaceTest, OutdatedFirmwareAsksForTheWizardAtStartOnly) {
    SetAnswer(255, {11, 5});
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Your firmware version  v5.11  is outdated.\r\rIt is strongly recommended to upgrade "
                              "your firmware.\r\rWould you like to launch the Firmware Upgrade Wizard now?",
                              mrOk, "NOTIFICATION");
        EXPECT_TRUE(InitInterface(false));
        EXPECT_TRUE(Instrument.LaunchFirmwareWizard);
    }
    // Quiet: the question is not asked, the result still says the device was found.
    CloseUSBDevice();
    Instrument.LaunchFirmwareWizard = false;
    {
        TTestDialogs dialogs;
        EXPECT_TRUE(InitInterface(true));
        EXPECT_FALSE(Instrument.LaunchFirmwareWizard);
    }
    // After the start-up a loud call does not ask either, and answers False.
    CloseUSBDevice();
    App.StartingUp = false;
    {
        TTestDialogs dialogs;
        EXPECT_FALSE(InitInterface(false));
    }
}

TEST_F(InitInterfaceTest, ChecksumAgainstTheKnownReleases) {
    // Unknown checksum of the release: nothing to compare.
    {
        TTestDialogs dialogs;
        InitInterface(true);
    }
    Instrument.FirmwareChecksums[4] = {5, 22, 0x12345678};
    CloseUSBDevice();
    {
        TTestDialogs dialogs;
        InitInterface(true);
    }
    Instrument.FirmwareChecksums[4] = {5, 22, 0x12345679};
    CloseUSBDevice();
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("WARNING: QUIB flash checksum error!\rCheck your firmware!", mrOk);
        InitInterface(true);
    }
    // Not while a sweep runs.
    CloseUSBDevice();
    Device.Fake->Transfers.clear();
    View.Sweeping = true;
    {
        TTestDialogs dialogs;
        InitInterface(true);
    }
    EXPECT_FALSE(Sent(151));
}

TEST_F(InitInterfaceTest, FirmwareMarkedNotFunctionalBlocksTheTraffic) {
    std::vector<uint8_t> lastPage(64, 0xFF);
    lastPage[62] = 0;
    lastPage[63] = 0;
    SetAnswer(238, lastPage);
    TTestDialogs dialogs;
    dialogs.AnswerMessage("USB firmware not functional! Reflash with functional firmware!", mrOk, "WARNING");
    EXPECT_TRUE(InitInterface(false));
    EXPECT_TRUE(Instrument.USBTrafficBlocked);
    EXPECT_TRUE(Instrument.USBDeviceFound);
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    EXPECT_EQ(Device.Fake->OpenHandles, 0);
    EXPECT_EQ(Instrument.FirmwareVersion, (std::array<uint8_t, 2>{4, 7}));  // treated as 4.7
    EXPECT_FALSE(Sent(63));
    EXPECT_EQ(View.Status.back(), "Warning: USB Traffic blocked!");
}

TEST_F(InitInterfaceTest, BlockUSBSettingTreatsTheFirmwareAsNotFunctional) {
    Instrument.BlockUSB = 1;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("USB firmware not functional!", mrOk, "WARNING");
    EXPECT_FALSE(InitInterface(false));  // no firmware question with the setting
    EXPECT_TRUE(Instrument.USBTrafficBlocked);
    EXPECT_FALSE(Instrument.USBDeviceOpen);
}

TEST_F(InitInterfaceTest, QuietNeverWarns) {
    std::vector<uint8_t> lastPage(64, 0);
    SetAnswer(238, lastPage);
    TTestDialogs dialogs;
    EXPECT_TRUE(InitInterface(true));
    EXPECT_TRUE(Instrument.USBTrafficBlocked);
}

TEST_F(InitInterfaceTest, LockConflictClosesTheDevice) {
    Instrument.USB_LockDisabled = false;
    Instrument.USBSerial = "0001";
    Device.State().ClaimResult = -16;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Selected QUIB:\rQX7MRL-QUIB 3,  serial = \"0001\",  USB port ID = 2\r\r"
                          "This QUIB is currently in use by another program.\rSelect a different QUIB!",
                          mrOk, "USB LOCK CONFLICT!");
    EXPECT_FALSE(InitInterface(false));
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    EXPECT_FALSE(Instrument.USBDeviceFound);
    EXPECT_EQ(Device.Fake->OpenHandles, 0);
    EXPECT_EQ(View.Status.back(), "Error: Could not find QUIB USB device!");
}

TEST_F(InitInterfaceTest, LockTakenWhenFree) {
    Instrument.USB_LockDisabled = false;
    EXPECT_TRUE(InitInterface(false));
    EXPECT_TRUE(Instrument.USBDeviceOpen);
    EXPECT_NE(std::find(Device.Fake->Calls.begin(), Device.Fake->Calls.end(), "usb_claim_interface 0"),
              Device.Fake->Calls.end());
}

TEST_F(InitInterfaceTest, NoDeviceOrNoLibrary) {
    Device.State().Devices.clear();
    EXPECT_FALSE(InitInterface(false));
    EXPECT_FALSE(Instrument.USBDeviceFound);
    EXPECT_EQ(View.Status.back(), "Error: Could not find QUIB USB device!");

    UnloadLibUSB();
    View.Status.clear();
    EXPECT_FALSE(InitInterface(false));
    EXPECT_EQ(View.Status, std::vector<std::string>{"Error: Could not find QUIB USB device!"});
}

TEST_F(InitInterfaceTest, SegmentCapacityOfZeroIsRaised) {
    SetAnswer(63, {0});
    EXPECT_THROW(InitInterface(false), EUSBError);
}

TEST_F(InitInterfaceTest, ModelDefaultsWhenTheSettingsWereIncomplete) {
    App.InstrumentSettingsValid = false;
    SetAnswer(242, {0x01});  // no clock from the instrument
    InitInterface(true);
    EXPECT_DOUBLE_EQ(Core.DDS1Clock, 12e6);
    EXPECT_DOUBLE_EQ(Core.DDS2Clock, 12e6);
    EXPECT_TRUE(Sweep.LeftChannel);
}

TEST_F(InitInterfaceTest, ClockIsReadOnlyWhereItMatters) {
    // Model 3 with the plain clock (no premultiplier, no automatic one): the stored clock is not read.
    Core.Premultiplier = 1;
    Core.AutoPremultiplier = false;
    InitInterface(true);
    EXPECT_FALSE(Sent(70));
    EXPECT_TRUE(Sent(79));
}

TEST_F(InitInterfaceTest, OptionsOfTheTestSetAreKeptInRFIVMode) {
    App.OperationMode = 2;
    SetAnswer(79, {0x07, 0x00, 0x00, 0x00});
    InitInterface(true);
    EXPECT_FALSE(App.TestSetAvailable);
    EXPECT_FALSE(App.TestSetAuto);
    EXPECT_FALSE(App.ControlTestSet);
    EXPECT_EQ(App.SwitchDelayMs, 0);
}

TEST_F(InitInterfaceTest, ParallelPortModes) {
    App.ControlMode = 0;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Couldnt start parallel port driver.", mrOk, "ERROR");
    EXPECT_FALSE(InitInterface(false));
    EXPECT_FALSE(Instrument.LPTDriverReady);
    EXPECT_FALSE(Sent(255));
    EXPECT_EQ(View.Status.back(), "Error: Couldnt start parallel port driver!");
}
