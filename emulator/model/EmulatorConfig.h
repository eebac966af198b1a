// emulator/model/EmulatorConfig.h
#pragma once
#include <string>
#include <vector>

namespace quib {

// What the emulated analyzer is told by the file "emulator.ini" in the program folder: lines
// "Key=Value" (keys without regard to case, blanks around key and value ignored, lines starting
// with ";" or "#" are comments). A missing file, a missing key or a value that does not read
// keeps the default. The emulator reads the file when a program scans the bus or opens a
// device, and at every sweep start.
//
//   DUT=          open, short, load, thru, or a Touchstone file (.s1p/.s2p; relative to the
//                 program folder or absolute); default: the built-in demo two-port
//   ErrorBox=     typical (default) or none
//   NoiseDb=      noise level in dB relative to full scale (-300..0), or off; default -100
//   Speed=        realtime (default) or fast
//   SampleRate=   the codec's rate in Hz, one of the codec's 13 rates; default 48000
//   DropSync=     n: the audio of the next n sweeps is lost (no sync pulse); always; default 0
//   ForceOverload= 1: the measurement channel clips; default 0
//   Connected=    0 unplugs every analyzer, 1 (default) plugs them back in (a power-up)
//   Devices=      analyzers on the bus, 0..8, with serials 0001, 0002, ...; default 1
//   AuxCodec=     1: the analyzer has a second codec for the auxiliary receiver; default 0
//   AudioFifo=    a FIFO (relative to the program folder or absolute) that receives the main
//                 codec's audio in real time, for a sound server's pipe source; while it is
//                 set the codecs are not offered directly; default none
//   AudioFifoFormat= the FIFO's sample format: u8, s16le (default) or s24-32le
//   LPTDelay=     ms from a DDS update of the parallel-port instrument to its audio at the
//                 codec (the sound card's driver delay), 0..20; default 2.5
//   LPTClock=     Hz, the reference clock of that instrument's DDS pair; default 35900000
// The parallel port (the host reaches it through the library's quib_lpt_* functions):
//   LPTDevice=    what hangs on the port: builtin (the parallel-port analyzer, default), qf6t
//                 (the second family's board) or none (no port at that address)
//   LPTAddress=   the port's I/O base address in hexadecimal; default 378
//   LPTAccessUs=  microseconds one port access takes, 0..10; default 1
//   LPTDDS=       the DDS pair of the parallel-port analyzer: AD9850, AD9851 or AD9951 (default)
//   QF6TClock=    Hz, the second family's DDS clock; default 156250000
//   QF6TDetectors= the second family's detectors present, 0..3 (bit 0 detector 1); default 3
//   QF6TBox=      its test box: sparam (default) or rfiv
//   QF6THarmonics= none (default): its detectors answer the fundamental alone; all: harmonics
//                 2..7 as well, each weighted 1/h
//   QF6TUSB=      its USB interface: ready (default), noinstance, nofirmware, off
// Faults for tests (each counts its transfers from the moment its value changes):
//   FailRequest=  r or r@n: every transfer of vendor request r fails, or only its n-th
//   EchoFault=    value, index or both, optionally @n: the echo request answers that pair
//                 wrong, in every round or only in the n-th
//   FlashFault=   n: the n-th flash block write stores one byte wrong (only a verify sees it)
//   CodecFormat=  stereo (default); mono: the codecs report a mono recording format, as a
//                 device set up wrongly on the desktop does; silent: their recordings hold
//                 nothing but zeros
//   QF6TFault=    silent@n or error@n: the n-th conversion of the second family's USB interface
//                 never finishes, or answers with the error status; none (default)
enum class TDutKind { Demo, Open, Short, Load, Thru, File };
enum class TErrorBoxKind { Typical, None };
enum class TEmulatorSpeed { Realtime, Fast };
enum class TEchoFaultKind { None, Value, Index, Both };
enum class TFifoFormat { U8, S16LE, S24In32LE };
enum class TCodecFormatKind { Stereo, Mono, Silent };
enum class TLptDeviceKind { BuiltIn, QF6T, None };
enum class TLptDdsType { AD9850, AD9851, AD9951 };
enum class TQF6TBoxKind { SParameter, RFIV };
enum class TQF6TUsbState { Ready, NoInstance, NoFirmware, Off };
enum class TQF6TFaultKind { None, Silent, Error };

constexpr int DropSyncAlways = -1;
constexpr int MaxEmulatedDevices = 8;

struct TEmulatorConfig {
    TDutKind Dut = TDutKind::Demo;
    std::string DutFile;  // absolute path when Dut is File
    TErrorBoxKind ErrorBox = TErrorBoxKind::Typical;
    bool NoiseOff = false;
    double NoiseDb = -100;
    TEmulatorSpeed Speed = TEmulatorSpeed::Realtime;
    int SampleRate = 48000;
    int DropSync = 0;  // sweeps without sync pulse, or DropSyncAlways
    bool ForceOverload = false;
    bool Connected = true;
    int Devices = 1;
    bool AuxCodec = false;
    std::string AudioFifo;  // absolute path, empty for none
    TFifoFormat AudioFifoFormat = TFifoFormat::S16LE;

    int FailRequest = -1;      // vendor request number, -1 none
    int FailRequestNth = 0;    // 0 every transfer
    TEchoFaultKind EchoFault = TEchoFaultKind::None;
    int EchoFaultNth = 0;      // 0 every echo
    int FlashFault = 0;        // n-th block write, 0 none
    TCodecFormatKind CodecFormat = TCodecFormatKind::Stereo;
    double LPTDelayMs = 2.5;
    double LPTClock = 35900000;
    TLptDeviceKind LPTDevice = TLptDeviceKind::BuiltIn;
    int LPTAddress = 0x378;
    int LPTAccessUs = 1;
    TLptDdsType LPTDDS = TLptDdsType::AD9951;
    double QF6TClock = 156250000;
    int QF6TDetectors = 3;
    TQF6TBoxKind QF6TBox = TQF6TBoxKind::SParameter;
    bool QF6THarmonics = false;
    TQF6TUsbState QF6TUSB = TQF6TUsbState::Ready;
    TQF6TFaultKind QF6TFault = TQF6TFaultKind::None;
    int QF6TFaultNth = 0;
    // The fault values as written, so a device restarts its counting only when one changes.
    std::string FailRequestText, EchoFaultText, FlashFaultText, QF6TFaultText;
};

// The keys in the order "show" lists them.
const std::vector<std::string>& EmulatorConfigKeys();

// Reads one "Key=Value" setting into config; false (config unchanged) for an unknown key or a
// value that does not read. folder resolves a relative DUT file name.
bool ApplyEmulatorSetting(TEmulatorConfig& config, const std::string& key, const std::string& value,
                          const std::string& folder);

// The settings of a file; defaults for a missing file. Relative DUT files are taken from the
// file's folder.
TEmulatorConfig ReadEmulatorConfig(const std::string& fileName);

// ProgramFolder() + "emulator.ini".
std::string EmulatorConfigFileName();

// The value text of a setting as the file would carry it ("short", "-100", "off", ...).
std::string EmulatorSettingText(const TEmulatorConfig& config, const std::string& key);

// Rewrites the file with Key=Value in place of the key's lines (appended when absent; an empty
// value removes the key), keeping every other line. Written to a temporary file and renamed,
// so a reader never sees half a file. False when the file cannot be written.
bool WriteEmulatorSetting(const std::string& fileName, const std::string& key, const std::string& value);

}  // namespace quib
