#include "instrument/FirmwareWizard.h"

#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "tests/instrument/FirmwareFiles.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

using namespace quib;
using quib::test::TFakeUSBDevice;
using quib::test::WriteHexFile;

namespace {

constexpr int FlashEnd = 0x2000;

// An analyzer with firmware 5.11 and a flash of 8 KB (application area from 0x100), and the
// firmware 5.15 image for it in the program's firmware folder.
class FirmwareWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Device.Bound.Result, 0);
        fakeusb::TState& fake = Device.State();
        quib::test::AnswerLikeAHealthyAnalyzer(fake);
        fake.Fixed[0] = quib::test::Answer({0x00, 0x01, 0x00, 0x20, 0x40});
        fake.Fixed.erase(238);
        fake.Fixed[247] = quib::test::Answer({0x10, 0x00, 0x00});
        fake.Fixed[255] = quib::test::Answer({11, 5});
        fake.Flash.assign(FlashEnd, 0);
        for (int a = 0; a < FlashEnd; ++a) fake.Flash[a] = uint8_t(a * 7);
        fake.Flash[FlashEnd - 1] = 0x5A;  // the firmware's working mark
        fake.FlashWritableFrom = 0x100;
        Image = fake.Flash;
        for (int a = 0x100; a < FlashEnd - 2; ++a) Image[a] = uint8_t(a * 13);
        mkdir((ProgramFolder() + "firmwares").c_str(), 0700);
        File = WriteHexFile(ProgramFolder() + "firmwares/QUIB_USB_V5.15.hex", Image);
        Device.Open();
        App.InstrumentType = 3;
    }
    bool Wrote() const {
        for (const auto& t : Device.Fake->TransfersOf(238))
            if (t.RequestType == 0x40) return true;
        return false;
    }

    // The flash routines wait around every block; a counter that runs ahead lets them through.
    quib::test::TFakePerfCounter Counter{0, 60000000};
    TFakeUSBDevice Device;
    quib::test::TRecordingFirmwareWizardView View;
    TFirmwareWizard Wizard{View};
    std::vector<uint8_t> Image;
    std::string File;
};

}  // namespace

TEST_F(FirmwareWizardTest, UpgradeUnplugReconnect) {
    TTestDialogs dialogs;
    Wizard.Show();
    EXPECT_EQ(View.Lines, (std::vector<std::string>{"Firmware version  v5.11  found.", "",
                                                    "Do you want to upgrade to firmware version  v5.15  ?", "",
                                                    "Press OK to continue with the firmware upgrade or abort."}));
    EXPECT_EQ(Instrument.WizardTarget, (std::array<uint8_t, 2>{5, 15}));
    EXPECT_TRUE(View.OK);
    EXPECT_TRUE(View.Abort);

    Wizard.OKClick();
    EXPECT_EQ(View.Lines.front(), "> Firmware updated successfully.");
    EXPECT_TRUE(View.Has("When the QUIB is disconnected, then press OK."));
    EXPECT_EQ(Device.State().Flash, Image);
    EXPECT_EQ(Wizard.Step, 1);
    EXPECT_TRUE(View.OK);
    EXPECT_FALSE(View.Abort);
    EXPECT_FALSE(Wizard.CanClose());
    EXPECT_EQ(View.Closed, -1);
    // The generators were switched off before the flash was touched.
    EXPECT_FALSE(Device.Fake->TransfersOf(96).empty());

    Wizard.OKClick();  // still plugged in
    EXPECT_EQ(View.Lines.front(), "Your QUIB is still connected. Disconnect it!");
    EXPECT_EQ(Wizard.Step, 1);

    const auto analyzers = Device.State().Devices;
    Device.State().Devices.clear();
    Wizard.OKClick();
    EXPECT_EQ(View.Lines.front(), "Now reconnect your QUIB and wait for Windows to detect it!");
    EXPECT_EQ(View.Lines.back(), "Press OK when done.");
    EXPECT_EQ(Wizard.Step, 2);

    Wizard.OKClick();  // not back yet
    EXPECT_EQ(View.Lines.front(), "No QUIB found!");
    EXPECT_EQ(View.Lines.back(), "Note, that version V5.15 requires powercycling twice to reestablish connectivity!");
    EXPECT_EQ(Wizard.Step, 2);
    EXPECT_TRUE(View.Abort);

    // Back with the new firmware: the next step of the upgrade is offered.
    Device.State().Devices = analyzers;
    Device.State().Fixed[255] = quib::test::Answer({15, 5});
    Wizard.OKClick();
    EXPECT_EQ(Wizard.Step, 0);
    EXPECT_EQ(View.Lines.front(), "Firmware version  v5.15  found.");
    EXPECT_EQ(View.Lines[2], "Do you want to upgrade to firmware version  v5.21  ?");
    EXPECT_EQ(View.Closed, -1);
}

TEST_F(FirmwareWizardTest, UpToDateAfterTheLastStep) {
    Device.State().Fixed[255] = quib::test::Answer({22, 5});
    Instrument.WizardTarget = {5, 22};  // what the last evaluation offered
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Firmware 5.22 is up to date, aborting wizard.\r\rYou may have to close and restart\r"
                          "the QUIB software to reconnect!",
                          mrOk);
    Wizard.Show();
    EXPECT_EQ(View.Closed, mrOk);
    EXPECT_TRUE(View.Lines.empty());
}

TEST_F(FirmwareWizardTest, AVerificationThatFailsOnceFlashesAgain) {
    Device.State().CorruptWrites = 1;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Flashing ERROR!\rFlash content after flashing does not match flash data.", mrOk);
    Wizard.Show();
    Wizard.OKClick();
    EXPECT_EQ(Device.State().Flash, Image);
    EXPECT_EQ(View.Lines.front(), "> Firmware updated successfully.");
    EXPECT_EQ(View.Closed, -1);
}

TEST_F(FirmwareWizardTest, ASecondFailedVerificationEndsTheProgram) {
    Device.State().CorruptWrites = 1000000;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Flashing ERROR!\rFlash content after flashing does not match flash data.", mrOk)
        .AnswerMessage("Flashing ERROR!\rFlashing has failed again!\rApplication will terminate after pressing OK",
                       mrOk);
    Wizard.Show();
    Wizard.OKClick();
    EXPECT_TRUE(View.Has("> Reflashing QUIB with firmware QUIB_USB_V5.15.hex"));
    EXPECT_EQ(View.Closed, mrAbort);
}

TEST_F(FirmwareWizardTest, AFirmwareForAnotherBootRegionIsNotFlashed) {
    Image[0x20] ^= 0xFF;
    WriteHexFile(File, Image);
    TTestDialogs dialogs;
    Wizard.Show();
    Wizard.OKClick();
    EXPECT_FALSE(Wrote());
    EXPECT_TRUE(View.Has("ERROR: Firmware residing in QUIB is not compatible to QUIB_USB_V5.15.hex."));
    EXPECT_EQ(Wizard.Step, 1);
    EXPECT_TRUE(View.OK);
    EXPECT_FALSE(View.Abort);
}

TEST_F(FirmwareWizardTest, AMissingFileIsLookedForInAFolderTheUserChooses) {
    std::remove(File.c_str());
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen("").AnswerMessage("No file selected, aborting wizard!", mrOk);
        Wizard.Show();
        Wizard.OKClick();
        EXPECT_EQ(View.Closed, mrOk);
        EXPECT_TRUE(View.Has("File  QUIB_USB_V5.15.hex  not found."));
    }
    // A folder without the file.
    mkdir((ProgramFolder() + "elsewhere").c_str(), 0700);
    const std::string other = WriteHexFile(ProgramFolder() + "elsewhere/QUIB_USB_V5.14.hex", Image);
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(other).AnswerMessage("File  QUIB_USB_V5.15.hex  not found in selected directory", mrOk);
        View.Closed = -1;
        Wizard.Show();
        Wizard.OKClick();
        EXPECT_EQ(View.Closed, mrOk);
        EXPECT_FALSE(Wrote());
    }
    // The folder holds it: the wizard goes on from there.
    WriteHexFile(ProgramFolder() + "elsewhere/QUIB_USB_V5.15.hex", Image);
    Instrument.FirmwareFolder = ProgramFolder() + "firmwares/";
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(other);
        View.Closed = -1;
        Wizard.Show();
        Wizard.OKClick();
        EXPECT_EQ(Instrument.FirmwareFolder, ProgramFolder() + "elsewhere/");
        EXPECT_EQ(View.Lines.front(), "> Firmware updated successfully.");
        EXPECT_EQ(Device.State().Flash, Image);
    }
}

TEST_F(FirmwareWizardTest, WithoutADeviceNothingHappens) {
    TTestDialogs dialogs;
    Wizard.Show();
    CloseUSBDevice();
    Device.State().Devices.clear();
    dialogs.AnswerMessage("No QUIB device connected, aborting wizard!", mrOk, "Error");
    Wizard.OKClick();
    EXPECT_EQ(View.Closed, mrOk);
    EXPECT_FALSE(Wrote());
}

TEST_F(FirmwareWizardTest, TheIntermediateReleaseIsConfirmedFirst) {
    Device.State().Fixed[255] = quib::test::Answer({15, 5});
    TTestDialogs dialogs;
    dialogs.AnswerMessage("READ CAREFULLY!", mrCancel, "WARNING");
    Wizard.Show();
    EXPECT_EQ(Instrument.WizardTarget, (std::array<uint8_t, 2>{5, 21}));
    Wizard.OKClick();
    EXPECT_EQ(View.Closed, mrOk);
    EXPECT_TRUE(View.Abort);
    EXPECT_FALSE(Wrote());
}

TEST_F(FirmwareWizardTest, BlockedFirmwareIsFlashedWithoutTheBootCheck) {
    App.InstrumentType = 2;
    Instrument.USBTrafficBlocked = true;
    CloseUSBDevice();
    WriteHexFile(ProgramFolder() + "firmwares/QUIB_USB_V4.15.hex", Image);
    TTestDialogs dialogs;
    Wizard.Show();
    EXPECT_EQ(View.Lines.front(), "Firmware version  v4.7  found.");
    EXPECT_TRUE(Device.Fake->TransfersOf(255).empty());  // the version is not asked for
    Device.Fake->Transfers.clear();
    Wizard.OKClick();
    EXPECT_FALSE(View.Has("> Test ok."));
    EXPECT_TRUE(Device.Fake->TransfersOf(96).empty());
    EXPECT_EQ(Device.State().Flash, Image);
    // The page reads are the verification's alone (8 KB).
    int reads = 0;
    for (const auto& t : Device.Fake->TransfersOf(238)) reads += t.RequestType == 0xC0 && t.Value == 0;
    EXPECT_EQ(reads, 128);
    EXPECT_FALSE(Instrument.USBDeviceOpen);
    EXPECT_TRUE(Instrument.USBDeviceFound);
}

TEST_F(FirmwareWizardTest, AbortAndClosing) {
    TTestDialogs dialogs;
    Wizard.Show();
    EXPECT_TRUE(Wizard.CanClose());
    Wizard.EscapePressed();
    EXPECT_EQ(View.Closed, mrOk);
    View.Closed = -1;
    Wizard.AbortClick();
    EXPECT_EQ(View.Closed, mrOk);

    // Waiting for the driver of release 4.5: Abort ends the program.
    Instrument.WizardTarget = {4, 5};
    Wizard.Step = 1;
    Device.State().Devices.clear();
    Wizard.OKClick();
    EXPECT_TRUE(Wizard.AbortEndsProgram);
    EXPECT_TRUE(View.Abort);
    EXPECT_EQ(View.Lines.back(), "and after your QUIB is reconnected, then press OK");
    View.Closed = -1;
    Wizard.AbortClick();
    EXPECT_EQ(View.Closed, mrAbort);

    // While Abort is hidden, neither Esc nor closing ends the wizard.
    View.Closed = -1;
    Wizard.AbortVisible = false;
    Wizard.EscapePressed();
    EXPECT_EQ(View.Closed, -1);
    EXPECT_FALSE(Wizard.CanClose());
}

TEST_F(FirmwareWizardTest, ActivationClearsTheLaunchRequest) {
    Instrument.LaunchFirmwareWizard = true;
    Wizard.Activate();
    EXPECT_FALSE(Instrument.LaunchFirmwareWizard);
    EXPECT_EQ(Instrument.FirmwareFolder, ProgramFolder() + "firmwares/");
}
