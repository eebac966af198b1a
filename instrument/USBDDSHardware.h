// instrument/USBDDSHardware.h
#pragma once
#include "core/DdsHardware.h"

namespace quib {

// The frequency-plan and level helpers' view of the USB analyzer (core/DdsHardware.h), served by
// the request layer. The main window installs it with SetDDSHardware(&USBDDSHardware()).
TDDSHardware& USBDDSHardware();

}  // namespace quib
