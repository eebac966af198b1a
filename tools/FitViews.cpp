// tools/FitViews.cpp
#include "tools/FitViews.h"

namespace quib {

namespace {
// Holds the two registered view pointers, which stay null until a window registers itself, so
// callers must test them.
TFitMainView* MainView = nullptr;
TFitWindowView* WindowView = nullptr;
}  // namespace

void SetFitMainView(TFitMainView* view) { MainView = view; }
TFitMainView* FitMainView() { return MainView; }
void SetFitWindowView(TFitWindowView* view) { WindowView = view; }
TFitWindowView* FitWindowView() { return WindowView; }

}  // namespace quib
