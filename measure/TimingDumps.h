// measure/TimingDumps.h
#pragma once

namespace quib {

// The timing dumps a sweep writes at the end of each capture channel while the raw-data debug
// setting (Sweep.Debug) is on: "timef.dat" for the main channel (with Sweep.AudioDelay and the
// magnitude of each point of data space 1) and "timefa.dat" for the auxiliary one (with
// Sweep.AuxAudioDelay, without magnitudes), in the program folder, overwritten. One record a
// line, numbers separated by one blank, times in seconds: per point two records (its start and,
// as a square wave changing at every point, its level), its duration in ms; parallel-port mode 1
// begins with the burst, the USB sweep with its sync pulse and ends with its end. Errors are
// ignored.
void WriteMainTimingDump();
void WriteAuxTimingDump();

}  // namespace quib
