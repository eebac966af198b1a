// instrument/InstrumentView.cpp
#include "instrument/InstrumentView.h"

namespace quib {

static TInstrumentView* RegisteredView = nullptr;

void SetInstrumentView(TInstrumentView* view) { RegisteredView = view; }
TInstrumentView* InstrumentView() { return RegisteredView; }

void ShowInstrumentStatus(const std::string& text) {
    if (RegisteredView) RegisteredView->ShowInstrumentStatus(text);
}

}  // namespace quib
