// core/OSInfo.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// What the program knows about the operating system it runs on.
//
// The program's decisions were made for a classification of system versions (Core.OSCode):
// 0 Windows 95, 1 98, 2 Me, 3 NT 4.0, 4 2000, 5 XP, 6 Server 2003, 7 Vista, 8 7, 9 8, 10 a current
// system, 11 not recognised. On Linux the program always runs as a current system (10): the
// sound mixer works through the program's own audio layer whenever the user's mixer option is on,
// and none of the old systems' workarounds applies. The debug log reports the real system.
class TOSInfo {
public:
    static bool IsWin9x() { return false; }
    static bool IsWinNT() { return false; }
    static bool IsServer() { return ProductType() >= 3 && ProductType() <= 5; }
    static bool IsTablet() { return false; }
    static bool IsMediaCenter() { return false; }
    // The program is a 32-bit build on a 64-bit system.
    static bool IsWOW64();
    static uint8_t Product() { return 10; }
    // The patch level of the running kernel (the third number of its release).
    static int BuildNumber();
    static std::string ServicePack() { return {}; }
    static int ServicePackMajor() { return 0; }
    static int ServicePackMinor() { return 0; }
    // 0: not an NT system.
    static int ProductType() { return 0; }
    static std::string Edition() { return {}; }
};

// Classifies the system (the product code, which the main window keeps in Core.OSCode), sets
// Core.IsWin9xFlag and, when the debug log is open at level 0 or more, writes the system
// information block without time stamps. Returns the product code.
uint8_t LogSystemInformation();

// The lines of that block, as written.
std::string SystemInformationText();

// Version tests on Core.OSCode and App.MixerOn.
bool IsVistaOrLater();   // code 7 or above
bool IsPreVista();       // codes 0 .. 5
// Mixer controls hidden and unused: codes 7, 8, 9 and 11, or the mixer option off. Code 10
// has a usable mixer.
bool IsMixerInactive();
// The mixer is left alone when the window is activated: Vista or later (10 too), or the option off.
bool IsMixerBypassed();

// The single-byte code page of the program's texts, stored in Core.AnsiCodePage, with
// Core.IsCodePage1252. The program keeps its texts in Windows-1252 and converts them to Unicode
// where they meet the screen, so every sign of that code page (the micro sign among them) shows:
// the answer is always 1252.
uint32_t GetCodePageInfo();

}  // namespace quib
