// core/DebugLog.cpp
#include "core/DebugLog.h"

#include "state/CoreState.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "core/TextCipher.h"
#include "core/TextFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace quib {

namespace {

std::mutex LogLock;  // guards LogFd and the writes
int LogFd = -1;
std::atomic<int64_t (*)()> CounterSource{nullptr};
std::mutex ProbeLock;
std::function<int()> XtalProbe;

int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CloseLogLocked() {
    if (LogFd >= 0) ::close(LogFd);
    LogFd = -1;
}

// Writes the line and its line end in one call. A failed or short write closes the log for good.
void WriteLineLocked(const std::string& line) {
    if (LogFd < 0 || !Core.DebugLogOn) return;
    const std::string data = line + LineEnd;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(LogFd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            CloseLogLocked();
            Core.DebugLogOn = false;
            return;
        }
        done += size_t(n);
    }
}

void WriteLine(const std::string& line) {
    std::lock_guard guard(LogLock);
    WriteLineLocked(line);
}

double MsSinceTimeBase(int64_t counter) {
    const int64_t frequency = Core.PerfFrequency > 0 ? Core.PerfFrequency : 1;
    return double(counter - Core.DebugTimeBase) / double(frequency) * 1000.0;
}

std::string HexOf(const uint8_t* bytes, size_t count) {
    return StrToHex(std::string(reinterpret_cast<const char*>(bytes), count));
}

size_t ClampDumpCount(int count) {
    return size_t(std::clamp(count, 0, int(Core.FlashReadBuffer.size())));
}

}  // namespace

int64_t ReadPerfCounter() {
    if (auto source = CounterSource.load()) return source();
    return SteadyNanoseconds();
}

int64_t ReadPerfFrequency() { return 1000000000; }

void SetPerfCounterSource(int64_t (*source)()) { CounterSource.store(source); }

void InitDebugTimeBase() {
    Core.PerfFrequency = ReadPerfFrequency();
    Core.DebugTimeBase = ReadPerfCounter();
}

void SetXtalVisibilityProbe(std::function<int()> probe) {
    std::lock_guard guard(ProbeLock);
    XtalProbe = std::move(probe);
}

std::string FormatDebugLine(const std::string& msg, double ms) {
    return Format("%50s at %11.3f ms", {msg, ms});
}

bool StartDebugLog(const std::string& fileName) {
    StopDebugLog();
    if (!CheckFileExists(fileName)) return false;

    int32_t level = 0;  // also when the key is missing or not an integer
    {
        TTextFile f;
        if (!f.Open(fileName)) return false;
        ReadKeyInteger(f, "DebugLevel=", level);
    }
    std::lock_guard guard(LogLock);
    LogFd = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0644);
    if (LogFd < 0) return false;
    Core.DebugLevel = level;
    Core.DebugLogOn = true;
    WriteLineLocked("DebugLevel=" + IntToStr(level));
    return Core.DebugLogOn;
}

bool ResumeDebugLog(const std::string& fileName, int32_t level) {
    StopDebugLog();
    std::lock_guard guard(LogLock);
    LogFd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (LogFd < 0) return false;
    Core.DebugLevel = level;
    Core.DebugLogOn = true;
    return true;
}

void StopDebugLog() {
    std::lock_guard guard(LogLock);
    Core.DebugLevel = -100;
    Core.DebugLogOn = false;
    CloseLogLocked();
}

void WriteDebugLog(const std::string& msg) {
    if (Core.DebugLevel < -99) return;
    const int64_t counter = ReadPerfCounter();
    std::string text = msg;
    if (Core.DebugLevel == 7) {
        std::lock_guard guard(ProbeLock);
        if (XtalProbe) {
            const int visible = XtalProbe();
            if (visible >= 0) text += "   XTal Visible = " + IntToStr(visible ? 1 : 0);
        }
    }
    // The line is built even while the log is closed, so the cost of a call does not depend on
    // whether the file is open.
    const std::string line = FormatDebugLine(text, MsSinceTimeBase(counter));
    if (Core.DebugLogOn) WriteLine(line);
}

void WriteDebugLogRaw(const std::string& msg) {
    if (Core.DebugLevel >= -99 && Core.DebugLogOn) WriteLine(msg);
}

void ResetDebugTime(const std::string& msg) {
    if (Core.DebugLevel < -99) return;
    const int64_t counter = ReadPerfCounter();
    std::lock_guard guard(LogLock);
    if (Core.DebugLogOn) WriteLineLocked(FormatDebugLine("Time reset", MsSinceTimeBase(counter)));
    Core.DebugTimeBase = counter;
    if (Core.DebugLogOn) WriteLineLocked(FormatDebugLine(msg, MsSinceTimeBase(counter)));
}

void LogHexDump(int count, const std::string& title) {
    if (!Core.DebugLogOn) return;
    const size_t n = ClampDumpCount(count);
    std::lock_guard guard(LogLock);
    WriteLineLocked(title);
    for (size_t i = 0; i < n; i += 16)
        WriteLineLocked(HexOf(Core.FlashReadBuffer.data() + i, std::min<size_t>(16, n - i)));
}

void LogHexDumpEnciphered(int count, const std::string& title) {
    if (!Core.DebugLogOn) return;
    const size_t n = ClampDumpCount(count);
    const std::string lower = LowerCaseAscii(title);
    std::lock_guard guard(LogLock);
    WriteLineLocked(lower);
    for (size_t i = 0; i + 16 <= n; i += 16) {
        std::string once, twice;
        EncryptText(HexOf(Core.FlashReadBuffer.data() + i, 16), Core.DumpPassPhrase, once);
        EncryptText(once, Core.DumpPassPhrase, twice);
        WriteLineLocked(twice);
    }
}

}  // namespace quib
