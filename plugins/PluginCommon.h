/* Shared by the plug-in headers. Texts are Windows-1252, NUL-terminated; file names UTF-8.
 * Booleans are uint8_t (0 false). No exception may leave an exported function. */
#ifndef QUIB_PLUGINS_PLUGINCOMMON_H
#define QUIB_PLUGINS_PLUGINCOMMON_H
#include <stdint.h>

#if defined(__GNUC__)
#define QUIB_PLUGIN_API __attribute__((visibility("default")))
#else
#define QUIB_PLUGIN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Real part first: two consecutive IEEE-754 doubles. */
typedef struct TPluginComplex {
    double Re;
    double Im;
} TPluginComplex;

/* Results of the program's binding routines. */
enum {
    PluginBound = 0,
    PluginMissingLibrary = -1,      /* not loadable, or not an absolute path */
    PluginMissingFunction = -2,     /* a required export is missing */
    PluginMissingInterfaceInfo = -3 /* no information export, or its record is unusable */
};

#ifdef __cplusplus
}
#endif
#endif /* QUIB_PLUGINS_PLUGINCOMMON_H */
