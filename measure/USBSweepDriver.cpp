// The sweep driver of the built-in analyzer under USB control: the instrument steps through the
// sweep loaded into it by itself, its audio is analysed as it arrives (USBSweepStart.h,
// AudioAnalysis.h).
#include "measure/BuiltInSweepDriver.h"
#include "measure/SweepDrivers.h"

#include "core/InstrumentLevels.h"
#include "instrument/USBDevices.h"
#include "instrument/UUSB.h"
#include "measure/USBSweepStart.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

namespace quib {

namespace {

class TUSBSweepDriver final : public TBuiltInSweepDriver {
public:
    // With a timer prescaler below 125 the instrument runs its sweep to the end once started.
    bool CanStopAtOnce() const override {
        return !(App.InstrumentType > BuiltInModel0 && (Sweep.TimerPrescaler < 125 || Core.IsWin9xFlag));
    }
    bool KeepsCaptureBetweenSweeps() const override { return true; }

    void PrepareStart() override {
        if (Instrument.USBDeviceOpen) return;
        try {
            Find_USB_Devices();
            InitInterface(true);
            SetUSBPower(Instrument.USB_EnergyMode != 0 ? 1 : 0);
        } catch (const EUSBError&) {
            // The device check that follows reports it.
        }
        Sweep.USBReloadNeeded = true;
    }

    void SendPowerLevels() override {
        if (App.PowerLevelsAvailable) SendUSBPowerLevels();
    }

    bool DeviceLost() override {
        // Only an analyzer that was opened can be lost; its handle stays until the next opening.
        if (!Instrument.USBHandle) return false;
        // A request to a device that has gone fails and closes it; where the bus does not say so
        // at once, a scan of the bus does.
        if (Instrument.USBDeviceOpen) StopUSBSweep();
        if (Instrument.USBDeviceOpen) USBDeviceStillAttached();
        return !Instrument.USBDeviceOpen;
    }

    std::string TemperatureLabel() const override {
        if (!App.DispTemp || App.InstrumentType != BuiltInModel3 || !Instrument.USBDeviceOpen) return {};
        const std::string t = GetTemperatureText();
        return t.empty() ? std::string() : "T=" + t + "\xB0" + "C";
    }

    // From model 2 on the counter measures from a swept S-parameter.
    bool SweepsCounterSource() const override { return App.InstrumentType >= BuiltInModel2; }

    bool StartPass() override {
        PrepareDetection();
        if (InitUSBSweep()) return true;
        // A pass that did not start sends no start to the data clients: no end would follow.
        Sweep.RemoteSweepMask = 0;
        return false;
    }

    void Stop() override { StopUSBSweep(); }

    void PrepareRestart() override {
        StopUSBSweep();
        Sweep.USBReloadNeeded = true;
    }
};

TUSBSweepDriver USBDriver;

}  // namespace

TSweepDriver& USBSweepDriver() { return USBDriver; }

}  // namespace quib
