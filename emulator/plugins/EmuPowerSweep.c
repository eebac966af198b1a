/* emulator/plugins/EmuPowerSweep.c
 * A power-sweep analysis library for tests and the demo: channel k answers k - j*k, so a test
 * knows what the variable "dll" must be. EmuCallLog() tells the calls it received, one per line.
 * Built a second time without _Process (EMU_PS_WITHOUT_PROCESS), which must not bind. */
#define QUIB_PS_DLL_SOURCE
#include "plugins/PSDll.h"

#include <stdio.h>
#include <string.h>

static char CallLog[8192];

static void Log(const char* line) {
    size_t used = strlen(CallLog);
    size_t room = sizeof CallLog - used;
    /* The log keeps its beginning once full: a test reads the first calls. */
    if (strlen(line) + 2 > room) return;
    snprintf(CallLog + used, room, "%s\n", line);
}

QUIB_PS_DLL_API const char* EmuCallLog(void) { return CallLog; }

QUIB_PS_DLL_API void _Init(void) {
    CallLog[0] = 0;
    Log("_Init");
}

QUIB_PS_DLL_API void _Close(void) { Log("_Close"); }

#ifndef EMU_PS_WITHOUT_PROCESS
QUIB_PS_DLL_API void _Process(int32_t channel, double* re, double* im) {
    char line[64];
    snprintf(line, sizeof line, "_Process %d", (int)channel);
    Log(line);
    if (re) *re = channel;
    if (im) *im = -channel;
}
#endif
