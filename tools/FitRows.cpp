// tools/FitRows.cpp
#include "tools/FitRows.h"

#include "core/NumberFormat.h"

namespace quib {

// Supplies the blank rows; a variable's numbers are formatted as texts.
TSubRow ResetSubRow() { return {"", "1"}; }

TVarRow ResetVarRow() { return {"", Format("%20.13e", {0.0}), Format("%7.1e", {1.0}), false}; }

}  // namespace quib
