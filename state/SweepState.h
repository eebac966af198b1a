// The program-wide state of the measurement engine: the sweep, its arrays and data spaces, the
// capture analysis and the bookkeeping of the sweep control.
#pragma once
#include "state/DataSpaceArray.h"
#include "state/FloatTypes.h"
#include "state/SweepRequesters.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// One entry of a plot (memory) space: a frequency and the complex value there.
struct TMemPoint {
    double Freq = 0;  // Hz
    TComplex Value;
};
using TMemArray = std::vector<TMemPoint>;

// One segment of the frequency list editor: Points points from Start to Stop (Hz), shown in the
// unit UnitFactor (1, 1e3, 1e6 or 1e9).
struct TAFListSegment {
    double Start = 0;
    double Stop = 0;
    int32_t Points = 1;
    double UnitFactor = 1e6;
};
using TAFList = std::vector<TAFListSegment>;

// One clock segment of the frequency grid: from grid point StartPoint on, the DDS clocks run with
// these multipliers. The list ends with an entry whose StartPoint is 2147483647.
struct TSweepClockSegment {
    int32_t StartPoint = 0;
    int32_t LOMult = 0;
    int32_t RFMult = 0;
    double Premult = 0;
    int32_t PremultIndex = 0;
};

// One step of the three-port sequence: the device terminals on analyzer port 1 (PortI) and
// port 2 (PortJ), and the port-extension values (s) of those two terminals.
struct TPortStep {
    int32_t PortI = 1;
    int32_t PortJ = 2;
    double ExtensionI = 0;
    double ExtensionJ = 0;
};

// Program-wide state of the measurement engine. Every subsystem reads and writes it directly,
// from the GUI thread; the struct is plain data so tests can reset it.
struct TSweepState {
    int32_t NumPoints = 200;    // points of the sweep; every per-point array has this length
    TFloatArray Frequencies;    // Hz, one per point
    TDataSpaceArray DataSpaces;  // 99 blocks of NumPoints values: point i of block k at k*NumPoints + i
    // Plot spaces 0 .. 10, each with its own points in increasing frequency; spaces 0 .. 9
    // are shown resampled onto Frequencies in data spaces 23 .. 32.
    std::array<TMemArray, 11> PlotSpaces;
    // The sweep type (1 linear, 2 logarithmic, 3 listed) each of plot spaces 0 .. 9 was filled with.
    std::array<int32_t, 10> PlotSweepType{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // While set, a change of the sweep type clears every data space except the plot spaces; the
    // data-file readers switch it off while they adopt a file's grid after its data.
    bool ClearDataOnSweepTypeChange = true;
    std::array<int32_t, 7> DoSmooth{};  // [1..6]: smoothing aperture of each trace in percent of the sweep
    // USB sweep timing: the instrument's 187.5 kHz timer counts TimePerPointCount times
    // TimerPrescaler per point, TimePerPointMs (ms) from one point to the next. The defaults are
    // the timing of the sweep-time slider's default position.
    double TimePerPointMs = 125 * 2 / 187.5;
    uint16_t TimePerPointCount = 2;
    uint8_t TimerPrescaler = 125;       // 125, 63 or Instrument.USBMinTimerMult
    bool USBReloadNeeded = true;        // the sweep must be loaded into the USB analyzer again
    bool DDSAutoMult = false;           // "DDSAutoMult=": clock multipliers from ActiveMultipliers
    TAFList ListSegments;               // the list editor's segments of a listed sweep
    // For every segment of a listed sweep but the last, the index in ListFreqs of its last point.
    std::vector<int32_t> ListSegmentEnds;
    double TXOffset = 0;                // Hz the DDS really is off the wanted frequency
    double FStart = 1e6;                // "FStart=": sweep start, Hz
    double FStop = 60e6;                // "FStop=": sweep stop, Hz
    int32_t SweepType = 1;              // "SweepType=": 1 linear, 2 logarithmic, 3 listed
    int32_t fUnit = 2;                  // "fUnit=": unit of start and stop: 0 Hz, 1 kHz, 2 MHz, 3 GHz
    int32_t PointTimeMs = 0;            // parallel-port sweeps: 1 ms timer ticks per point
    int32_t MeasDirection = 0;          // 0 forward, 2 reverse
    // The direction was forward when the two-port sequence or the full calibration took it over;
    // UpdateSweepDirection selects it again.
    bool DirectionWasForward = true;
    bool LeftChannel = false;           // "LeftChannel=": the reference signal is on the left channel

    double SA_F_Offset = 0;          // Hz, spectrum analyzer: transmitter-to-receiver offset
    double SA_Offset_dB = -100;      // "SA_Offset_dB=": spectrum analyzer level offset, dB
    double SALevelFactor = 1e-5;     // 10^(SA_Offset_dB / 20), kept beside it by whoever sets it
    int32_t OfsSweepMode = 0;        // not 0: offset sweep with the offset plan
    // Switch codes of the detector (control-byte bits) and of the USB S11/S21 switch.
    uint8_t ReflectionControlBits = 16;
    uint8_t TransmissionControlBits = 0;
    int32_t ReflectionSwitchBit = 0;
    int32_t TransmissionSwitchBit = 1;
    // Signal generator.
    double SigGenFreq = 1000000;     // Hz
    double SigGenFreqLO = 0;         // Hz
    int32_t SigGenAmp = 16383;       // 14-bit level code
    double SigGenAmpRes = 10;        // level display resolution factor, 10 or 1000
    double ModAMi = 100;             // AM index in percent
    double AMDepth = 100;            // AM depth in percent
    int32_t ModMode = 0;             // "ModMode=": modulation 0 none, 1 AM, 2 FM, 3 pulsed CW
    int32_t SigGenLOAmp = 0;         // LO level code: full scale with "LO on", else 0
    int32_t SigGenPort = 0;          // "SigGenPort=": output port, 0 port 1, otherwise port 2
    double ModFreq = 500;            // "ModFreq=": modulation frequency, Hz
    double ModFM = 3;                // "ModFM=": FM deviation, kHz
    bool ModPDMon = false;           // "ModPDMon=": "HW Monitor" of the pulse modulation
    int32_t ModPN_Low = 0;           // "ModPN_Low=": level code of the pulse's low phase, 0 off
    int32_t ModStack = -75;          // "ModStack=": the firmware's stack-limit offset
    int32_t ModDelay = 200;          // "ModDelay=": the firmware's modulation delay
    // Memories 1..9 of the common settings ("SigGenF<n>=" Hz, 0 empty; "SigGenA<n>=" level
    // codes, -1 empty); entry 0 is not used.
    std::array<double, 10> SigGenFreqMemories{};
    std::array<int32_t, 10> SigGenLevelMemories{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Corners of the generator's and the frequency meter's panels ("SigGenPos=", "FMeterPos="):
    // 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    int32_t SigGenPos = 0;
    int32_t FMeterPos = 0;
    // Run-time state of the generator: the pulse codes of the two sliders, the modulation
    // prescaler last computed, the frequency edit's wheel step, and whether stopping the
    // modulation failed (nothing more is tried then).
    int32_t PulseRateCode = 0;
    int32_t PulseDutyCode = 0;
    int32_t ModPrescaler = 254;
    double SigGenWheelStep = 1e6;    // Hz
    bool SigGenFailed = false;
    // The modulation settings as last sent to the instrument; -1 everywhere sends all of them.
    struct TModulationSettings {
        double SigGenAmp = -1, ModMode = -1, ModFreq = -1, AMDepth = -1, ModFM = -1;
        double PulseRateCode = -1, PulseDutyCode = -1, HWMonitor = -1, ModPN_Low = -1, SigGenFreq = -1;
        bool operator==(const TModulationSettings&) const = default;
    };
    TModulationSettings ModulationCache;
    // Frequency counter: the measured offset of its source (Hz), refreshed after every sweep.
    double MeasuredOffset = 0;


    // Measured data beside DataSpaces. Every per-point array has NumPoints entries (S2PForward
    // and S2PReverse twice as many) once AllocatePointArrays has run.
    TFloatArray ListFreqs;               // the frequencies of a listed sweep
    std::array<TComplexArray, 4> MeasS;  // raw readings of the last sweep: S21, S11, S12, S22
    int32_t MeasSlot = 0;                // MeasS slot of the current direction's transmission: 0 forward, 2 reverse
    // The two-port buffer: forward S21 at i and S11 at NumPoints + i, reverse S12 at i and S22
    // at NumPoints + i; the flags tell that it (with data spaces 0..3), respectively the
    // three-port blocks 14..22, hold a complete measurement.
    TComplexArray S2PForward;
    TComplexArray S2PReverse;
    bool S2PBufferValid = false;
    bool S3PBufferValid = false;

    // Sweep bookkeeping read by the point storage. Mask bits: 1 S11, 2 S21, 4 S22, 8 S12.
    int32_t SweepMask = 0;                // S-parameters the sweep still has to deliver
    int32_t SweepMaskAtStart = 0;         // the same when the sweep started
    int32_t SeqState = 0;                 // S-parameters the sequence has acquired so far
    int32_t SweepKinds = 0;               // bit 0: the sweep measures a transmission, bit 1 a reflection
    bool BothDirectionsCalibrated = false;  // both directions have full correction sources

    // The two- and three-port sequences. PortPair: the device terminals on analyzer port 1 and
    // port 2 in the current step; NumPorts 2 for the two-port, 3 for the three-port sequence.
    std::array<int32_t, 2> PortPair{1, 2};
    int32_t NumPorts = 2;
    std::vector<TPortStep> PortSequence;  // the three-port steps still to measure, taken from the end
    // [1..3]: the port-extension value (s) of each device terminal of a three-port measurement;
    // terminal 3 below -1e4 has none yet.
    std::array<double, 4> TerminalPortExtension{0, 0, 0, -1e99};
    bool FirstPairPending = false;        // the three-port sequence's first step copies nothing
    bool SequenceStartForward = true;     // the direction was forward when the sequence began

    // Set while a command rewrites the data spaces; the display preparation then leaves its
    // arrays alone.
    bool DataSpaceUpdating = false;
    // The display preparation's output: one plotted value per point of the trace computed last,
    // and the plane points of a polar, Smith or radar trace with their companion values.
    TFloatArray DispValues;
    TComplexArray DispPointsA;
    TComplexArray DispPointsB;

    // Frequency grid of the QF6T family and the instrument libraries: every frequency is shown
    // divided back by these ("fScale=", "fOffset=").
    double fScale = 1;
    double fOffset = 0;
    // The QF6T sweep settings dialog's products: the LO phase steps per point (2, 4 .. 32), the
    // LO control byte of each step, and the acquisition mode of the parallel-port sweeps
    // (0 ultrafast, 1 fast, 2 normal, 3 alternative fast).
    int32_t QF6TPhaseSteps = 4;
    std::vector<uint8_t> QF6TPhaseTable{0, 64, 128, 192};
    int32_t QF6TAcqMode = 2;
    std::vector<TSweepClockSegment> SweepClockSegments;  // the clock segments of the grid

    // Sweep bookkeeping of the sweep control.
    int32_t RemoteSweepMask = 0;     // SweepMask for the remote data server at the next hardware start
    // Who started the sweep (state/SweepRequesters.h).
    int32_t SweepRequester = RequesterSweepButtons;
    bool SweepLocked = false;        // the instrument selection is reconfiguring: no sweep may start
    // Frequency-axis requests that arrived during a sweep, carried out when it ends:
    // PendingAxisEdit -1 none, 1 start, 2 stop, 3 centre, at PendingAxisFrequency (Hz).
    bool AxisDialogPending = false;
    int32_t PendingAxisEdit = -1;
    double PendingAxisFrequency = 0;
    // Detector and direction switches of the two sub-measurements of a USB sweep point: the
    // first in the low byte, the second in the high byte.
    uint16_t TestSetSwitchWord = 0;
    int32_t EnfSweep = 0;            // "EnfSweep=": S-parameters every sweep acquires (mask bits)
    int32_t ProgressTextOn = 0;      // "ProgressTextOn=": 0 none, 1 percent, 2 frequency, 3 point
    // Statistics of the sweep series, from a start while SweepIdle until the return to idle.
    int64_t SeriesStartCounter = 0;  // performance counter at the series start
    int32_t SeriesSweepCount = 0;    // complete sweeps of the series
    double SeriesDDSFrequencyError = 0;  // Hz, at the series start
    double SeriesStartTime = 0;      // local time at the series start, days since 1899-12-30
    double MeanSweepTime = 0;        // ms per complete sweep of the series
    bool SweepIdle = true;           // between sweep series
    bool StopAfterSweep = false;     // a stop is due when the running sweep ends
    bool ContinuousCapture = false;  // USB: the capture keeps running between the sweeps of a series
    bool SweepStopRequested = false; // stop the running sweep at the next buffer
    bool OverloadFlag = false;       // the ADC overloaded during the sweep
    bool NoSyncFlag = false;         // the sweep's synchronisation pulse was missing
    int32_t SweepTimerId = -1;       // parallel-port sweeps: the 1 ms timer, -1 when none
    int32_t CaptureStartPhase = 0;   // 0 idle, 1 setting up, 2 threads created, 3 capture running, 4 instrument started

    // Audio analysis settings ("Presamples=", "QUIB_SamplesPerPeriod=" ... of the instrument
    // settings file).
    int32_t SamplesPerPeriod = 4;    // samples per IF period: the IF is App.SampleRate / SamplesPerPeriod
    int32_t Presamples = 2;          // frames skipped before the analysed part of each point
    int32_t Postsamples = 2;         // and after it
    bool AuxLeftChannel = false;     // the auxiliary device's reference is on its left channel
    bool NoRef = false;              // a reading is the measurement channel alone
    int32_t AnalysisWindowing = 1;   // 0 never, 1 points at or below 40 kHz, 2 always
    int32_t AnalysisWindow = 4;      // TWindowType: 0 rectangular, 1 Blackman, 2 squared Blackman, 3 Hann, 4 Hamming
    double Delta = 0;                // phase drift per performance-counter tick, radians
    bool StopOnNosync = false;       // no-sync policy (with RestartOnNosync and SilentNoSync)
    bool RestartOnNosync = true;
    bool SilentNoSync = false;
    bool StopOnOvld = false;         // overload policy: stop after the sweep
    bool StopAtOnceOnOverload = false;  // and at once
    bool Debug = false;              // "Debug=": every received frame goes to "out.dat" / "outa.dat"
    bool NoGraphUpdate = false;      // no progress refresh while sweeping
    // Frame of the capture at which the sweep's time line starts (the sync pulse); kept in the
    // settings and reused when a sweep has no pulse.
    int32_t AudioDelay = 0;
    int32_t AuxAudioDelay = 0;

    // Audio analysis state of one sweep; the main channel and its auxiliary twin.
    std::vector<uint8_t> MainCaptureBuffer;  // ring of AudioBuffers slots of MainBufferBytes bytes
    std::vector<uint8_t> AuxCaptureBuffer;
    int32_t MainBufferBytes = 0;
    int32_t AuxBufferBytes = 0;
    int32_t MainRingIndex = 0;       // slot of the next buffer
    int32_t AuxRingIndex = 0;
    int32_t MainSamplesReceived = 0; // frames received in this sweep
    int32_t AuxSamplesReceived = 0;
    int32_t MainBufferCount = 0;     // running buffer number of the sweep
    int32_t AuxBufferCount = 0;
    bool AnalysisActive = false;
    bool AuxAnalysisActive = false;
    int32_t SyncSample = -2;         // frame of the sync pulse, -2 while not found
    int32_t AuxSyncSample = -2;
    int32_t PreviousSyncSample = -2; // sync frame of the previous sweep
    int32_t AuxPreviousSyncSample = -2;
    int32_t StopSample = 2147483647; // the channel ends once more frames than this have arrived
    int32_t AuxStopSample = 2147483647;
    int32_t SweepSamples = 0;        // frames of the sweep's time line
    int32_t SyncTimeLimit = 48000;   // frames after which a missing pulse counts as no sync
    int32_t SweepPresamples = 2;     // Presamples at sweep start
    int32_t PeriodsPerPoint = 1;     // IF periods analysed per point
    int32_t SweepPoint = 0;          // next point to detect
    int32_t AuxSweepPoint = 0;
    int32_t LastPointIndex = 0;      // NumPoints - 1
    int32_t StoredPointCount = 0;    // points stored in two-receiver operation
    int32_t PointsIssued = 0;        // parallel-port sweeps: points whose hardware step is done
    int64_t LPTStartTicks = 0;       // parallel-port mode 1: the burst, ticks after the capture start
    int32_t MainShownPoint = -1;     // last point the progress display showed
    int32_t AuxShownPoint = -1;
    bool MainChannelDone = false;
    bool AuxChannelDone = true;
    bool MainFirstBuffer = false;
    bool AuxFirstBuffer = false;
    bool MainBufferArrived = false;
    bool AuxBufferArrived = false;
    int32_t OverloadLevel = 32604;   // trunc(0.995 * 2^(bits - 1)) of each device's resolution
    int32_t AuxOverloadLevel = 32604;
    // Sync positions of the sweep series, for the audio setup.
    int32_t SyncSampleMax = 0;
    int32_t SyncSampleMin = 2147483647;
    int32_t AuxSyncSampleMax = 0;
    int32_t AuxSyncSampleMin = 2147483647;

    // The main window's sweep display: progress while sweeping and the range labels.
    bool ProgressBarOn = true;       // "ProgressBarOn=": the progress shape under the diagram
    bool DLLRangeExceeded = false;   // the sweep range leaves the instrument library's range
    bool DLLSweepRefused = false;    // the last start of an instrument library's sweep was refused

    // The sweep set-up windows: the sweep settings and spectrum-analyzer settings dialogs, the
    // frequency axis dialog, the frequency list editor and the clock-multiplier table.
    int32_t NetworkNumPoints = 200;  // "QUIB_NPoints=": points of the network-analyzer modes
    // "QUIB_MillisecsPerPoint=": the time slider's position 0..430 in those modes (not ms).
    int32_t NetworkSliderPos = 48;
    int32_t TimeSliderPos = 48;      // the slider position of the current operation mode
    int32_t SANumPoints = 200;       // "SA_NPoints=": points of the spectrum-analyzer mode
    int32_t SASliderPos = 1;         // "SA_MillisecsPerPoint=": its slider position 0..400
    int32_t SA_SampleRate = 48000;   // "SA_SampleRate=": Hz, the spectrum analyzer's capture rate
    // The capture rate times "NormBufferSize=" (App.NormBufferSize), rounded.
    int32_t NominalBufferFrames = 3000;
    bool NumericTimeInput = false;   // "NumericTimeInput=": the wanted time is typed in
    double FastSweepTime = 0;        // "FastSweepTime=": ms per point of the command Fast
    double SlowSweepTime = 100;      // "SlowSweepTime=": ms per point of the command Slow
    bool OfsSweepVis = false;        // "OfsSweepVis=": the offset-frequency mode box is shown
    double DialogTimePerPoint = 0;   // ms per point the sweep settings dialog computed last
    // Saved places of the windows ("FMS.", "FAx.", "FFL.", "FMU." with "L=", "T=", "W=", "H=");
    // a width of 0 keeps the window's own size.
    struct TWindowPlace {
        int32_t Left = 100;
        int32_t Top = 100;
        int32_t Width = 0;
        int32_t Height = 0;
    };
    TWindowPlace SettingsPlace, AxisPlace, ListPlace, MultPlace;
    // "FListColWidth0=".. and "MultColWidth0=".. of the list editor's and the multiplier table's
    // columns.
    std::array<int32_t, 5> FListColWidth{50, 104, 104, 104, 104};
    std::array<int32_t, 7> MultColWidth{50, 104, 104, 104, 104, 104, 104};

    // Sweep settings of the instrument settings file: samples per IF period and milliseconds per
    // point of the analyzer modes and of the spectrum analyzer ("QUIB_SamplesPerPeriod=" ...),
    // the ones in force (the spectrum analyzer's in operation mode 3), the point counts of both
    // ("QUIB_NPoints=", "SA_NPoints="), the sweep-time input ("NumericTimeInput=",
    // "FastSweepTime=", "SlowSweepTime="), the offset sweep's controls ("OfsSweepVis="), the
    // detector's dead zone ("DeadZone=") and phase calibration interval ("PhaseCalInt=").
    int32_t QUIBSamplesPerPeriod = 4;
    int32_t SASamplesPerPeriod = 4;
    int32_t QUIBMillisecsPerPoint = 48;
    int32_t SAMillisecsPerPoint = 1;
    int32_t MillisecsPerPoint = 48;
    int32_t QUIBNPoints = 200;
    int32_t SANPoints = 200;
    int32_t DeadZone = 64;
    int32_t PhaseCalInt = 2;

    // The signal generator panel as the instrument settings keep it: shown ("SigGen="), and the
    // positions of the pulse rate and duty cycle sliders ("ModPRate=", "ModPDC="; -1: the middle
    // of its range). The panel takes them when the settings are read and gives them back before
    // they are saved.
    bool SigGenShown = false;
    int32_t ModPRate = 500;
    int32_t ModPDC = -1;
    // The frequency meter: shown, its combo boxes' items (the unit in MHz at first), logging to a
    // file.
    bool FreqMeterOn = false;
    int32_t FreqDisp = 0;
    int32_t FreqUnit = 2;
    int32_t FreqSource = 0;
    bool FreqLog = false;
    std::string FreqLogFile;

    void Reset() { *this = TSweepState{}; }
};

// State headers hold data only, with inline instances, so that any subsystem may read them
// without linking the subsystem's code.
inline TSweepState Sweep;

}  // namespace quib
