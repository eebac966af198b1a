// What the built-in analyzer's sweep drivers share, whichever interface drives it: its switches,
// its test set, its operation modes and the audio detection of its readings.
#pragma once
#include "measure/SweepDriver.h"

#include <cstdint>

namespace quib {

class TBuiltInSweepDriver : public TSweepDriver {
public:
    bool PairedReadings() const override;
    bool SwitchesPerPass() const override { return true; }
    bool HasOperationModes() const override { return true; }
    bool RFIV() const override;
    std::string OfflineText() const override;
    bool InterfaceReady() const override;
    void PrepareFirstPass() override;
    int32_t FixedSweepMask() const override;
    int32_t ReachableSweepMask(int32_t mask, int32_t directionBits) const override;
    void SettleFirstDirection() override;
    void SettleDirectionSwitch() override;
    void SwitchTestSet(int32_t direction) override;
    bool HasTestSet() const override;
    bool TwoPortCompleteOnReflection(int32_t seqState, int32_t maskAtStart) const override;
};

// The settling waits of the test sets and the display after a direction switch.
void PlainSleepMs(int32_t ms);
void RepaintMainWindow();

}  // namespace quib
