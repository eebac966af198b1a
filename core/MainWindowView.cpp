// core/MainWindowView.cpp
#include "core/MainWindowView.h"

namespace quib {

static TMainWindowView* RegisteredView = nullptr;

void SetMainWindowView(TMainWindowView* view) { RegisteredView = view; }
TMainWindowView* MainWindowView() { return RegisteredView; }

}  // namespace quib
