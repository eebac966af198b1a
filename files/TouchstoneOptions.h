// files/TouchstoneOptions.h
#pragma once
#include "state/SweepState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib {

// What a Touchstone file's option line says, and which sweep its frequencies describe.

// Value formats of the data columns.
inline constexpr int32_t FormatDB = 0;  // dB and angle in degrees
inline constexpr int32_t FormatMA = 1;  // magnitude and angle in degrees
inline constexpr int32_t FormatRI = 2;  // real and imaginary part

struct TTouchstoneOptions {
    int32_t UnitIndex = 3;  // frequencies are multiplied by 10^(3 UnitIndex): 0 Hz .. 3 GHz
    int32_t Format = FormatMA;
    double R1 = 50, R2 = 50;  // port reference resistances, ohms
    double X1 = 0, X2 = 0;    // and reactances
};

// True when the first character of Line that is neither a blank nor a tab is "#". Pos is left
// on the character after that "#" (on the first such character of any other line), where the
// next token is read from.
bool IsOptionLine(const std::string& line, size_t& pos);
// Skips blanks and tabs from Pos and returns the following run of other characters in lower
// case, Pos moved past it. Empty at the end of the line; a token beginning with "!" starts a
// comment, which also ends the line.
std::string NextOptionToken(const std::string& line, size_t& pos);

// Gives the next line of the file after the option line; False at the end of the file.
using TNextLine = std::function<bool(std::string& line)>;

// Parses the option line of a file of Kind ports (1..3), read from Pos on:
// "#" [hz|khz|mhz|ghz] [s] [db|ma|ri] [r <ohms> [n <kind>]], words in any case. After "n" the
// file carries one "# port <p> <R> <X>" line per port (comment, blank and "[" lines may come
// between them), which NextLine delivers. Defaults: GHz, MA, 50 ohms. Refused: another kind of
// parameter (Y, Z, G, H), any other word, a reference that is not a positive number, a port
// count other than Kind, a missing or malformed port line, a reactance, and a three-port file
// whose references are not all 50 ohms (its data is taken as it stands).
bool ParseOptionLine(int32_t kind, const std::string& line, size_t pos, const TNextLine& nextLine,
                     TTouchstoneOptions& options);

// One segment of a listed grid, in the file's frequency unit.
struct TGridSegment {
    double Start = 0;
    double Stop = 0;
    int32_t Count = 0;
};

// Statistics of a file's frequencies as they are read (in the file's unit), from which the grid
// decision finds the sweep that reproduces them.
class TGridStatistics {
public:
    void Add(double f);

    int32_t N = 0;            // frequencies seen
    double SumLin = 0;        // sum of the changes of the step
    double SumLog = 0;        // sum of the changes of the ratio
    bool ZeroFreq = false;    // a ratio could not be formed (a zero frequency)
    double Prev = 0, Prev2 = 0;
    std::vector<TGridSegment> Segments;  // the linear pieces found so far
    size_t Current = 0;                  // index of the segment being filled
    int32_t SegPoints = 0;               // its points so far
    // Every step agrees with the one before (linear), respectively every ratio with the one
    // before (logarithmic), within the tolerance of a segment.
    bool LinearStepsAgree = true;
    bool LogStepsAgree = true;
};

// True when F breaks the run that Prev2 and Prev began, judged from the prediction Expected:
// the deviation exceeds both 2e-7 file units (the rounding of a file written with seven
// decimals) and 1e-4 of the step.
bool GridStepBreaks(double f, double prev, double expected);

enum class TGridKind {
    KeepHeader,   // the file named its sweep type; a linear or logarithmic one is switched before the data
    Linear,
    Logarithmic,
    Listed,       // the segments go to the frequency-list editor
    NonStandard,  // no sweep of the program reproduces the frequencies
};

struct TGridDecision {
    TGridKind Kind = TGridKind::KeepHeader;
    bool ZeroFreqWarning = false;  // logarithmic, but a frequency is 0
    TAFList Segments;              // Listed: Hz
};

// Decides the grid once every frequency was added. ListType is 1, 2 or 3 when the file named
// its sweep type (ListTypeFound); LastFreq is the last frequency read, in the file's unit.
TGridDecision DecideFileGrid(const TGridStatistics& grid, bool listTypeFound, int32_t listType, int32_t unitIndex,
                             double lastFreq);

// Switches the sweep to the decided grid without clearing the data spaces (the header's own
// switch, which does clear, is made separately). A logarithmic grid with a zero frequency
// first shows the warning.
void ApplyFileGrid(const TGridDecision& decision);

}  // namespace quib
