#pragma once
#include <string>

namespace quib {

// The work that follows a completed measurement, for the sweep-done handler. GUI thread only.

// A calibration standard's sweep (IsCalibrationRequester) into the standard arrays of the
// measured direction (and, for an instrument that measures one direction only, of the other
// one too), with the status words. Nothing is stored from a sweep without sync, or with an
// overload while an overload stop was due; requesters 0 and above 33 store nothing.
void StoreCalibrationSweep();

// The bookkeeping of a complete ordinary sweep: the mean sweep time of the series, the
// post-processing job, the data-logging file "LogData_<date>_<time>" in App.DataLoggingPath,
// the raw dumps moved beside it, and the two-port data for the external tools.
void LogSweepData();

// The name a logged sweep's file gets for Date and Time (the system's short date; hh:nn:ss and
// the milliseconds), made of letters, digits, "_" and "{" only; without extension.
std::string LogDataFileName(const std::string& shortDate, int hour, int minute, int second, int msec);

// The local time now, in days since 1899-12-30 with the time of day as fraction.
double NowAsDayCount();

}  // namespace quib
