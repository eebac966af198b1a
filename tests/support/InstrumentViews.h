// tests/support/InstrumentViews.h
//
// Recording stand-ins for the windows above the instrument access.
#pragma once
#include "instrument/FirmwareWizard.h"
#include "instrument/InstrumentView.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quib::test {

// The main window as the instrument access sees it, registered for its lifetime: records the
// status texts and the power-levels item; Sweeping stands for a sweep button held down.
class TRecordingInstrumentView : public TInstrumentView {
public:
    TRecordingInstrumentView() { SetInstrumentView(this); }
    ~TRecordingInstrumentView() override {
        if (InstrumentView() == this) SetInstrumentView(nullptr);
    }
    void ShowInstrumentStatus(const std::string& text) override { Status.push_back(text); }
    bool SweepButtonsDown() const override { return Sweeping; }
    void ShowPowerLevelsItem(bool visible) override { PowerLevelsItem = visible; }

    std::vector<std::string> Status;
    bool Sweeping = false;
    bool PowerLevelsItem = false;
};

// The firmware wizard's window: its list, buttons, status line and how it was closed.
class TRecordingFirmwareWizardView : public TFirmwareWizardView {
public:
    void ClearList() override { Lines.clear(); }
    void AddLine(const std::string& text) override { Lines.push_back(text); }
    void ShowButtons(bool ok, bool abort) override {
        OK = ok;
        Abort = abort;
    }
    void ShowStatus(const std::string& text) override { Status = text; }
    void CloseWizard(int modalResult) override { Closed = modalResult; }

    bool Has(const std::string& line) const {
        return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
    }

    std::vector<std::string> Lines;
    bool OK = false, Abort = false;
    std::string Status;
    int Closed = -1;  // the modal result; -1 while open
};

}  // namespace quib::test
