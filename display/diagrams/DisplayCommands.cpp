#include "display/diagrams/DisplayCommands.h"

#include "core/Rounding.h"
#include "display/timedomain/TimeSettings.h"
#include "instrument/UUSB.h"
#include "measure/FrequencyMapping.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <bit>
#include <cmath>

namespace quib {

void SetNyquistRange(bool fromStartLabel) {
    const double r = TruncToSignificant(3, NyquistRange());
    if (fromStartLabel) Display.TStart = -r;
    Display.TStop = r;
    Display.RedrawRequested = true;
}

TFrequencyMarkerLine FrequencyMarkerLine(intptr_t wParam, intptr_t lParam) {
    TFrequencyMarkerLine line;
    line.Tag = int32_t(wParam);
    line.Visible = wParam > 0;
    if (!line.Visible) return line;
    const float f = std::bit_cast<float>(uint32_t(lParam));
    line.Left = std::isfinite(f) ? FrequencyToPixel(double(f)) : 0;
    return line;
}

bool SetSignalGeneratorPort(int32_t port) {
    if (App.ControlMode != ControlModeUSB || port < 0 || port > 1) return false;
    Sweep.SigGenPort = port;
    SetUSBSwitchBox(port != 0 ? App.ReverseSwitchBit : App.ForwardSwitchBit);
    return true;
}

}  // namespace quib
