// measure/MeasureCommands.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The reaction to an unrecoverable audio error that a capture thread reports (the error code and
// the phase, or node, in which it happened): the error beep eleven times, the line
// "Error Code <code> on node <node>" in the statistics file, the analysis and both capture
// threads ended, the sweep's idle look. The main window then shows AudioErrorReport and closes.
void StopForAudioError(int64_t code, int64_t node);
std::string AudioErrorReport(int64_t code, int64_t node);

}  // namespace quib
