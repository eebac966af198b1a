// core/CoreState.h
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// One frequency band drawn into the rectangular diagram's background.
struct TFreqBand {
    double StartHz = 0;
    double StopHz = 0;
    bool Flag = false;  // drawn in the second band colour
};

// Program-wide state of the shared utilities (number texts, screen metrics, the debug log).
struct TCoreState {
    void Reset() { *this = TCoreState{}; }

    // Debug log. Call sites compare DebugLevel with their thresholds; below -99 nothing is
    // logged at all. DebugLogOn is True while "Debug.txt" is open for writing.
    int32_t DebugLevel = -100;
    bool DebugLogOn = false;
    int64_t DebugTimeBase = 0;            // counter reading the time column counts from
    int64_t PerfFrequency = 1000000000;   // counter ticks per second (the counter counts ns)
    std::array<uint8_t, 32768> FlashReadBuffer{};  // last flash or EEPROM image read

    // Bands of the rectangular diagram, read from a band file.
    std::vector<TFreqBand> BandList;

    // Pass phrases of the text cipher, Windows-1252 text. They are settings with these
    // defaults: a deployment may set its own, and each must equal the phrase used by the other
    // side (the reader of the enciphered debug dumps, the tool that enciphers the update
    // addresses).
    std::string DumpPassPhrase = "Speicherabbild f\xFCr die Diagnose \xA7 511";
    std::string UpdatePassPhrase =
        "Aktualisierungsdienst: Adressen & Dateinamen \xC4\xD6\xDC \xE4\xF6\xFC \xDF-Kennung 2";
};

inline TCoreState Core;

}  // namespace quib
