#include "instrument/USBMaintenance.h"

#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "instrument/InstrumentView.h"
#include "instrument/UUSB.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

constexpr double TemperatureStep = 0.0152587890625;
constexpr uint8_t ModulationStopped = 115;
constexpr int32_t MaxModulationStopTries = 500;
constexpr int32_t EEPROMSize = 512;

}  // namespace

double GetUSBTemperature() {
    if (!GetUSBTemperatureRaw()) return -300;
    return std::nearbyint((Instrument.TemperatureRaw * TemperatureStep - Instrument.TemperatureOffset + 20) * 10) /
           10;
}

double GetMaxIFFrequency() { return std::min(18000.0, App.SampleRate / 2.6666666666); }

int32_t WaitUSBModulationStopped(int32_t n) {
    const int64_t start = ReadPerfCounter();
    int32_t tries = 0;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        ++tries;
    } while (StopUSBModulation(n) != ModulationStopped && tries <= MaxModulationStopTries);
    const int64_t stop = ReadPerfCounter();
    if (Core.DebugLevel > 10) {
        const double ms = (stop - start) * 1000.0 / Core.PerfFrequency;
        ShowInstrumentStatus(FloatToStr(ms) + "ms  n=" + IntToStr(tries));
    }
    return tries > MaxModulationStopTries ? -1 : tries;
}

bool ReadUSBFlash() {
    RequireUSBDevice();
    const int32_t pages = App.InstrumentType < BuiltInModel3 ? 128 : 512;
    for (int32_t page = 0; page < pages; ++page)
        if (ReadUSBFlashPage(64 * page, Core.FlashReadBuffer.data() + 64 * page) < 0) return false;
    return true;
}

bool ReadUSBEEPROM() {
    for (int32_t address = 0; address < EEPROMSize; ++address)
        if (!ReadUSBEEPROMByte(address, Core.FlashReadBuffer[address])) return false;
    return true;
}

}  // namespace quib
