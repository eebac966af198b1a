// state/InstrumentState.h
#pragma once
#include <cstdint>

namespace quib {

// Program-wide state of the instrument access: the USB device, power levels, the QF6T family
// and the instrument libraries.
struct TInstrumentState {
    bool USBDeviceOpen = false;      // the analyzer is open and answering
    bool LinuxWineDetected = false;  // the USB library runs through the LAN bridge client
    uint8_t USBMinTimerMult = 30;    // the instrument's smallest timer prescaler
    double TemperatureOffset = -1e99;  // -1e99: no valid reading

    // Power levels.
    double MaxTX_Power = -17;        // dBm at full scale
    bool ShowAttenuation = true;     // show the transmit setting as attenuation, not as level
    bool ShowLevel = true;           // show the level label in the main window

    // QF6T family.
    int32_t QF6TInterface = 0;       // 0 parallel port, otherwise the USB interface
    bool QF6TTestbox = false;        // an S-parameter or RF-IV test box is present
    bool QF6TTestBoxAuto = false;    // the test box is switched automatically
    bool QF6TRFIVMode = false;       // RF-IV test box
    int32_t QF6TAtten = -1;          // attenuator step 0..7 (10 dB each), -1 none

    // The selected instrument library's test set, as its interface record reports it.
    bool DLLTestSetAvailable = false;  // the library measures both directions
    bool DLLTestSetAuto = false;       // and switches them itself

    // Audio capture. The capture threads themselves live in instrument/CaptureThread.h.
    bool CaptureMainRunning = false;     // the main capture thread was started and has not failed
    bool CaptureAuxRunning = false;      // the same for the auxiliary device
    bool MainCaptureStopPending = false; // the analysis asked to stop the main capture
    bool AuxCaptureStopPending = false;
    int32_t LastWaveError = 0;           // the last capture error code (TAudioError)

    void Reset() { *this = TInstrumentState{}; }
};

inline TInstrumentState Instrument;

}  // namespace quib
