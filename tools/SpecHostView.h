// tools/SpecHostView.h
#pragma once
#include <cstdint>

namespace quib {

// What the specification tester needs of the main window: its labels refreshed after an
// evaluation or an annotation change (the test result label shows the tester's texts), and
// that label put in its place. The main window registers it; without one the tester changes only
// the settings.
class TSpecHostView {
public:
    virtual ~TSpecHostView() = default;
    virtual void UpdateLabels() = 0;
    virtual void PlaceSpecLabel(int32_t left, int32_t top) = 0;
};

void SetSpecHostView(TSpecHostView* view);
TSpecHostView* SpecHostView();

}  // namespace quib
