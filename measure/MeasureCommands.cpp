#include "measure/MeasureCommands.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/TextFiles.h"
#include "instrument/CaptureThread.h"
#include "instrument/UUSB.h"
#include "measure/SweepControl.h"
#include "measure/SweepView.h"
#include "state/SweepState.h"

#include <chrono>
#include <thread>

namespace quib {

namespace {

std::string ErrorCodeText(int64_t code, int64_t node) {
    return "Error Code " + IntToStr(code) + " on node " + IntToStr(node);
}

}  // namespace

void StopForAudioError(int64_t code, int64_t node) {
    // The beeps must be heard as eleven, and nothing else may run meanwhile: the program ends.
    for (int i = 0; i < 11; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ErrorBeep();
    }
    AppendStatisticsLine(ErrorCodeText(code, node));
    const bool sweeping = !Sweep.SweepIdle;
    Sweep.AnalysisActive = false;
    Sweep.AuxAnalysisActive = false;
    ShutdownCapture(3);
    MarkSweepStopped();
    // A remote client learns of its sweep's end before the program closes.
    if (sweeping) NotifySweepAbandoned();
}

bool StopForLostAnalyzer() {
    if (!InstrumentLost()) return false;
    if (Sweep.SweepIdle) {
        ShutdownCapture(3);
        if (TSweepView* view = SweepView()) view->ShowStatus(USBNoDeviceText(false));
    } else {
        AbandonInstrumentSweep(USBNoDeviceText(false));
    }
    return true;
}

std::string AudioErrorReport(int64_t code, int64_t node) {
    return "QUIB has encountered an unrecoverable audio error.\r\n"
           "The application will shut down automatically after closing this window.\r\n"
           "All settings will be saved.\r\n\r\nPlease report:     " +
           ErrorCodeText(code, node);
}

}  // namespace quib
