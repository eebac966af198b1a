// instrument/QF6TUSB.cpp
#include "instrument/QF6TUSB.h"

#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"
#include "instrument/QF6TPort.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <dlfcn.h>

#include <stdexcept>

namespace quib {

namespace {

void* QF6TUSBLibrary = nullptr;
TUsbVnaFunctions Functions;

template <class T>
bool Bind(T& entry, const char* name) {
    entry = reinterpret_cast<T>(dlsym(QF6TUSBLibrary, name));
    return entry != nullptr;
}

void PutWord(uint8_t* at, uint32_t word) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(word >> (24 - 8 * i));
}

}  // namespace

const TUsbVnaFunctions& UsbVna() { return Functions; }

bool UsbVnaLoaded() { return QF6TUSBLibrary != nullptr; }

int32_t LoadUsbVnaDLL() {
    bool refused = false;
    void* handle = OpenLibraryFile(ProgramFolder() + QF6TUSBLibraryName, RTLD_NOW | RTLD_LOCAL, refused);
    if (!handle) return -1;
    if (QF6TUSBLibrary) dlclose(QF6TUSBLibrary);
    QF6TUSBLibrary = handle;
    TUsbVnaFunctions& f = Functions;
    const bool complete = Bind(f.UsbVnaInitialise, "UsbVnaInitialise") && Bind(f.UsbVnaRelease, "UsbVnaRelease") &&
                          Bind(f.UsbVnaGetVersions, "UsbVnaGetVersions") && Bind(f.UsbVnaInit, "UsbVnaInit") &&
                          Bind(f.UsbVnaGetState, "UsbVnaGetState") && Bind(f.UsbVnaStart, "UsbVnaStart") &&
                          Bind(f.UsbVnaStop, "UsbVnaStop") && Bind(f.UsbVnaGetInstance, "UsbVnaGetInstance") &&
                          Bind(f.UsbVnaSetInstance, "UsbVnaSetInstance") &&
                          Bind(f.UsbVnaGetBytesReturned, "UsbVnaGetBytesReturned") &&
                          Bind(f.UsbVnaDeviceRead, "UsbVnaDeviceRead") && Bind(f.UsbVnaDeviceWrite, "UsbVnaDeviceWrite") &&
                          Bind(f.UsbVnaSimpleRead, "UsbVnaSimpleRead") && Bind(f.UsbVnaSimpleWrite, "UsbVnaSimpleWrite");
    if (!complete) {
        Functions = TUsbVnaFunctions{};
        dlclose(QF6TUSBLibrary);
        QF6TUSBLibrary = nullptr;
        return -2;
    }
    Instrument.QF6TUSBInstance = f.UsbVnaInitialise();
    return 0;
}

void UnloadUsbVnaDLL() {
    if (QF6TUSBLibrary) {
        if (Functions.UsbVnaRelease) Functions.UsbVnaRelease(Instrument.QF6TUSBInstance);
        Functions = TUsbVnaFunctions{};
        dlclose(QF6TUSBLibrary);
        QF6TUSBLibrary = nullptr;
    }
    Instrument.QF6TUSBInstance = 0;
    Instrument.QF6TUSBReady = false;
}

uint8_t QF6TSwitchByte(int32_t s) {
    const int64_t value = int64_t(3 - Instrument.QF6TSwitchNum) * Instrument.QF6TAltSwitch +
                          int64_t(Instrument.QF6TSwitchNum) * s;
    if (value < 0 || value > 255) throw std::out_of_range("switch byte out of range");
    return static_cast<uint8_t>(value);
}

TQF6TPacket QF6TSwitchPacket(int32_t s) { return {0x5A, 0x08, 0, 0, 0, 0, QF6TSwitchByte(s)}; }

TQF6TPacket QF6TControlPacket() {
    const uint8_t atten = static_cast<uint8_t>(Instrument.QF6TAtten < 0 ? 0 : Instrument.QF6TAtten);
    return {0x5A, 0x20, 0, 0, atten, 0, QF6TSwitchByte(QF6TDirectionPolarity())};
}

TQF6TLongPacket QF6TDDSPacket(uint8_t command, uint8_t phase1, uint8_t phase2, double f1, double f2) {
    const int64_t w1 = QF6TTuningWord(f1), w2 = QF6TTuningWord(f2);
    if (command == 0x40 && (w1 < 0 || w1 > 0xFFFFFFFFll || w2 < 0 || w2 > 0xFFFFFFFFll))
        throw std::out_of_range("tuning word beyond 32 bits");
    TQF6TLongPacket p{};
    p[0] = 0x55;
    p[1] = command;
    p[5] = static_cast<uint8_t>(phase1 * 8);
    PutWord(&p[6], static_cast<uint32_t>(w1));
    p[10] = static_cast<uint8_t>(phase2 * 8);
    PutWord(&p[11], static_cast<uint32_t>(w2));
    return p;
}

TQF6TLongPacket QF6TDetectorScanPacket(uint8_t select) {
    TQF6TLongPacket p{};
    p[0] = 0x55;
    p[3] = 0x01;
    p[4] = select;
    return p;
}

uint8_t QF6TDetectorSelectByte() {
    uint8_t d = 0x00;
    switch (Instrument.QF6TDetectorMask) {
        case 2: d = 0x80; break;
        case 3: d = 0x40; break;
        default: break;
    }
    for (int index = 0; index < 5; ++index)
        if (ADCRateBit(index)) d = static_cast<uint8_t>(d | (0x10 >> index));
    return d;
}

void BuildQF6TMeasurementPacket(TQF6TLongPacket& p, TQF6TPacketKind kind, uint8_t phaseByte, double f,
                                bool running) {
    p[0] = 0x55;
    switch (kind) {
        case TQF6TPacketKind::NewPoint:
            if (Instrument.QF6TDUTSettling < 0 || Instrument.QF6TDUTSettling > 255)
                throw std::out_of_range("DUT settling time out of range");
            p[1] = 0x41;
            p[2] = static_cast<uint8_t>(Instrument.QF6TDUTSettling);
            break;
        case TQF6TPacketKind::NextPhaseStep: p[1] = 0x61; p[2] = 12; break;
        case TQF6TPacketKind::Repeat: p[1] = 0x00; p[2] = 0; break;
        case TQF6TPacketKind::End: p[1] = 0x61; p[2] = 12; break;
    }
    if (running && kind != TQF6TPacketKind::End) p[1] = static_cast<uint8_t>(p[1] | 0x18);
    p[3] = kind == TQF6TPacketKind::End ? 0 : 1;
    p[4] = QF6TDetectorSelectByte();
    if (kind == TQF6TPacketKind::Repeat) return;
    const uint32_t w = static_cast<uint32_t>(QF6TTuningWord(f));
    p[5] = phaseByte;
    PutWord(&p[6], w);
    p[10] = 0;
    PutWord(&p[11], w);
}

int32_t QF6TWordReading(uint32_t word) { return static_cast<int32_t>(word & 0x3FFFFFFFu) - (int32_t(1) << 29); }

uint32_t QF6TAnswerWord(const TQF6TAnswer& a, int detector) {
    const size_t at = detector == 2 ? 9 : 5;
    return uint32_t(a[at]) << 24 | uint32_t(a[at + 1]) << 16 | uint32_t(a[at + 2]) << 8 | uint32_t(a[at + 3]);
}

int32_t QF6TDirectionPolarity() {
    const bool forward = Sweep.MeasDirection == 0;
    const bool polarity = Instrument.QF6TSBoxPolarity;
    return (forward ? !polarity : polarity) ? 1 : 0;
}

void SendQF6TPacket(const uint8_t* packet, int32_t length) {
    if (!Instrument.QF6TUSBReady || !Functions.UsbVnaDeviceWrite) return;
    Functions.UsbVnaDeviceWrite(Instrument.QF6TUSBInstance, packet, length);
}

void SendQF6TSwitchPacket(int32_t s) {
    if (!Instrument.QF6TUSBReady) return;
    const TQF6TPacket p = QF6TSwitchPacket(s);
    SendQF6TPacket(p.data(), int32_t(p.size()));
}

void SendQF6TDirectionPacket() { SendQF6TSwitchPacket(QF6TDirectionPolarity()); }

void SendQF6TControlPacket() {
    if (!Instrument.QF6TUSBReady || Instrument.QF6TInterface == 0) return;
    const TQF6TPacket p = QF6TControlPacket();
    SendQF6TPacket(p.data(), int32_t(p.size()));
}

void SendQF6TDDSPacket(uint8_t phase1, uint8_t phase2, double f1, double f2) {
    if (!Instrument.QF6TUSBReady) return;
    const TQF6TLongPacket p = QF6TDDSPacket(0xC0, phase1, phase2, f1, f2);
    SendQF6TPacket(p.data(), int32_t(p.size()));
}

void SendQF6TDDSTestPacket(uint8_t phase1, uint8_t phase2, double f1, double f2) {
    if (!Instrument.QF6TUSBReady) return;
    const TQF6TLongPacket p = QF6TDDSPacket(0x40, phase1, phase2, f1, f2);
    SendQF6TPacket(p.data(), int32_t(p.size()));
}

bool ReadQF6TAnswer(TQF6TAnswer& answer) {
    answer.fill(0);
    if (!Instrument.QF6TUSBReady || !Functions.UsbVnaDeviceRead) return false;
    Functions.UsbVnaDeviceRead(Instrument.QF6TUSBInstance, answer.data());
    return true;
}

}  // namespace quib
