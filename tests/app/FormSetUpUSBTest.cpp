// The setup dialog's USB tab against the emulated analyzer: rescan and selection, the link test
// and the firmware flash with faults injected through emulator.ini; and the parallel-port tools
// against a recording port.
#include "app/FormSetUp.h"

#include "app/SetupRules.h"
#include "core/ProgramFolder.h"
#include "instrument/USBDevices.h"
#include "instrument/USBFirmware.h"
#include "instrument/USBMaintenance.h"
#include "platform/ParallelPort.h"
#include "platform/ParallelPortFake.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "tests/instrument/FirmwareFiles.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TestDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace quib;
using quib::test::TBoundLibUSB;
using quib::test::TEmulatedAnalyzers;

namespace {

void WriteEmulatorIni(const std::string& lines) {
    std::ofstream(ProgramFolder() + "emulator.ini", std::ios::binary) << lines;
}

QStringList Lines(const TFormSetUp& form) {
    QStringList lines;
    for (int i = 0; i < form.ListBox1->count(); ++i) lines << form.ListBox1->item(i)->text();
    return lines;
}

class SetupUSBTab : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Bound.Result, 0);
        App.InstrumentType = 3;
        App.ControlMode = 2;
        Form = std::make_unique<TFormSetUp>();
        Form->ButtonScanClick();
        ASSERT_TRUE(Instrument.USBDeviceOpen);
    }
    void TearDown() override { Form.reset(); }
    std::string Status() const { return Form->StatusBar1->currentMessage().toStdString(); }

    // The flash routines wait 100 ms around every block; a counter that runs ahead lets them
    // through.
    quib::test::TFakePerfCounter Counter{0, 60000000};
    TTestDialogs Dialogs;
    TEmulatedAnalyzers Analyzers{1};
    TBoundLibUSB Bound{QUIB_TEST_EMULATOR};
    std::unique_ptr<TFormSetUp> Form;
};

TEST(USBDeviceLine, WithAndWithoutThePort) {
    TDevice d{0x16C0, 0x5DC, "maker", "QX7MRL-QUIB 3", "0042", 7};
    EXPECT_EQ(USBDeviceLine(d, true), "QX7MRL-QUIB 3  maker  Serial=0042  VID=0x16C0  PID=0x05DC  USB Port ID=7");
    EXPECT_EQ(USBDeviceLine(d, false), "QX7MRL-QUIB 3  maker  Serial=0042  VID=0x16C0  PID=0x05DC");
}

// The program's start found and opened the analyzer; the dialog opened afterwards shows it on its
// USB tab before any rescan, and leaves the device open. Without an analyzer the dialog scans the
// buses itself as it opens and shows that scan.
TEST(SetupUSBTabOpened, ListsWhatTheStartFound) {
    struct Case {
        int analyzers;
        int lines;  // -1: the scan's own lines, however many
        const char* first;
    } cases[] = {{1, 1, "QX7MRL-QUIB"}, {2, 2, "QX7MRL-QUIB"}, {0, -1, "bus/device  idVendor/idProduct"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analyzers);
        test::ResetProgramState();
        TTestDialogs dialogs;
        TEmulatedAnalyzers analyzers{c.analyzers};
        TBoundLibUSB bound{QUIB_TEST_EMULATOR};
        ASSERT_EQ(bound.Result, 0);
        App.InstrumentType = 3;
        App.ControlMode = 2;
        if (c.analyzers) {
            ASSERT_TRUE(Find_USB_Devices());
            ASSERT_TRUE(OpenUSBDevice());
        }
        TFormSetUp form;
        form.show();
        ASSERT_NE(form.PageControl1->currentWidget(), form.TabUSB) << "the dialog opens on its audio tab";
        form.PageControl1->setCurrentWidget(form.TabUSB);
        const QStringList lines = Lines(form);
        ASSERT_FALSE(lines.isEmpty());
        if (c.lines >= 0) ASSERT_EQ(lines.size(), c.lines) << lines.join("\n").toStdString();
        EXPECT_TRUE(lines[0].startsWith(c.first)) << lines[0].toStdString();
        if (c.analyzers) EXPECT_EQ(lines[0].toStdString(), USBDeviceLine(Instrument.USBDevices[0], true));
        EXPECT_EQ(Instrument.USBDeviceOpen, c.analyzers > 0);
        form.hide();
    }
}

TEST_F(SetupUSBTab, RescanListsTheDevicesAndKeepsTheOneInUse) {
    EXPECT_EQ(Form->ComboDevs->count(), 1);
    EXPECT_TRUE(Form->ComboDevs->isHidden());
    const uint8_t used = Instrument.USBDevNum;

    Analyzers.Set(2);
    Form->ButtonScanClick();
    ASSERT_EQ(Form->ComboDevs->count(), 2);
    EXPECT_FALSE(Form->ComboDevs->isHidden());
    EXPECT_EQ(Instrument.USBDevNum, used);
    EXPECT_TRUE(Instrument.USBDeviceOpen);
    EXPECT_FALSE(App.USBRescanRunning);
    EXPECT_TRUE(Form->AutoSetupFinished);
}

// 1001 rounds of the echo request; a round whose answer carries a wrong value pair counts one
// error, both pairs wrong two.
TEST_F(SetupUSBTab, LinkTestCountsTheEchoErrors) {
    struct Case {
        const char* fault;
        int errors;
    } cases[] = {{"none", 0}, {"value@5", 1}, {"index@300", 1}, {"both@1000", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        WriteEmulatorIni(std::string("EchoFault=") + c.fault + "\n");
        int rounds = 0;
        Form->EchoRandom = [&rounds] { return uint32_t(0x1234 + 0x10001 * uint32_t(rounds++)); };
        if (c.errors)
            Dialogs.AnswerMessage("Error: " + std::to_string(c.errors) +
                                      " USB transmission errors encountered! Ckeck USB connection.",
                                  IDOK, "Error");
        Form->ButtonTestClick();
        EXPECT_EQ(rounds, 1001);
        EXPECT_FALSE(App.USBTestRunning);
        EXPECT_TRUE(Form->isEnabled());
        EXPECT_EQ(Status().find("   Test passed without errors") != std::string::npos, c.errors == 0) << Status();
        EXPECT_EQ(Status().rfind("Firmware V5.", 0), 0u) << Status();
    }
}

TEST_F(SetupUSBTab, AnAbortedLinkTestSaysSo) {
    int rounds = 0;
    Form->EchoRandom = [&rounds] {
        if (++rounds == 10) App.SetupAbortRequested = true;
        return 0u;
    };
    Form->ButtonTestClick();
    EXPECT_EQ(rounds, 10);
    EXPECT_NE(Status().find("   Test aborted"), std::string::npos);
    EXPECT_FALSE(App.USBTestRunning);
}

class SetupFlash : public SetupUSBTab {
protected:
    void SetUp() override {
        SetupUSBTab::SetUp();
        int32_t address = 0;
        uint8_t extra = 0;
        ASSERT_TRUE(GetUSBIdentifierAddress(address, extra));
        Instrument.SerialStringAddress = address;
        ASSERT_TRUE(ReadUSBFlash());
        Image.assign(Core.FlashReadBuffer.begin(), Core.FlashReadBuffer.end());
        for (int a = 0x1000; a < 0x3000; ++a) Image[size_t(a)] ^= 0x5A;  // a new application
    }
    std::vector<uint8_t> Image;
};

// A block stored wrong is found by the verification: the user is told, the whole image is
// flashed once more and verified again.
TEST_F(SetupFlash, AFailedVerificationFlashesOnceMore) {
    struct Case {
        const char* fault;
        bool retried;
    } cases[] = {{"FlashFault=0\n", false}, {"FlashFault=3\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        for (int a = 0x1000; a < 0x1100; ++a) Image[size_t(a)] ^= 0x01;  // differs from what is flashed
        const std::string file = quib::test::WriteHexFile("QUIB_USB_V5.22.hex", Image);
        WriteEmulatorIni(c.fault);
        Form->ButtonScanClick();  // the emulator takes its settings at a scan of the bus
        Dialogs.AnswerOpen(file);
        if (c.retried) Dialogs.AnswerMessage("Flashing ERROR!\rFlash content after flashing does not match", IDOK);
        Form->ButtonFlashClick();
        const QStringList lines = Lines(*Form);
        EXPECT_EQ(lines.contains("> Reflashing QUIB with firmware QUIB_USB_V5.22.hex"), c.retried);
        EXPECT_TRUE(lines.contains("> Firmware updated successfully."));
        EXPECT_EQ(Status(), "Flashing done!");
        EXPECT_TRUE(VerifyUSBFlash(file));
    }
}

TEST_F(SetupFlash, AnIncompatibleFileIsNotFlashed) {
    Image[0x10] ^= 1;  // the boot region differs
    const std::string file = quib::test::WriteHexFile("other.hex", Image);
    const int64_t before = GetUSBFlashChecksum();
    Dialogs.AnswerOpen(file);
    Form->ButtonFlashClick();
    EXPECT_TRUE(Lines(*Form).contains("ERROR: Firmware residing in QUIB is not compatible to other.hex. Cannot flash!"));
    EXPECT_EQ(GetUSBFlashChecksum(), before);
}

TEST_F(SetupFlash, VerifyComparesTheFlashWithAFile) {
    Image.assign(Core.FlashReadBuffer.begin(), Core.FlashReadBuffer.end());
    const std::string same = quib::test::WriteHexFile("same.hex", Image);
    Dialogs.AnswerOpen(same);
    Form->ButtonVerifyClick();
    EXPECT_EQ(Status(), "USB-firmware verified successfully");
    Image[0x2000] ^= 0xFF;
    const std::string other = quib::test::WriteHexFile("changed.hex", Image);
    Dialogs.AnswerOpen(other);
    Form->ButtonVerifyClick();
    EXPECT_EQ(Status(), "Flashing failed, errors during verify");
    EXPECT_TRUE(Lines(*Form).contains("Error: Firmware differs from file content!"));
}

TEST_F(SetupUSBTab, SerialEqualToTheCurrentOneWritesNothing) {
    Form->ButtonSerialClick();
    EXPECT_FALSE(Form->MaskESerial->isHidden());
    const std::string serial = Instrument.USBSerial;
    Form->MaskESerial->setText(QString::fromStdString(serial));
    Form->ButtonSerialChangeClick();
    EXPECT_TRUE(Lines(*Form).contains("New serial = old serial. Nothing to change"));
    EXPECT_FALSE(Form->ButtonSerial->isHidden());

    Form->ButtonSerialClick();
    Form->MaskESerial->setText("4321");
    Form->ButtonSerialChangeClick();
    EXPECT_EQ(Instrument.USBSerial, "4321");  // the rescan found the device under its new serial
}

TEST(SetupParallelPort, AddressPinsAndLights) {
    TTestDialogs dialogs;
    App.ControlMode = 0;
    TFormSetUp form;
    form.EditLPT->setText("278");
    form.EditLPTExit();
    EXPECT_EQ(Core.LPTAddress, 0x278);

    // Without a port the speed test says so and nothing else happens.
    form.BLPTClick();
    EXPECT_NE(form.StatusBar1->currentMessage().toStdString().find("Error: LPT driver not loaded!"), std::string::npos);

    auto port = std::make_unique<TRecordingParallelPort>();
    port->SetStatusDefault(0x48);  // Ack and Error high
    TRecordingParallelPort* p = port.get();
    AttachParallelPort(0x278, std::move(port));
    form.cbData[2]->setChecked(true);
    form.PinClick(form.cbData[2]);
    form.cbSelIn->setChecked(true);
    form.PinClick(form.cbSelIn);
    EXPECT_EQ(p->ReadData(), 0x04);
    EXPECT_EQ(p->ReadControl(), 0x08);
    EXPECT_EQ(form.shAck->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(form.shError->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(form.shBusy->palette().color(QPalette::Window), QColor(Qt::white));
    form.cbData[2]->setChecked(false);
    form.PinClick(form.cbData[2]);
    EXPECT_EQ(p->ReadData(), 0x00);
    DetachParallelPorts();
}

}  // namespace
