// measure/DataSpaces.h
#pragma once
#include "state/FloatTypes.h"
// SelectCalibrationSources and HasReflectCalibration, which the sweep engine's callers of this
// header use, are rules of the calibration status words and live there.
#include "calibration/ErrorCorrection.h"

#include <array>
#include <cstdint>

namespace quib {

// The measurement state's arrays: sizing, clearing and addressing the data spaces, the raw and
// corrected readings, the two-port buffer and the per-slot calibration arrays, and the rules
// that read the calibration status words.

// Data spaces: 99 blocks of NumPoints values, point i of block k at k * NumPoints + i.
inline constexpr int32_t DataSpaceCount = 99;
inline constexpr int32_t TraceSourceCount = 97;   // blocks a trace may show: 0..96
inline constexpr int32_t AveragingAccumulator = 97;     // accumulator of sweep averaging
inline constexpr int32_t NoiseBlock = 98;         // random complex noise, magnitude below 1
// The largest point count any instrument allows; bounds every array sized by NumPoints.
inline constexpr int32_t MaxPointCount = 1048576;

// The first value of block Block, or null when Block is no data space or the data spaces do not
// hold NumPoints values of it. Every block number that comes from settings, files or other
// programs goes through here.
TComplex* DataSpaceBlock(int32_t block);

// Sizes every per-point array for NumPoints (brought into 1..MaxPointCount first), keeping what
// fits and zeroing what is new; fills the noise block, rebuilds the frequency grid, passes the
// corrected values to the data spaces again and sizes the display arrays.
void AllocatePointArrays();
// DispValues, DispPointsA and DispPointsB get NumPoints entries.
void SizeDisplayArrays();
// Zeroes every data space except the memories Mem1..Mem4 (blocks 4..7).
void ClearMeasuredData();
// Zeroes every data space except the plot data spaces (blocks 23..32).
void ClearDataSpacesExceptPlotSpaces();

// What a point-count change needs of the main window, above the engine; the window registers
// itself when it is created. Without one those steps are left out.
class TPointCountView {
public:
    virtual ~TPointCountView() = default;
    virtual void LeaveZoomKeepScales() = 0;
    virtual void StopDisplayTimer() = 0;
    virtual void StartDisplayTimer() = 0;
    // The Full Calibration window shows the status words again.
    virtual void ShowCalibrationState(bool recompute) = 0;
    // The main window lays itself out again.
    virtual void RelayoutMainWindow() = 0;
};
void SetPointCountView(TPointCountView* view);

// The master calibration's activation on the current grid; its unit installs it (nullptr: none).
void SetMasterCalActivator(void (*activator)());

// Changes the point count and everything that depends on it: the buffers become invalid, every
// array is allocated anew from zero, the current calibrations of both directions are dropped
// (the master calibration is interpolated onto the new grid again) and the plot spaces are
// resampled. Nothing happens when N is the current count; False, with nothing changed, for N
// outside 1..MaxPointCount.
bool SetNumberOfPoints(int32_t n);

// Point I of the three-port S-parameter S(Row, Col), Row and Col 1..3, in block 10 + 3 Row + Col.
// False, with nothing read or written, for an index outside the arrays.
bool GetThreePortPoint(int32_t i, int32_t row, int32_t col, TComplex& z);
bool SetThreePortPoint(int32_t i, int32_t row, int32_t col, const TComplex& z);


// Discards the master calibration: its file (a bare file name in the program folder) is kept as
// a backup with the last three characters of its name replaced by "bak", the master becomes
// inactive with empty status and grid, the correction source codes and the calibration label
// follow. A name with a folder part is not touched on disk. False when the file could not be
// renamed or its name was refused.
bool DeleteMasterCalibration();
// Invalidates the current calibration, then discards the master calibration.
bool DiscardAllCalibrations();

// The detector and USB switch codes of reflection and transmission from the S11/S21 switch
// setting, inverted in the external-bridge operation mode.
void SetReflectionSwitchCodes();

// The capture sample rates the program supports, Hz.
inline constexpr std::array<int32_t, 13> SampleRates{300, 900, 3000, 6000, 9000, 11025, 16000,
                                                     22050, 32000, 44100, 48000, 96000, 192000};
// Index of Rate in SampleRates, -1 when absent.
int32_t FindSampleRateIndex(int32_t rate);
// X / 48000 * 40000.
double ScaleRateTo40k(double x);

}  // namespace quib
