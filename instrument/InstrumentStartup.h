// instrument/InstrumentStartup.h
#pragma once
#include <cstdint>

namespace quib {

// What the main window's creation sets up of the instrument access before the instrument is
// searched.

// Binds the USB library (none in data-client mode, which counts as a missing library) and
// records the outcome in Instrument.LibUSBStatusText, logged at debug level 2 and above. A 0.x
// library with the USB lock enabled gets the notice that the two do not go together. Returns
// the binding's result (0 bound, -1 missing library, -2 unusable library).
int32_t InitLibUSB();

// Creates CustomParser on the first call, with the variables of CustomVariableTable in their
// order, Scripting.CustomArgs of as many zeros and the sixteen slots; then (every call) applies
// Scripting.CustomAliases and the second name "Gated" of Gated1, and compiles Sub1..Sub10 and
// then Cust1..Cust6 from Scripting.CustomExpressions. A formula that does not compile leaves its
// slot not compiled and its message in the parser.
void InitCustomParser();

}  // namespace quib
