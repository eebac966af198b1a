// measure/DataSpaceCommands.h
#pragma once
#include "state/FloatTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace quib {

// Commands that clear, copy and move whole data spaces (blocks of NumPoints values) and plot
// spaces. Each ends with a redraw request; those that change what the shown traces' markers
// read also ask the view to place them anew.

// What these commands need of the main window. Without a view the port extensions are switched
// off in the state alone and no marker is refreshed.
class TDataSpaceView {
public:
    virtual ~TDataSpaceView() = default;
    // Unticks the port extensions (their window and the state).
    virtual void SwitchPortExtensionsOff() = 0;
    // Places and reads out the markers of every shown trace anew.
    virtual void RefreshShownTraceMarkers() = 0;
};
void SetDataSpaceView(TDataSpaceView* view);

// The NumPoints values of data space K become 0; nothing for a block outside the data spaces.
void ZeroDataSpace(int32_t k);
// Clears one trace's data source: S21..S22 (0..3) with their corrected values, after the port
// extensions are switched off; a plot data space (23..32) with its plot space.
void ClearDataSpace(int32_t k);

// The "Clear" commands of the options menu.
void ClearSijAndS2PBuffer();
void ClearMemDataSpaces();
void ClearPlotDataSpaces();
// Every per-point array made again with zeros; the plot data spaces are resampled from their
// plot spaces, so they keep their content.
void ClearAllButPlotDataSpaces();
// The same, but the plot spaces are emptied too.
void ClearAllDataSpaces();

// Writes Values (NumPoints of them) into trace source Target: a plot data space (23..32) gets
// its plot space filled at the current frequencies and resampled; S21..S22 (0..3) also get the
// values as corrected readings, so that the de-embedding which recomputes them from there keeps
// the copy. The caller runs UpdateDeembedding afterwards. False, with nothing written, when
// Target is no data space or the arrays are not sized for the point count.
bool StoreDataSpaceValues(const std::vector<TComplex>& values, int32_t target);

// "Copy Trace": remembers Source (a trace source) and answers the status text.
std::string CopyTraceData(int32_t source);
// "Paste Trace" into trace source Target from the remembered source; nothing without one.
// S21..S22 targets switch the port extensions off first. False when nothing was pasted.
bool PasteTraceData(int32_t target);

// One command of the copy menu: every pair (source block, target block) in order, then the
// de-embedding and a redraw.
void CopyDataSpaceBlocks(std::initializer_list<std::pair<int32_t, int32_t>> pairs);
// Plot spaces 0..3 from data spaces FirstSource .. FirstSource + 3.
void CopyDataSpacesToPlots(int32_t firstSource);

// "Fix Sign" of data space Block: walking from point 1, a point whose phase turned by more than
// 2 radians (either way) against the point before, both as measured, flips the sign of it and
// of every point after it; NegateFirst then negates the whole block, so the first point's sign
// is the one changed. S21..S22 keep the result as corrected values too. Ends with the
// de-embedding and a redraw request; nothing for a block outside the data spaces.
void FixSign(int32_t block, bool negateFirst);

}  // namespace quib
