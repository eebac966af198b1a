// emulator/tool/EmulatorTool.h
#pragma once
#include <string>
#include <vector>

namespace quib {

// quib-emulator: changes emulator.ini in the program folder while quib runs, so a user can
// "connect" another device under test or unplug the analyzer. args are the words after the
// program name; out and err receive the texts for standard output and error. Returns the exit
// code: 0 done, 1 a file could not be written, 2 the command was not understood.
int RunEmulatorTool(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace quib
