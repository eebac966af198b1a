// instrument/PostProcessLibrary.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <string>

namespace quib {

// The user's post-processing library (plugins/PostProcessDLL.h), handed every logged sweep. It is
// bound like the switch and counter libraries (instrument/ProcessLibraries.h): 0, -1, -2 or
// LibraryRefused. Its _Process runs in a thread of its own per sweep (TPostProcessUser), on
// copies of that sweep's data made before the thread starts, so later sweeps never change what
// an earlier thread works on.

int32_t LoadPostProcessDLL(const std::string& fileName);
// Waits until no thread is in the library's _Process, then calls _Close and frees it. A library
// still busy after PostProcessUnloadWaitMs stays mapped (its threads still run in it) and
// receives no _Close; the wait is logged.
void UnloadPostProcessDLL();
bool PostProcessDLLLoaded();
inline constexpr int32_t PostProcessUnloadWaitMs = 10000;

// One sweep for the library, as a thread of it takes it over.
struct TPostProcessUser {
    double Time = 0;            // days since 30 December 1899
    double Temperature = -1e30; // degrees C, -1e30 without a sensor
    int32_t SweepType = 1;
    int32_t Mode = 0;           // Instrument.PostProcessingMode when it was made
    int32_t NumPoints = 0;
    TComplexArray Data;         // mode 1..4: one data space; 5 and above: data spaces 0..3
    TFloatArray Freqs;          // a listed sweep: every frequency; otherwise FStart and FStop

    // The copies of the current sweep (Sweep, Instrument.PostProcessingMode), on the GUI thread.
    static TPostProcessUser Create(double time, double temperature);
};

// Starts a thread that hands Job to the library's _Process and ends by itself; False without a
// library or for a job whose arrays do not hold what its mode and sweep type promise.
bool StartPostProcessUser(TPostProcessUser job);
// Threads started and not yet finished, read under the count's lock.
int32_t PostProcessThreadCount();
// Waits up to TimeoutMs for every thread to finish; True when none runs.
bool WaitForPostProcessThreads(int32_t timeoutMs);

}  // namespace quib
