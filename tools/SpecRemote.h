// tools/SpecRemote.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// The specification tester as remote control drives it (script lines, window messages): load a
// specification file, run one measurement, read its verdict. The tester's window registers its
// view when it is created; without it each operation fails.

class TSpecTesterView {
public:
    virtual ~TSpecTesterView() = default;
    // Shows the tester and loads the file (its table compiled); False when it cannot be read.
    virtual bool LoadSpecFromRemote(const std::string& fileName) = 0;
    // Shows the tester on its evaluator page, timed repetition off, and measures once. The tester
    // answers with RemoteStatus 8 after the evaluation, or 1 when nothing was measured.
    virtual void StartRemoteMeasurement() = 0;
    // The verdict label: "PASS", "FAIL" or empty.
    virtual std::string PassCaption() const = 0;
};

void SetSpecTesterView(TSpecTesterView* view);
TSpecTesterView* SpecTesterView();

// Status 0 when the file was loaded, 1 when not or without a tester.
int32_t LoadSpecFileStatus(const std::string& fileName);
// Starts the measurement; False without a tester (the caller answers status 1 then).
bool StartSpecMeasurement();
// Status of the verdict: 0 PASS, 1 FAIL, 2 none.
int32_t SpecResultStatus();

}  // namespace quib
