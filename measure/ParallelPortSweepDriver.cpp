// The sweep driver of the built-in analyzer on the parallel port (ControlMode 0 and 1): its
// passes run on the 1 ms timer of ParallelPortSweep.h.
#include "measure/BuiltInSweepDriver.h"
#include "measure/SweepDrivers.h"

#include "core/DdsSerial.h"
#include "measure/ParallelPortSweep.h"
#include "measure/SweepControl.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

namespace quib {

namespace {

class TParallelPortSweepDriver final : public TBuiltInSweepDriver {
public:
    bool StartPass() override {
        PrepareDetection();
        if (InitLPTSweep()) return true;
        // A pass that did not start sends no start to the data clients: no end would follow.
        Sweep.RemoteSweepMask = 0;
        return false;
    }
    void Stop() override {
        WMStopSweepTimer();
        ClearParallelPortSweepBit();
    }
    void FinishPass() override { ClearParallelPortSweepBit(); }

private:
    // Bit 7 of the port's control byte is set while a parallel-port sweep runs.
    static void ClearParallelPortSweepBit() {
        Core.ControlByte = static_cast<uint8_t>(Core.ControlByte & 0x7F);
        PortOut(static_cast<uint16_t>(Core.LPTAddress), Core.ControlByte);
    }
};

TParallelPortSweepDriver ParallelPortDriver;

}  // namespace

TSweepDriver& ParallelPortSweepDriver() { return ParallelPortDriver; }

}  // namespace quib
