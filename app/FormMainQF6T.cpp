// The main window's start of the QF6T hardware on the parallel port.
#include "app/FormMain.h"

#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "instrument/QF6TPort.h"
#include "platform/Dialogs.h"
#include "platform/ParallelPort.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

namespace quib {

namespace {

int32_t DetectorCount(uint8_t mask) { return (mask & 1) + ((mask >> 1) & 1); }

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
        const std::string question = "Found " + IntToStr(DetectorCount(Instrument.QF6TDetectorMask)) +
                                     " detectors, not number of expected detectors ( " +
                                     IntToStr(DetectorCount(Instrument.ExpADCs)) + " )! Rescan?";
        if (MessageBox(question, "QUIB: Available QF6T detectors", MB_OKCANCEL | MB_TOPMOST) != IDCANCEL && driver) {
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

}  // namespace quib
