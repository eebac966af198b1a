// measure/FrequencyAxis.h
#pragma once
#include "state/SweepState.h"

#include <cstdint>
#include <string>

namespace quib {

// The rules behind the frequency axis dialog: the four range edits (start and stop in the unit
// Core.fUnit, centre in Core.cUnit, span in Core.sUnit) and how each follows the others, the
// range taken over into the sweep, the sweep type, and the two grid generators. The window
// (measure/gui/FormAx) puts the results on its controls.

enum class TAxisField { Start, Stop, Center, Span };

// The texts of the four edits.
struct TAxisTexts {
    std::string Start, Stop, Center, Span;
};

// The edits for a range in Hz: each value in its unit to 13 significant digits, shortest text.
TAxisTexts AxisTextsForRange(double fStart, double fStop);

// The unit factor (1, 1e3, 1e6, 1e9) of a unit index; indices outside 0..3 count as MHz.
double AxisUnitFactor(int32_t unitIndex);

// The value of a range edit in Hz: False for an empty text, a text that is not a number, a
// magnitude above 1e12 Hz and, for the stop, exactly 0 Hz.
bool ReadAxisField(const std::string& text, int32_t unitIndex, bool isStop, double& hz);

// Recomputes the edits that follow the edited one: centre and span from start and stop, or start
// and stop from centre and span (the centre keeps 10 significant digits of the start and 13 of
// the stop, the span whole hertz of both). False, with nothing changed, when the edited field
// is refused (ReadAxisField) or a text the computation needs is not a number.
bool UpdateDependentAxisTexts(TAxisTexts& texts, TAxisField edited);

// Takes the start and stop edits into the sweep and the displayed range: the grid and the
// de-embedding are rebuilt, the current calibration is invalidated when a frequency the edited
// field stands for changed, a loaded master calibration is interpolated anew. False, with
// nothing changed, when start or stop cannot be read.
bool ApplyAxisTexts(const TAxisTexts& texts, TAxisField edited);

// What follows every change of the range: the de-embedding, the plot spaces resampled onto the
// new grid and a redraw.
void ApplyRangeFollowUps();

// The text of a value typed in unit OldUnit, for unit NewUnit (the frequency unchanged); a text
// that is not a number stays as it is.
std::string RescaleUnitText(const std::string& text, int32_t oldUnit, int32_t newUnit);

// The ticks box of the logarithmic axis and LOGxDivs: index 0 none (1), 1 decimal (2), 2
// subdecimal (10).
int32_t TicksIndexOfLOGxDivs(int32_t logXDivs);
int32_t LOGxDivsOfTicksIndex(int32_t index);

// The main window's sweep-type items for a sweep type: its pop-up menu offers the other types
// (and the list editor for a listed sweep), its main menu ticks the current one.
struct TSweepTypeMenus {
    bool LinearVisible = false, LogarithmicVisible = false, ListedVisible = false, ListEditorVisible = false;
    bool LinearChecked = false, LogarithmicChecked = false, ListedChecked = false;
};
TSweepTypeMenus SweepTypeMenus(int32_t sweepType);

// A new sweep type (1 linear, 2 logarithmic, 3 listed), the dialog's box changed: False when it
// is the current one. Otherwise the data spaces but the plot spaces are cleared (unless a data
// file's reader adopts its grid: ClearDataOnSweepTypeChange), the type is taken, the calibration is invalidated (not under remote control), a
// master calibration follows a linear or logarithmic grid, a running sweep is asked to stop, and
// the de-embedding is rebuilt.
bool ChangeSweepType(int32_t sweepType);

// The grid that avoids the spurious responses of the RF generator's clock (q = DDS2Clock / 12):
// its step a multiple of q, or 1, 2 or 5 times a decade fraction of it, its points on odd
// multiples of half a step, then moved up by 200 kHz.
struct TSpikeFreeGrid {
    bool Possible = false;    // NumPoints >= 2 and a span: there is a grid to adjust
    std::string Refusal;      // the step would be below 50 kHz: the message, nothing changes
    double Spacing = 0;       // Hz, the present spacing
    double Step = 0;          // Hz
    double Start = 0, Stop = 0;
    int32_t Points = 0;
    std::string Notice;       // what the confirmation box lists
};
TSpikeFreeGrid SpikeFreeGrid();

// The segmented list proposed for a master calibration: below 200 kHz one segment at 4 kHz
// spacing from at least 30 kHz, then one segment per row of Core.ActiveMultipliers the range
// passes through, at about the spacing of min(NumPoints, 8000) points over the range.
struct TMasterCalGrid {
    std::string Notice;       // the message shown first
    TAFList Segments;         // in MHz (UnitFactor 1e6)
    int32_t TotalPoints = 0;
};
TMasterCalGrid MasterCalGrid();

}  // namespace quib
