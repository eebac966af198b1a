// quib-emulator: the emulated analyzer's settings from the command line.
#include "emulator/tool/EmulatorTool.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    const int code = quib::RunEmulatorTool(args, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}
