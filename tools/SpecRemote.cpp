// tools/SpecRemote.cpp
#include "tools/SpecHostView.h"
#include "tools/SpecRemote.h"

namespace quib {

namespace {

// The pointer is stored but never deleted here, so its owner must pass nullptr before the view
// dies.
TSpecTesterView* Registered = nullptr;
TSpecHostView* RegisteredHost = nullptr;

}  // namespace

void SetSpecHostView(TSpecHostView* view) { RegisteredHost = view; }
TSpecHostView* SpecHostView() { return RegisteredHost; }

void SetSpecTesterView(TSpecTesterView* view) { Registered = view; }
TSpecTesterView* SpecTesterView() { return Registered; }

// The && stops before the call when no view is registered, so both cases share status 1.
int32_t LoadSpecFileStatus(const std::string& fileName) {
    return Registered && Registered->LoadSpecFromRemote(fileName) ? 0 : 1;
}

bool StartSpecMeasurement() {
    if (!Registered) return false;
    Registered->StartRemoteMeasurement();
    return true;
}

// Without a tester the caption stays empty and falls through to 2, like a missing verdict.
int32_t SpecResultStatus() {
    const std::string caption = Registered ? Registered->PassCaption() : std::string();
    if (caption == "PASS") return 0;
    if (caption == "FAIL") return 1;
    return 2;
}

}  // namespace quib
