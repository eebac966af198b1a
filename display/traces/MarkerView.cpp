// display/traces/MarkerView.cpp
#include "display/traces/MarkerView.h"

namespace quib {

namespace {
TMarkerView* RegisteredView = nullptr;
}  // namespace

void SetMarkerView(TMarkerView* view) { RegisteredView = view; }
TMarkerView* MarkerView() { return RegisteredView; }

void ShowMarkerStatus(const std::string& text) {
    if (RegisteredView) RegisteredView->ShowMarkerStatus(text);
}

}  // namespace quib
