// The program-wide state of the application shell: the selected instrument and its operation,
// the capture settings of the hardware setup and the start-up bookkeeping.
#pragma once
#include "state/AppCodes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// One capture device under test by the audio auto-detection.
struct TAutoDev {
    int32_t DeviceNumber = 0;   // index in the capture device list
    std::string Name;
    bool Candidate = true;      // still possibly a codec of the instrument
    bool ToneFound = false;     // the test tone came with the generators on and went with them off
    bool L1 = false, R1 = false;  // the channel carries the IF with the S21 switch code
    bool L2 = false, R2 = false;  // the same with the S11 code
    int32_t SavedMute = -1;     // mute state and volume before the detection
    float Volume = 0;
    float VolumeMin = 0, VolumeMax = 0, VolumeStep = 0;
    int32_t Channels = 0, DataBits = 0, SampleRate = 0;  // the mixer's recording format
    bool MixerAccessible = false;
};

// Program-wide state of the application shell (instrument selection and operating mode).
struct TAppState {
    // The file "ForceASCII" in the program folder at start: the unit texts use plain ASCII ("u"
    // for the micro sign, "deg" for the degree sign), for desktops whose fonts lack them.
    bool ForceASCIIMode = false;
    // The selected instrument and how it runs; state/AppCodes.h names the codes.
    int32_t ControlMode = ControlModeUSB;    // "ControlMode="
    int32_t InstrumentType = BuiltInModel3;  // "QUIB="
    int32_t OperationMode = OperationModeNetworkAnalyzer;
    int32_t SASubMode = 0;           // spectrum-analyzer sub-mode (high byte of the mode key)
    bool StartingUp = true;          // until the main window has finished its start-up
    // The program runs as a data client beside a first copy ("forcedataclient" marker file):
    // it shows data and leaves the instrument alone.
    bool DataClientMode = false;
    // This copy runs beside a first one as its data client (data-client mode, or the data-client
    // library is its stored instrument): it opens no TCP server of its own, which would take the
    // first copy's ports. Decided once at start.
    bool DataClientInstance = false;
    bool TestSetAvailable = false;
    bool TestSetAuto = false;
    bool ControlTestSet = false;     // "ControlTestSet=": the test set's direction line is "forward = low"
    bool ControlS11S21 = false;      // "ControlS11S21=": the S11/S21 switch is active high
    // Effective sample rates of the main and the auxiliary capture device, Hz: NominalSampleRate
    // times the measured frame-rate factor of each ("FrameRateFactor=", "AuxFrameRateFactor="),
    // or the nominal rate while the rate is uncalibrated. Every tick and sample conversion of the
    // sweep uses SampleRate.
    double SampleRate = 48000;
    double AuxSampleRate = 48000;
    int32_t SwitchDelayMs = 100;     // "TestSetDelay=": settling wait after a test-set switch
    // Direction switch codes of the test set (the USB switch-box codes of forward and reverse).
    int32_t ForwardSwitchBit = 2;
    int32_t ReverseSwitchBit = 0;
    // False when the settings file lacked an expected instrument key; the start-up then applies
    // the model's defaults.
    bool InstrumentSettingsValid = true;
    bool PowerLevelsAvailable = false;
    double IFFrequency = 12000;      // Hz, nominal intermediate frequency: sample rate / samples per IF period
    // The reference clock remembered for use with a premultiplier other than 1 or the automatic
    // one ("QUIB_IntClock=") and for use without one ("QUIB_ExtClock="), Hz.
    double QUIB_IntClock = 12000000;
    double QUIB_ExtClock = 12000000;
    double IFOffset = 0;             // Hz, its fine correction
    bool SlowLPTOption = false;      // every parallel-port byte is written twice (not stored)
    int32_t CaptureDelay = 0;        // "CaptureDelay=": ms the capture needs to settle
    int32_t SyncInf = 0;             // "SyncInf=": not 0: a missing sync pulse counts as lost after SyncInf x 5 s
    bool DispTemp = false;           // "DispTemp=": the main window shows the instrument temperature
    // Data logging after every complete sweep ("DataLogging=": 0 off, 1..4 a one-port file of
    // that selector, 5 and above the two-port file; "DataLoggingMode=": 0 Touchstone, otherwise
    // binary; "DataLoggingPath=": the folder).
    int32_t DataLogging = 0;
    int32_t DataLoggingMode = 0;
    std::string DataLoggingPath;

    // Continuous sweeping starts once the main window is shown.
    bool ContinuousAtStart = false;

    // The start-up: the program's version ("%d.%d.%d.%d"); the parameters of the command line
    // (after the program's name); the first of them is a data file to load when the main window
    // is first activated. StartingUp is the start-up's "in progress" flag.
    std::string ProgramVersion;
    std::vector<std::string> CommandLineParams;
    bool LoadCommandLineFile = true;
    // The main window is closing: handlers that would act on it leave it alone.
    bool Closing = false;
    // The settings to reset when the program ends (a preset: 1 display, 2 hardware, 3
    // multipliers, 255 all; 0 none).
    int32_t PresetKind = 0;
    // The operation mode to return to when the built-in family is selected again, kept while
    // another family is selected.
    int32_t ReturnOperationMode = OperationModeNetworkAnalyzer;

    void Reset() { *this = TAppState{}; }

    // The installation's identifier, created and kept by the start-up; byte order as in the
    // text form (RFC 4122), all zero until the start-up provides it.
    std::array<uint8_t, 16> InstallationGUID{};

    uint8_t MixerOn = 0;  // "MixerOn=": the user's sound-mixer option

    // Clock-multiplier table files to replace by the built-in tables at the next loading, one bit
    // per file in the order of MultiplierFileNames (bit 2 "QUIB3A.mul").
    int32_t MultiplierUpdateMask = 0;

    // Audio capture settings of the hardware setup.
    int32_t NominalSampleRate = 48000;     // Hz, the rate of the current operating mode
    double NormBufferSize = 0.0625;        // "NormBufferSize=": seconds of one capture buffer
    int32_t CaptureBufferSamples = 3000;   // frames per capture buffer in use (a multiple of 8);
                                           // the capture and the analysis call it SamplesPerBuffer
    int32_t AudioBuffers = 22;             // "AudioBuffers=": buffers in each capture ring
    int32_t Resolution = 16;               // "Resolution=": bits per sample of the main device
    int32_t AuxResolution = 16;            // "AuxResolution=": the same of the auxiliary device
    bool AuxAudioAvailable = false;        // "AuxAudioAvailable=": the auxiliary device is in use

    // The main window's message handle (platform/Messages.h), 0 while it does not exist: where
    // the capture threads report audio errors, whoever receives their buffers.
    uint32_t MainWindowHandle = 0;

    // The settings of the shell and the hardware setup kept in the settings files.
    int32_t SetUpPanel = 2;            // "SetUpPanel=": the page the hardware setup opens on
    bool NoAutoState = false;          // "NoAutoState=": no state autosave before the setup opens
    bool AutoCheckSoft = true;         // "AutoCheckSoft=": look for a newer version at start
    bool ShowCalWarning = true;        // "ShowCalWarning="
    bool EnableReset = false;          // "EnableReset=": the power-cycle and DDS reset commands are offered
    bool SelectIsMute = false;         // "SelectIsMute=": the mixer's select control is a mute
    // The nominal sample rates of the analyzer modes and of the spectrum analyzer, and the
    // measured factors of the main and auxiliary device ("QUIB_SampleRate=", "SA_SampleRate=",
    // "FrameRateFactor=", "AuxFrameRateFactor="); the rate has not been calibrated
    // ("SampleRateCalibrated=" written as its negation).
    int32_t QUIBSampleRate = 48000;
    int32_t SASampleRate = 48000;
    double FrameRateFactor = 1;
    double AuxFrameRateFactor = 1;
    bool SampleRateUncalibrated = true;
    // The auxiliary audio channel ("AuxAudio="; its keys are kept while it is on), its codec
    // ("AuxCodecAvailable="), the codec check options ("EvalAllCodecs=",
    // "AutoCheckAudioOnProgramStart=").
    bool AuxAudio = true;
    bool AuxCodecAvailable = false;
    int32_t EvalAllCodecs = 0;
    bool AutoCheckAudioOnProgramStart = false;

    // The second analyzer family is offered: "QF6T.ini" or its library lies in the program folder.
    bool SecondFamilyOption = false;
    // An instrument chosen from the Instrument menu during this run stands against the
    // instrument settings file's "QUIB=" once; the reader clears it.
    bool KeepInstrumentOnce = false;
    // The instrument settings file was missing at start: the first start of the program.
    bool FirstStart = false;
    // The first start's overclocking consent asks model 3 for the automatic premultiplier once.
    bool DefaultPremultRequest = false;
    // Where the debug report of the About window is mailed: the maker's address, a setting of
    // the deployment.
    std::string MakerEmail = "debug@qx7mrl.example";

    // The hardware setup: the buffer length as edited (frames; "NormBufferSize=" keeps it as a
    // duration), the parallel-port RF level bits or-ed into the control byte (0 low, 32 high).
    int32_t BufferSamples = 3000;
    int32_t RFLevel = 0;
    // Stored settings are being applied (an instrument state loads): handlers neither discard
    // calibrations nor warn. An instrument profile loads: the overclock warning stays silent.
    bool SettingsLoading = false;
    bool ProfileLoading = false;
    // Flags of the hardware setup shared with other windows: a running USB test stops at its
    // next step; the USB test and a rescan of the bus run; the first creation restores the
    // saved page and bounds.
    bool SetupAbortRequested = false;
    bool USBTestRunning = false;
    bool USBRescanRunning = false;
    bool RestoreSetupPage = true;
    bool RestoreSetupBounds = true;
    // The audio auto-detection: the devices under test, the phase and the next device to record,
    // whether message boxes are shown.
    std::vector<TAutoDev> AutoDetectDevices;
    int32_t AutoDetectPhase = 0;
    int32_t AutoDetectIndex = 0;
    bool AutoDetectVerbose = false;
};

inline TAppState App;

}  // namespace quib
