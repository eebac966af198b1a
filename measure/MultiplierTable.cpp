#include "measure/MultiplierTable.h"

#include "core/FileUtils.h"
#include "core/FrequencyPlan.h"
#include "core/MultiplierFiles.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "instrument/USBSweepLoad.h"
#include "instrument/UUSB.h"
#include "measure/FrequencyGrid.h"
#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

// The multipliers the DDS accept: 1 (no multiplication) and 4..20.
bool ValidMultiplier(int32_t m) { return m == 1 || (m >= 4 && m <= 20); }

bool Blank(const std::string& cell) { return cell.empty() || cell == " "; }

std::string NotAFloat(const std::string& token) { return "'" + token + "' is not a valid floating point value"; }

}  // namespace

bool MultiplierPremultColumns() {
    return Core.AutoPremultiplier && App.InstrumentType == BuiltInModel3;
}

double MultiplierBaseClock() {
    if (App.InstrumentType == BuiltInModel3 && !Core.AutoPremultiplier)
        return Core.DDS1Clock * Core.Premultiplier;
    return Core.DDS1Clock;
}

std::string MultiplierCaption() {
    const std::string clock = FloatToStr(std::nearbyint(Core.DDS1Clock * 1e-5) * 0.1);
    std::string caption = "Auto Clock Multiplier Settings: Base-Clock = ";
    if (App.InstrumentType == BuiltInModel3 && !Core.AutoPremultiplier)
        caption += FloatToStr(Core.Premultiplier) + " \xB7 ";
    return caption + clock + " MHz";
}

std::string StartFrequencyText(double frequency) {
    return FloatToStr(std::nearbyint(frequency * MultiplierBaseClock() / 1000) / 1000) + " MHz";
}

std::optional<std::string> MaxClockText(const TMultRow& row) {
    int32_t lo = 0, rf = 0;
    double premult = 0;
    if (!TryStrToInt(row[3], lo) || !TryStrToInt(row[4], rf) || !TryStrToFloat(row[5], premult)) return std::nullopt;
    return FloatToStr(std::max(lo, rf) * premult * Core.DDS2Clock / 1e6) + " MHz";
}

void FillMultiplierRows(const TMultipliersAy& table, TMultRows& rows) {
    const bool premult = MultiplierPremultColumns();
    for (TMultRow& row : rows) row = {};
    for (size_t k = 0; k + 1 < table.size() && k < rows.size(); ++k) {
        const TMultiplierEntry& e = table[k];
        TMultRow& row = rows[k];
        row[1] = StartFrequencyText(e.Frequency);
        row[2] = FloatToStr(e.Frequency);
        row[3] = IntToStr(e.LOMult);
        row[4] = IntToStr(e.RFMult);
        if (premult) {
            row[5] = FloatToStr(e.Premult);
            if (auto clock = MaxClockText(row)) row[6] = *clock;
        }
    }
}

bool ReadMultiplierList(const std::string& fileName, TMultRows& rows, std::string& error) {
    error.clear();
    TTextFile file;
    if (!OpenTextFile(file, fileName)) return false;
    const bool premult = MultiplierPremultColumns();
    size_t r = 0;
    for (; r < rows.size() && !file.Eof(); ++r) {
        std::string line = file.ReadLine();
        if (line.empty() && r > 0) break;
        std::string tokens[4];
        for (std::string& token : tokens) TakeToken(line, token);
        if (premult && tokens[3].empty()) {
            error = "Error: Multiplier list file is not suitable for the current mode!";
            break;
        }
        double frequency = 0, p = 0;
        if (!TryStrToFloat(tokens[0], frequency)) {
            error = NotAFloat(tokens[0]);
            break;
        }
        if (premult && !TryStrToFloat(tokens[3], p)) {
            error = NotAFloat(tokens[3]);
            break;
        }
        TMultRow& row = rows[r];
        row[1] = StartFrequencyText(frequency);
        row[2] = FloatToStr(frequency);
        row[3] = tokens[1];
        row[4] = tokens[2];
        if (premult) {
            row[5] = FloatToStr(p);
            if (auto clock = MaxClockText(row)) row[6] = *clock;
        }
    }
    for (; r < rows.size(); ++r)
        for (size_t c = 1; c <= 4; ++c) rows[r][c].clear();
    return true;
}

std::string MultiplierListText(const TMultRows& rows) {
    const bool premult = MultiplierPremultColumns();
    std::string text;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0 && rows[r][2].empty()) break;
        const TMultRow& row = rows[r];
        text += row[2] + " " + row[3] + " " + row[4] + " ";
        if (premult) text += row[5];
        text += LineEnd;
    }
    return text;
}

bool SaveMultiplierList(const std::string& fileName, const TMultRows& rows) {
    return WriteFileAtomically(fileName, MultiplierListText(rows));
}

TMultCheck CheckMultiplierRows(const TMultRows& rows, TMultipliersAy& table) {
    const bool premult = MultiplierPremultColumns();
    table.clear();
    const auto fail = [](size_t r, int32_t col) { return TMultCheck{false, static_cast<int32_t>(r) + 1, col}; };
    for (size_t r = 0; r < rows.size(); ++r) {
        const TMultRow& row = rows[r];
        TMultiplierEntry e;
        if (!TryStrToFloat(row[2], e.Frequency)) return fail(r, 2);
        if (r > 0 && !(e.Frequency > table.back().Frequency)) return fail(r, 2);
        if (!TryStrToInt(row[3], e.LOMult) || !ValidMultiplier(e.LOMult)) return fail(r, 3);
        if (!TryStrToInt(row[4], e.RFMult) || !ValidMultiplier(e.RFMult)) return fail(r, 4);
        if (premult) {
            if (!TryStrToFloat(row[5], e.Premult)) return fail(r, 5);
            e.PremultIndex = FindPremultiplierIndex(e.Premult);
            if (e.PremultIndex < 0) return fail(r, 5);
        }
        table.push_back(e);
        if (r + 1 >= rows.size() || Blank(rows[r + 1][2])) break;
    }
    return {};
}

bool ApplyMultiplierTable(TMultipliersAy table) {
    if (table.empty()) return false;
    const bool premult = MultiplierPremultColumns();
    TMultiplierEntry closing = table.back();
    closing.Frequency = 1e99;
    table.push_back(closing);
    table.front().Frequency = 0;
    TMultipliersAy& active = Core.ActiveMultipliers;
    active.resize(table.size());
    for (size_t k = 0; k < table.size(); ++k) {
        active[k].Frequency = table[k].Frequency;
        active[k].LOMult = table[k].LOMult;
        active[k].RFMult = table[k].RFMult;
        if (premult) {
            active[k].Premult = table[k].Premult;
            active[k].PremultIndex = table[k].PremultIndex;
        }
    }
    StoreMultiplierTable();
    return SaveMultiplierTableFiles();
}

bool RestoreDefaultMultiplierTable(std::string& fileName) {
    int index = 0;
    if (App.InstrumentType == BuiltInModel3) {
        if (Core.AutoPremultiplier)
            index = 2;
        else
            index = Core.Premultiplier > 1 ? 1 : 3;
    }
    const TMultipliersAy table = BuiltInMultipliers(index);
    CopyMultipliers(Core.StoredMultipliers[static_cast<size_t>(index)], table, static_cast<int>(table.size()) - 1);
    fileName = MultiplierFileNames[static_cast<size_t>(index)];
    return SaveMultipliersFile(fileName, Core.StoredMultipliers[static_cast<size_t>(index)]);
}

void ReloadSweepAfterMultiplierChange() {
    FillFrequencyGrid();
    if (App.ControlMode == ControlModeUSB && Instrument.USBDeviceOpen) {
        if (!App.StartingUp) BuildUSBSegments();
        try {
            StopUSBSweep();
            LoadUSBDevice();
            SendUSBIdleSegment();
            StopUSBSweep();
        } catch (const EUSBError&) {
            // The instrument went away meanwhile: the next sweep start finds it closed.
        }
    }
    Sweep.USBReloadNeeded = true;
    Display.RedrawRequested = true;
}

}  // namespace quib
