/* Specification library: custom evaluations cust0 .. cust9; GUI thread.
 * Prototypes with QUIB_SPEC_DLL_SOURCE. */
#ifndef QUIB_PLUGINS_SPECDLL_H
#define QUIB_PLUGINS_SPECDLL_H
#include "PluginCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { SpecCustomCount = 10, SpecTextSize = 256 };

typedef void (*TSpecInit)(void);
typedef void (*TSpecClose)(void);
typedef void (*TSpecAliases)(char* names[SpecCustomCount]);
typedef uint8_t (*TSpecProcess)(int32_t n, char* text, const double* frequencies,
                                const TPluginComplex* data, int32_t numPoints,
                                double timePerPoint, double param1, double param2,
                                double lowerLimit, double upperLimit);

#ifdef QUIB_SPEC_DLL_SOURCE
QUIB_PLUGIN_API void _Init(void);
QUIB_PLUGIN_API void _Close(void);
/* Optional, right after _Init: names[k] is a SpecTextSize buffer holding "custk"; the library
 * may write another name. */
QUIB_PLUGIN_API void _Aliases(char* names[SpecCustomCount]);
/* Evaluation n (0..9) of numPoints frequencies (Hz) and values of the line's data space,
 * valid for the call; timePerPoint ms. Text: SpecTextSize bytes preset to "n.a.".
 * Non-zero: pass. */
QUIB_PLUGIN_API uint8_t _Process(int32_t n, char* text, const double* frequencies,
                                 const TPluginComplex* data, int32_t numPoints,
                                 double timePerPoint, double param1, double param2,
                                 double lowerLimit, double upperLimit);
#endif

#ifdef __cplusplus
}
#endif
#endif /* QUIB_PLUGINS_SPECDLL_H */
