// core/TraceLabels.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

// Texts of the main window's diagrams and trace captions.

// The numbers along the left and right axes of the rectangular diagram: Display.LeftScaleTexts
// and RightScaleTexts get yDivs + 1 entries, entry 0 for the top grid line, each the value
// of its line to six significant digits in the SI prefix of the trace's format and readout
// step, followed by the trace's unit. A side without a scale trace keeps empty texts.
void BuildScaleLabelTexts();
// The display windows know the same routine by this name.
inline void BuildPointValueTexts() { BuildScaleLabelTexts(); }

// The labels of the Smith chart's grid circles (Display.ReSmithLabels) and arcs
// (Display.ImSmithLabels): the normalised value, ohms and millisiemens at 50 ohms, each to two
// significant digits; the arcs' ohm and millisiemens labels with the prefix "i".
void BuildSmithLabels();

// The hint of trace n's caption (1..6): "Trace n", followed for custom traces, custom
// sub-expressions and the optimizer's expressions by the expression that the trace evaluates.
std::string TraceHintText(int32_t trace);
// Puts TraceHintText(n) on the caption of trace n on the main window and switches its hint
// display on; 0 does all six traces, other numbers nothing. Call it whenever a trace's data
// source or an expression it shows changes.
void SetTraceHint(int32_t trace);

// The captions of trace n's reference label ("<Ref" + n, CR LF, a blank, the reference level)
// and division label (the value per division and "/"; for the polar and radar formats LF CR,
// ">" and the centre level follow), each value in the trace's SI prefix with the prefix and the
// unit: "<Ref1\r\n 0dB", "10dB/". Empty for n outside 1..6.
std::string TraceReferenceText(int32_t trace);
std::string TraceDivisionText(int32_t trace);

// A value of trace n as its readouts show it: divided by the trace's SI prefix step (the base step
// of its display format plus YMult), formatted with Pattern ("%11f" gives "      -3.01"), then
// the prefix and the trace's unit ("      -3.01dB"). False, leaving Text as it was, for a trace
// outside 1..6, a display format outside the table or a prefix step beyond the prefixes.
bool FormatTraceValue(int32_t trace, double value, std::string_view pattern, std::string& text);

// Custom traces 1..6 (data sources 33..38) and custom sub-expressions 1..10 (72..81).
bool IsCustomTraceCode(int32_t code);
bool IsCustomSubexprCode(int32_t code);
// The optimizer's expression (data source 51) and its sub-expressions 1..20 (52..71).
bool IsOptimizerSourceCode(int32_t code);

}  // namespace quib
