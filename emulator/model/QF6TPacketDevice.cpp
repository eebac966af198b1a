// emulator/model/QF6TPacketDevice.cpp
#include "emulator/model/QF6TPacketDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace quib {

namespace {

constexpr int32_t AnswerBytes = 255;
constexpr uint8_t StatusError = 0x80, StatusOff = 0x40, StatusReady = 0x20, StatusAbsent = 0x08;

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

uint32_t WordAt(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

TQF6TPacketDevice::TQF6TPacketDevice() : Clock(MonotonicNs) {}

int32_t TQF6TPacketDevice::Initialise() {
    std::lock_guard guard(Lock);
    Settings.Refresh(true);
    Jobs.clear();
    Instance = Settings.Config().QF6TUSB == TQF6TUsbState::NoInstance ? 0 : 1;
    return Instance;
}

void TQF6TPacketDevice::Release(int32_t instance) {
    std::lock_guard guard(Lock);
    if (!Valid(instance)) return;
    Instance = 0;
    Jobs.clear();
}

int32_t TQF6TPacketDevice::GetVersions(int32_t instance) {
    std::lock_guard guard(Lock);
    Settings.Refresh();
    // The library's version 0x01 in the second byte, the interface's BCD device value in the
    // first; an interface whose firmware string cannot be read reports none.
    return Settings.Config().QF6TUSB == TQF6TUsbState::NoFirmware || !Valid(instance) ? 0x0100 : 0x0112;
}

int32_t TQF6TPacketDevice::Init(int32_t instance) {
    std::lock_guard guard(Lock);
    if (!Valid(instance)) return -1;
    Jobs.clear();
    LO = RF = TDds{};
    SwitchLines = 0;
    BusyUntilNs = 0;
    return 0;
}

int32_t TQF6TPacketDevice::GetState(int32_t instance) {
    std::lock_guard guard(Lock);
    Settings.Refresh(true);
    if (!Valid(instance) || !Settings.Config().Connected) return -1;
    return 0;
}

void TQF6TPacketDevice::QueueError(uint8_t command) {
    TJob job;
    job.Command = command;
    job.DoneNs = Clock();
    job.Status = StatusError;
    job.Data = false;
    Jobs.push_back(job);
}

void TQF6TPacketDevice::QueueConversion(const uint8_t* p, bool latch) {
    const TEmulatorConfig& config = Settings.Config();
    const int64_t now = Clock();
    const int64_t start = std::max(now, BusyUntilNs);
    if (latch) {
        LO = {WordAt(p + 6), (p[5] >> 3) & 31};
        RF = {WordAt(p + 11), (p[10] >> 3) & 31};
    }
    // The detectors asked, and the rate code (its first bit in bit 4).
    const uint8_t select = p[4] & 0xC0;
    const bool ask[2] = {select == 0x00 || select == 0x40, select == 0x80 || select == 0x40};
    uint8_t code[5];
    for (int i = 0; i < 5; ++i) code[i] = (p[4] >> (4 - i)) & 1;

    TJob job;
    job.Command = p[1];
    bool anyPresent = false;
    TQF6TStimulus stimulus;
    stimulus.LOHz = LO.Word * config.QF6TClock / 4294967296.0;
    stimulus.LOPhaseCode = LO.PhaseCode;
    stimulus.RFHz = RF.Word * config.QF6TClock / 4294967296.0;
    stimulus.RFPhaseCode = RF.PhaseCode;
    stimulus.Reverse = (SwitchLines & 1) != 0;
    stimulus.Attenuation = std::pow(10.0, -Atten / 2.0);
    stimulus.Seconds = double(start) * 1e-9;
    for (int d = 0; d < 2; ++d) {
        if (!ask[d]) continue;
        if (!((config.QF6TDetectors >> d) & 1)) {
            job.Status |= StatusAbsent;
            continue;
        }
        anyPresent = true;
        job.Words[size_t(d)] = QF6TWordOf(QF6TDetectorReading(config, *Settings.Dut(), d + 1, stimulus, Noise));
    }
    const bool fast = config.Speed == TEmulatorSpeed::Fast;
    job.DoneNs = !anyPresent || fast ? start
                                     : start + int64_t(p[2]) * 1'000'000 +
                                           QF6TConversionNs(config, QF6TRateSettingOfCode(code));
    if (FaultText != config.QF6TFaultText) {
        FaultText = config.QF6TFaultText;
        ConversionCount = 0;
    }
    ++ConversionCount;
    if (config.QF6TFault != TQF6TFaultKind::None && ConversionCount == config.QF6TFaultNth) {
        if (config.QF6TFault == TQF6TFaultKind::Silent) job.Never = true;
        else job.Status = StatusError | StatusReady;
    }
    BusyUntilNs = job.DoneNs;
    Jobs.push_back(job);
}

int32_t TQF6TPacketDevice::DeviceWrite(int32_t instance, const uint8_t* p, int32_t length) {
    std::lock_guard guard(Lock);
    if (!Valid(instance) || !p) return -1;
    Settings.Refresh();
    if (length < 1) return length;
    LastCommand = length >= 2 ? p[1] : 0;
    if (length == 7 && p[0] == 0x5A && (p[1] == 0x08 || p[1] == 0x20)) {
        SwitchLines = p[6];
        if (p[1] == 0x20) Atten = std::min<int>(p[4], 7);
        return length;
    }
    if (length != 15 || p[0] != 0x55) {
        QueueError(LastCommand);
        return length;
    }
    if (p[1] == 0xC0 || p[1] == 0x40) {
        LO = {WordAt(p + 6), (p[5] >> 3) & 31};
        RF = {WordAt(p + 11), (p[10] >> 3) & 31};
        return length;
    }
    const uint8_t kind = p[1] & 0xE7;  // without the running-sweep bits
    if (p[3] == 0 && kind == 0x61) {
        // The end of a sweep: the words at phase 0, and no answer left for the next one.
        LO = {WordAt(p + 6), 0};
        RF = {WordAt(p + 11), 0};
        Jobs.clear();
        BusyUntilNs = 0;
        return length;
    }
    if (p[3] == 1 && (kind == 0x41 || kind == 0x61 || kind == 0x00)) {
        QueueConversion(p, kind != 0x00);
        return length;
    }
    QueueError(LastCommand);
    return length;
}

void TQF6TPacketDevice::Answer(const TJob& job, uint8_t* b) const {
    b[0] = job.Command;
    b[1] = job.Status;
    b[4] = job.Data ? 8 : 0;
    if (!job.Data) return;
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 4; ++i) b[5 + 4 * d + i] = uint8_t(job.Words[size_t(d)] >> (24 - 8 * i));
}

int32_t TQF6TPacketDevice::DeviceRead(int32_t instance, uint8_t* buffer) {
    if (!buffer) return -1;
    std::lock_guard guard(Lock);
    std::memset(buffer, 0, AnswerBytes);
    if (!Valid(instance)) {
        buffer[1] = StatusError;
        return AnswerBytes;
    }
    const uint8_t off = Settings.Config().QF6TUSB == TQF6TUsbState::Off ? StatusOff : 0;
    const int64_t now = Clock();
    if (!Jobs.empty() && !Jobs.front().Never && Jobs.front().DoneNs <= now) {
        Answer(Jobs.front(), buffer);
        buffer[1] |= off;
        Jobs.pop_front();
        return AnswerBytes;
    }
    buffer[0] = LastCommand;
    buffer[1] = off;
    return AnswerBytes;
}

}  // namespace quib
