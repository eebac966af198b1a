// app/FormMainInstrument.cpp
// The main window's commands and views of the USB analyzer.
#include "app/FormMain.h"

#include "core/DdsHardware.h"
#include "core/InstrumentLevels.h"
#include "instrument/USBDDSHardware.h"
#include "instrument/USBDevices.h"
#include "instrument/UUSB.h"
#include "measure/InstrumentMaintenance.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>

namespace quib {

namespace {

// An instrument error reaches the user as an error box; it must not leave a Qt handler.
void ShowInstrumentError(const EUSBError& e) { MessageDlg(e.what(), mtError, {mbOK}); }

}  // namespace

// The instrument's items of "&Options" and "Power &Levels"; the main menu creates them in its order.
void TFormMain::CreateInstrumentMenu() {
    PowercycleQUIB1 = Options1->addAction("&Powercycle QUIB");
    PowercycleQUIB1->setVisible(false);
    HardresetDDS1 = Options1->addAction("Hardreset DDS");
    // Its window follows later; the item already shows whether the instrument has levels.
    PowerLevels = menuBar()->addAction("Power &Levels");
    PowerLevels->setVisible(false);
    connect(PowercycleQUIB1, &QAction::triggered, this, [this] { PowercycleQUIB1Click(); });
    connect(HardresetDDS1, &QAction::triggered, this, [this] { HardresetDDS1Click(); });
    // The frequency plan and level helpers reach the analyzer through the request layer.
    SetDDSHardware(&USBDDSHardware());
}

void TFormMain::PowercycleQUIB1Click() { PowercycleUSBInstrument(); }

void TFormMain::HardresetDDS1Click() {
    try {
        ResetUSBHard();
    } catch (const EUSBError& e) {
        ShowInstrumentError(e);
    }
}

bool TFormMain::Find_USB_Devices() { return quib::Find_USB_Devices(); }

bool TFormMain::InitInterface(bool quiet) {
    try {
        return quib::InitInterface(quiet);
    } catch (const EUSBError& e) {
        ShowInstrumentError(e);
        return false;
    }
}

void TFormMain::ShowInstrumentStatus(const std::string& text) { StatusBar1->showMessage(AnsiToQString(text)); }

bool TFormMain::SweepButtonsDown() const { return SpeedButtonSweep->isChecked() || SpeedButtonCont->isChecked(); }

void TFormMain::ShowPowerLevelsItem(bool visible) {
    PowerLevels->setVisible(visible);
    // The level label shows only while the instrument offers levels.
    UpdateTXLevelLabels();
}

}  // namespace quib
