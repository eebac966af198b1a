// tests/support/ProgramState.h
#pragma once
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/ScriptingState.h"
#include "state/ToolsState.h"

namespace quib::test {

// Every program-wide state struct back to its defaults. The shared test main calls it before
// each test, so no test sees what an earlier one in the same process left behind.
inline void ResetProgramState() {
    App.Reset();
    Calibration.Reset();
    Core.Reset();
    Display.Reset();
    Files.Reset();
    Traces.Reset();
    Instrument.Reset();
    Sweep.Reset();
    Scripting.Reset();
    Tools.Reset();
}

}  // namespace quib::test
