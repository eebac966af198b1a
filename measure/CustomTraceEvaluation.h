// measure/CustomTraceEvaluation.h
#pragma once
#include <cstdint>

namespace quib {

// Computes custom trace h (1..6) over the frequency grid with CustomParser
// (scripting/parser/CustomParser.h): at every point the variables are loaded into
// Scripting.CustomArgs, the compiled sub-expressions Sub1..Sub10 are evaluated in order (each
// sees the new values of the earlier ones) and written to data spaces 72..81, then the trace's
// own formula to data space 32 + h.
//
// - A trace whose formula is not compiled becomes zeros; the sub-expressions are left alone.
// - A formula that fails at a point (an overflow, an invalid operation, an illegal argument)
//   leaves that point as it was: a sub-expression keeps its previous point's value, which also
//   goes to its data space.
// - Only the variables that the compiled formulas read are loaded; the others keep their values.
//   A variable whose source is missing (no raw readings, standard not measured, no library
//   data) keeps its value or is 0 as each one's rule says; the delay and continuous-phase
//   variables carry their values from point to point.
// - Nothing happens without the parser, for h outside 1..6, or while the grid or the data
//   spaces are shorter than the point count.
// - Where every variable read is a data space or a sub-expression evaluated before its reader,
//   each formula runs over all points at once (a sub-expression that reads nothing is evaluated
//   once), with the same values bit for bit as point by point.
// GUI thread only: the parser and its argument vector serve one evaluation at a time.
void EvaluateCustomTrace(int32_t h);
// The same, always point by point: the reference the faster evaluation is held to.
void EvaluateCustomTracePointByPoint(int32_t h);

}  // namespace quib
