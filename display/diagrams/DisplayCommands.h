// display/diagrams/DisplayCommands.h
#pragma once
#include <cstdint>

namespace quib {

// Small commands of the main window on what the diagrams show.

// "Set Nyquist Range": from the start label the time axis runs from -R to +R, from the stop
// label only its stop moves to +R; R is the Nyquist range of the frequency grid cut to three
// significant digits.
void SetNyquistRange(bool fromStartLabel);

// The frequency marker line asked for by another window: WParam the marker number (0 hides
// the line), LParam the frequency in Hz as the 32 bits of a float. Left is the line's pixel
// within the diagram.
struct TFrequencyMarkerLine {
    bool Visible = false;
    int32_t Tag = 0;
    int32_t Left = 0;
};
TFrequencyMarkerLine FrequencyMarkerLine(intptr_t wParam, intptr_t lParam);

// "Output Port" of the signal generator: 0 port 1, 1 port 2; only with the USB interface, where
// the switch box follows at once. False, with nothing changed, otherwise.
bool SetSignalGeneratorPort(int32_t port);

}  // namespace quib
