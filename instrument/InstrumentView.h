// instrument/InstrumentView.h
#pragma once
#include <string>

namespace quib {

// What the instrument access needs of the main window, which lies above it: the window registers
// itself when it is created and withdraws when it goes. Without a window (tests, a silent run)
// the engine works alone and shows nothing.
class TInstrumentView {
public:
    virtual ~TInstrumentView() = default;
    // A text in the main window's status bar.
    virtual void ShowInstrumentStatus(const std::string& text) = 0;
    // The single-sweep or the continuous-sweep button is down.
    virtual bool SweepButtonsDown() const = 0;
    // Shows or hides the main menu's "Power &Levels" item.
    virtual void ShowPowerLevelsItem(bool visible) = 0;
};

void SetInstrumentView(TInstrumentView* view);
TInstrumentView* InstrumentView();

// The status text, through the view when one is registered.
void ShowInstrumentStatus(const std::string& text);

}  // namespace quib
