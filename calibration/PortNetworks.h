// calibration/PortNetworks.h
#pragma once
#include "scripting/parser/ComplexParser.h"
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The S-parameter networks of port-extension mode 3: two two-ports typed as complex
// expressions, A between the instrument's port 1 and the device, B between the device and the
// instrument's port 2, with ten shared sub-expressions that may carry aliases. The texts live in
// Calibration.NetworkExpressions (A21, A11, A12, A22, B21, B11, B12, B22, Sub1..Sub10) and
// Calibration.NetworkAliases (of Sub1..Sub10); expression k (1..18) is compiled into slot k - 1.

inline constexpr int32_t NetworkExpressionCount = 18;
inline constexpr int32_t NetworkSubCount = 10;
inline constexpr int32_t NetworkVariableCount = 38;
// The slots' names in error messages.
inline constexpr std::array<const char*, NetworkExpressionCount> NetworkSlotNames{
    "A21",  "A11",  "A12",  "A22",  "B21",  "B11",  "B12",  "B22",  "Sub1",
    "Sub2", "Sub3", "Sub4", "Sub5", "Sub6", "Sub7", "Sub8", "Sub9", "Sub10"};

inline constexpr const char* IllegalVariableNameText = "Illegal variable name";
inline constexpr const char* IllegalMultipleAliasText = "Illegal multiple use of alias name";
inline constexpr const char* IllegalAliasText = "Illegal alias";
inline constexpr const char* NoErrorsText = "no Errors";

// What a compilation of the 18 expressions leaves for the window's two error labels.
struct TNetworkCompileResult {
    int32_t Failed = 0;  // the first expression (1..18) that did not compile; 0 when all did
    std::string Error1;  // its slot name, ":  " and its text up to the error
    std::string Error2;  // the parser's message; "no Errors" when all compiled
};

// What an alias check found: Failed is false when every alias is fine; otherwise Focus is the
// alias row (1..10) that gets the focus, Highlight the row that is marked, Message the text.
struct TAliasCheck {
    bool Failed = false;
    int32_t Focus = 0;
    int32_t Highlight = 0;
    std::string Message;
};

// The parser of the networks with its 38 variables ("f", "w", "s", "Mem1".."Mem4",
// "mem5".."mem10", "plot1".."plot10", "sub1".."sub10", "s_open", "s_short", "s_load", "s_thru",
// "s_thrumatch") and 18 slots, and the argument vector it evaluates them with.
class TPortNetworks {
public:
    // Creates the parser with the aliases of Calibration.NetworkAliases.
    TPortNetworks();

    TComplexParser NetworkParser;
    TComplexArray NetworkVariables;

    // Compiles the 18 texts in order; the first failure stops.
    TNetworkCompileResult CompileExpressions();
    // Compiles, then evaluates the networks at every point into data spaces 89..96 (A21, A11,
    // A12, A22, B21, B11, B12, B22). Per point the ten sub-expressions are evaluated first, in
    // order, each into its variable at once, so a sub-expression sees those above it at this
    // point and those below it from the point before. A failed evaluation leaves its target as it
    // was. False, with the blocks unchanged, when an expression does not compile.
    bool EvaluateNetworks(TNetworkCompileResult& result);

    // Registers the aliases of Calibration.NetworkAliases with the parser in row order, as an
    // alias edit's change does: the first invalid name (1..10) stops it and is returned; 0 when
    // every row was registered.
    int32_t RegisterAliases();
    // The check before a compilation: no two aliases alike (blanks removed, case ignored), then
    // every alias a valid name that the parser accepts (each is registered on the way).
    TAliasCheck CheckAliases();

private:
    std::array<std::string, NetworkSubCount> Registered;  // the aliases the parser holds
    void SetVariables(int32_t point, const std::vector<int>& used);
};

// The expression templates of the network pages. Each rewrites Calibration.NetworkExpressions
// and NetworkAliases; with all element values 0 each gives ideal thrus.
void SetSeriesNetworkTemplate();
void SetPiNetworkTemplate();
void SetTeeNetworkTemplate();
// One port's network (PortB: B, else A) as an ideal thru.
void SetIdealThruTemplate(bool portB);
// One port's network from the memories: X11 Mem2, X21 Mem1, X12 Mem3, X22 Mem4, or with Upper
// Mem6, Mem5, Mem7, Mem8.
void SetMemoryNetworkTemplate(bool portB, bool upper);
// Every expression "1", then A11, A22, B11, B22 "0", every alias empty: ideal thrus on both ports.
void ClearNetworkExpressions();

// The sub-expression rows' commands (row K 1..10).
struct TSubClipboard {
    int32_t SubClipSource = 0;  // the row "cut..." took, 0 none
    std::string Alias;
    std::string Expression;
};
// "insert": only while row 10 has no alias; rows K..9 move down, row K becomes empty with "1".
bool InsertSubRow(int32_t k);
// "delete": rows K+1..10 move up, row 10 becomes empty with "1".
void DeleteSubRow(int32_t k);
// "cut...": the clipboard takes row K (the row itself changes only when pasted).
void CutSubRow(TSubClipboard& clip, int32_t k);
// "...paste": only onto a row without alias and with something cut; the source row becomes empty
// with "1" and the clipboard's source moves to K.
bool PasteSubRow(TSubClipboard& clip, int32_t k);
// "...swap": row K takes the clipboard, the source row takes what row K held.
bool SwapSubRow(TSubClipboard& clip, int32_t k);

}  // namespace quib
