// app/StartUp.h
#pragma once
#include "app/CommandLine.h"

#include <string>
#include <vector>

namespace quib {

class TFormMain;

// The program from its start to its end: the number format, the splash, the debug log, the
// data-client marker, the main window (refused when another copy runs), the other windows in
// their fixed order, the data, the update check, the command line, the message loop. Answers the
// process's exit code.
int RunQuib(int argc, char** argv);

// The windows created after the main window, in the order the start-up creates them (the main
// window's own windows are made with it). FirstGroup: the ones made before the single-instance
// refusal can end the start; the rest follow it, the script control window last.
std::vector<std::string> StartupWindowNames(bool firstGroup);

// Applies the command line to the program state at the point of the start-up where it counts
// (after the data is initialised): the remote-control state, continuous sweeping and the data
// file to load; then the instrument state it names is loaded, the script handed to the script
// window, the main window shown unless the start is silent, and the remote control and the TCP
// servers started. False when the TCP servers it asks for did not start (the script window and
// standard error say which port is taken).
bool ApplyCommandLine(TFormMain& form, const std::vector<std::string>& params);

}  // namespace quib
