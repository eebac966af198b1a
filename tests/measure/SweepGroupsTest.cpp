#include "measure/SweepGroups.h"

#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <gtest/gtest.h>

using namespace quib;

TEST(SweepGroups, LowestBitWidenedToThePairWhereOnePassMeasuresBoth) {
    EXPECT_EQ(LowestSweepBit(0), 0);
    EXPECT_EQ(LowestSweepBit(12), 4);
    EXPECT_EQ(LowestSweepBit(16), 0);
    // instrument type, aux channel, QF6T detectors, library pairing, mask -> group, remaining
    struct Case { int32_t type; bool aux; uint8_t detectors; bool paired; int32_t mask, group, remaining; } cases[] = {
        {3, false, 0, false, 15, 1, 14},
        {3, true, 0, false, 15, 3, 12},
        {3, true, 0, false, 2, 3, 0},
        {3, true, 0, false, 8, 12, 0},
        {3, true, 0, false, 0, 0, 0},
        {-1, false, 1, false, 6, 2, 4},
        {-1, false, 3, false, 6, 3, 4},
        {-2, true, 3, false, 12, 4, 8},   // a library pairs only by its own flag
        {-2, false, 0, true, 12, 12, 0},
    };
    for (const auto& c : cases) {
        App.InstrumentType = c.type;
        App.AuxAudioAvailable = c.aux;
        Instrument.QF6TDetectorMask = c.detectors;
        Instrument.DLLPairedReadings = c.paired;
        Sweep.SweepMask = c.mask;
        EXPECT_EQ(CurrentSweepGroup(), c.group) << c.type << " mask " << c.mask;
        EXPECT_EQ(GetRemainingSweepGroup(), c.remaining) << c.type << " mask " << c.mask;
    }
}
