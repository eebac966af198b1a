// instrument/FirmwareWizard.cpp
#include "instrument/FirmwareWizard.h"

#include "core/BusyWait.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "instrument/USBDevices.h"
#include "instrument/USBFirmware.h"
#include "instrument/UUSB.h"
#include "platform/Dialogs.h"
#include "state/InstrumentState.h"

namespace quib {

namespace {

using TVersion = std::array<uint8_t, 2>;

std::string VersionText(const TVersion& v) { return IntToStr(v[0]) + "." + IntToStr(v[1]); }

bool Is(const TVersion& v, uint8_t major, uint8_t minor) { return v[0] == major && v[1] == minor; }

const char* const ObserveLine = "Observe the flashing progress in the STATUS LINE on the bottom of this window.";
const char* const CheckingLine = "> Checking flash. This may take a few seconds.";

}  // namespace

TFirmwareWizard::TFirmwareWizard(TFirmwareWizardView& view) : View(view) {
    Instrument.FirmwareFolder = ProgramFolder() + "firmwares/";
}

void TFirmwareWizard::SetButtons(bool ok, bool abort) {
    OKVisible = ok;
    AbortVisible = abort;
    View.ShowButtons(ok, abort);
}

void TFirmwareWizard::Close(int modalResult) { View.CloseWizard(modalResult); }

void TFirmwareWizard::Activate() { Instrument.LaunchFirmwareWizard = false; }

void TFirmwareWizard::Show() {
    View.ClearList();
    // The window is reused: each showing starts from the offer page with both buttons.
    SetButtons(true, true);
    AbortEndsProgram = false;
    TVersion version{4, 7};
    if (!Instrument.USBTrafficBlocked) {
        GetUSBFirmwareVersion(Instrument.FirmwareVersion);
        version = Instrument.FirmwareVersion;
    }
    CheckFirmwareOutdated(version, Instrument.WizardTarget);
    const TVersion& target = Instrument.WizardTarget;
    if (version[1] == target[1]) {
        ShowMessage("Firmware " + VersionText(version) +
                    " is up to date, aborting wizard.\r\rYou may have to close and restart\rthe QUIB software to "
                    "reconnect!");
        Close(mrOk);
        return;
    }
    View.AddLine("Firmware version  v" + VersionText(version) + "  found.");
    View.AddLine("");
    View.AddLine("Do you want to upgrade to firmware version  v" + VersionText(target) + "  ?");
    View.AddLine("");
    View.AddLine("Press OK to continue with the firmware upgrade or abort.");
    Step = 0;
}

void TFirmwareWizard::OKClick() {
    switch (Step) {
        case 0: StartUpgrade(); break;
        case 1: WaitForUnplugging(); break;
        default: WaitForReconnection(); break;
    }
}

void TFirmwareWizard::StartUpgrade() {
    const TVersion target = Instrument.WizardTarget;
    SetButtons(false, false);
    if (Is(target, 5, 21) &&
        MessageBox("READ CAREFULLY!\r\rFirmware V5.21 is only an intermediate step on the way to V5.22.\r"
                   "After flashing it, your QUIB must be power cycled twice (unplug and replug the USB cable "
                   "two times) before it can be upgraded to V5.22.\r\rContinue with V5.21?",
                   "WARNING", MB_OKCANCEL) != IDOK) {
        SetButtons(false, true);
        Close(mrOk);
        return;
    }
    const std::string file = FirmwareFileName(target);
    if (!CheckFileExists(Instrument.FirmwareFolder + file)) {
        View.AddLine("File  " + file + "  not found.");
        View.AddLine("Select the file manually.");
        TOpenDialog dialog;
        dialog.DefaultExt = ".hex";
        dialog.Filter = "Intel hex files|*.hex";
        dialog.InitialDir = Instrument.FirmwareFolder;
        if (!dialog.Execute()) {
            ShowMessage("No file selected, aborting wizard!");
            SetButtons(true, true);
            Close(mrOk);
            return;
        }
        Instrument.FirmwareFolder = ExtractFilePath(dialog.FileName);
        if (!CheckFileExists(Instrument.FirmwareFolder + file)) {
            ShowMessage("File  " + file + "  not found in selected directory, aborting wizard!");
            SetButtons(true, true);
            Close(mrOk);
            return;
        }
    }
    const std::string path = Instrument.FirmwareFolder + file;

    if (!Instrument.USBDeviceOpen) {
        try {
            Instrument.USBDeviceOpen = OpenUSBDevice();
        } catch (const EUSBError& e) {
            MessageDlg(e.what(), mtError, {mbOK});
        }
    }
    if (!Instrument.USBDeviceOpen) {
        MessageBox("No QUIB device connected, aborting wizard!", "Error", MB_OK);
        SetButtons(true, true);
        Close(mrOk);
        return;
    }
    const bool blocked = Instrument.USBTrafficBlocked;
    if (!blocked) SetUSBPower(0);
    View.AddLine("> Checking QUIB firmware.");
    bool compatible = true;
    if (!blocked) {
        try {
            compatible = CheckUSBFirmwareVersion(path, [this](const std::string& s) { View.ShowStatus(s); });
        } catch (const EUSBError&) {
            compatible = false;  // the device went away while it was read
        }
    }
    if (compatible) {
        if (!blocked) View.AddLine("> Test ok.");
        if (!FlashAndVerify(path, file)) return;
        View.ClearList();
        View.AddLine("> Firmware updated successfully.");
        View.AddLine("");
        View.AddLine("Now, disconnect your QUIB USB by unplugging the QUIB USB cable.");
        View.AddLine("Make sure there is no other QUIB connected either!");
        View.AddLine("");
        View.AddLine("When the QUIB is disconnected, then press OK.");
        if (Is(target, 5, 21)) {
            View.AddLine("");
            View.AddLine("Remember, that firmware V5.21 requires unplugging and replugging twice!");
            View.AddLine("Remember, that firmware V5.21 can only be used to upgrade to V5.22!");
        }
    } else {
        View.AddLine("ERROR: Firmware residing in QUIB is not compatible to " + file + ".");
        View.AddLine("");
        View.AddLine("Have you forgotten to POWERCYCLE the last firmware version?");
        View.AddLine("");
        View.AddLine("POWERCYCLE your QUIB by unplugging the USB cable and then press OK.");
    }
    SetButtons(true, false);
    Step = 1;
    if (blocked) {
        Instrument.USBDeviceFound = Instrument.USBDeviceOpen;
        CloseUSBDevice();
    }
}

bool TFirmwareWizard::FlashAndVerify(const std::string& path, const std::string& file) {
    const TFlashStatus status = [this](const std::string& s) { View.ShowStatus(s); };
    // A device lost while writing makes the verification fail: the failure leads to the one
    // reflash, and then to the end of the program.
    const auto flashOnce = [&] {
        try {
            FlashUSBFirmware(path, status);
        } catch (const EUSBError&) {
        }
        View.AddLine(CheckingLine);
        WaitMs(100);
        try {
            return VerifyUSBFlash(path);
        } catch (const EUSBError&) {
            return false;
        }
    };
    View.AddLine("> Flashing QUIB with firmware " + file);
    View.AddLine("");
    View.AddLine(ObserveLine);
    if (flashOnce()) return true;
    ShowMessage("Flashing ERROR!\rFlash content after flashing does not match flash data.\r\rFlashing will be "
                "repeated one time after pressing OK!");
    View.AddLine("");
    View.AddLine("> Reflashing QUIB with firmware " + file);
    View.AddLine(ObserveLine);
    if (flashOnce()) return true;
    ShowMessage("Flashing ERROR!\rFlashing has failed again!\rApplication will terminate after pressing OK\rPlease "
                "try again!");
    Close(mrAbort);
    return false;
}

void TFirmwareWizard::WaitForUnplugging() {
    const TVersion target = Instrument.WizardTarget;
    Step = 2;
    View.ClearList();
    bool found = false;
    try {
        Find_USB_Devices();
        InitInterface(true);
        found = Instrument.USBDeviceFound;
    } catch (const EUSBError&) {
        found = false;  // a device that cannot be opened counts as gone
    }
    if (found) {
        View.AddLine("Your QUIB is still connected. Disconnect it!");
        View.AddLine("");
        View.AddLine("Press OK when done.");
        Step = 1;
        return;
    }
    View.AddLine("Now reconnect your QUIB and wait for Windows to detect it!");
    View.AddLine("");
    if (Is(target, 5, 21)) {
        View.AddLine("");
        View.AddLine("Remember, that firmware V5.21 requires unplugging and replugging twice!");
        View.AddLine("Remember, that firmware V5.21 can only be used to upgrade to V5.22!");
    }
    if (Is(target, 4, 5)) {
        View.AddLine("After reconnecting, Windows might ask you to install a new QUIB USB driver.");
        View.AddLine("You can install the new driver now (if necessary) with this wizard running");
        View.AddLine("or you may terminate the QUIB software now by pressing Abort and then install the driver.");
        View.AddLine("");
        View.AddLine("If no new driver is necessary or if you have already installed the new driver");
        View.AddLine("and after your QUIB is reconnected, then press OK");
        SetButtons(OKVisible, true);
        AbortEndsProgram = true;
    } else {
        View.AddLine("Press OK when done.");
    }
}

void TFirmwareWizard::WaitForReconnection() {
    const TVersion target = Instrument.WizardTarget;
    AbortEndsProgram = false;
    SetButtons(OKVisible, true);
    Step = 0;
    bool found = false;
    try {
        Find_USB_Devices();
        found = InitInterface(true);
    } catch (const EUSBError&) {
        found = false;
    }
    if (found) {
        Show();
        return;
    }
    Step = 2;
    View.ClearList();
    View.AddLine("No QUIB found!");
    View.AddLine("");
    View.AddLine("(Disconnect and re-)connect QUIB and press OK or abort now.");
    if (Is(target, 5, 11) || Is(target, 5, 15)) {
        View.AddLine("Note, that version V5." + IntToStr(target[1]) +
                     " requires powercycling twice to reestablish connectivity!");
    } else if (Is(target, 5, 21)) {
        View.AddLine("");
        View.AddLine("WARNING:\rFirmware 5.21 is intermediate only!");
        View.AddLine("Use this firmware only to upgrade to 5.22!");
        View.AddLine("Note, that version V5.21 requires powercycling twice to reestablish connectivity!");
    }
}

void TFirmwareWizard::AbortClick() { Close(AbortEndsProgram ? mrAbort : mrOk); }

void TFirmwareWizard::EscapePressed() {
    if (AbortVisible) Close(mrOk);
}

}  // namespace quib
