// state/CoreState.h
#pragma once
#include "state/SplineTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// One row of a clock-multiplier table.
struct TMultiplierEntry {
    double Frequency = 0;     // lower edge of the row as a multiple of DDS1Clock (a ratio, not Hz)
    int32_t LOMult = 0;       // multiplier of DDS 1
    int32_t RFMult = 0;       // multiplier of DDS 2
    double Premult = 0;       // premultiplier of the row
    int32_t PremultIndex = 0; // its index in PremultiplierTable (derived)
};
using TMultipliersAy = std::vector<TMultiplierEntry>;

// One frequency band drawn into the rectangular diagram's background.
struct TFreqBand {
    double StartHz = 0;
    double StopHz = 0;
    bool Flag = false;  // drawn in the second band colour
};

// One entry of the main window's links menu.
struct TLink {
    std::string Caption;
    std::string URL;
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

    // Display units of the label texts.
    int32_t cUnit = 2;               // "cUnit=": frequency unit 0 Hz, 1 kHz, 2 MHz, 3 GHz
    int32_t fUnit = 2;               // "fUnit=": the same for the start and stop frequencies and data files
    int32_t sUnit = 2;               // "sUnit=": the same for the span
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

    // Settings of the two DDS generators: DDS 1 drives the LO, DDS 2 the stimulus (RF).
    double DDS1Freq = 1000;          // Hz, output frequency to program
    double DDS2Freq = 1000;
    int32_t DDS1FU = 1;              // frequency unit factor of the stored frequency
    int32_t DDS2FU = 1;
    uint8_t DDS1ControlBits = 0;     // AD9850/AD9851 control byte sent after the tuning word
    uint8_t DDS2ControlBits = 0;
    double DDS1Clock = 35900000;     // Hz, reference clocks
    double DDS2Clock = 35900000;
    uint8_t DDS1Type = 2;            // 0 AD9850, 1 AD9851, 2 AD9951
    uint8_t DDS2Type = 2;
    int32_t DDS1Mult = 9;            // reference clock multipliers
    int32_t DDS2Mult = 10;
    bool DDS1XOut = false;           // crystal output pin of an AD9951 enabled
    bool DDS2XOut = false;
    int32_t DDS1Amp = 16383;         // 14-bit amplitude codes, 16383 full scale (LO)
    int32_t DDS2Amp = 16383;         // (transmit)
    bool DDS1Off = false;            // the DDS is switched off: programmed as 0 Hz
    bool DDS2Off = false;
    double DDS1Output = 0;           // Hz actually programmed by the last programming routine
    double DDS2Output = 0;

    // Clock premultiplier of the USB models: index 9 is "external" (no premultiplication),
    // index 10 stands for the automatic premultiplier.
    double Premultiplier = 3;
    int32_t PremultiplierIndex = 1;
    std::array<double, 11> PremultiplierTable{2, 3, 3.125, 4, 5, 5.3125, 6, 6.25, 8, 1, 1};
    bool AutoPremultiplier = false;
    double EffectiveClock = 0;       // DDS2Clock * Premultiplier * DDS2Mult, the RF DDS clock

    // LO = p0 F + p1 + p2 IF, RF = p3 F + p4 + p5 IF, p6 = p0 / p3, p7 the LO-to-RF offset as a
    // 32-bit tuning word of the RF DDS clock.
    std::array<double, 8> FrequencyPlan{1, 0, 1, 1, 0, 0, 1, 0};
    std::array<double, 8> OffsetPlan{1, 0, 1, 1, 0, 0, 0, 0};  // the user's plan of offset sweeps
    int32_t LOInjection = 1;         // +1 or -1, the side of the LO

    // Clock-multiplier tables: the one in use and the four stored ones, in the order of
    // MultiplierFileNames (core/FrequencyPlan.h).
    TMultipliersAy ActiveMultipliers;
    std::array<TMultipliersAy, 4> StoredMultipliers;

    // Parallel-port DDS hardware.
    int32_t LPTAddress = 0x378;      // I/O base address of the port
    uint8_t ControlByte = 0;         // shadow of the last byte written to the port
    uint8_t ControlByteRest = 0;     // resting state of the port byte with its switch bits
    int64_t LastDDSUpdate = 0;       // performance counter at the last update pulse

    // The run-time's random generator: its seed, and whether it was seeded from the clock yet.
    uint32_t RandSeed = 0;
    bool RandSeeded = false;
    void Reset() { *this = TCoreState{}; }

    // The operating system: the product code of LogSystemInformation (10, a current system, is
    // what Linux answers; it is also the value before the start-up stores it) and the old
    // systems' flag. The code page of the program's texts (GetCodePageInfo), always Windows-1252.
    uint8_t OSCode = 10;
    bool IsWin9xFlag = false;
    uint32_t AnsiCodePage = 1252;
    bool IsCodePage1252 = true;

    // The entries of the links menu (LoadLinks), and the four it shows without a links file:
    // settings of the deployment, which may give other addresses.
    std::vector<TLink> LinkList;
    std::vector<TLink> DefaultLinks = {
        {"QUIB Software Download Page", "https://www.tramwel.example/quib/download/"},
        {"QX7MRL", "https://www.qx7mrl.example/"},
        {"Tramwel", "https://www.tramwel.example/"},
        {"QUIB Newsgroup", "https://groups.tramwel.example/quib/"},
    };
    // The help document InitHelpSystem chose: 1 the HTML help, 2 the PDF help (0 was the
    // system's WinHelp, which Linux does not have), with the paths found.
    int32_t HelpMode = 0;
    std::string HelpViewerPath;
    std::string HelpPDFPath;
    // The user's help settings: 0 built-in help, 1 a viewer program, 2 the PDF help
    // ("HelpByExe="), the viewer ("HelpViewer=") and the PDF ("HelpPDF=").
    int32_t HelpByExe = 0;
    std::string HelpViewer = "viewhlp.exe";
    std::string HelpPDF;
};

inline TCoreState Core;

}  // namespace quib
