// app/MainCommands.h
#pragma once
#include "state/ToolsState.h"

#include <cstdint>
#include <string>

namespace quib {

// The rules of the main window's smaller commands, apart from the window.

// "Enforce Sweep": item 0 "none" clears the mask, 1 "S21", 2 "S11", 3 "S12", 4 "S22" add their
// bit (2, 1, 8, 4; never removing one), 5 "all" sets 15. Any other item leaves the mask.
int32_t EnforceSweepMaskAfter(int32_t item, int32_t mask);
// Whether item 0..5 carries its check mark for Mask: "none" at 0, "all" at 15, the others with
// their bit.
bool EnforceItemChecked(int32_t item, int32_t mask);

// The two-port buffer: data spaces 0 and 1 (S21, S11) into its forward half, 2 and 3 (S12,
// S22) into its reverse half, and marked valid.
void CopyDisplayDataToS2PBuffer();
// Back into data spaces 0..3, when the buffer holds a measurement of the present point count.
enum class TRestoreUnmatched { NothingValid, PointCountChanged, Restored };
TRestoreUnmatched RestoreUnmatched();

// Runs an external tool of the tools menu: with AutoSave the two-port data goes to
// "default.s2p" in the folder of its Path first (that folder must exist), then the program Path
// starts with Argument split into its arguments as a command line splits them (quotes group),
// never through a shell, in its own folder; a file that is no program goes to the desktop, which
// opens it with the user's application. False, with Error the message to show, when the folder
// or the program is missing or the start failed.
bool RunExternalTool(const TToolsState::TExternalTool& tool, std::string& error);

}  // namespace quib
