// instrument/PostProcessLibrary.cpp
#include "instrument/PostProcessLibrary.h"

#include "core/DebugLog.h"
#include "instrument/PluginBinding.h"
#include "plugins/PostProcessDLL.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace quib {

static_assert(sizeof(TComplex) == sizeof(TPluginComplex) && offsetof(TPluginComplex, Im) == sizeof(double),
              "the library reads the program's complex values as they lie in memory");

namespace {

void* Handle = nullptr;
std::string FileName;
TPostProcessClose CloseFn = nullptr;
TPostProcessProcess ProcessFn = nullptr;

std::mutex CountLock;
std::condition_variable CountChanged;
int32_t Count = 0;

void ChangeCount(int32_t delta) {
    {
        std::lock_guard guard(CountLock);
        Count += delta;
    }
    CountChanged.notify_all();
}

// The thread's body: the library works at a lower priority than the program's own threads.
void Execute(TPostProcessProcess process, const TPostProcessUser& job) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
    try {
        process(job.Freqs.data(), job.SweepType, reinterpret_cast<const TPluginComplex*>(job.Data.data()),
                job.NumPoints, job.Mode, job.Time, job.Temperature);
    } catch (...) {
        // An error inside the library ends this job only.
    }
}

}  // namespace

int32_t LoadPostProcessDLL(const std::string& fileName) {
    UnloadPostProcessDLL();
    void* handle = nullptr;
    if (const int32_t result = OpenPluginLibrary(fileName, handle); result != 0) return result;
    auto init = PluginExport<TPostProcessInit>(handle, "_Init");
    auto close = PluginExport<TPostProcessClose>(handle, "_Close");
    auto process = PluginExport<TPostProcessProcess>(handle, "_Process");
    if (!init || !close || !process) {
        ClosePluginLibrary(handle);
        return -2;
    }
    Handle = handle;
    FileName = fileName;
    CloseFn = close;
    ProcessFn = process;
    LogPluginCall(FileName, "_Init");
    init();
    return 0;
}

void UnloadPostProcessDLL() {
    if (!Handle) return;
    void* handle = Handle;
    auto close = CloseFn;
    Handle = nullptr;
    CloseFn = nullptr;
    ProcessFn = nullptr;
    if (!WaitForPostProcessThreads(PostProcessUnloadWaitMs)) {
        WriteDebugLog("Post-processing library " + FileName + " still busy, left loaded");
        return;
    }
    LogPluginCall(FileName, "_Close");
    close();
    ClosePluginLibrary(handle);
}

bool PostProcessDLLLoaded() { return Handle != nullptr; }

TPostProcessUser TPostProcessUser::Create(double time, double temperature) {
    TPostProcessUser job;
    job.Time = time;
    job.Temperature = temperature;
    job.SweepType = Sweep.SweepType;
    job.Mode = Instrument.PostProcessingMode;
    job.NumPoints = Sweep.NumPoints;
    const size_t n = job.NumPoints > 0 ? size_t(job.NumPoints) : 0;
    if (job.SweepType >= 3)
        job.Freqs.assign(Sweep.Frequencies.begin(), Sweep.Frequencies.begin() + std::min(n, Sweep.Frequencies.size()));
    else
        job.Freqs = {Sweep.FStart, Sweep.FStop};
    const size_t first = job.Mode >= 5 ? 0 : size_t(job.Mode > 0 ? job.Mode - 1 : 0);
    const size_t blocks = job.Mode >= 5 ? 4 : 1;
    const size_t from = std::min(first * n, Sweep.DataSpaces.size());
    const size_t to = std::min((first + blocks) * n, Sweep.DataSpaces.size());
    job.Data.assign(Sweep.DataSpaces.begin() + ptrdiff_t(from), Sweep.DataSpaces.begin() + ptrdiff_t(to));
    return job;
}

bool StartPostProcessUser(TPostProcessUser job) {
    const TPostProcessProcess process = ProcessFn;
    if (!process || job.NumPoints < 1 || job.Mode < 1) return false;
    // The library reads as many values as the mode and the sweep type promise it.
    const size_t n = size_t(job.NumPoints);
    if (job.Data.size() != (job.Mode >= 5 ? 4 * n : n)) return false;
    if (job.Freqs.size() != (job.SweepType >= 3 ? n : 2)) return false;
    ChangeCount(+1);
    try {
        std::thread([process, job = std::move(job)] {
            Execute(process, job);
            ChangeCount(-1);
        }).detach();
    } catch (const std::system_error&) {
        ChangeCount(-1);
        return false;
    }
    return true;
}

int32_t PostProcessThreadCount() {
    std::lock_guard guard(CountLock);
    return Count;
}

bool WaitForPostProcessThreads(int32_t timeoutMs) {
    std::unique_lock guard(CountLock);
    return CountChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [] { return Count == 0; });
}

}  // namespace quib
