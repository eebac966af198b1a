/* Post-processing library (setting "PostDLL="). _Process runs after every logged sweep in a
 * thread of its own: calls may overlap one another and the program's GUI thread.
 * Prototypes with QUIB_POSTPROCESS_DLL_SOURCE. */
#ifndef QUIB_PLUGINS_POSTPROCESSDLL_H
#define QUIB_PLUGINS_POSTPROCESSDLL_H
#include "PluginCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*TPostProcessInit)(void);
typedef void (*TPostProcessClose)(void);
typedef void (*TPostProcessProcess)(const double* freqs, int32_t sweepType,
                                    const TPluginComplex* data, int32_t numPoints, int32_t mode,
                                    double time, double temperature);

#ifdef QUIB_POSTPROCESS_DLL_SOURCE
QUIB_PLUGIN_API void _Init(void);
QUIB_PLUGIN_API void _Close(void); /* no _Process runs any more */
/* Freqs (Hz): numPoints values for sweepType 3, else FStart and FStop. Data: mode 1..4 the
 * numPoints values of data space mode - 1 (0 S21, 1 S11, 2 S12, 3 S22); mode >= 5 all four
 * in that order. Time: days since 30 December 1899; temperature: degrees C, -1e30 without a
 * sensor. The arrays are this call's own copies, valid for the call. */
QUIB_PLUGIN_API void _Process(const double* freqs, int32_t sweepType, const TPluginComplex* data,
                              int32_t numPoints, int32_t mode, double time, double temperature);
#endif

#ifdef __cplusplus
}
#endif
#endif /* QUIB_PLUGINS_POSTPROCESSDLL_H */
