// core/CoreState.h
#pragma once
#include "core/Splines.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// Size and drawing metrics of one marker symbol, shared with the drawing of the symbols.
struct TMarkerSymbolMetrics {
    int32_t Width = 8;      // pixels
    int32_t Height = 0;     // pixels; the marker-grid window sets it (symbol size plus the font height)
    int32_t PenWidth = 1;
    int32_t TextTop = -1;   // vertical text position inside the symbol
    int32_t FontSize = 8;   // points of the marker number
};

// One frequency band drawn into the rectangular diagram's background.
struct TFreqBand {
    double StartHz = 0;
    double StopHz = 0;
    bool Flag = false;  // drawn in the second band colour
};

// Program-wide state of the shared utilities (number texts, screen metrics, the debug log).
struct TCoreState {
    // The decimal separator of every number text of the program, and the user's locale one,
    // saved at start for texts that leave the program for the user.
    char FormatDecimalSeparator = '.';
    char LocaleDecimalSeparator = '.';

    // Clip range of ClipToPixel; the main window's layout raises PixelMax to its larger side + 100.
    int32_t PixelMin = -100;
    int32_t PixelMax = 10000;

    // Screen and marker-symbol scaling.
    int32_t ScreenDpi = 96;          // horizontal logical pixels per inch, measured at start
    int32_t MarkerDPI = 0;           // "MarkerDPI=": the user's choice; 0 or less: the screen's
    int32_t MarkerSymbolSize = 8;    // edge length of a marker symbol in pixels
    TMarkerSymbolMetrics MarkerSymbolMetrics;

    // Display units of the label texts.
    int32_t cUnit = 2;               // "cUnit=": frequency unit 0 Hz, 1 kHz, 2 MHz, 3 GHz
    int32_t TimeUnitIndex = 2;       // "TimeUnit=": 0 fs, 1 ps, 2 ns, 3 us, 4 ms, 5 s
    double ShorteningFactor = 0.66;  // "ShorteningFactor=": velocity factor for the distance readout
    double ShorteningFactorMultiplier = 1;  // "ShorteningFactorMultiplier="

    TSplines SplineTable;         // the program's spline models; expression name spline<k> is entry k
    std::string SplineErrorText;  // why the last spline build failed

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

    void Reset() { *this = TCoreState{}; }
};

inline TCoreState Core;

}  // namespace quib
