// core/MainWindowView.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

struct TTXLevelLabels;

// What the lower subsystems change on the main window. The window belongs to the application
// shell, above every subsystem that refreshes its labels, so it registers itself here when it
// is created and withdraws when it goes; until then the refreshes only update the state.
class TMainWindowView {
public:
    virtual ~TMainWindowView() = default;
    // The signal generator's panel is shown (its level labels then replace the TX label).
    virtual bool SigGenPanelVisible() const = 0;
    // Shows, places and fills the TX level labels and the signal generator's level labels.
    virtual void ShowTXLevelLabels(const TTXLevelLabels& labels) = 0;
    // Sets the hint of trace n's caption (1..6) and switches its hint display on.
    virtual void SetTraceCaptionHint(int32_t trace, const std::string& hint) = 0;
};

void SetMainWindowView(TMainWindowView* view);
TMainWindowView* MainWindowView();

}  // namespace quib
