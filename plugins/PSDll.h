/* plugins/PSDll.h
 * The power-sweep analysis library (setting "PS_dll="): a shared library the power sweep can take
 * one analysis variable from, for example the reading of an external power meter. Plain C; the
 * program calls it from its GUI thread only. No exception may leave an exported function.
 * A library defines QUIB_PS_DLL_SOURCE before including this header to get the prototypes. */
#ifndef QUIB_PLUGINS_PSDLL_H
#define QUIB_PLUGINS_PSDLL_H
#include <stdint.h>

#if defined(__GNUC__)
#define QUIB_PS_DLL_API __attribute__((visibility("default")))
#else
#define QUIB_PS_DLL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*TPSInit)(void);
typedef void (*TPSClose)(void);
typedef void (*TPSProcess)(int32_t channel, double* re, double* im);

#ifdef QUIB_PS_DLL_SOURCE
/* Once, right after the library was bound. */
QUIB_PS_DLL_API void _Init(void);
/* Once, before the library is released. */
QUIB_PS_DLL_API void _Close(void);
/* Channel 0 before each level's sweep (the values are not used); the chosen channel 1..9 after
 * each sweep: *re and *im, preset to 0, become the variable "dll". The pointers are valid for
 * the call. */
QUIB_PS_DLL_API void _Process(int32_t channel, double* re, double* im);
#endif

#ifdef __cplusplus
}
#endif
#endif /* QUIB_PLUGINS_PSDLL_H */
