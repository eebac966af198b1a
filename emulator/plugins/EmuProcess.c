/* Test libraries of the _Init, _Close, _Process kinds a user can load too, one build per kind:
 *   EMU_SWITCH   the RF switch: logs each direction;
 *   EMU_POST     the post-processing library: logs the arguments and a checksum of the data,
 *                after "Delay=" ms from "<base>.ini", and with "Hold=1" only once the file
 *                "<base>.hold" is gone (so that a test sees calls overlap);
 *   EMU_COUNTER  the counter: writes "Counter n", or with "Fill=1" in "<base>.ini" 256 bytes
 *                without a terminating NUL.
 * Each call is appended to "<base>.log" beside the library. EMU_NO_PROCESS leaves _Process out. */
#define _GNU_SOURCE
#if defined(EMU_SWITCH)
#define QUIB_SWITCH_DLL_SOURCE
#include "plugins/SwitchDLL.h"
#elif defined(EMU_POST)
#define QUIB_POSTPROCESS_DLL_SOURCE
#include "plugins/PostProcessDLL.h"
#else
#define QUIB_COUNTER_DLL_SOURCE
#include "plugins/CounterDLL.h"
#endif

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static pthread_mutex_t LogLock = PTHREAD_MUTEX_INITIALIZER;

/* "<folder>/<base>" + Suffix of this library's own file. */
static void OwnFile(const char* suffix, char* out, size_t size) {
    Dl_info info;
    memset(&info, 0, sizeof info);
    out[0] = 0;
    if (!dladdr((void*)&OwnFile, &info) || !info.dli_fname) return;
    snprintf(out, size, "%s", info.dli_fname);
    char* dot = strrchr(out, '.');
    char* slash = strrchr(out, '/');
    if (dot && (!slash || dot > slash)) *dot = 0;
    strncat(out, suffix, size - strlen(out) - 1);
}

static void Log(const char* line) {
    char file[4096];
    OwnFile(".log", file, sizeof file);
    pthread_mutex_lock(&LogLock);
    FILE* f = fopen(file, "a");
    if (f) {
        fprintf(f, "%s\n", line);
        fclose(f);
    }
    pthread_mutex_unlock(&LogLock);
}

/* The number after Key= in "<base>.ini", 0 without one. */
__attribute__((unused)) static long Setting(const char* key) {
    char file[4096], line[256];
    long value = 0;
    OwnFile(".ini", file, sizeof file);
    FILE* f = fopen(file, "r");
    if (!f) return 0;
    const size_t n = strlen(key);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, n) == 0 && line[n] == '=') value = strtol(line + n + 1, NULL, 10);
    fclose(f);
    return value;
}

QUIB_PLUGIN_API void _Init(void) { Log("Init"); }
QUIB_PLUGIN_API void _Close(void) { Log("Close"); }

#ifndef EMU_NO_PROCESS
#if defined(EMU_SWITCH)
QUIB_PLUGIN_API void _Process(int32_t direction) {
    char line[64];
    snprintf(line, sizeof line, "Process %d", (int)direction);
    Log(line);
}
#elif defined(EMU_POST)
QUIB_PLUGIN_API void _Process(const double* freqs, int32_t sweepType, const TPluginComplex* data, int32_t numPoints,
                              int32_t mode, double time, double temperature) {
    const long delay = Setting("Delay");
    if (delay > 0) {
        struct timespec pause = {delay / 1000, (delay % 1000) * 1000000L};
        nanosleep(&pause, NULL);
    }
    if (Setting("Hold") == 1) {
        char hold[4096];
        OwnFile(".hold", hold, sizeof hold);
        struct timespec tick = {0, 10000000L};
        for (FILE* f; (f = fopen(hold, "r")) != NULL;) {
            fclose(f);
            nanosleep(&tick, NULL);
        }
    }
    const int32_t freqCount = sweepType >= 3 ? numPoints : 2;
    const int32_t values = mode >= 5 ? 4 * numPoints : numPoints;
    double sum = 0;
    for (int32_t k = 0; k < values; ++k) sum += data[k].Re + 2 * data[k].Im;
    char line[256];
    snprintf(line, sizeof line, "Process type=%d points=%d mode=%d f0=%.6g f1=%.6g sum=%.6g time=%s temperature=%g",
             (int)sweepType, (int)numPoints, (int)mode, freqs[0], freqs[freqCount - 1], sum, time > 0 ? "set" : "none",
             temperature);
    Log(line);
}
#else
static int Calls = 0;
QUIB_PLUGIN_API void _Process(char* buffer) {
    ++Calls;
    if (Setting("Fill") == 1) {
        memset(buffer, 'x', CounterTextSize);
        return;
    }
    snprintf(buffer, CounterTextSize, "Counter %d", Calls);
}
#endif
#endif
