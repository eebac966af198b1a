// tools/CrystalBatch.cpp
#include "tools/CrystalBatch.h"

#include "core/DecimalSeparator.h"
#include "core/FrequencyPlan.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "measure/SweepControl.h"
#include "state/AppCodes.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"
#include "state/SweepRequesters.h"
#include "state/SweepState.h"

#include <cmath>

namespace quib {

// Turns fitted crystals into rows of text, converts the batch list to and from its file form, and
// starts the sweep that measures a crystal. BatchResultRow rounds the numbers of a fit into cells,
// FormatBatchList joins the cells with the locale's decimal separator, and ParseBatchList undoes
// this, so BatchRowModel can rebuild a model from a new row or a loaded one. The header,
// BatchResultRow and BatchRowModel share the column positions and must change together.
// StartCrystalSweep is independent of the list and works through the global Sweep, Core and App
// state.
const TBatchRow& BatchHeader() {
    static const TBatchRow header{"#",       "f / Hz",  "Q",       "L / H",   "C / F",
                                  "R / Ohm", "C0 / F",  "figure of merit", "F1 / Hz", "F2 / Hz",
                                  "F3 / Hz", "F4 / Hz", "F5 / Hz", "F6 / Hz", "t / s"};
    return header;
}

std::string NextBatchNumber(int32_t row, const std::string& numberAbove) {
    int32_t above = 0;
    if (row < 2 || !TryStrToInt(numberAbove, above)) return "1";
    // Widened to 64 bits before adding, so 2147483647 above gives "2147483648" instead of
    // overflowing.
    return IntToStr(int64_t(above) + 1);
}

TBatchRow BatchResultRow(const TCrystalAnalyzer& fit, double merit, const std::string& number, double seconds) {
    TBatchRow row;
    row[0] = number;
    // F is kept to 0.001 Hz; Q below becomes a whole number and R keeps two decimals.
    row[1] = FloatToStr(std::round(fit.F * 1000) / 1000);
    row[2] = FloatToStr(std::round(fit.X / fit.R));
    row[3] = FloatToStr(TruncToSignificant(10, fit.L));
    row[4] = FloatToStr(TruncToSignificant(10, fit.C));
    row[5] = FloatToStr(std::round(fit.R * 100) / 100);
    row[6] = FloatToStr(TruncToSignificant(10, fit.C0));
    row[7] = FloatToStr(TruncToSignificant(3, merit));
    // Fr counts from 1, so Fr[1] lands in column 8 and Fr[6] in column 13, just before the
    // seconds.
    for (size_t k = 1; k <= 6; ++k) row[7 + k] = FloatToStr(fit.Fr[k]);
    row[14] = Format("%10.3f", {seconds});
    return row;
}

std::string FormatBatchList(const std::vector<TBatchRow>& rows) {
    std::string text;
    for (const TBatchRow& row : rows) {
        // The last cell gets its ";" too, so an empty row becomes exactly the fifteen ";" that
        // ParseBatchList skips.
        for (const std::string& cell : row) text += ToLocaleDecimal(cell) + ";";
        text += "\r\n";
    }
    return text;
}

std::vector<TBatchRow> ParseBatchList(const std::string& bytes) {
    std::vector<TBatchRow> rows;
    size_t start = 0;
    bool header = true;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            continue;
        }
        if (line == std::string(BatchColumns, ';')) continue;
        TBatchRow row;
        // A line with fewer cells leaves the remaining columns empty.
        for (size_t col = 0; col < row.size() && !line.empty(); ++col) {
            std::string cell;
            TakeParam(line, cell);
            row[col] = NormalizeDecimalPoint(cell);
        }
        rows.push_back(row);
    }
    return rows;
}

bool BatchRowModel(const TBatchRow& row, TBatchModel& model) {
    double q = 0;
    TBatchModel m;
    if (!TryStrToFloat(row[5], m.R) || !TryStrToFloat(row[6], m.C0) || !TryStrToFloat(row[1], m.F) ||
        !TryStrToFloat(row[2], q))
        return false;
    // The list has no X column, so X carries the rounding of Q and R: Q = 50000 and R = 20 give
    // 1000000 ohm. The caller's model is written only after all four cells have parsed.
    m.X = q * m.R;
    model = m;
    return true;
}

void StartCrystalSweep(int32_t source) {
    const bool reverse = Sweep.MeasDirection == 2;
    const bool transmission = source == CrystalSourceS21;
    Core.ControlByte = uint8_t((transmission ? Sweep.TransmissionControlBits : Sweep.ReflectionControlBits) +
                               App.RFLevel);
    if (App.InstrumentType >= BuiltInModelFirst && Sweep.DDSAutoMult && !Core.ActiveMultipliers.empty()) {
        Core.DDS1Mult = Core.ActiveMultipliers[0].LOMult;
        Core.DDS2Mult = Core.ActiveMultipliers[0].RFMult;
    }
    if (App.InstrumentType >= BuiltInModelFirst) SetS11S21Switch();
    // Bit 0: the sweep measures a transmission, bit 1 a reflection.
    Sweep.SweepKinds = transmission ? 1 : 2;
    // One bit per direction and kind: 1 forward reflection, 2 forward transmission, 4 reverse
    // reflection, 8 reverse transmission.
    Sweep.SweepMask = transmission ? (reverse ? 8 : 2) : (reverse ? 4 : 1);
    const bool rfiv = (App.InstrumentType >= BuiltInModelFirst && App.OperationMode == OperationModeRFIV) ||
                      (IsQF6TFamily(App.InstrumentType) && Instrument.QF6TRFIVMode);
    // 10 = 2 + 8, both transmission directions, replaces the choice above. The two copies below
    // must follow this line to get the final mask.
    if (rfiv) Sweep.SweepMask = 10;
    Sweep.SweepMaskAtStart = Sweep.SweepMask;
    Sweep.RemoteSweepMask = Sweep.SweepMask;
    Sweep.SeqState = 0;
    Sweep.SweepRequester = RequesterCrystalTool;
    if (IsUSBControl(App.ControlMode)) SetTestSetSwitches();
    MarkSweepRunning();
    // The crystal's sweep is a series of its own: a stop must find it running.
    Sweep.SweepIdle = false;
    InitSweep();
}

}  // namespace quib
