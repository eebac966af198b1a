// The setup dialog's USB tab: finding and choosing the analyzer, the link test, the firmware
// check and rewrite, the USB identifier and the power settings; and the parallel-port tools of
// the interface tab.
#include "app/FormSetUp.h"

#include "app/FormMain.h"
#include "app/SetupRules.h"
#include "core/BusyWait.h"
#include "core/DdsSerial.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "instrument/USBDevices.h"
#include "instrument/USBFirmware.h"
#include "instrument/UUSB.h"
#include "platform/AnsiText.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <random>

namespace quib {

namespace {

// Where the pin test's check boxes act: the port register (offset from the base) and the bit.
struct TPin {
    uint16_t Register;
    int Bit;
};

}  // namespace

// ---- Rescan and selection -----------------------------------------------------------------------

void TFormSetUp::ButtonScanClick() {
    if (!Instrument.LibUSBLoaded) {
        ListBox1->clear();
        ListBox1->addItem("No USB driver installed! Cannot scan!");
        AutoSetupFinished = true;
        return;
    }
    App.USBRescanRunning = true;
    const int32_t openDevNum = Instrument.USBDeviceOpen ? Instrument.USBDevNum : -1;
    CloseUSBDevice();
    ListBox1->clear();
    Instrument.SelectedDeviceIndex = 0;
    Instrument.USBDevices.clear();
    ComboDevs->clear();

    if (Core.DebugLevel == 1) WriteDebugLog("scanning bus");
    std::vector<std::string> lines;
    ScanUSBBus(&lines, Instrument.USBDevices);
    for (const std::string& line : lines) ListBox1->addItem(AnsiToQString(line));
    if (Core.DebugLevel == 1) WriteDebugLog(IntToStr(int32_t(Instrument.USBDevices.size())) + " QUIBs found");

    if (Instrument.USBDevices.empty()) {
        ShowStatus("No QUIB hardware found on USB buses!");
    } else {
        ScanningDevices = true;
        for (size_t i = 0; i < Instrument.USBDevices.size(); ++i) {
            const TDevice& d = Instrument.USBDevices[i];
            ComboDevs->addItem(AnsiToQString(USBDeviceLine(d, true)));
            if (d.DevNum == openDevNum) Instrument.SelectedDeviceIndex = int32_t(i);
        }
        if (Core.DebugLevel == 1) WriteDebugLog("filled device selection");
        ComboDevs->setCurrentIndex(Instrument.SelectedDeviceIndex);
        ComboDevs->setVisible(Instrument.USBDevices.size() > 1);
        ComboDevsChange();
        QApplication::processEvents();
        if (Core.DebugLevel == 1) WriteDebugLog("Selected Device " + IntToStr(Instrument.SelectedDeviceIndex));
        FormCreate();
        if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen)
            SetUSBPower(Instrument.USB_EnergyMode > 0 ? 1 : 0);
        UpdateAutoSetupButton();
        ScanningDevices = false;
    }
    AutoSetupFinished = true;
    App.USBRescanRunning = false;
}

void TFormSetUp::ComboDevsChange() {
    CloseUSBDevice();
    const int32_t index = ComboDevs->currentIndex();
    if (index < 0 || size_t(index) >= Instrument.USBDevices.size()) return;
    Instrument.SelectedDeviceIndex = index;
    const TDevice& d = Instrument.USBDevices[size_t(index)];
    Instrument.USBVendorID = d.VendorID;
    Instrument.USBProductID = d.ProductID;
    Instrument.USBManufacturer = d.Manufacturer;
    Instrument.USBProduct = d.Product;
    Instrument.USBDevNum = d.DevNum;
    Instrument.USBSerial = d.SerialNumber;

    // The first model knows no premultiplier; the device may tell the others theirs.
    ComboPre->setCurrentIndex(-1);
    if (d.Product == "QX7MRL-QUIB") {
        Core.Premultiplier = 1;
        Core.PremultiplierIndex = 10;
        Core.AutoPremultiplier = false;
    }
    ReopenInterface();
    SetEditText(Edit3, FloatToStr(Core.DDS2Clock / 1e6));
    SetEditText(Edit1, FloatToStr(Core.DDS1Clock / 1e6));

    // The model the device reported gets its preset.
    ComboQUIB_->setCurrentIndex(App.InstrumentType);
    // No model has this code: the change handler takes the combo's model as a new one.
    App.InstrumentType = InstrumentTypeLibraryLast;
    ComboQUIB_Change();
    ComboEnergyChange();
}

// ---- The link test ------------------------------------------------------------------------------

void TFormSetUp::ButtonTestClick() {
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceFound && Instrument.USBTrafficBlocked) {
        ShowFirmwareWarning();
        return;
    }
    if (App.ControlMode == ControlModeUSB) ButtonScanClick();
    const auto endTest = [this] {
        App.USBTestRunning = false;
        Gauge1->hide();
        setEnabled(true);
    };
    if (!Instrument.USBDeviceOpen) {
        endTest();
        MessageBox(USBNoDeviceText(), "Error", MB_OK | MB_ICONERROR);
        return;
    }
    App.USBTestRunning = true;
    std::array<uint8_t, 2> version{};
    GetUSBFirmwareVersion(version);
    Instrument.FirmwareVersion = version;
    std::string suffix = ":";
    if (version[0] > 3 && version[1] != 0) {
        std::string testString;
        ReadUSBTestString(testString);
        suffix = " for " + testString + ":";
    }
    const std::string firmware = "Firmware V" + IntToStr(version[0]) + "." + IntToStr(version[1]);
    ShowStatus(firmware + suffix + "   Test is running!");
    Gauge1->setValue(0);
    Gauge1->show();
    repaint();
    setEnabled(false);

    int32_t errors = 0;
    for (int i = 0; i <= 1000; ++i) {
        if (App.SetupAbortRequested) {
            ShowStatus(firmware + suffix + "   Test aborted");
            endTest();
            return;
        }
        Gauge1->setValue(i / 10);
        ShowStatus("USB Test Progress = " + IntToStr(i * 100 / 1000) + "%");
        const uint32_t pair = EchoRandom();
        const uint16_t v = uint16_t(pair), x = uint16_t(pair >> 16);
        const int32_t result = USBVendorIn(240, v, x, USBBufferSize);
        if (result < 0 || !Instrument.USBDeviceOpen) {
            Instrument.USBDeviceOpen = false;
            endTest();
            return;
        }
        errors += CountEchoErrors(v, x, Instrument.USBBuffer.data());
    }
    ShowStatus(firmware + suffix);
    endTest();
    if (errors > 0)
        MessageBox(Format("Error: %d USB transmission errors encountered! Ckeck USB connection.", {errors}), "Error",
                   MB_OK | MB_ICONERROR);
    else
        ShowStatus(firmware + suffix + "   Test passed without errors");
}

// ---- Firmware -----------------------------------------------------------------------------------

void TFormSetUp::ButtonFlashClick() {
    // A device that reports its traffic blocked is closed after any flashing attempt, so the
    // next opening reads its state anew.
    const auto closeBlocked = [] {
        if (!Instrument.USBTrafficBlocked) return;
        Instrument.USBDeviceFound = Instrument.USBDeviceOpen;
        CloseUSBDevice();
    };
    try {
        if (!Instrument.USBDeviceOpen) OpenUSBDevice();
    } catch (const EUSBError&) {
    }
    if (!Instrument.USBDeviceOpen) {
        MessageBox("No QUIB device connected!", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    OpenHex.FileName.clear();
    if (!OpenHex.Execute() || OpenHex.FileName.empty()) {
        closeBlocked();
        return;
    }
    const std::string fileName = OpenHex.FileName;
    const std::string shortName = ExtractNameFromPath(fileName);
    const TFlashStatus status = [this](const std::string& text) { ShowStatus(text); };
    try {
        if (!Instrument.USBTrafficBlocked) SetUSBPower(0);
        ListBox1->clear();
        ListBox1->addItem("> Checking QUIB firmware.");
        QApplication::processEvents();
        if (!CheckUSBFirmwareVersion(fileName, status)) {
            SetUSBPower(Instrument.USB_EnergyMode != 0 ? 1 : 0);
            ListBox1->addItem(AnsiToQString("ERROR: Firmware residing in QUIB is not compatible to " + shortName +
                                            ". Cannot flash!"));
            closeBlocked();
            return;
        }
        const char* progressHint = "Observe the flashing progress in the status line on the bottom of this window.";
        ListBox1->addItem("> Test ok.");
        ListBox1->addItem(AnsiToQString("> Flashing QUIB with firmware " + shortName));
        ListBox1->addItem(progressHint);
        FlashUSBFirmware(fileName, status);
        ListBox1->addItem("> Checking flash. This may take a few seconds.");
        QApplication::processEvents();
        WaitMs(100);
        bool verified = VerifyUSBFlash(fileName);
        if (!verified) {
            MessageBox("Flashing ERROR!\rFlash content after flashing does not match flash data.\r\rFlashing will "
                       "be repeated one time after pressing OK!",
                       "Error", MB_OK | MB_ICONERROR);
            ListBox1->addItem("");
            ListBox1->addItem(AnsiToQString("> Reflashing QUIB with firmware " + shortName));
            ListBox1->addItem(progressHint);
            FlashUSBFirmware(fileName, status);
            WaitMs(100);
            verified = VerifyUSBFlash(fileName);
        }
        if (verified) {
            for (const char* line :
                 {"> Firmware updated successfully.", "",
                  "Now, POWERCYCLE your QUIB USB interface e.g. by unplugging and replugging.", "",
                  "After your PC has redetected the device, press \"RESCAN USB BUS\" to reestablish USB contact.", "",
                  "Finally, you may press \"VERIFY FIRMWARE\" in order to check if the firmware has been updated "
                  "properly."})
                ListBox1->addItem(line);
            ShowStatus("Flashing done!");
        } else {
            ListBox1->addItem("");
            ListBox1->addItem("> ERROR: Firmware update has failed.");
            ListBox1->addItem("> Please try flashing again.");
        }
    } catch (const EUSBError& e) {
        MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
    }
    closeBlocked();
}

void TFormSetUp::ButtonVerifyClick() {
    ListBox1->clear();
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceFound && Instrument.USBTrafficBlocked) {
        ShowFirmwareWarning();
        return;
    }
    OpenHex.FileName.clear();
    if (!OpenHex.Execute() || OpenHex.FileName.empty()) return;
    const std::string fileName = OpenHex.FileName;
    try {
        if (!CheckUSBFirmwareVersion(fileName, [this](const std::string& text) { ShowStatus(text); })) {
            MessageBox("Error: Wrong firmware version!", "Error", MB_OK | MB_ICONERROR);
            return;
        }
        ShowStatus(QStringToAnsi(StatusBar1->currentMessage()) + "   Preparing to verify:");
        WaitMs(100);
        ListBox1->clear();
        if (VerifyUSBFlash(fileName)) {
            ShowStatus("USB-firmware verified successfully");
            ListBox1->addItem("Firmware matches file content, test ok.");
        } else {
            ShowStatus("Flashing failed, errors during verify");
            ListBox1->addItem("Error: Firmware differs from file content!");
        }
    } catch (const EUSBError& e) {
        MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
    }
}

// ---- USB identifier -----------------------------------------------------------------------------

void TFormSetUp::ButtonSerialClick() {
    const int32_t index = Instrument.SelectedDeviceIndex;
    if (Instrument.USBDevices.empty() || index < 0 || size_t(index) >= Instrument.USBDevices.size()) {
        ShowStatus("Error: No USB device found!");
        return;
    }
    const TDevice& d = Instrument.USBDevices[size_t(index)];
    ButtonSerial->hide();
    ListBox1->setFixedHeight(std::max(1, ListBox1->height() / 2));
    ListBox1->clear();
    for (const std::string& line : {std::string("Initiating change of serial number of device"),
                                    USBDeviceLine(d, false), std::string(),
                                    std::string("Note, that a changed serial number might require"),
                                    std::string("a reinstallation of the USB driver.")})
        ListBox1->addItem(AnsiToQString(line));
    LSerial->setText(AnsiToQString("Current serial number = " + d.SerialNumber +
                                   ".    Enter new serial number and confirm to change:"));
    MaskESerial->setText(AnsiToQString(d.SerialNumber));
    for (QWidget* w : std::initializer_list<QWidget*>{LSerial, Label35, MaskESerial, ButtonSerialChange,
                                                      ButtonAbortSerial})
        w->show();
}

void TFormSetUp::ButtonSerialChangeClick() {
    if (!MaskESerial->hasAcceptableInput()) {
        ErrorBeep();
        MaskESerial->setFocus();
        return;
    }
    const std::string serial = QStringToAnsi(MaskESerial->text());
    ButtonAbortSerialClick();
    const int32_t index = Instrument.SelectedDeviceIndex;
    const bool known = index >= 0 && size_t(index) < Instrument.USBDevices.size();
    if (known && serial == Instrument.USBDevices[size_t(index)].SerialNumber) {
        ListBox1->addItem("New serial = old serial. Nothing to change");
        return;
    }
    WriteUSBIdentifier(serial);
    ButtonScanClick();
}

void TFormSetUp::ButtonAbortSerialClick() {
    ListBox1->setMinimumHeight(0);
    ListBox1->setMaximumHeight(QWIDGETSIZE_MAX);
    ListBox1->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{LSerial, Label35, MaskESerial, ButtonSerialChange,
                                                      ButtonAbortSerial})
        w->hide();
    ButtonSerial->show();
}

// ---- Tab and energy -----------------------------------------------------------------------------

void TFormSetUp::ShowKnownUSBDevices() {
    // The program's start scanned the buses without this list: until the first rescan here it
    // shows what that scan found, without closing the device in use to scan again.
    if (ListBox1->count() > 0) return;
    if (!Instrument.LibUSBLoaded) {
        ListBox1->addItem("No USB driver installed! Cannot scan!");
        return;
    }
    if (Instrument.USBDevices.empty()) {
        ListBox1->addItem("No QUIB hardware found on USB buses!");
        return;
    }
    for (const TDevice& d : Instrument.USBDevices) ListBox1->addItem(AnsiToQString(USBDeviceLine(d, true)));
}

void TFormSetUp::TabUSBShow() {
    ShowKnownUSBDevices();
    bool on = false;
    if (!ReadUSBPowerSettings(on)) return;
    UpdatingControls = true;
    ComboPowerUp->setCurrentIndex(on ? 1 : 0);
    UpdatingControls = false;
}

void TFormSetUp::TabUSBExit() {
    ListBox1->setMinimumHeight(0);
    ListBox1->setMaximumHeight(QWIDGETSIZE_MAX);
    if (App.ControlMode == ControlModeUSB) ButtonScanClick();
}

void TFormSetUp::ComboEnergyChange() {
    Instrument.USB_EnergyMode = std::max(0, ComboEnergy->currentIndex());
    SetUSBPower(Instrument.USB_EnergyMode != 0 ? 1 : 0);
}

void TFormSetUp::Button11Click() { SetUSBPower(1); }

void TFormSetUp::ComboPowerUpChange() {
    if (UpdatingControls) return;
    WriteUSBPowerSettings(ComboPowerUp->currentIndex() == 1);
}

void TFormSetUp::RefreshUSBTab() {
    ComboDevs->setVisible(Instrument.USBDevices.size() > 1);
}

// ---- Parallel port ------------------------------------------------------------------------------

void TFormSetUp::EditLPTExit() {
    const std::string text = Trim(QStringToAnsi(EditLPT->text()));
    int32_t base = 0;
    if (text.empty() || !TryTextToInt(text, 0, base) || base < 0 || base > 0xFFFF) {
        RefuseEdit(EditLPT);
        return;
    }
    Core.LPTAddress = base;
}

void TFormSetUp::BLPTClick() {
    const uint16_t base = uint16_t(Core.LPTAddress);
    if (!EnableDirectPortAccess(base)) {
        // Linux reaches a port only through the kernel's ppdev driver: no such port, no test.
        ShowStatus("Error: LPT driver not loaded! No parallel port (ppdev) at " + IntToHex(base, 3) + " Hex.");
        return;
    }
    ShowStatus(Format("Transfer speed should be < 2 microseconds per byte. Result =  %7.2f microseconds per byte",
                      {MeasurePortSpeed(base)}));
}

void TFormSetUp::PinClick(QCheckBox* box) {
    TPin pin{LPTDataRegister, 0};
    if (box == cbStrobe) pin = {LPTControlRegister, 0};
    if (box == cbAutoFeed) pin = {LPTControlRegister, 1};
    if (box == cbInit) pin = {LPTControlRegister, 2};
    if (box == cbSelIn) pin = {LPTControlRegister, 3};
    for (int i = 0; i < 8; ++i)
        if (box == cbData[size_t(i)]) pin = {LPTDataRegister, i};
    const uint16_t address = uint16_t(Core.LPTAddress + pin.Register);
    EnableDirectPortAccess(uint16_t(Core.LPTAddress));
    uint8_t value = PortReadB(address);
    value = box->isChecked() ? uint8_t(value | (1 << pin.Bit)) : uint8_t(value & ~(1 << pin.Bit));
    PortWriteB(address, value);
    UpdateLPTStatusLights();
}

void TFormSetUp::UpdateLPTStatusLights() {
    const uint8_t status = PortReadB(uint16_t(Core.LPTAddress + LPTStatusRegister));
    const std::pair<QLabel*, int> lights[] = {{shAck, 6}, {shBusy, 7}, {shPE, 5}, {shSelect, 4}, {shError, 3}};
    for (const auto& [light, bit] : lights) {
        QPalette p = light->palette();
        p.setColor(QPalette::Window, (status >> bit) & 1 ? Qt::red : Qt::white);
        light->setPalette(p);
    }
}

}  // namespace quib
