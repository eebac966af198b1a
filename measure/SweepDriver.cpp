#include "measure/SweepDriver.h"

#include "measure/SweepControl.h"
#include "measure/SweepDrivers.h"
#include "state/AppState.h"
#include "state/SweepState.h"

namespace quib {

void TSweepDriver::PrepareFirstPass() { Sweep.SweepIdle = false; }

bool TSweepDriver::TwoPortCompleteOnTransmission(int32_t seqState, int32_t sweepMask) const {
    if (!HasReflection() || !HasTransmission()) return false;
    // The reverse transmission completes the set: after the forward pair, and after the reverse
    // reflection when each S-parameter takes a pass of its own; all four at once complete it too.
    return (seqState == 7 && sweepMask >= 8) || (seqState == 3 && sweepMask >= 4 && PairedReadings()) ||
           seqState == 15;
}

TSweepDriver& ActiveSweepDriver() {
    const int32_t type = App.InstrumentType;
    if (IsBuiltInModel(type))
        return App.ControlMode == ControlModeUSB ? USBSweepDriver() : ParallelPortSweepDriver();
    if (IsQF6TFamily(type)) return QF6TSweepDriver();
    if (IsInstrumentLibrary(type)) return LibrarySweepDriver();
    return UnknownInstrumentSweepDriver();
}

}  // namespace quib
