// The sweep driver of each instrument family (measure/SweepDriver.h); ActiveSweepDriver picks one
// by the selected instrument's codes.
#pragma once
#include "measure/SweepDriver.h"

namespace quib {

// The built-in analyzer under USB control.
TSweepDriver& USBSweepDriver();
// The built-in analyzer on the parallel port (every control mode other than USB).
TSweepDriver& ParallelPortSweepDriver();
// The second family, on its parallel port or its USB interface.
TSweepDriver& QF6TSweepDriver();
// An instrument library.
TSweepDriver& LibrarySweepDriver();
// An instrument type no family has (only a hand-edited settings file holds one).
TSweepDriver& UnknownInstrumentSweepDriver();

}  // namespace quib
