// display/diagrams/GridOptions.cpp
#include "display/diagrams/GridOptions.h"

#include "core/Analysis.h"
#include "core/LibraryFiles.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"

#include <algorithm>
#include <cmath>

namespace quib {

bool TryDivisionCount(const std::string& text, int32_t& value) {
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int32_t v = 0;
    if (!TryStrToInt(text, v) || v < 1 || v > 100) return false;
    value = v;
    return true;
}

double CircleCellValue(double vswr, int32_t circType) {
    switch (circType) {
    case 0: return RoundToSignificant(4, SWRToGamma(vswr));
    case 2: return RoundToSignificant(4, SWRToReturnLoss(vswr));
    default: return RoundToSignificant(4, vswr);
    }
}

const char* CircleColumnHeader(int32_t circType) {
    switch (circType) {
    case 0: return "|S|";
    case 2: return "RL/dB";
    default: return "VSWR 1:x";
    }
}

std::vector<double> CommitCircleColumn(const std::vector<std::string>& cells, int32_t column, int32_t circType,
                                       double& lastValue, bool& notANumber, bool& haveLast) {
    std::vector<double> values;
    for (const std::string& cell : cells) {
        const std::string text = RemoveBlanks(cell);
        if (text.empty()) break;
        double v = 0;
        if (TryStrToFloat(text, v)) {
            lastValue = v;
            haveLast = true;
        } else {
            notANumber = true;
            if (!haveLast) continue;
            v = lastValue;
        }
        if (column == 1 || column == 2) v = std::max(v, 1e-6);
        if (column == 3) {
            if (circType == 0) v = GammaToSWR(std::fabs(v));
            else if (circType == 2) v = ReturnLossToSWR(v);
            v = RoundToSignificant(4, v);
        }
        values.push_back(v);
    }
    return values;
}

double PictureWheelValue(double value, bool up, bool stopAtZero) {
    double v = std::round((up ? value + 0.1 : value - 0.1) * 1e5) / 1e5;
    if (!std::isfinite(v)) return value;
    if (v == 0) v = 0;  // no "-0" in the edit
    return stopAtZero ? std::max(v, 0.0) : v;
}

std::string PluginLoadText(int32_t result, const std::string& name) {
    switch (result) {
    case 0: return name + " loaded successfully.";
    case -2: return "Error: " + name + " incompatible, not loaded.";
    case LibraryRefused: return "Error: " + name + " could have been written by another user, not loaded.";
    case PluginOutsideFolders: return "Error: " + name + " is not in a plug-in folder, not loaded.";
    default: return "Error: " + name + " not found.";
    }
}

std::string DefaultExtOfFilter(const std::string& filter) {
    const size_t bar = filter.find('|');
    if (bar == std::string::npos) return {};
    std::string mask = filter.substr(bar + 1);
    mask = mask.substr(0, mask.find_first_of("|;"));
    if (mask.rfind("*.", 0) != 0 || mask.size() < 3 || mask.find('*', 2) != std::string::npos) return {};
    return mask.substr(2);
}

}  // namespace quib
