/* emulator/plugins/EmuSpec.c
 * A specification library for the tests and the demo: it renames cust0 "gain" and evaluates
 *   cust0  the level (dB) of the point nearest to Param1 MHz, passing between the limits;
 *   cust1  always passes with the result byte 2 and the text "two";
 *   cust2  a text of 255 characters, failing;
 *   cust3  the point count and the time per point it was given, passing;
 *   others leave the preset text and fail.
 * EmuCallLog() answers the calls received, one per line. Variants: EMU_SPEC_NO_ALIASES (the
 * names stay), EMU_SPEC_NO_PROCESS (the library cannot be bound). */
#define QUIB_SPEC_DLL_SOURCE
#include "plugins/SpecDLL.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

static char CallLog[16384];

static void Log(const char* line) {
    size_t used = strlen(CallLog);
    if (used + strlen(line) + 2 < sizeof CallLog) {
        strcat(CallLog, line);
        strcat(CallLog, "\n");
    }
}

QUIB_PLUGIN_API const char* EmuCallLog(void) { return CallLog; }

QUIB_PLUGIN_API void _Init(void) { Log("_Init"); }

QUIB_PLUGIN_API void _Close(void) { Log("_Close"); }

#ifndef EMU_SPEC_NO_ALIASES
QUIB_PLUGIN_API void _Aliases(char* names[SpecCustomCount]) {
    char line[SpecTextSize + 16];
    snprintf(line, sizeof line, "_Aliases %s", names[0]);
    Log(line);
    strcpy(names[0], "gain");
}
#endif

#ifndef EMU_SPEC_NO_PROCESS
QUIB_PLUGIN_API uint8_t _Process(int32_t n, char* text, const double* frequencies, const TPluginComplex* data,
                                 int32_t numPoints, double timePerPoint, double param1, double param2,
                                 double lowerLimit, double upperLimit) {
    char line[128];
    snprintf(line, sizeof line, "_Process %d %s %d", (int)n, text, (int)numPoints);
    Log(line);
    (void)param2;
    switch (n) {
    case 0: {
        int32_t nearest = 0;
        for (int32_t i = 1; i < numPoints; ++i)
            if (fabs(frequencies[i] - param1 * 1e6) < fabs(frequencies[nearest] - param1 * 1e6)) nearest = i;
        if (numPoints < 1) return 0;
        const double db = 10 * log10(data[nearest].Re * data[nearest].Re + data[nearest].Im * data[nearest].Im + 1e-300);
        snprintf(text, SpecTextSize, "%10.3f", db);
        return db >= lowerLimit && db <= upperLimit;
    }
    case 1:
        strcpy(text, "two");
        return 2;
    case 2:
        memset(text, 'x', SpecTextSize - 1);
        text[SpecTextSize - 1] = '\0';
        return 0;
    case 3:
        snprintf(text, SpecTextSize, "%d points, %.3f ms", (int)numPoints, timePerPoint);
        return 1;
    default:
        return 0;
    }
}
#endif
