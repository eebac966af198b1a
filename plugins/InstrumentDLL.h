/* Instrument library, one file per instrument kind in "dll_devices" of the program folder.
 * Called from the program's GUI thread only; threads of the library report only through
 * PostMessage and _SweepProgress. Define QUIB_INSTRUMENT_DLL_SOURCE before including to get the
 * export prototypes. */
#ifndef QUIB_PLUGINS_INSTRUMENTDLL_H
#define QUIB_PLUGINS_INSTRUMENTDLL_H
#include "PluginCommon.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { InstrumentDLLVersion = 1 };

/* Library kinds the program tests; any other non-negative DLLID: an ordinary instrument. */
enum {
    DLLIDDataClient = 0xF00002,
    DLLIDKeepCalibration = 0xF00004,    /* selecting it does not reload the calibration state */
    DLLIDInternalCalibrator = 0xF00009, /* built-in calibrator: spline exports, _SetCalibrator */
    DLLIDKitExport = 0xF0000A           /* calibration settings offer the kit-file export */
};

enum {
    DLLSweepDoneMessage = 1024,       /* the sweep ended; lParam DLLSweepFailed: it failed */
    DLLStatusMessage = 1032,          /* show StatusText in the status bar */
    DLLInstrumentPointMessage = 1125, /* wParam point index n, lParam count L */
    DLLSweepFailed = -99
};

/* Capacities of the texts, the terminating NUL included. */
enum { DLLNameSize = 137, DLLTextSize = 129 };

/* Queues a message for the main window and returns at once; any thread. With DLLStatusMessage
 * it copies StatusText before returning. Other message numbers are dropped. */
typedef void (*TDLLPostMessage)(void* context, int32_t message, int32_t wParam, int32_t lParam);

typedef struct TDLLFSegment {
    double Start, Stop; /* Hz */
    int32_t Count;      /* points, at least 1 */
    int32_t Reserved;
} TDLLFSegment;

/* Handed to GridCallback; valid for that call. */
typedef struct TDLLFGrid {
    uint32_t StructSize;          /* sizeof(TDLLFGrid) */
    int32_t GridType;             /* 1 linear, 2 logarithmic, 3 segment list */
    int32_t Count;                /* points */
    double Start, Stop;           /* Hz */
    const TDLLFSegment* Segments; /* SegmentCount entries, null when none */
    int32_t SegmentCount;
} TDLLFGrid;

/* Mode 0: the grid becomes the program's sweep; otherwise the four plot spaces take Count
 * points on it. The data buffer becomes 8 x points values; the result is its first element
 * (the old address is void), or null when the grid is refused. GUI thread, inside a call from
 * the program only. */
typedef TPluginComplex* (*TDLLGridCallback)(void* context, const TDLLFGrid* grid, int32_t mode);

/* Owned by the library. "program:" fields are written by the program after _Init; the library
 * changes the others only during a call from the program. */
typedef struct TInstrumentDLLRecord {
    uint32_t StructSize;           /* sizeof(TInstrumentDLLRecord) */
    uint32_t Version;              /* InstrumentDLLVersion */
    char Name[DLLNameSize];        /* instrument name, up to 136 characters */
    double FreqMin, FreqMax;       /* Hz; the sweep range when SweepControl is 2 */
    uint8_t SweepControl;          /* 1: the sweep must lie in the range; 2: the library dictates
                                      start, stop and Points */
    uint8_t HasTransmission;       /* S21 and S12 may be measured */
    uint8_t HasReflection;         /* S11 and S22 may be measured */
    uint8_t PairedReadings;        /* reflection and transmission come together */
    uint8_t DataMode;              /* data layout 0, 1, 2, 4, 9, 15; 0 also: forward only */
    uint8_t AutoDirection;         /* the library switches the direction itself */
    TDLLPostMessage PostMessage;   /* program: replaces the main window's handle */
    void* PostContext;             /* program */
    int32_t SweepDoneMessage;      /* program: DLLSweepDoneMessage */
    char Title[DLLTextSize];       /* up to 128 characters; copied, not shown */
    int32_t Port2Block;            /* DataMode 2: block of the wave received at port 2 */
    int32_t Port1Block;            /* DataMode 2: block of the wave received at port 1 */
    int32_t ForwardRefBlock;       /* DataMode 2: forward reference wave */
    int32_t ReverseRefBlock;       /* DataMode 2: reverse reference wave */
    int32_t Points;                /* the number of points when SweepControl is 2 */
    char StatusText[DLLTextSize];  /* up to 128 characters, shown on StatusMessage */
    int32_t StatusMessage;         /* program: DLLStatusMessage */
    uint8_t Reserved[8];
    TDLLGridCallback GridCallback; /* program */
    void* GridContext;             /* program */
    int32_t DLLID;                 /* library kind, non-negative; stored as "DLL_ID=" */
} TInstrumentDLLRecord;

/* Owned by the library. */
typedef struct TDLLSettingsRecord {
    uint32_t StructSize;      /* sizeof(TDLLSettingsRecord) */
    int32_t Points;
    uint8_t ProgressBarOn;
    int32_t ProgressMode;
    int32_t ProgressBarColor; /* 0x00BBGGRR */
    int32_t SweepType;        /* 1 linear, 2 logarithmic, 3 listed */
    int32_t TimePerPointTag;  /* DLLTimePerPointTag: the library accepts TimePerPoint */
    double TimePerPoint;      /* ms */
} TDLLSettingsRecord;

enum { DLLTimePerPointTag = 888888 };

typedef struct TDLLSplinePoint {
    double X; /* Hz */
    double Y;
} TDLLSplinePoint;

typedef struct TDLLSplineCoeffs {
    double C0, C1, C2, C3;
} TDLLSplineCoeffs;

/* A complex spline model. Arrays belong to the caller, valid for the call; a Length counts
 * the elements behind its pointer. */
typedef struct TDLLSPL {
    uint32_t StructSize;       /* sizeof(TDLLSPL), set by the caller */
    int32_t Count;             /* points of each component */
    int32_t Mode;              /* 0 real, 1 imaginary, 2 both, 3 magnitude and phase (rad) */
    int32_t Order;             /* 1 linear, 2 quadratic, 3 cubic */
    uint8_t Changed;           /* non-zero: rebuild before the next evaluation */
    TDLLSplinePoint* Points1;  /* real part or magnitude */
    int32_t Points1Length;
    double Start1, End1;       /* slopes at the first and last point */
    TDLLSplinePoint* Points2;  /* imaginary part or phase */
    int32_t Points2Length;
    double Start2, End2;
    TDLLSplineCoeffs* Coeffs1;
    int32_t Coeffs1Length;
    TDLLSplineCoeffs* Coeffs2;
    int32_t Coeffs2Length;
    char Alias[256];           /* the spline's name, up to 255 characters */
} TDLLSPL;

typedef TInstrumentDLLRecord* (*TDLLInit)(void);
typedef void (*TDLLClose)(void);
typedef void (*TDLLSaveState)(void);
typedef int32_t (*TDLLSweep)(int32_t sweepMask, int32_t numPoints, const double* frequencies,
                             TPluginComplex* data, int32_t sweepType, const int32_t* segmentEnds,
                             int32_t segmentCount);
typedef void (*TDLLStopSweep)(void);
typedef uint8_t (*TDLLCanStopSweep)(void);
typedef int32_t (*TDLLSweepProgress)(void);
typedef void (*TDLLSweepDir)(int32_t direction);
typedef int32_t (*TDLLOpenSettings)(void);
typedef TDLLSettingsRecord* (*TDLLSettings)(void);
typedef void (*TDLLSetUp)(void);
typedef uint8_t (*TDLLDeviceOnline)(void);
typedef TInstrumentDLLRecord* (*TDLLInterfaceInfo)(int32_t arg);
typedef uint8_t (*TDLLBuildSpline)(int32_t calibrator, int32_t standard, const TDLLSPL* model,
                                   double created);
typedef uint8_t (*TDLLReadSplineHeader)(int32_t calibrator, uint8_t standard, TDLLSPL* model,
                                        double* created);
typedef uint8_t (*TDLLReadSplinePoints)(int32_t calibrator, uint8_t standard, TDLLSPL* model);
typedef void (*TDLLSetCalibrator)(uint8_t code);

#ifdef QUIB_INSTRUMENT_DLL_SOURCE
/* Full load; the record stays valid until _Close returns. */
QUIB_PLUGIN_API TInstrumentDLLRecord* _Init(void);
/* Joins the library's threads; nothing is posted afterwards. */
QUIB_PLUGIN_API void _Close(void);
QUIB_PLUGIN_API void _SaveState(void);
/* Frequencies (Hz) and segmentEnds (last index of each list segment but the last) are valid
 * for the call. Data: 8 blocks of numPoints values, valid until the sweep ends, _StopSweep or
 * _Close returns, or GridCallback moves it. Result: S-parameters it will deliver (1 S11,
 * 2 S21, 4 S22, 8 S12); 0: cannot sweep. */
QUIB_PLUGIN_API int32_t _Sweep(int32_t sweepMask, int32_t numPoints, const double* frequencies,
                               TPluginComplex* data, int32_t sweepType,
                               const int32_t* segmentEnds, int32_t segmentCount);
/* Afterwards nothing more is written into the data buffer. */
QUIB_PLUGIN_API void _StopSweep(void);
QUIB_PLUGIN_API uint8_t _CanStopSweep(void);       /* optional; missing: may stop */
/* Last point whose values are complete in the buffer (published with release order when a
 * thread of the library writes them); -1: the sweep starts over. */
QUIB_PLUGIN_API int32_t _SweepProgress(void);
QUIB_PLUGIN_API void _SweepDir(int32_t direction); /* 0 forward, 2 reverse; DataMode non-zero */
QUIB_PLUGIN_API int32_t _OpenSettings(void);       /* optional, may block; 1: changed */
QUIB_PLUGIN_API TDLLSettingsRecord* _Settings(void);
QUIB_PLUGIN_API void _SetUp(void);                 /* may block */
QUIB_PLUGIN_API uint8_t _DeviceOnline(void);
/* Valid without _Init: no hardware, no threads. Arg 1 loading, scanning, selecting; 0 after
 * _SetUp. */
QUIB_PLUGIN_API TInstrumentDLLRecord* _QX7MRL_QUIB_Interface_Info(int32_t arg);
/* Optional. Standards 0 SHORT, 1 OPEN, 2 LOAD of calibrator 0; created: days since
 * 30 December 1899. The header read fills Count and the scalar fields; the points read fills at
 * most PointsNLength points of each component. */
QUIB_PLUGIN_API uint8_t _BuildSpline(int32_t calibrator, int32_t standard, const TDLLSPL* model,
                                     double created);
QUIB_PLUGIN_API uint8_t _ReadSplineHeader(int32_t calibrator, uint8_t standard, TDLLSPL* model,
                                          double* created);
QUIB_PLUGIN_API uint8_t _ReadSplinePoints(int32_t calibrator, uint8_t standard, TDLLSPL* model);
QUIB_PLUGIN_API void _SetCalibrator(uint8_t code); /* optional: 0 off, 1 SHORT, 2 OPEN, 3 LOAD */
#endif

#ifdef __cplusplus
}
#endif
#endif /* QUIB_PLUGINS_INSTRUMENTDLL_H */
