// The program-wide state of the instrument access and the value types it holds.
#pragma once
#include "state/AppCodes.h"
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The USB library's handle of an open device; only the library knows its inside.
struct usb_dev_handle;

namespace quib {

// One analyzer found on the USB buses.
struct TDevice {
    int32_t VendorID = 0;
    int32_t ProductID = 0;
    std::string Manufacturer;  // empty when it could not be read
    std::string Product;
    std::string SerialNumber;
    uint8_t DevNum = 0;        // the library's device number on its bus ("USB Port ID")
};
using TDevices = std::vector<TDevice>;

// The flash checksum that an intact flash of one firmware release reports.
struct TFirmwareChecksum {
    uint8_t Major = 0;
    uint8_t Minor = 0;
    int64_t Checksum = -1;  // -1: not known, the check is skipped for this release
};

using tbuffer = std::vector<uint8_t>;

// One segment of the USB analyzer's sweep table: PointCount points from Start to Stop, linear or
// logarithmic as the whole table is. Frequencies are RF frequencies in units of the sweep clock
// h (DDS2Clock, times Premultiplier unless the premultiplier is automatic).
struct TUSBSegment {
    int32_t PointCount = 0;
    int32_t MultLO = 0;      // clock multiplier of DDS 1 (LO)
    int32_t MultRF = 0;      // clock multiplier of DDS 2 (RF)
    double Start = 0;
    double Stop = 0;
    double Premult = 0;      // premultiplier of the segment (used with the automatic premultiplier)
    int32_t PremultIndex = 0;  // its index in Core.PremultiplierTable
};
using taSegBuf = std::vector<TUSBSegment>;

// Program-wide state of the instrument access: the USB device, power levels, the QF6T family
// and the instrument libraries.
// What the program takes from an instrument library's interface record (plugins/InstrumentDLL.h):
// a checked copy, texts as the library wrote them (Windows-1252).
struct TInstrumentDLLInfo {
    std::string Name;
    double FreqMin = 0;         // Hz
    double FreqMax = 0;
    uint8_t SweepControl = 0;   // 1: the sweep must lie in the range; 2: the library sets the range
    bool HasTransmission = false;
    bool HasReflection = false;
    bool PairedReadings = false;
    uint8_t DataMode = 0;       // layout of the delivered data: 0, 1, 2, 4, 9, 15
    bool AutoDirection = false;
    std::string Title;
    int32_t Port2Block = 0;     // DataMode 2: the blocks of the received and reference waves
    int32_t Port1Block = 0;
    int32_t ForwardRefBlock = 0;
    int32_t ReverseRefBlock = 0;
    int32_t Points = 0;         // the point count the library sets (SweepControl 2)
    int32_t DLLID = 0;
};

// One instrument library of the folder "dll_devices", as the scan found it.
struct T_VD_Devices {
    TInstrumentDLLInfo Info;    // what its information export answered
    std::string FileName;       // full path
    bool Listed = false;        // shown in the instrument list
};

// DLLSweepPosition while no library sweep is taken.
inline constexpr int32_t DLLSweepIdle = 2147483647;

struct TInstrumentState {
    // The USB library.
    bool LibUSBLoaded = false;       // the library is bound and its functions may be called
    bool LinuxWineDetected = false;  // the USB library runs through the LAN bridge client
    std::string LibUSBStatusText;    // the start-up's line on the binding, for the debug report

    // The open analyzer and the request layer. Every vendor request goes through USBBuffer, from
    // the GUI thread only.
    bool USBDeviceOpen = false;      // the analyzer is open and answering
    usb_dev_handle* USBHandle = nullptr;  // the library's handle while a device is open, else null
    std::array<uint8_t, 64> USBBuffer{};
    int32_t USBRequest = 0;          // request number of the last request
    int32_t USBValue = 0;            // wValue of the next request; the byte count after a checked one
    int32_t USBIndex = 0;            // wIndex of the next request
    // Performance-counter reading (ReadPerfCounter) before which the analyzer is given no request:
    // its supply settles after a power switch. 0: nothing to wait for.
    int64_t USBSettledAt = 0;
    int32_t SegmentCapacity = 39;    // highest segment slot number the instrument accepts
    int32_t USBSegmentMode = 0;      // 0 linear, 1 logarithmic segments in the instrument

    // The analyzers of the last search and the selected one; the selection is saved with the
    // settings ("QUIB_ID=", "QUIB_NO=", "QUIB_Serial=", "USBDEV_WEB=").
    TDevices USBDevices;
    int32_t SelectedDeviceIndex = 0;
    int32_t USBVendorID = 0x16C0;
    int32_t USBProductID = 0x05DC;
    // The manufacturer string of the instrument's USB firmware: its library maker's web host.
    std::string USBManufacturer = "quib-usb.example.net";
    std::string USBProduct = "QX7MRL-QUIB";
    uint8_t USBDevNum = 1;
    std::string USBSerial = "NONE";
    bool USBDeviceFound = false;     // the last initialisation opened the device
    bool USBTrafficBlocked = false;  // the firmware is marked not functional, or "BlockUSB=" is 1
    int32_t SerialStringAddress = 0; // flash address of the first serial-number character
    std::array<uint8_t, 2> FirmwareVersion{};  // major, minor ("Firmware=")
    int32_t PreviousInstrumentType = BuiltInModel0;  // App.InstrumentType before the last initialisation
    bool USBExtendedProtocol = false;  // floating-point IF and ratio words; clock, options read
    bool LaunchFirmwareWizard = false; // the main window shows the upgrade wizard when activated
    bool LPTDriverReady = false;       // the parallel port could be opened

    // Settings of the USB device access.
    bool USB_LockDisabled = true;    // "USB_LockDisabled=": do not claim the interface
    int32_t BlockUSB = 0;            // "BlockUSB=": 1 treats the firmware as not functional
    int32_t USB_EnergyMode = 2;      // "USB_EnergyMode=": 0 off, 1 on, 2 on while the program runs

    // Features of the opened instrument (feature byte, request 242).
    bool ModulationAvailable = false;
    bool ModulationMode3Available = false;
    bool ModulationExtrasAvailable = false;
    bool AutoPremultAvailable = false;
    uint8_t TemperatureSensor = 0;   // not 0: the instrument reports its temperature

    // Flash checksums of the firmware releases 5.17 to 5.22, as request 151 reports them for an
    // intact flash. The values belong to the firmware images the deployment ships; a release
    // whose value is not known is not checked.
    std::array<TFirmwareChecksum, 5> FirmwareChecksums{
        {{5, 17, -1}, {5, 18, -1}, {5, 19, -1}, {5, 20, -1}, {5, 22, -1}}};

    // Firmware images and the upgrade wizard.
    tbuffer FlashImage;              // the image being loaded or flashed
    std::string FirmwareFolder;      // the wizard's folder of firmware files
    std::array<uint8_t, 2> WizardTarget{};  // the version the wizard offers (major, minor)

    // Maintenance readings.
    int32_t TemperatureRaw = 0;      // last raw reading of request 133
    uint8_t USBMinTimerMult = 30;    // the instrument's smallest timer prescaler
    double TemperatureOffset = -1e99;  // -1e99: no valid reading

    // The sweep as it is loaded into the USB analyzer: the segment table and the timing block.
    taSegBuf USBSegments;
    uint8_t USBTimerCount = 0;       // low 8 bits of Sweep.TimePerPointCount
    uint8_t USBGapPoints = 10;       // settling points the instrument inserts after every segment
    int32_t USBSegmentCount = 0;     // segments of the table (the timing block carries its low byte)
    uint8_t USBPrePoints = 0;        // points before the first measured one, set by the sweep start
    int32_t USBExtraEndPoints = 0;   // points appended after the last segment
    // Per point, the performance-counter ticks from the sweep start at which its samples begin,
    // and one more entry for the end of the last point.
    std::vector<int64_t> PointStartTicks;
    double AudioIFFrequency = 12000; // Hz, the audio IF sent in the offset word of request 67
    bool SyncFStart = false;         // "SyncFStart=": the sync word carries FStart, not 5 MHz

    // Power levels.
    double MaxTX_Power = -17;        // dBm at full scale
    bool ShowAttenuation = true;     // show the transmit setting as attenuation, not as level
    bool ShowLevel = true;           // show the level label in the main window
    // Stored transmit level codes 1..9 ("DDS2A<n>=" of the common settings), -1 empty; entry 0
    // is not used.
    std::array<int32_t, 10> TXLevelMemories{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    double TXLevelWheelStep = 0.1;   // dB per wheel step on the main window's level label (not saved)
    // Raised while the program itself moves level sliders or fills the signal generator's
    // controls: their change handlers then do nothing.
    bool FillingControls = false;
    // The power-level window's position and size ("FPW.L=", "FPW.T=", "FPW.W=", "FPW.H=").
    int32_t FPWLeft = 0;
    int32_t FPWTop = 0;
    int32_t FPWWidth = 640;
    int32_t FPWHeight = 480;

    // QF6T family.
    int32_t QF6TInterface = 0;       // 0 parallel port, otherwise the USB interface
    bool QF6TTestbox = false;        // an S-parameter or RF-IV test box is present
    bool QF6TTestBoxAuto = false;    // the test box is switched automatically
    bool QF6TRFIVMode = false;       // RF-IV test box
    int32_t QF6TAtten = -1;          // attenuator step 0..7 (10 dB each), -1 none
    uint8_t QF6TDetectorMask = 0;    // detectors found: bit 0 detector 1, bit 1 detector 2
    int32_t QF6TSBoxDelay = 100;     // "S-Box-Delay=": ms the test box needs to settle after a switch
    // The parallel-port driver: the shadow of the port's data register (the only record of it),
    // the last status byte read, the converter bits of a detector read and how many of them are
    // read per conversion, and the performance counter at the latest point start (the frequency
    // update of a pipelined read).
    uint8_t QF6TPortShadow = 0;
    uint8_t QF6TLastStatus = 0;
    int32_t QF6TADC1Acc = 0;
    int32_t QF6TADC2Acc = 0;
    uint8_t QF6TADCBits = 31;
    int64_t QF6TPointStartTicks = 0;
    // The USB interface: bound and ready, its instance (0 none) and its versions word.
    bool QF6TUSBReady = false;
    int32_t QF6TUSBInstance = 0;
    int32_t QF6TUSBVersions = 0;
    // Set by whoever starts a sweep: with both detectors present, store the transmission and the
    // reflection reading.
    bool QF6TSweepTransmission = true;
    bool QF6TSweepReflection = true;

    std::string DLLDevicePath;         // the selected instrument library's file
    // The instrument libraries of "dll_devices" in the order of their file names (bytes), so that
    // a stored InstrumentType keeps naming the same library; the names the user put on the
    // instrument list ("VD_count=", "VD<n>_activated="); a data-client library is among them.
    std::vector<T_VD_Devices> DLLDevices;
    int32_t DLLDeviceCount = 0;
    std::vector<std::string> ListedDLLNames;
    bool DataClientDLLFound = false;
    // The running library sweep: the next point to take (DLLSweepIdle when none runs), what the
    // library promised to deliver (mask bits as SweepMask) and the record as it stood at the start.
    int32_t DLLSweepPosition = DLLSweepIdle;
    int32_t DLLSweepResult = 0;
    bool DLLReflectionValid = false;
    bool DLLTransmissionValid = false;
    TInstrumentDLLInfo DLLSweepInfo;
    // The selected instrument library's test set, as its interface record reports it.
    bool DLLTestSetAvailable = false;  // the library measures both directions
    bool DLLTestSetAuto = false;       // and switches them itself
    bool DLLHasTransmission = false;   // it may measure S21 and S12
    bool DLLHasReflection = false;     // it may measure S11 and S22
    bool DLLPairedReadings = false;    // it measures reflection and transmission of a direction together

    // Audio capture. The capture threads themselves live in instrument/CaptureThread.h.
    bool CaptureMainRunning = false;     // the main capture thread was started and has not failed
    bool CaptureAuxRunning = false;      // the same for the auxiliary device
    bool MainCaptureStopPending = false; // the analysis asked to stop the main capture
    bool AuxCaptureStopPending = false;
    int32_t LastWaveError = 0;           // the last capture error code (TAudioError)
    bool CodecLoaded = false;            // the codec's level control is bound (LoadCodecDLL)
    int32_t PostProcessingMode = 0;      // "PostProcessing=": above 0 every logged sweep is post-processed

    // The capture devices of the instrument by name ("SoundDevice=", "AuxSoundDevice=": the
    // codec, and the same codec's second appearance for the auxiliary input) and the device
    // numbers the start-up found for them (positions in the audio layer's device list).
    std::string SoundDevice = "USB Audio CODEC ";
    std::string AuxSoundDevice = "USB Audio CODEC  (2)";
    int32_t MainDeviceID = 0;
    int32_t AuxDeviceID = 0;
    int32_t AudioDeviceIndex = 0;        // the main device's entry in MixerNames
    std::vector<std::string> MixerNames; // names of the sound mixers, with the mixer option on

    // The additional data of an instrument library: 8 blocks of NumPoints values, block b at
    // b * NumPoints + i, written by the library during its sweep.
    TComplexArray DLLData;

    // The instrument's kind as the main window's caption names it (" - QF6T - USB Mode", ...).
    std::string ModeCaptionSuffix;
    bool QF6TRedrawRequested = false;  // the QF6T sweep has new points to show

    // The selected instrument library, as its interface record describes it.
    bool AnalyzerDLLLoaded = false;
    std::string DLLDeviceName;
    double DLLFreqMin = 0;             // Hz, the library instrument's range
    double DLLFreqMax = 0;
    int32_t DLLSweepControl = 0;       // 1: the sweep must lie within the range; 2: the library sets the range
    bool DLLHasOpenSettings = false;   // the library has a settings dialog of its own
    // The status text of the library's record as it stood when the library posted message 1032.
    std::string InstrumentLibraryStatus;


    // The settings of the instrument libraries and the audio devices kept in the settings files.
    uint32_t DLLDeviceId = 0;          // the selected instrument library's identifier ("DLL_ID=")
    std::string PostDLL;               // "PostDLL=": the user's post-processing library
    bool FreqDLLLoaded = false;        // "FreqDLLLoaded=": the counter's library was loaded
    std::string FreqDLL;               // "FreqDLL=": its file
    // Recording source, destination and levels of the mixer, of the main and the auxiliary
    // device, and the codec's levels ("RecSource=" .. "CoreAuxLevel=", "AuxRec...=").
    std::string RecSource = "Mikrofon";
    std::string RecDest = "Capture";
    int32_t RecLevelLeft = 0;
    int32_t RecLevelRight = 0;
    int32_t CoreLevel = 100;
    int32_t CoreAuxLevel = 100;
    std::string AuxRecSource = "Mikrofon";
    std::string AuxRecDest = "Capture";
    int32_t AuxRecLevelLeft = 0;
    int32_t AuxRecLevelRight = 0;
    bool AuxSelectIsMute = false;

    // QF6T family settings of "QF6T.ini".
    int32_t QF6TLPTAdress = 0x378;     // "LPTAdress=": the port's base address
    double QF6TClock = 156.25;         // "Clock=": DDS clock
    // "ThruDetF=", "ThruDetB=": the detector (1 or 2) that measures the transmission forward and
    // reverse.
    std::array<int32_t, 2> QF6TThruDetector{2, 1};
    bool QF6TSBoxPolarity = true;      // "S-Box-Polarity="
    int32_t QF6TSwitchNum = 1;         // "qf6t_SwitchNum="
    int32_t QF6TOpMode = 0;            // "OpMode=": stored and read back only
    int32_t QF6TAverage = 1;           // "Average=": ADC averaging
    uint8_t QF6TADCRate = 1;           // "ADC_Rate=": the converters' rate setting 1..10
    int32_t QF6TDUTSettling = 1;       // "DUT_Settling=": ms after a frequency change, 0..255
    int32_t QF6TFFT = 1;               // "qf6t_FFT=": 0 two phase steps (0, 90 degrees), n: 2^(n+1)
    int32_t QF6THarmonic = 1;          // "harmonic=": the harmonic evaluated across the phase steps
    uint8_t ExpADCs = 3;               // "ExpADCs=": the detectors expected, bits as QF6TDetectorMask
    double QF6TMinTime = 0;            // "VNA_MinTime=": minimum time per point, ms
    int32_t QF6TAltSwitch = 0;         // "AltSwitch="

    void Reset() { *this = TInstrumentState{}; }
};

inline TInstrumentState Instrument;

}  // namespace quib
