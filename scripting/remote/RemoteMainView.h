// scripting/remote/RemoteMainView.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// What remote control needs of the main window beyond the sweep engine's view: the main window
// registers it when it is created. Without it (tests, no main window) these steps are left out.
class TRemoteMainView {
public:
    virtual ~TRemoteMainView() = default;
    // Traces 1..4 show S21, S11, S12, S22 and are on exactly for the S-parameters named; every
    // trace's box and labels follow TraceEnabled; the labels are refreshed.
    virtual void ShowSweepTraces(bool s21, bool s11, bool s12, bool s22) = 0;
    // After a trace's source or TraceEnabled was changed: every trace's enable box, box and
    // labels follow TraceEnabled and the labels are refreshed.
    virtual void ShowTraceBoxes() = 0;
    virtual bool MainWindowVisible() const = 0;
    // A signal generator command ("sg", "sg_lo", "sg_freq", ...) with its word or number, the
    // generator panel opened first: 0 done, 4 the word or number was not accepted.
    virtual int32_t SignalGeneratorCommand(const std::string& command, const std::string& argument) = 0;
    // Closes the main window: the program ends.
    virtual void CloseMainWindow() = 0;
    // The automatic hardware setup with a script's argument; its result.
    virtual int32_t ApplySetupFromScript(int32_t arg) = 0;
    // Instrument states: False when there is no state code to do it or it failed.
    virtual bool LoadInstrumentState(const std::string& fileName, bool full) = 0;
    virtual bool SaveInstrumentState(const std::string& fileName) = 0;
};

void SetRemoteMainView(TRemoteMainView* view);
TRemoteMainView* RemoteMainView();

}  // namespace quib
