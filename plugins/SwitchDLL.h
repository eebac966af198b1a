/* RF switch library "SwitchDLL.so" in the program folder: told the measurement direction
 * whenever it is selected, so that an external switch can follow it; GUI thread.
 * Prototypes with QUIB_SWITCH_DLL_SOURCE. */
#ifndef QUIB_PLUGINS_SWITCHDLL_H
#define QUIB_PLUGINS_SWITCHDLL_H
#include "PluginCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*TSwitchInit)(void);
typedef void (*TSwitchClose)(void);
typedef void (*TSwitchProcess)(int32_t direction);

#ifdef QUIB_SWITCH_DLL_SOURCE
QUIB_PLUGIN_API void _Init(void);
QUIB_PLUGIN_API void _Close(void);
QUIB_PLUGIN_API void _Process(int32_t direction); /* 0 forward, 1 reverse */
#endif

#ifdef __cplusplus
}
#endif
#endif /* QUIB_PLUGINS_SWITCHDLL_H */
