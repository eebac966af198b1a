// emulator/model/EmulatedInstrument.h
#pragma once
#include "emulator/model/EmulatedDevice.h"
#include "emulator/model/EmulatorConfig.h"
#include "emulator/model/FirmwareImage.h"
#include "emulator/model/SweepProgram.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib {

// Identity of the emulated analyzer (a model 3 instrument with the newest firmware). The IDs
// are the ones the network bridge looks for; quib accepts the vendor and copies both from the
// device it selects.
constexpr uint16_t EmulatedVendorID = 0x20A0;
constexpr uint16_t EmulatedProductID = 0x4118;
inline const std::string EmulatedProduct = "QX7MRL-QUIB 3";
// The firmware's USB library reports its maker's web host name as manufacturer; quib's default
// for the manufacturer setting must equal this text.
inline const std::string EmulatedManufacturer = "quib-usb.example.net";
constexpr uint8_t EmulatedFirmwareMajor = 5;
constexpr uint8_t EmulatedFirmwareMinor = 22;

constexpr int EepromSize = 512;
constexpr int MaxFlashBlock = 128;          // the boot loader's write buffer
constexpr uint16_t FullLevel = 16383;       // generator output levels
constexpr double TemperatureStep = 0.0152587890625;  // degrees per raw step
constexpr uint16_t FactoryTemperatureOffset = 22282;  // 340 degrees: a fresh device reads true
constexpr uint32_t FactoryOptions = 0x00640013;       // test set, automatic, reference left, 100 ms
constexpr uint8_t ModulationStopped = 115;
// Test-set switches: detector 1 = transmission, direction 1 = forward.
constexpr uint8_t SwitchDetectorBit = 1;
constexpr uint8_t SwitchDirectionBit = 2;

// What the device is doing: nothing, a sweep (request 13 until its end) or a fixed frequency
// pair (request 4).
enum class TRunState { Idle, Sweep, CW };

// The signal generator's modulation settings, recorded as they come.
struct TModulationState {
    bool Running = false;
    uint16_t Mode = 0;
    uint16_t Frequency = 0;
    uint16_t AMAmplitude = 0;
    uint32_t AMDegree = 0;
    uint32_t FMDegree = 0;
    uint16_t StackLimit = 0;
    uint16_t Delay = 0;
    std::array<uint16_t, 3> CWPeriods{};
    uint16_t CWLow = 0;
};

// Everything the device forgets when it loses power.
struct TVolatileState {
    bool PowerOn = true;
    int PremultIndex = PremultiplierOff;
    bool AutoPremult = false;
    uint16_t TXLevel = FullLevel;
    uint16_t LOLevel = FullLevel;
    uint8_t DDSOffMask = 0;      // bit 0 RF off, bit 1 LO off
    uint8_t Switches = 2;        // bit 0 detector (1 transmission), bit 1 direction (1 forward)
    uint8_t SecondSwitches = 0;  // high byte of the last sweep start, recorded only
    uint8_t AuxSwitches = 0;
    TTimingBlock Timing;
    std::array<TSegmentSlot, SegmentSlotCount> Segments{};
    TFrequencyWords Words;
    uint32_t CWWordLO = 0;
    uint32_t CWWordRF = 0;
    uint8_t CWMultRF = 1;
    uint8_t CWMultLO = 1;
    TRunState Run = TRunState::Idle;
    int64_t RunStartNs = 0;       // clock time of the last sweep start
    int SweepStarts = 0;          // sweep starts since power-up (request 13)
    int Stops = 0;                // sweeps and fixed frequencies ended by a request
    bool SyncDropped = false;     // the running sweep's audio is lost (DropSync)
    int64_t PowerUpNs = 0;
    bool TemperatureOffsetValid = true;
    TModulationState Modulation;
};

// The analyzer: identity, memories, the running sweep and the one table of vendor requests it
// answers. Requests it does not know, OUT stages of the wrong length and out-of-range slots
// stall, as the firmware does; the host then counts the transfer as failed.
class TEmulatedInstrument : public TEmulatedDevice {
public:
    enum class TDirection { In, Out };
    using THandler = int (TEmulatedInstrument::*)(const TUsbSetup&, uint8_t*);
    struct TVendorRequest {
        uint8_t Request;
        TDirection Direction;
        int DataLength;  // bytes an OUT request must carry; -1 when any or checked by the handler
        THandler Handler;
        const char* Name;
    };
    static const std::vector<TVendorRequest>& VendorRequests();

    explicit TEmulatedInstrument(const std::string& serial = "0001");

    // The monotonic clock in nanoseconds the device timer and the temperature follow; tests
    // replace it to step time.
    std::function<int64_t()> Clock;

    // Power returns (first plug-in, replug): the volatile state starts afresh.
    void PowerUp();
    // Takes the fault switches of a new configuration; counting restarts for a changed one.
    void ApplyFaults(const TEmulatorConfig& config);
    // The configuration last applied.
    const TEmulatorConfig& Config() const { return Faults; }

    std::string Serial() const;  // the four characters of the serial descriptor in flash
    uint32_t Checksum() const { return FlashChecksum(Flash); }
    uint8_t FirmwareMajor() const { return Flash[VersionAddress + 1]; }
    uint8_t FirmwareMinor() const { return Flash[VersionAddress]; }

    // The sweep as loaded, decoded with the premultiplier in force now.
    TSweepPlan SweepPlan() const;
    // Idle, Sweep or CW at this moment (a sweep ends by itself after its last point).
    TRunState RunState() const;
    // Timer ticks (187.5 kHz) since the last sweep start.
    int64_t SweepTicks() const;
    // Hz of the LO or the RF DDS from the fixed tuning words (request 76) and multipliers
    // (request 4), with the premultiplier in force now.
    double FixedDDSFrequency(bool lo) const;
    // Degrees Celsius inside the instrument: warms from 25 towards 35 after power-up.
    double InstrumentTemperature() const;
    uint16_t RawTemperature() const;

    // Non-volatile memories (public so tests and the audio side can look inside).
    std::vector<uint8_t> Flash;
    std::vector<uint8_t> Eeprom;
    uint32_t Options = FactoryOptions;
    double StoredClock = DeviceReferenceClock;  // written by a clock calibration, data only
    uint16_t TemperatureOffsetRaw = FactoryTemperatureOffset;
    bool TemperatureResetPending = false;        // request 136: take the reading at power-up

    TVolatileState Live;

    // Vendor transfers that reached the device, per request number (failed ones included).
    std::array<int, 256> RequestCounts{};
    int UnhandledRequests = 0;
    TUsbSetup LastUnhandled;

    std::optional<std::vector<uint8_t>> StringDescriptor(uint8_t index) const override;

protected:
    int OtherRequest(const TUsbSetup& setup, uint8_t* data) override;

private:
    int64_t NowNs() const;
    void StopRunning() {
        Live.Run = TRunState::Idle;
        ++Live.Stops;
    }
    bool FaultFires(int& seen, int nth);

    // Identity and memories (InstrumentMemory.cpp).
    int FlashLayout(const TUsbSetup& setup, uint8_t* data);
    int WriteEeprom(const TUsbSetup& setup, uint8_t* data);
    int ReadEeprom(const TUsbSetup& setup, uint8_t* data);
    int WriteClock(const TUsbSetup& setup, uint8_t* data);
    int ReadClock(const TUsbSetup& setup, uint8_t* data);
    int WriteOptions(const TUsbSetup& setup, uint8_t* data);
    int ReadOptions(const TUsbSetup& setup, uint8_t* data);
    int ReadChecksum(const TUsbSetup& setup, uint8_t* data);
    int ReadFlash(const TUsbSetup& setup, uint8_t* data);
    int WriteFlash(const TUsbSetup& setup, uint8_t* data);
    int Echo(const TUsbSetup& setup, uint8_t* data);
    int ReadTestString(const TUsbSetup& setup, uint8_t* data);
    int ReadFeatures(const TUsbSetup& setup, uint8_t* data);
    int ReadMinTimerMult(const TUsbSetup& setup, uint8_t* data);
    int IdentifierAddress(const TUsbSetup& setup, uint8_t* data);
    int WriteIdentifier(const TUsbSetup& setup, uint8_t* data);
    int FirmwareVersion(const TUsbSetup& setup, uint8_t* data);

    // The sweep (InstrumentSweep.cpp).
    int IdleSegment(const TUsbSetup& setup, uint8_t* data);
    int LatchMultipliers(const TUsbSetup& setup, uint8_t* data);
    int StartSweep(const TUsbSetup& setup, uint8_t* data);
    int StopSweep(const TUsbSetup& setup, uint8_t* data);
    int ReadDDSWord(const TUsbSetup& setup, uint8_t* data);
    int ReadDDSMultiplier(const TUsbSetup& setup, uint8_t* data);
    int SegmentCapacity(const TUsbSetup& setup, uint8_t* data);
    int StoreTimingBlock(const TUsbSetup& setup, uint8_t* data);
    int StoreIFWord(const TUsbSetup& setup, uint8_t* data);
    int StoreIFPerMultiplier(const TUsbSetup& setup, uint8_t* data);
    int StoreOffsetIF(const TUsbSetup& setup, uint8_t* data);
    int StoreOffsetReference(const TUsbSetup& setup, uint8_t* data);
    int StoreRatioWord(const TUsbSetup& setup, uint8_t* data);
    int StoreSegment(const TUsbSetup& setup, uint8_t* data);
    int StoreSyncWord(const TUsbSetup& setup, uint8_t* data);
    int StoreCWWords(const TUsbSetup& setup, uint8_t* data);
    int StoreDDSOffMask(const TUsbSetup& setup, uint8_t* data);
    void CurrentRFWord(uint32_t& word, uint8_t& multiplier) const;

    // Power, switches, premultiplier, temperature, modulation (InstrumentControl.cpp).
    int SetLevels(const TUsbSetup& setup, uint8_t* data);
    int SetPower(const TUsbSetup& setup, uint8_t* data);
    int SetDetector(const TUsbSetup& setup, uint8_t* data);
    int SetDirection(const TUsbSetup& setup, uint8_t* data);
    int SetAuxSwitches(const TUsbSetup& setup, uint8_t* data);
    int HardReset(const TUsbSetup& setup, uint8_t* data);
    int SetPremultIndex(const TUsbSetup& setup, uint8_t* data);
    int ReadPremultIndex(const TUsbSetup& setup, uint8_t* data);
    int SetAutoPremult(const TUsbSetup& setup, uint8_t* data);
    int ReadTemperature(const TUsbSetup& setup, uint8_t* data);
    int ReadTemperatureOffset(const TUsbSetup& setup, uint8_t* data);
    int SetTemperatureOffset(const TUsbSetup& setup, uint8_t* data);
    int ResetTemperatureOffset(const TUsbSetup& setup, uint8_t* data);
    int StartModulation(const TUsbSetup& setup, uint8_t* data);
    int StopModulation(const TUsbSetup& setup, uint8_t* data);
    int SetModulationValue(const TUsbSetup& setup, uint8_t* data);

    // Fault switches and their counters.
    TEmulatorConfig Faults;
    int FailSeen = 0;
    int EchoSeen = 0;
    int FlashWritesSeen = 0;
    int SyncDropsSeen = 0;
};

// Bytes of a value, least significant first.
std::vector<uint8_t> LittleEndianBytes(uint64_t value, int bytes);

}  // namespace quib
