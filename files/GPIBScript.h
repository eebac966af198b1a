// files/GPIBScript.h
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// The GPIB import tool's command lists and settings file. A list line is either sent to the
// serial GPIB adapter (adapter commands such as "++ADDR 16" and instrument commands) or, when it
// starts with ">>", a command of the tool's own small language.

// A line as it is executed: leading blanks removed, cut at the first "//" and then at the first
// "/*", trailing blanks removed.
std::string PrepareGPIBLine(const std::string& line);

enum class TGPIBCommandKind {
    Empty,        // nothing to do
    Adapter,      // sent to the adapter with CR LF
    ClearImport,  // >>CLS
    ClearDebug,   // >>CLD
    Correct,      // >>CNN
    Import,       // >>I x
    Wait,         // >>W c x
    WaitNumber,   // >>WN c
    Start,        // >>START
    Stop,         // >>STOP
    Timeout,      // >>T x
    Delay,        // >>D x
    SyntaxError,  // any other >> word
};

struct TGPIBCommand {
    TGPIBCommandKind Kind = TGPIBCommandKind::Empty;
    std::string Text;          // the adapter line; the argument of >>I
    std::string Command;       // >>W, >>WN: the instrument command
    std::string Prefix;        // >>W: the answer's expected beginning
    int32_t Milliseconds = 0;  // >>T (at least 1), >>D
    bool NumberValid = false;  // >>T, >>D: the argument was a number
};

// The command of a prepared line (the command word compared in lower case, the arguments the
// rest of the line).
TGPIBCommand ParseGPIBLine(const std::string& preparedLine);

// An answer read as a number; -1 when it is none. Blanks and line-end characters around it
// do not count.
double GPIBAnswerNumber(const std::string& line);

// The received bytes cut into lines at "\n" (the "\n" dropped, a CR before it kept); Pending
// keeps what has no "\n" yet. At most MaxPendingBytes wait without one: an instrument that
// never ends a line cannot fill the memory, the bytes beyond make a line of their own.
inline constexpr size_t MaxGPIBPendingBytes = 1 << 20;
std::vector<std::string> TakeGPIBPackets(std::string& pending, std::string_view received);

// The syntax page's text, one entry per line.
const std::vector<std::string>& GPIBSyntaxLines();

// The initial command lists.
std::array<std::vector<std::string>, 3> DefaultGPIBCommandLists();

// "GPIB.ini" of the program folder: one value per line.
struct TGPIBSettings {
    std::string Port;
    std::array<int32_t, 5> PortCombos{-1, -1, -1, -1,
                                      -1};  // flow control, baud, data bits, stop bits, parity
    int32_t Left = 0, Top = 0, Height = 0, Width = 0;
    int32_t Page = 0;
    uint8_t FilterShow = 255;
    uint8_t FilterType = 255;
    std::array<std::vector<std::string>, 3> Lists = DefaultGPIBCommandLists();
    bool Debug = true;
};
// Most lines of one list the file may give; a larger count is refused.
inline constexpr int32_t MaxGPIBListLines = 10000;

// Reads the file's text into Settings value by value; a value that is malformed (no number where
// one belongs, a filter above 255, a list count outside 0 .. MaxGPIBListLines) or missing ends
// the reading there: the values read before it stay. False, with Error naming the line, for a
// malformed value; True when the text ended early or was read whole.
bool ParseGPIBSettings(std::string_view text, TGPIBSettings& settings, std::string* error = nullptr);
std::string GPIBSettingsText(const TGPIBSettings& settings);

}  // namespace quib
