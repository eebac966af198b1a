// calibration/LLCStandards.h
#pragma once
#include "state/CalibrationState.h"

#include <cstdint>
#include <string>

namespace quib {

// The rules behind the editor of the kit's low-loss capacitor standards; the kit window shows one
// page per entry of Calibration.LLCStandards and calls these.

// Standard N (0-based) as the editor adds it: named "LLC " N+1, ESR "0", no delay, a nominal
// capacitance of 100 (N+1) pF with its recommended range, in use.
T_LLC_Pars NewLLCStandard(int32_t n);

// Name may be given to standard K: no other standard has exactly that name (case counts). A
// standard may keep its own name.
bool LLCNameAvailable(const std::string& name, int32_t k);

// Deletes standard K (nothing for an index outside the list). Its readings and status bits go
// with it in every slot, and those of the standards after it move down with their definitions,
// so every reading stays with the standard it was measured on. The models of the remaining
// standards are compiled again into their new parser slots; the measured-next standard follows
// its standard (none when it was K).
void DeleteLLCStandardAt(int32_t k);

// "Standard LLC" K+1 " deleted.", the status text after a deletion of standard K.
std::string LLCDeletedText(int32_t k);

// The information label of a standard's page: "pF,  C meas = " and the measured capacitance with
// an SI prefix, when one was measured, else "pF    "; then Info, the page's note.
std::string LLCInfoText(const T_LLC_Pars& llc, const std::string& info);

}  // namespace quib
