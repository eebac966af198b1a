// instrument/FirmwareWizard.h
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quib {

// What the upgrade wizard's steps need of its window: the instruction list, the two buttons, the
// status line and closing with a modal result.
class TFirmwareWizardView {
public:
    virtual ~TFirmwareWizardView() = default;
    virtual void ClearList() = 0;
    virtual void AddLine(const std::string& text) = 0;
    virtual void ShowButtons(bool okVisible, bool abortVisible) = 0;
    // The flashing progress; the window repaints at once, as the flash routines block.
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void CloseWizard(int modalResult) = 0;
};

// The steps of the firmware upgrade wizard: 0 offers the upgrade (and flashes on OK), 1 waits
// for the user to unplug the instrument, 2 waits for it to come back, after which the version
// page shows again (the next upgrade step, or "up to date"). A modal result of 3 (mrAbort) tells
// the main window to end the program.
class TFirmwareWizard {
public:
    explicit TFirmwareWizard(TFirmwareWizardView& view);

    // The window is shown: reads the firmware version and offers the upgrade, or closes when the
    // firmware is up to date.
    void Show();
    // The window became active: the main window's request to launch it is done.
    void Activate();
    void OKClick();
    void AbortClick();
    // Esc closes while Abort is offered.
    void EscapePressed();
    // Closing is allowed only while Abort is offered.
    bool CanClose() const { return AbortVisible; }

    int32_t Step = 0;
    bool AbortEndsProgram = false;
    bool OKVisible = true;
    bool AbortVisible = true;

private:
    void SetButtons(bool ok, bool abort);
    void Close(int modalResult);
    void StartUpgrade();
    // Flashes and verifies, once more when the verification fails. False when the second
    // verification failed too.
    bool FlashAndVerify(const std::string& path, const std::string& file);
    void WaitForUnplugging();
    void WaitForReconnection();

    TFirmwareWizardView& View;
};

}  // namespace quib
