/* Frequency-counter library, chosen by the user from the counter's menu; GUI thread.
 * Prototypes with QUIB_COUNTER_DLL_SOURCE. */
#ifndef QUIB_PLUGINS_COUNTERDLL_H
#define QUIB_PLUGINS_COUNTERDLL_H
#include "PluginCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { CounterTextSize = 256 };

typedef void (*TCounterInit)(void);
typedef void (*TCounterClose)(void);
typedef void (*TCounterProcess)(char* buffer);

#ifdef QUIB_COUNTER_DLL_SOURCE
QUIB_PLUGIN_API void _Init(void);
QUIB_PLUGIN_API void _Close(void);
/* After each sweep: up to 255 characters into buffer (CounterTextSize bytes, zero-filled); the
 * program ends the text at the last byte whatever the library wrote. */
QUIB_PLUGIN_API void _Process(char* buffer);
#endif

#ifdef __cplusplus
}
#endif
#endif /* QUIB_PLUGINS_COUNTERDLL_H */
