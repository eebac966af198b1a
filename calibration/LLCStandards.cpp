// calibration/LLCStandards.cpp
#include "calibration/LLCStandards.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalKitModel.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"

namespace quib {

T_LLC_Pars NewLLCStandard(int32_t n) {
    T_LLC_Pars llc;
    llc.Name = "LLC " + IntToStr(n + 1);
    llc.ESR = "0";
    llc.CNom = 100e-12 * (n + 1);
    llc.InUse = true;
    SetLLCRecommendedRange(llc);
    return llc;
}

bool LLCNameAvailable(const std::string& name, int32_t k) {
    const auto& list = Calibration.LLCStandards;
    for (size_t j = 0; j < list.size(); ++j)
        if (static_cast<int32_t>(j) != k && list[j].Name == name) return false;
    return true;
}

void DeleteLLCStandardAt(int32_t k) {
    TCalibrationState& c = Calibration;
    if (k < 0 || static_cast<size_t>(k) >= c.LLCStandards.size()) return;
    const size_t count = c.LLCStandards.size();
    c.LLCStandards.erase(c.LLCStandards.begin() + k);
    for (size_t slot = 0; slot < 4; ++slot) {
        auto& readings = c.LLCMeasured[slot];
        for (size_t j = static_cast<size_t>(k); j + 1 < readings.size(); ++j) readings[j] = std::move(readings[j + 1]);
        readings.back().clear();
        // Bits 16 + j follow their readings: those above K move down by one, K's goes.
        for (uint32_t* word : {&c.CalStatus[slot], &c.MeasuredStandards[slot]}) {
            const uint32_t llc = *word >> 16;
            const uint32_t below = llc & ((1u << k) - 1);
            const uint32_t above = (llc >> (k + 1)) << k;
            *word = (*word & 0xFFFF) | ((below | above) << 16);
        }
    }
    int32_t& selected = c.SelectedLLCStandard;
    if (selected == k) selected = -1;
    else if (selected > k) --selected;
    // The parser slots 3 + j follow the list; the slot of the last one is not used any more.
    for (size_t j = 0; j + 1 < count; ++j)
        CompileLLCStandard(static_cast<int32_t>(j), c.LLCStandards[j].ESR, false, false);
}

std::string LLCDeletedText(int32_t k) { return "Standard LLC" + IntToStr(k + 1) + " deleted."; }

std::string LLCInfoText(const T_LLC_Pars& llc, const std::string& info) {
    if (llc.CMeas == 0) return "pF    " + info;
    TSIValue v;
    SplitSIPrefix(v, llc.CMeas);
    return "pF,  C meas = " + FormatSIValueSpaced(v, 3) + "F   " + info;
}

}  // namespace quib
