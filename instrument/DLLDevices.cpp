// instrument/DLLDevices.cpp
#include "instrument/DLLDevices.h"

#include "core/FileUtils.h"
#include "state/InstrumentState.h"

namespace quib {

std::string GetDLLDeviceName() { return GetFileBaseName(Instrument.DLLDevicePath); }

}  // namespace quib
