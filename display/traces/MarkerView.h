// display/traces/MarkerView.h
#pragma once
#include <string>

namespace quib {

// What the marker code needs of the main window: its status line and its marker readouts. The
// window registers itself when it is created and withdraws when it goes; without a view (tests,
// pictures drawn for printing) the marker code changes only the program state.
class TMarkerView {
public:
    virtual ~TMarkerView() = default;
    // The single text of the status bar (Windows-1252); an empty text clears it.
    virtual void ShowMarkerStatus(const std::string& text) = 0;
    // Rebuild the marker readouts from the texts the drawing left.
    virtual void UpdateMarkerReadouts() = 0;
    // The tracking indicator ("Tr") shown or hidden, with its hint.
    virtual void ShowTrackingIndicator(bool /*visible*/, const std::string& /*hint*/) {}
};

void SetMarkerView(TMarkerView* view);
TMarkerView* MarkerView();

// The status line through the view, when one is registered.
void ShowMarkerStatus(const std::string& text);

}  // namespace quib
