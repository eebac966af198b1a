// core/MultiplierFiles.cpp
#include "core/MultiplierFiles.h"

#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"

#include <sstream>

namespace quib {

namespace {

// A table row as the built-in tables list it: Frequency, LOMult, RFMult, Premult.
struct TBuiltInRow {
    double Frequency;
    int32_t LOMult, RFMult;
    double Premult;
};

// Premultiplier 3 throughout: for models 1 and 2 and for model 3 with a fixed premultiplier.
constexpr TBuiltInRow FixedPremultRows[] = {
    {0, 6, 5, 3}, {0.01, 10, 9, 3}, {3, 20, 19, 3}, {16, 10, 11, 3}, {17, 11, 13, 3},
    {18.5, 14, 13, 3}, {20, 15, 14, 3}, {21.5, 17, 15, 3}, {23, 17, 15, 3}, {25, 18, 17, 3},
    {27, 19, 18, 3}, {29, 20, 19, 3}, {36, 14, 15, 3}, {1e99, 20, 19, 3},
};

// Model 3 with the automatic premultiplier: every row brings its own premultiplier.
constexpr TBuiltInRow AutoPremultRows[] = {
    {0, 6, 5, 2}, {0.01, 5, 7, 8}, {3.925, 9, 7, 6.25},
    {6.016667, 11, 10, 5.3125}, {7.908333, 7, 9, 6.25}, {9.275, 10, 9, 6},
    {11.683333, 10, 11, 5.3125}, {15.758333, 18, 17, 3.125}, {18.383333, 10, 9, 6},
    {18.658333, 10, 11, 5.3125}, {21.058333, 20, 19, 3}, {23.491667, 18, 19, 3.125},
    {24.016667, 11, 10, 5.3125}, {25.216667, 11, 10, 5}, {27.175, 10, 9, 6},
    {29.375, 10, 11, 5.3125}, {31.566667, 20, 19, 3}, {32.858333, 18, 19, 3.125},
    {34.083333, 20, 19, 3}, {34.441667, 18, 19, 3.125}, {36.083333, 20, 19, 3},
    {38.091667, 10, 9, 6}, {40.675, 19, 18, 3.125}, {43.733333, 14, 15, 4},
    {43.766667, 19, 18, 3.125}, {45.291667, 14, 15, 4}, {45.333333, 19, 18, 3.125},
    {46.858333, 14, 15, 4}, {47.791667, 19, 18, 2}, {49.975, 11, 13, 3},
    {50.691667, 13, 11, 3.125}, {51.441667, 18, 17, 2}, {51.858333, 13, 11, 3},
    {52.166667, 13, 11, 3}, {52.291667, 10, 9, 4}, {53.266667, 13, 14, 3},
    {58.141667, 14, 15, 3}, {63.375, 17, 15, 3}, {64.191667, 13, 11, 4},
    {67.8, 17, 15, 3}, {68.808333, 17, 15, 3.125}, {70.216667, 10, 9, 5},
    {72.275, 10, 9, 5.3125}, {74.125, 14, 13, 4}, {75.091667, 19, 18, 3},
    {82.416667, 19, 20, 3}, {108.241667, 14, 15, 3}, {115.875, 14, 15, 3.125},
    {118.608333, 15, 17, 3}, {119.825, 15, 17, 3.125}, {120.308333, 15, 17, 3},
    {121.391667, 15, 17, 3.125}, {121.658333, 15, 17, 3}, {122.7, 15, 17, 3.125},
    {123.316667, 15, 17, 3}, {123.958333, 18, 17, 3}, {128.475, 18, 17, 3.125},
    {135.416667, 20, 19, 3}, {143.466667, 20, 19, 3.125}, {1e99, 20, 19, 3},
};

// More rows than the largest instrument memory can use; a longer file is not a table.
constexpr size_t MaxMultiplierRows = 4096;

template <size_t N>
TMultipliersAy MakeTable(const TBuiltInRow (&rows)[N]) {
    TMultipliersAy table;
    for (const TBuiltInRow& r : rows) table.push_back({r.Frequency, r.LOMult, r.RFMult, r.Premult, 0});
    TMultipliersAy derived;
    CopyMultipliers(derived, table, static_cast<int>(table.size()) - 1);
    return derived;
}

// Fills entry from the blank-separated fields of line; False when a field is not a number.
bool ParseRow(const std::string& line, TMultiplierEntry& entry) {
    std::istringstream fields(line);
    std::string field;
    for (int k = 0; k < 5 && fields >> field; ++k) {
        bool ok = true;
        switch (k) {
        case 0: ok = TryStrToFloat(field, entry.Frequency); break;
        case 1: ok = TryStrToInt(field, entry.LOMult); break;
        case 2: ok = TryStrToInt(field, entry.RFMult); break;
        case 3: ok = TryStrToFloat(field, entry.Premult); break;
        case 4: ok = TryStrToInt(field, entry.PremultIndex); break;
        }
        if (!ok) return false;
    }
    return true;
}

bool HasField(const std::string& line) { return line.find_first_not_of(" \t") != std::string::npos; }

}  // namespace

TMultipliersAy BuiltInMultipliers(int fileIndex) {
    return fileIndex == 2 ? MakeTable(AutoPremultRows) : MakeTable(FixedPremultRows);
}

bool LoadMultipliersFile(const std::string& fileName, TMultipliersAy& table) {
    table.clear();
    TTextFile file;
    if (!file.Open(ProgramFolder() + fileName)) return false;
    TMultipliersAy rows;
    while (!file.Eof()) {
        const std::string line = file.ReadLine();
        if (!HasField(line)) continue;  // an empty line (a trailing line end) is no row
        TMultiplierEntry entry;
        if (!ParseRow(line, entry) || rows.size() >= MaxMultiplierRows) return false;
        rows.push_back(entry);
    }
    if (file.Failed()) return false;
    if (rows.size() < 2) return true;
    TMultiplierEntry closing = rows.back();
    closing.Frequency = 1e99;
    rows.push_back(closing);
    rows[0].Frequency = 0;
    table = std::move(rows);
    return true;
}

void LoadMultiplierTableFiles() {
    int32_t& mask = App.MultiplierUpdateMask;
    if (mask != 0 && MessageBox("This software version offers updated clock multiplier tables.\n\r"
                                "Do you want to update them?",
                                "Announcement: (will only show once)", MB_OKCANCEL) != IDOK)
        mask = 0;
    for (int k = 0; k < 4; ++k) {
        TMultipliersAy& table = Core.StoredMultipliers[k];
        if (mask & (1 << k))
            table.clear();
        else
            LoadMultipliersFile(MultiplierFileNames[k], table);
        if (table.empty()) table = BuiltInMultipliers(k);
    }
    SelectMultiplierTable();
    mask = 0;
}

bool SaveMultiplierTableFiles() {
    bool ok = true;
    for (int k = 0; k < 4; ++k)
        ok = SaveMultipliersFile(MultiplierFileNames[k], Core.StoredMultipliers[k]) && ok;
    return ok;
}

}  // namespace quib
