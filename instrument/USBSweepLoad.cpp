#include "instrument/USBSweepLoad.h"

#include "core/DdsHardware.h"
#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "instrument/InstrumentView.h"
#include "instrument/USBSegments.h"
#include "instrument/USBSweepWords.h"
#include "instrument/UUSB.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <string>

namespace quib {

namespace {

// The offset reference of request 68 and the IF of the rate-calibration sweep, Hz.
constexpr double ReferenceHz = 300000;
// The frequency of the rate-calibration sweep, Hz.
constexpr double RateCalFrequencyHz = 5000000;

void (*SweepClockSegmentSelector)() = nullptr;

void Log(const std::string& text) {
    if (Core.DebugLevel > 0) WriteDebugLog(text);
}

// A block the library reports as not delivered (an error result) counts as a failed transfer,
// as it does for the flash blocks: the instrument would otherwise sweep with a stale or empty
// slot while the load reports success.
void Send(const TUSBOutRequest& request) {
    USBVendorOut(request.Request, request.Value ? *request.Value : USBNoParameter,
                 request.Index ? *request.Index : USBNoParameter, request.Data.data(),
                 static_cast<int32_t>(request.Data.size()), true);
}

void Send(const std::vector<TUSBOutRequest>& requests) {
    for (const TUSBOutRequest& request : requests) Send(request);
}

// Keeps the program's premultiplier across the rate-calibration sweep, whatever ends it.
class TPremultiplierKeeper {
public:
    TPremultiplierKeeper() : Index(Core.PremultiplierIndex), Value(Core.Premultiplier) {}
    ~TPremultiplierKeeper() {
        Core.PremultiplierIndex = Index;
        Core.Premultiplier = Value;
    }
    TPremultiplierKeeper(const TPremultiplierKeeper&) = delete;
    TPremultiplierKeeper& operator=(const TPremultiplierKeeper&) = delete;

private:
    int32_t Index;
    double Value;
};

}  // namespace

void SetSweepClockSegmentSelector(void (*selector)()) { SweepClockSegmentSelector = selector; }

void BuildUSBSegments() {
    if (!BuildUSBSegmentTable() || App.ControlMode != ControlModeUSB) return;
    // Part of a table would leave the instrument with a sweep that is not this one.
    const std::string overflow = USBSegmentOverflowText();
    if (!overflow.empty()) {
        ShowInstrumentStatus(overflow);
        return;
    }
    if (Instrument.USBDeviceOpen) {
        StopUSBSweep();
        LoadUSBDevice();
        StopUSBSweep();
    }
}

void SendUSBTimingBlock(uint8_t prescaler) { Send(USBTimingBlockRequest(prescaler)); }

void SendUSBIFWords(int32_t multLO, double ifFreq, double refFreq, double ratio, double premult) {
    if (Instrument.USBTrafficBlocked) return;
    Send(USBIFWordRequests(multLO, premult, Instrument.USBExtendedProtocol));
    SendUSBOffsetWords(multLO, ifFreq, refFreq, ratio, premult);
}

void SendUSBRateCalIFWords(int32_t multLO, double ifFreq, double refFreq, double ratio, double premult) {
    Send(USBRateCalIFWordRequests(multLO, refFreq, premult, Instrument.USBExtendedProtocol));
    SendUSBOffsetWords(multLO, ifFreq, refFreq, ratio, premult);
}

void SendUSBOffsetWords(int32_t multLO, double ifFreq, double refFreq, double ratio, double premult) {
    Send(USBOffsetWordRequests(multLO, ifFreq, refFreq, ratio, premult, Instrument.USBExtendedProtocol));
}

void SendUSBSyncFrequency(int32_t multRF, int32_t multLO, double premult) {
    if (const auto request = USBSyncFrequencyRequest(multRF, multLO, premult)) Send(*request);
}

void SendUSBDDSOffMask() { Send(USBDDSOffMaskRequest()); }

int32_t USBSegmentSlots(bool linear) {
    const int32_t capacity = Instrument.SegmentCapacity;
    return (linear ? capacity : capacity * 15 / 18) + 1;
}

std::string USBSegmentOverflowText() {
    const taSegBuf& segments = Instrument.USBSegments;
    const int32_t held = USBSegmentSlots(Instrument.USBSegmentMode == 0);
    if (static_cast<int64_t>(segments.size()) <= held) return "";
    std::string text = "Error: Sweep needs " + IntToStr(int64_t(segments.size())) +
                       " frequency segments, the instrument holds " + IntToStr(held);
    // The segments hold the sweep's points in order: the last point of the segments that fit
    // tells how far they reach.
    int64_t points = 0;
    for (int32_t k = 0; k < held; ++k) points += std::max(segments[size_t(k)].PointCount, 0);
    if (points > 0 && points <= int64_t(Sweep.Frequencies.size()))
        text += " (up to " + FloatToStrGeneral(Sweep.Frequencies[size_t(points - 1)] / 1e6, 7) + " MHz)";
    return text + "!";
}

bool SendUSBSegment(bool linear, int32_t index) {
    const int32_t count = static_cast<int32_t>(Instrument.USBSegments.size());
    if (index < 0 || index >= USBSegmentSlots(linear) || index >= count) return false;
    const TUSBSegment& segment = Instrument.USBSegments[index];
    const auto request = USBSegmentRequest(segment, linear, static_cast<uint16_t>(index));
    if (!request) {
        // The instrument would sweep whatever that slot held before: the loading fails.
        if (!linear) ShowInstrumentStatus("Illegal logarithmic frequency grid!");
        return false;
    }
    Send(*request);
    return true;
}

bool SendUSBSegments() {
    bool result = false;
    const bool linear = Instrument.USBSegmentMode == 0;
    for (int32_t k = 0; k < static_cast<int32_t>(Instrument.USBSegments.size()); ++k) {
        result = SendUSBSegment(linear, k);
        if (!result) break;
    }
    return result;
}

bool LoadUSBDevice() {
    Log("Loading USB Device");
    if (!Instrument.USBDeviceOpen) throw EUSBError(USBNoDeviceText());
    const taSegBuf& segments = Instrument.USBSegments;
    if (segments.empty()) return false;  // no segment 0 to form the words for
    if (Core.AutoPremultiplier) Core.Premultiplier = segments[0].Premult;
    Instrument.USBTimerCount = static_cast<uint8_t>(Sweep.TimePerPointCount);
    if (SweepClockSegmentSelector) SweepClockSegmentSelector();
    SendUSBTimingBlock(Sweep.TimerPrescaler);
    const TUSBSegment first = segments[0];
    const double premult = Core.Premultiplier;
    SendUSBIFWords(first.MultLO, Instrument.AudioIFFrequency, ReferenceHz, Core.FrequencyPlan[6], premult);
    SendUSBSyncFrequency(first.MultRF, first.MultLO, premult);
    const bool result = SendUSBSegments();
    SendUSBDDSOffMask();
    Log("USB Device loaded");
    // A transfer that failed on the way closed the device: the instrument does not hold this
    // sweep.
    return result && Instrument.USBDeviceOpen;
}

bool InitUSBRateCalSweep(int32_t n) {
    StopUSBSweep();
    TPremultiplierKeeper keeper;
    if (Core.AutoPremultiplier) {
        Core.PremultiplierIndex = 0;
        Core.Premultiplier = Core.PremultiplierTable[0];
        SetUSBPreMult();
    }
    const double h = USBSegmentClock();
    Log("Initializing USB rate cal sweep");
    Sweep.USBReloadNeeded = true;
    if (!Instrument.USBDeviceOpen) return false;

    Instrument.USBTimerCount = 15;
    Instrument.USBGapPoints = 0;
    Instrument.USBSegmentCount = 1;
    Instrument.USBPrePoints = 0;
    Instrument.USBSegmentMode = 0;
    TUSBSegment segment;
    segment.PointCount = n - 1;
    segment.MultLO = segment.MultRF = 1;
    segment.Start = segment.Stop = RateCalFrequencyHz / h;
    if (Core.AutoPremultiplier) {
        segment.Premult = Core.Premultiplier;
        segment.PremultIndex = Core.PremultiplierIndex;
    }
    Instrument.USBSegments.assign(1, segment);

    const double premult = Core.Premultiplier;
    SendUSBTimingBlock(125);
    SendUSBRateCalIFWords(1, Instrument.AudioIFFrequency, ReferenceHz, Core.FrequencyPlan[6], premult);
    SendUSBSyncFrequency(1, 1, premult);
    return SendUSBSegments();
}

bool SetUSBDDS(int32_t multRF, int32_t multLO, int32_t /*controlWord*/, double f1, double f2) {
    return SetUSBDDS(BuildUSBDDSRequest(multRF, multLO, f1, f2));
}

}  // namespace quib
