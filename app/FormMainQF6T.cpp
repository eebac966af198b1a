// The main window's start of the QF6T hardware, on the parallel port or on its USB interface.
#include "app/FormMain.h"

#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "instrument/QF6TPort.h"
#include "instrument/QF6TUSB.h"
#include "platform/Dialogs.h"
#include "platform/ParallelPort.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>

namespace quib {

namespace {

int32_t DetectorCount(uint8_t mask) { return (mask & 1) + ((mask >> 1) & 1); }

// The detectors that answer a scan packet within 100 ms without the absent bit.
uint8_t ScanUSBDetectors() {
    uint8_t mask = 0;
    const struct {
        uint8_t Select, Bit;
    } detectors[] = {{0x00, 1}, {0x80, 2}};
    for (const auto& d : detectors) {
        const TQF6TLongPacket packet = QF6TDetectorScanPacket(d.Select);
        SendQF6TPacket(packet.data(), int32_t(packet.size()));
        const int64_t start = ReadPerfCounter();
        const double frequency = double(std::max<int64_t>(Core.PerfFrequency, 1));
        TQF6TAnswer answer{};
        double elapsedMs = 0;
        do {
            ReadQF6TAnswer(answer);
            elapsedMs = double(ReadPerfCounter() - start) * 1000 / frequency;
        } while (!(answer[1] & QF6TStatusReady) && elapsedMs <= 100);
        if (elapsedMs < 100 && (answer[1] & QF6TStatusReady) && !(answer[1] & QF6TStatusAbsent)) mask |= d.Bit;
    }
    return mask;
}

// Expected other detectors than found: the user may have the board looked at once more.
bool RescanWanted() {
    const std::string question = "Found " + IntToStr(DetectorCount(Instrument.QF6TDetectorMask)) +
                                 " detectors, not number of expected detectors ( " +
                                 IntToStr(DetectorCount(Instrument.ExpADCs)) + " )! Rescan?";
    return MessageBox(question, "QUIB: Available QF6T detectors", MB_OKCANCEL | MB_TOPMOST) != IDCANCEL;
}

}  // namespace

void TFormMain::StartQF6TLPTMode() {
    Instrument.ModeCaptionSuffix = " - QF6T - LPT Mode";
    Core.PerfFrequency = ReadPerfFrequency();
    const bool driver = EnableDirectPortAccess(static_cast<uint16_t>(Instrument.QF6TLPTAdress));
    Instrument.LPTDriverReady = driver;
    // The converters take their rate code and settle twice; the detectors then pull their lines.
    if (driver) BackwdClick();
    if (driver) ResetLPTADCs();
    SleepMs(200);
    if (driver) ResetLPTADCs();
    SleepMs(200);
    if (driver) {
        DetectLPTADCs();
        Instrument.QF6TDetectorMask = DetectLPTADCs();
    }
    if (Instrument.QF6TDetectorMask != Instrument.ExpADCs) {
        if (RescanWanted() && driver) {
            DetectLPTADCs();
            Instrument.QF6TDetectorMask = DetectLPTADCs();
        }
    }
    if (Instrument.QF6TDetectorMask == 0) {
        ShowInstrumentStatus("Error: QF6T-VNA not found or missing driver!");
    } else {
        ShowInstrumentStatus("QF6T VNA support started, " + IntToStr(DetectorCount(Instrument.QF6TDetectorMask)) +
                             " detectors found!");
        InitLPTDDS();
        SetLPTDDS(0, 0, Sweep.FStart, Sweep.FStart);
    }
    if (driver) ForwdClick();
}

int32_t TFormMain::StartQF6TUSBMode() {
    Instrument.ModeCaptionSuffix = " - QF6T - USB Mode";
    // An interface bound before (another start, another interface) is released first.
    if (UsbVnaLoaded() && Instrument.QF6TUSBInstance != 0) UnloadUsbVnaDLL();
    const int32_t bound = LoadUsbVnaDLL();
    Instrument.QF6TUSBReady = bound == 0;
    if (bound == -2) {
        ShowInstrumentStatus("Error: Wrong vnabridge.dll, function not found!");
        return -2;
    }
    if (bound == -1) {
        ShowInstrumentStatus("Error loading vnabridge.dll or vnadll.dll");
        return -1;
    }
    UsbVna().UsbVnaInit(Instrument.QF6TUSBInstance);
    if (Instrument.QF6TUSBInstance == 0) {
        ShowInstrumentStatus("Error: Could not initialize QL2DW USB-interface!");
        return -3;
    }
    Instrument.QF6TUSBVersions = UsbVna().UsbVnaGetVersions(Instrument.QF6TUSBInstance);
    if ((Instrument.QF6TUSBVersions & 0xFF) == 0) {
        ShowInstrumentStatus("Error: Firmware string could not be read. Powercycle USB interface!");
        return -3;
    }
    if (UsbVna().UsbVnaGetState(Instrument.QF6TUSBInstance) == -1) {
        ShowInstrumentStatus("Error: QL2DW USB-interface not plugged in!");
        return -4;
    }
    TQF6TAnswer answer{};
    for (int i = 0; i < 4; ++i) ReadQF6TAnswer(answer);
    if (answer[1] & QF6TStatusOff) {
        ShowInstrumentStatus("Error: QF6T VNA appears to be switched off!");
        return -5;
    }
    ScanUSBDetectors();
    Instrument.QF6TDetectorMask = ScanUSBDetectors();
    if (Instrument.QF6TDetectorMask != Instrument.ExpADCs && RescanWanted()) {
        ScanUSBDetectors();
        Instrument.QF6TDetectorMask = ScanUSBDetectors();
    }
    if (Instrument.QF6TDetectorMask == 0) {
        ShowInstrumentStatus("Error: No QF6T-detectors found in USB mode!");
        return -6;
    }
    ShowInstrumentStatus("QF6T VNA USB mode support started, " + IntToStr(DetectorCount(Instrument.QF6TDetectorMask)) +
                         " detectors found!");
    SendQF6TDDSPacket(0, 0, Sweep.FStart, Sweep.FStart);
    ForwdClick();
    return 0;
}

}  // namespace quib
