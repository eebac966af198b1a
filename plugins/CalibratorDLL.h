/* Electronic calibrator driver "Zentrim.so" in the program folder; GUI thread only, never called
 * concurrently. Define QUIB_CALIBRATOR_DLL_SOURCE before including to get the export
 * prototypes. */
#ifndef QUIB_PLUGINS_CALIBRATORDLL_H
#define QUIB_PLUGINS_CALIBRATORDLL_H
#include "PluginCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { ZentrimEEPROMSize = 512, ZentrimShort = 0, ZentrimOpen = 1, ZentrimLoad = 2, ZentrimThru = 3 };

typedef int32_t (*TZentrimInit)(void);
typedef void (*TZentrimClose)(void);
typedef uint8_t (*TZentrimMounted)(void);
typedef uint8_t (*TZentrimSetSOLT)(int32_t state);
typedef int32_t (*TZentrimSetSOLTRaw)(int32_t a, int32_t b, int32_t c, uint8_t d);
typedef double (*TZentrimGetTemp)(int32_t which);
typedef void (*TZentrimResetTemp)(void);
typedef int32_t (*TZentrimGetFWVersion)(void);
typedef int32_t (*TZentrimReadEEPROMByte)(int32_t address);
typedef double (*TZentrimReadEEPROMDouble)(int32_t address);
typedef int32_t (*TZentrimWriteEEPROMByte)(int32_t address, uint8_t value);
typedef int32_t (*TZentrimWriteEEPROMDouble)(int32_t address, double value);
typedef int32_t (*TZentrimReadEEPROM)(uint8_t* buffer, int32_t high);
typedef int32_t (*TZentrimWriteEEPROM)(uint8_t* buffer, int32_t high);

#ifdef QUIB_CALIBRATOR_DLL_SOURCE
QUIB_PLUGIN_API int32_t _Init(void);                 /* result ignored */
QUIB_PLUGIN_API void _Close(void);
QUIB_PLUGIN_API uint8_t _Mounted(void);              /* a calibrator is attached */
QUIB_PLUGIN_API uint8_t _SetSOLT(int32_t state);     /* ZentrimShort .. ZentrimThru; 1: switched */
/* The four switch lines: CE (all paths open), C02, C01, C1. */
QUIB_PLUGIN_API int32_t _SetSOLT_raw(int32_t a, int32_t b, int32_t c, uint8_t d);
QUIB_PLUGIN_API double _GetTemp(int32_t which);      /* degrees C: 0 present, 1 reference */
QUIB_PLUGIN_API void _ResetTemp(void);               /* optional, never called */
QUIB_PLUGIN_API int32_t _GetFWVersion(void);         /* high byte major, low byte minor */
/* Required, never called by the program. */
QUIB_PLUGIN_API int32_t _ReadEEPROM_Byte(int32_t address);
QUIB_PLUGIN_API double _ReadEEPROM_Double(int32_t address);
QUIB_PLUGIN_API int32_t _WriteEEPROM_Byte(int32_t address, uint8_t value);
QUIB_PLUGIN_API int32_t _WriteEEPROM_Double(int32_t address, double value);
/* Image bytes 0..high (the program passes 511) into or from the program's buffer, valid for
 * the call; writing gets a copy the library may change. */
QUIB_PLUGIN_API int32_t _ReadEEPROM(uint8_t* buffer, int32_t high);
QUIB_PLUGIN_API int32_t _WriteEEPROM(uint8_t* buffer, int32_t high);
#endif

#ifdef __cplusplus
}
#endif
#endif /* QUIB_PLUGINS_CALIBRATORDLL_H */
