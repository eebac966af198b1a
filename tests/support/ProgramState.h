// tests/support/ProgramState.h
#pragma once
#include "app/AppState.h"
#include "core/CoreState.h"
#include "display/diagrams/DisplayState.h"
#include "display/traces/TraceState.h"
#include "instrument/InstrumentState.h"
#include "measure/SweepState.h"
#include "scripting/ScriptingState.h"
#include "tools/ToolsState.h"

namespace quib::test {

// Every program-wide state struct back to its defaults. The shared test main calls it before
// each test, so no test sees what an earlier one in the same process left behind.
inline void ResetProgramState() {
    App.Reset();
    Core.Reset();
    Display.Reset();
    Traces.Reset();
    Instrument.Reset();
    Sweep.Reset();
    Scripting.Reset();
    Tools.Reset();
}

}  // namespace quib::test
