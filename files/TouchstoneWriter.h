// files/TouchstoneWriter.h
#pragma once
#include "state/FloatTypes.h"
#include "state/SweepState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// Touchstone text as the program writes it: "! ListType=" first, "!!" comment lines, the
// option line, then one group of data lines per point; every line ends with CR LF. Numbers are
// "%11.7f"; the two-, three- and one-port export lines start with the frequency left-aligned
// in a field of 12 characters (FormatFixedLeft).

// Value formats of the data lines.
inline constexpr int32_t TouchstoneRI = 0;  // real, imaginary
inline constexpr int32_t TouchstoneMA = 1;  // magnitude, angle in degrees
inline constexpr int32_t TouchstoneDB = 2;  // 10 log10 |z|^2, angle in degrees

// The head of a file, up to and including the option line.
struct TTouchstoneHead {
    int32_t SweepType = 1;                // 1 "Lin", 2 "Log", 3 "List"
    std::string Comment;                  // expanded (ExpandCommentLines); empty: no comment lines
    std::vector<std::string> ExtraLines;  // written between the comment and the option line
    int32_t UnitIndex = 2;                // 0 Hz .. 3 GHz
    bool UpperCaseUnit = true;            // "MHZ" rather than "MHz"
    int32_t Format = TouchstoneRI;
};

// "! ListType=" + "Lin", "Log" or "List".
std::string ListTypeLine(int32_t sweepType);
// "# " + unit + " S " + "RI"/"MA"/"DB" + " R 50".
std::string OptionLine(int32_t unitIndex, bool upperCaseUnit, int32_t format);
// The five zero-span lines of a one-port export of a USB sweep: sweep time, clock, the two
// multipliers and the premultiplier, from the current sweep and DDS settings.
std::vector<std::string> ZeroSpanLines();
void AppendTouchstoneHead(std::string& out, const TTouchstoneHead& head);

// Data lines. FreqHz holds the point frequencies in Hz, each written divided by UnitFactor.
// One-port export: RI ends its line with a blank; MA and DB write a continuous phase that goes
// on beyond +-180 degrees instead of jumping.
void AppendOnePortLines(std::string& out, const double* freqHz, const TComplex* values, size_t count,
                        double unitFactor, int32_t format);
// Two-port: the pairs of S11, S21, S12, S22 on one line.
void AppendTwoPortLines(std::string& out, const double* freqHz, const TComplex* s11, const TComplex* s21,
                        const TComplex* s12, const TComplex* s22, size_t count, double unitFactor,
                        int32_t format);
// Three-port: three lines per point, row r holding S(r,1), S(r,2), S(r,3); S[3r + c] points at
// the values of S(r+1, c+1).
void AppendThreePortLines(std::string& out, const double* freqHz, const TComplex* const s[9], size_t count,
                          double unitFactor, int32_t format);
// The background writer's one-port layout: the frequency (already in the file's unit) right-
// aligned, real and imaginary part, each followed by a blank.
void AppendBackgroundOnePortLines(std::string& out, const double* freq, const TComplex* values, size_t count);

// ---- The writers. Each builds the whole text, then writes it through a temporary file that
// replaces FileName only when complete. False when the data are not there or the file could not
// be written; Error (when given) says why.

// The two-port buffer (S2PForward: S21 then S11; S2PReverse: S12 then S22), capital unit.
bool WriteS2PFile(const std::string& fileName, const std::string& comment, int32_t format,
                  std::string* error = nullptr);
// Data spaces 14..22, capital unit.
bool WriteS3PFile(const std::string& fileName, const std::string& comment, int32_t format,
                  std::string* error = nullptr);
// Data spaces 0..3 as real-imaginary two-port file Name in the folder part of Path, only when
// that folder exists; no comment. The external tools ignore a failure.
bool WriteS2PToFolder(const std::string& path, const std::string& name);
// One data space (the block starting at Offset = block * NumPoints) with the unit as the unit
// box shows it, and the zero-span lines for a zero-span USB sweep.
bool WriteTraceS1PFile(const std::string& fileName, const std::string& comment, int32_t offset,
                       int32_t format, std::string* error = nullptr);
// Plot space Row with its own frequencies and sweep type.
bool WritePlotS1PFile(const std::string& fileName, const std::string& comment, int32_t row, int32_t format,
                      std::string* error = nullptr);

}  // namespace quib
