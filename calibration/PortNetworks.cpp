// calibration/PortNetworks.cpp
#include "calibration/PortNetworks.h"

#include "calibration/CalKitModel.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "scripting/parser/ExpressionEditor.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cstddef>
#include <numbers>
#include <vector>

namespace quib {

namespace {

// Argument positions of the variables.
constexpr int VarF = 0, VarW = 1, VarS = 2, VarMem1 = 3, VarMem5 = 7, VarPlot1 = 13, VarSub1 = 23,
              VarOpen = 33, VarShort = 34, VarLoad = 35, VarThru = 36, VarThruMatch = 37;
constexpr int32_t NetworkBlock = 89;  // A21; the seven others follow in slot order

size_t Points() {
    return static_cast<size_t>(std::max(Sweep.NumPoints, 0));
}

TComplex* Cell(int32_t block, size_t i) {
    const size_t n = Points();
    const size_t k = static_cast<size_t>(block) * n + i;
    if (i >= n || k >= Sweep.DataSpaces.size()) return nullptr;
    return &Sweep.DataSpaces[k];
}

TComplex BlockValue(int32_t block, size_t i) {
    const TComplex* z = Cell(block, i);
    return z ? *z : TComplex{0, 0};
}

std::string& Expression(int32_t k) {
    return Calibration.NetworkExpressions[static_cast<size_t>(k - 1)];
}
std::string& SubExpression(int32_t row) {
    return Expression(8 + row);
}
std::string& SubAlias(int32_t row) {
    return Calibration.NetworkAliases[static_cast<size_t>(row - 1)];
}

bool ValidRow(int32_t k) {
    return k >= 1 && k <= NetworkSubCount;
}

// An empty row: no alias, the expression "1" (assigned by character: GCC 12 warns falsely about
// a copy from the literal here).
void ClearRow(int32_t row) {
    SubAlias(row).clear();
    SubExpression(row).assign(1, '1');
}

// The templates are typed with "@" where the expression language multiplies with its middle dot.
std::string Dotted(std::string text) {
    std::replace(text.begin(), text.end(), '@', '\xB7');
    return text;
}

// Every expression "1" and every alias empty: where each template starts.
void ResetNetworkTexts() {
    Calibration.NetworkExpressions.fill("1");
    Calibration.NetworkAliases.fill("");
}

void SetSub(int32_t row, const std::string& alias, const std::string& text) {
    SubAlias(row) = alias;
    SubExpression(row) = Dotted(text);
}

// Network A (expressions 1..4) or B (5..8) from the texts of X21, X11, X12, X22.
void SetNetwork(bool portB, const std::string& x21, const std::string& x11, const std::string& x12,
                const std::string& x22) {
    const int32_t first = portB ? 5 : 1;
    Expression(first) = Dotted(x21);
    Expression(first + 1) = Dotted(x11);
    Expression(first + 2) = Dotted(x12);
    Expression(first + 3) = Dotted(x22);
}

}  // namespace

TPortNetworks::TPortNetworks() {
    for (const char* name : {"f", "w", "s", "Mem1", "Mem2", "Mem3", "Mem4"}) NetworkParser.AddVariable(name);
    for (int k = 5; k <= 10; ++k) NetworkParser.AddVariable("mem" + IntToStr(k));
    for (int k = 1; k <= 10; ++k) NetworkParser.AddVariable("plot" + IntToStr(k));
    for (int k = 1; k <= 10; ++k) NetworkParser.AddVariable("sub" + IntToStr(k));
    for (const char* name : {"s_open", "s_short", "s_load", "s_thru", "s_thrumatch"})
        NetworkParser.AddVariable(name);
    NetworkVariables.assign(NetworkVariableCount, TComplex{0, 0});
    NetworkParser.SetNumberOfFunctions(NetworkExpressionCount);
    for (int32_t k = 1; k <= NetworkSubCount; ++k) {
        NetworkParser.SetAlias("sub" + IntToStr(k), SubAlias(k));
        Registered[static_cast<size_t>(k - 1)] = SubAlias(k);
    }
}

TNetworkCompileResult TPortNetworks::CompileExpressions() {
    TNetworkCompileResult result;
    for (int32_t k = 1; k <= NetworkExpressionCount; ++k) {
        const std::string& text = Expression(k);
        NetworkParser.Expression = text;
        if (!NetworkParser.Compile(k - 1)) {
            const size_t n = static_cast<size_t>(std::max(NetworkParser.GetErrorPosition(), 0));
            result.Failed = k;
            result.Error1 =
                std::string(NetworkSlotNames[static_cast<size_t>(k - 1)]) + ":  " + text.substr(0, n);
            NetworkParser.GetErrorMessage(result.Error2);
            return result;
        }
    }
    result.Error2 = NoErrorsText;
    return result;
}

void TPortNetworks::SetVariables(int32_t point, const std::vector<int>& used) {
    const size_t i = static_cast<size_t>(point);
    const double f = i < Sweep.Frequencies.size() ? Sweep.Frequencies[i] : 0;
    const double w = 2 * std::numbers::pi * f;
    bool thruDone = false;
    for (int v : used) {
        TComplex& a = NetworkVariables[static_cast<size_t>(v)];
        if (v == VarF)
            a = {f, 0};
        else if (v == VarW)
            a = {w, 0};
        else if (v == VarS)
            a = {0, w};
        else if (v >= VarMem1 && v < VarMem5)
            a = BlockValue(4 + v - VarMem1, i);
        else if (v >= VarMem5 && v < VarPlot1)
            a = BlockValue(82 + v - VarMem5, i);
        else if (v >= VarPlot1 && v < VarSub1)
            a = BlockValue(23 + v - VarPlot1, i);
        else if (v == VarOpen)
            GetOpenModel(point, a);
        else if (v == VarShort)
            GetShortModel(point, a);
        else if (v == VarLoad)
            GetLoadModel(point, a);
        else if ((v == VarThru || v == VarThruMatch) && !thruDone) {
            GetThruModel(NetworkVariables[VarThru], NetworkVariables[VarThruMatch], point);
            thruDone = true;
        }
    }
}

bool TPortNetworks::EvaluateNetworks(TNetworkCompileResult& result) {
    // Aliases that came with a calibration file reach the parser before it compiles.
    for (int32_t k = 1; k <= NetworkSubCount; ++k) {
        const std::string& alias = SubAlias(k);
        std::string& held = Registered[static_cast<size_t>(k - 1)];
        if (alias != held && IsValidAliasName(alias) &&
            NetworkParser.SetAlias("sub" + IntToStr(k), alias) >= 0)
            held = alias;
    }
    result = CompileExpressions();
    if (result.Failed) return false;

    // Only the variables some expression reads are filled: a kit model costs its evaluation.
    std::vector<int> slots(NetworkExpressionCount);
    for (int k = 0; k < NetworkExpressionCount; ++k) slots[static_cast<size_t>(k)] = k;
    std::vector<int> used;
    NetworkParser.GetUsedVariables(slots, used);
    std::erase_if(used, [](int v) { return v >= VarSub1 && v < VarOpen; });

    const int32_t n = static_cast<int32_t>(Points());
    for (int32_t i = 0; i < n; ++i) {
        SetVariables(i, used);
        for (int32_t sub = 0; sub < NetworkSubCount; ++sub) {
            try {
                TComplex z;
                NetworkParser.Evaluate(8 + sub, NetworkVariables, z);
                NetworkVariables[static_cast<size_t>(VarSub1 + sub)] = z;
            } catch (const EParserError&) {
            }
        }
        for (int32_t slot = 0; slot < 8; ++slot) {
            try {
                TComplex z;
                NetworkParser.Evaluate(slot, NetworkVariables, z);
                if (TComplex* cell = Cell(NetworkBlock + slot, static_cast<size_t>(i))) *cell = z;
            } catch (const EParserError&) {
            }
        }
    }
    return true;
}

int32_t TPortNetworks::RegisterAliases() {
    for (int32_t k = 1; k <= NetworkSubCount; ++k) {
        const std::string& alias = SubAlias(k);
        if (!IsValidAliasName(alias)) return k;
        NetworkParser.SetAlias("Sub" + IntToStr(k), alias);
        Registered[static_cast<size_t>(k - 1)] = alias;
    }
    return 0;
}

TAliasCheck TPortNetworks::CheckAliases() {
    TAliasCheck check;
    for (int32_t k = 1; k <= NetworkSubCount; ++k) {
        const std::string a = RemoveBlanksUpper(SubAlias(k));
        if (a.empty()) continue;
        for (int32_t m = k + 1; m <= NetworkSubCount; ++m) {
            if (RemoveBlanksUpper(SubAlias(m)) != a) continue;
            return {true, m, k, IllegalMultipleAliasText};
        }
    }
    for (int32_t k = 1; k <= NetworkSubCount; ++k) {
        const std::string& alias = SubAlias(k);
        if (!IsValidAliasName(alias) || NetworkParser.SetAlias("Sub" + IntToStr(k), alias) < 0)
            return {true, k, k, IllegalAliasText};
        Registered[static_cast<size_t>(k - 1)] = alias;
    }
    return check;
}

void SetSeriesNetworkTemplate() {
    ResetNetworkTexts();
    SetSub(1, "zsa", "0");
    SetSub(2, "zsb", "0");
    SetNetwork(false, "100/(zsa+100)", "zsa/(zsa+100)", "100/(zsa+100)", "zsa/(zsa+100)");
    SetNetwork(true, "100/(zsb+100)", "zsb/(zsb+100)", "100/(zsb+100)", "zsb/(zsb+100)");
}

void SetPiNetworkTemplate() {
    ResetNetworkTexts();
    const char* names[6] = {"yp1a", "zsa", "yp2a", "yp1b", "zsb", "yp2b"};
    for (int32_t row = 1; row <= 6; ++row) SetSub(row, names[row - 1], "0");
    SetSub(7, "da", "50@yp1a@(50@yp2a@zsa + zsa + 50) + 50@yp2a@(zsa + 50) + zsa + 100");
    SetSub(8, "db", "50@yp1b@(50@yp2b@zsb + zsb + 50) + 50@yp2b@(zsb + 50) + zsb + 100");
    SetNetwork(false, "100/da", "(- 50@yp1a@(50@yp2a@zsa + zsa + 50) + 50@yp2a@(zsa - 50) + zsa)/da",
               "100/da", "(- 50@yp1a@(50@yp2a@zsa - zsa + 50) - 50@yp2a@(zsa + 50) + zsa)/da");
    SetNetwork(true, "100/db", "(- 50@yp1b@(50@yp2b@zsb + zsb + 50) + 50@yp2b@(zsb - 50) + zsb)/db", "100/db",
               "(- 50@yp1b@(50@yp2b@zsb - zsb + 50) - 50@yp2b@(zsb + 50) + zsb)/db");
}

void SetTeeNetworkTemplate() {
    ResetNetworkTexts();
    const char* names[6] = {"rs1a", "ypa", "rs2a", "rs1b", "ypb", "rs2b"};
    for (int32_t row = 1; row <= 6; ++row) SetSub(row, names[row - 1], "0");
    SetSub(7, "da", "rs1a@(rs2a@ypa + 50@ypa + 1) + rs2a@(50@ypa + 1) + 100@(25@ypa + 1)");
    SetSub(8, "db", "rs1b@(rs2b@ypb + 50@ypb + 1) + rs2b@(50@ypb + 1) + 100@(25@ypb + 1)");
    SetNetwork(false, "100/da", "(rs1a@(rs2a@ypa + 50@ypa + 1) + rs2a@(1 - 50@ypa) - 2500@ypa)/da", "100/da",
               "(rs1a@(rs2a@ypa - 50@ypa + 1) + rs2a@(50@ypa + 1) - 2500@ypa)/da");
    SetNetwork(true, "100/db", "(rs1b@(rs2b@ypb + 50@ypb + 1) + rs2b@(1 - 50@ypb) - 2500@ypb)/db", "100/db",
               "(rs1b@(rs2b@ypb - 50@ypb + 1) + rs2b@(50@ypb + 1) - 2500@ypb)/db");
}

void SetIdealThruTemplate(bool portB) {
    SetNetwork(portB, "1", "0", "1", "0");
}

void SetMemoryNetworkTemplate(bool portB, bool upper) {
    if (upper)
        SetNetwork(portB, "Mem5", "Mem6", "Mem7", "Mem8");
    else
        SetNetwork(portB, "Mem1", "Mem2", "Mem3", "Mem4");
}

void ClearNetworkExpressions() {
    ResetNetworkTexts();
    SetIdealThruTemplate(false);
    SetIdealThruTemplate(true);
}

bool InsertSubRow(int32_t k) {
    if (!ValidRow(k) || !RemoveBlanks(SubAlias(NetworkSubCount)).empty()) return false;
    for (int32_t row = NetworkSubCount; row > k; --row) {
        SubAlias(row) = SubAlias(row - 1);
        SubExpression(row) = SubExpression(row - 1);
    }
    ClearRow(k);
    return true;
}

void DeleteSubRow(int32_t k) {
    if (!ValidRow(k)) return;
    for (int32_t row = k; row < NetworkSubCount; ++row) {
        SubAlias(row) = SubAlias(row + 1);
        SubExpression(row) = SubExpression(row + 1);
    }
    ClearRow(NetworkSubCount);
}

void CutSubRow(TSubClipboard& clip, int32_t k) {
    if (!ValidRow(k)) return;
    clip.SubClipSource = k;
    clip.Alias = SubAlias(k);
    clip.Expression = SubExpression(k);
}

bool PasteSubRow(TSubClipboard& clip, int32_t k) {
    if (!ValidRow(k) || !ValidRow(clip.SubClipSource) || !SubAlias(k).empty()) return false;
    SubAlias(k) = clip.Alias;
    SubExpression(k) = clip.Expression;
    if (clip.SubClipSource != k) ClearRow(clip.SubClipSource);
    clip.SubClipSource = k;
    return true;
}

bool SwapSubRow(TSubClipboard& clip, int32_t k) {
    if (!ValidRow(k) || !ValidRow(clip.SubClipSource)) return false;
    const std::string alias = SubAlias(k), text = SubExpression(k);
    SubAlias(k) = clip.Alias;
    SubExpression(k) = clip.Expression;
    SubAlias(clip.SubClipSource) = alias;
    SubExpression(clip.SubClipSource) = text;
    clip.SubClipSource = k;
    return true;
}

}  // namespace quib
