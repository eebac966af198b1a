// files/WriteJobs.h
#pragma once
#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quib {

// The background file writers: each job writes one file on a thread of its own from copies
// taken when it was created, so the creator goes on at once. Jobs are counted under one lock;
// the program joins them all before it ends (WaitForPendingWrites), and a failed write is
// reported to the main window instead of being lost.

// Thread priorities of the jobs: logging after every sweep runs idle (it only gets a processor
// nothing else wants), the export commands normally.
enum TThreadPriority { tpIdle, tpNormal };

// Posted to the main window when a job could not write its file; the message's block holds the
// text (std::string) to show.
constexpr uint32_t WM_WRITE_FAILED = WM_USER + 50;

// How the creation of a job ended.
enum class TWriteJobStart {
    Started,     // queued; the file is written when the job runs
    NoFolder,    // the folder of the file name does not exist: dropped without file or message
    OutOfRange,  // a value does not fit the file format (or the data are missing): refused
};

// Starts a job that writes the bytes Content produces to FileName through a temporary file. The
// job is counted before it starts and uncounted when it ends, whatever happened; a failure is
// posted to ReportTo (0: nowhere). Content runs on the job's thread and may use only what it
// owns.
void StartWriteJob(const std::string& fileName, std::function<std::string()> content,
                   TThreadPriority priority, HWND reportTo);

// Jobs created and not yet finished.
int32_t PendingWriteCount();
// Waits for every job to finish and joins its thread. The program calls it before it ends.
void WaitForPendingWrites();

}  // namespace quib
