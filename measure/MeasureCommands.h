// measure/MeasureCommands.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The reaction to an unrecoverable audio error that a capture thread reports (the error code and
// the phase, or node, in which it happened): the error beep eleven times, the line
// "Error Code <code> on node <node>" in the statistics file, the analysis and both capture
// threads ended, the sweep's idle look, a running sweep's end told to whoever waits for it. The
// main window then shows AudioErrorReport and closes.
void StopForAudioError(int64_t code, int64_t node);
// Asked first when a capture thread reports an audio error: the analyzer's codec leaves with the
// analyzer, so when the USB analyzer no longer answers, the broken capture is its unplugging.
// The sweep then ends as one that cannot go on, the status bar names the analyzer, and the next
// sweep opens it again once it is back: True. False when the analyzer answers (or is no USB
// analyzer): the audio error is the sound device's own.
bool StopForLostAnalyzer();
std::string AudioErrorReport(int64_t code, int64_t node);

}  // namespace quib
