// calibration/KitExport.cpp
#include "calibration/KitExport.h"

#include "calibration/CalKitModel.h"
#include "core/NumberFormat.h"
#include "state/SweepState.h"

#include <algorithm>

namespace quib {

namespace {

constexpr const char* Eol = "\r\n";
const std::string QuotedTrue = "\"True\"";

std::string Line(std::initializer_list<double> values) {
    std::string line;
    for (double v : values) {
        if (!line.empty()) line += ",";
        line += RealToStr23(v);
    }
    return line + Eol;
}

}  // namespace

std::string ExtractBaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string KitExportText(const std::string& fileName) {
    const size_t n = std::min(static_cast<size_t>(std::max(Sweep.NumPoints, 0)), Sweep.Frequencies.size());
    const auto mhz = [](size_t i) { return Sweep.Frequencies[i] * 1e-6; };
    std::string text = "\"" + ExtractBaseName(fileName) + "\"" + Eol;
    text += QuotedTrue + Eol + "0,0,0,0,0,0,0,0" + Eol + "0" + Eol + "0,0" + Eol + QuotedTrue + Eol;
    for (size_t i = 0; i < n; ++i) {
        TComplex load;
        GetLoadModel(static_cast<int32_t>(i), load);
        text += Line({mhz(i), load.Re, load.Im});
    }
    text += QuotedTrue + Eol;
    for (size_t i = 0; i < n; ++i) {
        TComplex t, r;
        GetThruModel(t, r, static_cast<int32_t>(i));
        text += Line({mhz(i), r.Re, r.Im, t.Re, t.Im, t.Re, t.Im, r.Re, r.Im});
    }
    text += QuotedTrue + Eol;
    for (size_t i = 0; i < n; ++i) {
        TComplex s;
        GetShortModel(static_cast<int32_t>(i), s);
        text += Line({mhz(i), s.Re, s.Im});
    }
    for (size_t i = 0; i < n; ++i) {
        TComplex o;
        GetOpenModel(static_cast<int32_t>(i), o);
        text += Line({mhz(i), o.Re, o.Im});
    }
    return text + "EOF" + Eol;
}

}  // namespace quib
