// emulator/model/QF6TBoard.h
#pragma once
#include "emulator/model/DeviceUnderTest.h"
#include "emulator/model/EmulatorConfig.h"
#include "emulator/model/ParallelDDS.h"
#include "emulator/model/QF6TDetectors.h"

#include <cstdint>
#include <memory>

namespace quib {

// The second family's board on a parallel port, as the port's registers see it.
//
// Data register: bit 0 RF data and the converters' serial input (their rate code), bit 1 LO
// data, bit 2 the word clock of both DDS, bit 3 their frequency update (FQ_UD), bit 4 their
// reset, bit 5 the converters' serial clock, bit 6 the select of converter 1, bit 7 that of
// converter 2 (both active low). Every write is compared with the one before; the edges of one
// write act in the order selects, serial clock, FQ_UD, word clock (so a release that goes out
// with a DDS write starts its conversion with the setting latched before).
//
// The converters: a falling select selects one (its bit counter restarts); while selected each
// rising clock takes a rate-code bit (the first five) and each falling clock moves its output on
// by one bit; a rising select deselects it, and when it had been ready at its selection or saw a
// clock since, a conversion starts then with the DDS setting and test-box position of that
// moment and ends after the conversion time of the rate code last received. Status register:
// 0x5F with bit 7 the output line of converter 1 and bit 5 the inverted line of converter 2. A
// line reads 1 while its converter is deselected, absent or converting; a selected, ready one
// puts bit 31 - f of its word on it (f the falling clocks since its selection; bit 31 is the
// end-of-conversion flag, 0), and 1 beyond bit 0.
//
// Control register: the test box, bit 0 = 1 forward (forward until the first write).
//
// Both DDS power up in parallel mode (the host always initialises them), the converters converting
// for 300 ms from the board's first access.
class TQF6TBoard {
public:
    TQF6TBoard() = default;

    void WriteData(uint8_t value, int64_t nowNs, const TEmulatorConfig& config, const TDeviceUnderTest& dut);
    void WriteControl(uint8_t value) { Forward = (value & 1) != 0; }
    uint8_t ReadStatus(int64_t nowNs, const TEmulatorConfig& config);

    // For tests: the latched tuning words and control bytes of the LO (0) and RF (1) chip, a
    // converter's word as its next read would show it, and the conversions started so far.
    uint32_t LatchedWord(int lane) const { return (lane == 0 ? LO : RF).Word(); }
    uint8_t LatchedControl(int lane) const { return (lane == 0 ? LO : RF).Control(); }
    uint32_t ConverterWord(int detector) const { return Adcs[detector == 2 ? 1 : 0].Word; }
    int Conversions() const { return ConversionCount; }
    bool BoxForward() const { return Forward; }

private:
    struct TAdc {
        bool Selected = false;
        bool ClockHigh = false;
        bool ReadyAtSelect = false;
        bool ClockedWhileSelected = false;
        int Rising = 0;     // rising clocks since the selection
        int Falling = 0;    // falling clocks since the selection
        uint8_t Code[5] = {0, 0, 0, 0, 1};  // the rate code last received (setting 1)
        uint8_t Incoming[5] = {0, 0, 0, 0, 0};
        int64_t DueNs = 0;  // the running conversion ends then
        uint32_t Word = uint32_t(1) << 29;
        uint32_t PendingWord = uint32_t(1) << 29;
    };

    void PowerUp(int64_t nowNs);
    // Ends a conversion that is due.
    void Settle(TAdc& adc, int64_t nowNs);
    bool Converting(const TAdc& adc, int64_t nowNs) const { return nowNs < adc.DueNs; }
    bool Present(int index, const TEmulatorConfig& config) const { return (config.QF6TDetectors >> index) & 1; }
    void StartConversion(int index, int64_t nowNs, const TEmulatorConfig& config, const TDeviceUnderTest& dut);
    int OutputLine(int index, int64_t nowNs, const TEmulatorConfig& config);

    bool Powered = false;
    uint8_t Last = 0xC0;  // both converters deselected
    bool Forward = true;
    TSerialDDSLane LO{false}, RF{false};
    TAdc Adcs[2];
    TQF6TNoise Noise;
    int ConversionCount = 0;
};

}  // namespace quib
