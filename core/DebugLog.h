// core/DebugLog.h
#pragma once
#include "core/ProgramFolder.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quib {

// The optional debug log "Debug.txt" in the program folder. It exists only when the user put
// such a file there before the start; its "DebugLevel=" line chooses the verbosity
// (Core.DebugLevel, -100 = off). Lines end with CR LF.
//
// The writers never raise and never fail their caller: when a write fails (a full disk, a
// removed medium) the log is closed and Core.DebugLogOn drops to False, so logging cannot break
// a sweep. Writers may be called from any thread; their lines do not interleave.

// Start-up: when the file (the program folder's "Debug.txt") exists, reads its "DebugLevel=" (0 when missing or not an integer),
// rewrites the file with "DebugLevel=<level>" as its first line and opens it for the writers.
// Sets Core.DebugLevel (-100 without the file) and Core.DebugLogOn; returns DebugLogOn.
bool StartDebugLog(const std::string& fileName = ProgramFolder() + "Debug.txt");
// Shutdown: Core.DebugLevel := -100, Core.DebugLogOn := False, the file is closed.
void StopDebugLog();
// Opens the log again to go on appending at Level, after StopDebugLog closed it for a copy.
bool ResumeDebugLog(const std::string& fileName, int32_t level);

// The time column: "Msg" right-aligned in 50 characters, " at ", the milliseconds since
// Core.DebugTimeBase ("%50s at %11.3f ms").
void WriteDebugLog(const std::string& msg);
// Msg as one line, without time.
void WriteDebugLogRaw(const std::string& msg);
// Writes "Time reset" with the time since the old time base, restarts the time column and
// writes Msg (at 0.000 ms).
void ResetDebugTime(const std::string& msg);
// Title, then the first Count bytes of Core.FlashReadBuffer as upper-case hex, 16 bytes a line.
void LogHexDump(int count, const std::string& title);
// Title in lower case, then each whole group of 16 bytes as 32 hex digits enciphered twice
// with Core.DumpPassPhrase (`EncryptText`); a remainder of less than 16 bytes is not written.
void LogHexDumpEnciphered(int count, const std::string& title);

// The line as WriteDebugLog writes it (without the line end).
std::string FormatDebugLine(const std::string& msg, double ms);

// The counter behind the time column (monotonic, Core.PerfFrequency ticks per second).
int64_t ReadPerfCounter();
int64_t ReadPerfFrequency();
// Called when the splash window is created: reads the frequency and sets the time base.
void InitDebugTimeBase();
// Replaces the counter, for tests; nullptr restores the monotonic clock.
void SetPerfCounterSource(int64_t (*source)());

// At debug level 7 every timed line tells whether the crystal analyzer's window is visible.
// The window's owner installs the probe: it answers -1 while no such window exists, else 0 or 1.
void SetXtalVisibilityProbe(std::function<int()> probe);

}  // namespace quib
