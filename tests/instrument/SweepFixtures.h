// tests/instrument/SweepFixtures.h
#pragma once
#include "core/FrequencyPlan.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quib::test {

// "0F 00 7D" as bytes.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    while ((pos = text.find_first_not_of(' ', pos)) != std::string::npos) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(pos, 2), nullptr, 16)));
        pos += 2;
    }
    return bytes;
}

// A model 3 with a 12 MHz clock, premultiplier 3 and fixed multipliers 10 and 10, IF 12 kHz,
// sweeping 5 points from 10 to 50 MHz at 10 ms per point (timer count 15, prescaler 125), two
// pre-points and two gap points: the sweep whose wire bytes and timeline are worked out by
// hand (one segment of 6 points, 10 to 60 MHz).
inline void SetUpHandWorkedSweep() {
    App.ControlMode = 2;
    App.InstrumentType = 3;
    App.IFFrequency = 12000;
    Core.DDS1Clock = Core.DDS2Clock = 12e6;
    Core.Premultiplier = 3;
    Core.PremultiplierIndex = 1;
    Core.AutoPremultiplier = false;
    Core.DDS1Mult = Core.DDS2Mult = 10;
    UpdateFrequencyPlan();
    Sweep.DDSAutoMult = false;
    Sweep.SweepType = 1;
    Sweep.NumPoints = 5;
    Sweep.FStart = 10e6;
    Sweep.FStop = 50e6;
    Sweep.TimePerPointCount = 15;
    Sweep.TimerPrescaler = 125;
    Sweep.TimePerPointMs = 10;
    Instrument.USBGapPoints = 2;
    Instrument.USBPrePoints = 2;
    Instrument.USBTimerCount = 15;
}

}  // namespace quib::test
