// emulator/model/InstrumentControl.cpp: power, levels, switches, premultiplier, temperature
// and modulation requests.
#include "emulator/model/EmulatedInstrument.h"

#include <algorithm>

namespace quib {

int TEmulatedInstrument::SetDetector(const TUsbSetup& setup, uint8_t*) {
    Live.Switches = uint8_t((Live.Switches & ~SwitchDetectorBit) | (setup.Value & SwitchDetectorBit));
    return 0;
}

int TEmulatedInstrument::SetDirection(const TUsbSetup& setup, uint8_t*) {
    Live.Switches = uint8_t((Live.Switches & ~SwitchDirectionBit) | (setup.Value & SwitchDirectionBit));
    return 0;
}

int TEmulatedInstrument::SetLevels(const TUsbSetup& setup, uint8_t*) {
    Live.TXLevel = std::min(setup.Value, FullLevel);
    Live.LOLevel = std::min(setup.Index, FullLevel);
    return 0;
}

int TEmulatedInstrument::SetPower(const TUsbSetup& setup, uint8_t*) {
    Live.PowerOn = setup.Value != 0;
    if (!Live.PowerOn) StopRunning();
    return 0;
}

int TEmulatedInstrument::SetAuxSwitches(const TUsbSetup& setup, uint8_t*) {
    Live.AuxSwitches = uint8_t(setup.Value & 0xFF);
    return 0;
}

// Resets the DDS: whatever runs stops, the fixed words are gone.
int TEmulatedInstrument::HardReset(const TUsbSetup&, uint8_t*) {
    StopRunning();
    Live.CWWordLO = Live.CWWordRF = 0;
    return 0;
}

int TEmulatedInstrument::SetPremultIndex(const TUsbSetup& setup, uint8_t*) {
    if (setup.Value >= DevicePremultipliers.size() && setup.Value != PremultiplierOff) return UsbErrStall;
    Live.PremultIndex = setup.Value;
    return 0;
}

// "Off" reads back as index 9, the table's entry that multiplies by 1.
int TEmulatedInstrument::ReadPremultIndex(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, {uint8_t(Live.PremultIndex == PremultiplierOff ? 9 : Live.PremultIndex)});
}

int TEmulatedInstrument::SetAutoPremult(const TUsbSetup& setup, uint8_t*) {
    Live.AutoPremult = setup.Value != 0;
    return 0;
}

int TEmulatedInstrument::ReadTemperature(const TUsbSetup& setup, uint8_t* data) {
    return Reply(setup, data, LittleEndianBytes(RawTemperature(), 2));
}

// Bytes 0-1 the offset; byte 2 0 when it is valid, byte 3 0 on success. After a reset the
// offset is invalid until the next power-up takes that moment's reading as the new offset.
int TEmulatedInstrument::ReadTemperatureOffset(const TUsbSetup& setup, uint8_t* data) {
    const uint8_t invalid = Live.TemperatureOffsetValid ? 0 : 1;
    return Reply(setup, data,
                 {uint8_t(TemperatureOffsetRaw & 0xFF), uint8_t(TemperatureOffsetRaw >> 8), invalid, invalid});
}

int TEmulatedInstrument::SetTemperatureOffset(const TUsbSetup& setup, uint8_t*) {
    TemperatureOffsetRaw = setup.Value;
    Live.TemperatureOffsetValid = true;
    TemperatureResetPending = false;
    return 0;
}

int TEmulatedInstrument::ResetTemperatureOffset(const TUsbSetup&, uint8_t*) {
    Live.TemperatureOffsetValid = false;
    TemperatureResetPending = true;
    return 0;
}

int TEmulatedInstrument::StartModulation(const TUsbSetup& setup, uint8_t*) {
    Live.Modulation.Mode = setup.Value;
    Live.Modulation.Running = true;
    return 0;
}

// The generator always stops at once.
int TEmulatedInstrument::StopModulation(const TUsbSetup& setup, uint8_t* data) {
    Live.Modulation.Running = false;
    return Reply(setup, data, {ModulationStopped});
}

// The settings are recorded; those the host reads an answer byte of echo wValue's low byte.
int TEmulatedInstrument::SetModulationValue(const TUsbSetup& setup, uint8_t* data) {
    TModulationState& m = Live.Modulation;
    const uint32_t wide = uint32_t(setup.Value) | uint32_t(setup.Index) << 16;
    bool answers = true;
    switch (setup.Request) {
        case 146: m.Frequency = setup.Value; break;
        case 147: m.AMAmplitude = setup.Value; break;
        case 148: m.AMDegree = wide; break;
        case 149: m.FMDegree = wide; break;
        case 152: m.StackLimit = setup.Value; answers = false; break;
        case 154: m.Delay = setup.Value; answers = false; break;
        case 156: case 157: case 158: m.CWPeriods[size_t(setup.Request - 156)] = setup.Value; break;
        case 159: m.CWLow = setup.Value; answers = false; break;
        default: return UsbErrStall;
    }
    return answers ? Reply(setup, data, {uint8_t(setup.Value & 0xFF)}) : 0;
}

}  // namespace quib
