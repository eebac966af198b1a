// calibration/SlidingLoad.cpp
#include "calibration/SlidingLoad.h"

#include "calibration/CalibrationView.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/OnePortTerms.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace quib {

namespace {

constexpr const char* Eol = "\r\n";
// The memories the fit is copied into: 8, 9, 10.
constexpr size_t CentreSpace = 85, RadiusSpace = 86, ErrorSpace = 87;
// A file of more positions than this is not a sliding-load file of this program's.
constexpr int64_t MaxPositions = 1000;

size_t Points() { return static_cast<size_t>(std::max(Sweep.NumPoints, 0)); }

std::vector<TComplexArray>& PortData(int32_t port) { return Calibration.SlidingLoadData[port == 1 ? 1 : 0]; }

bool SameFrequency(double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

const char* GridName(int64_t type) { return type == 1 ? "LIN" : type == 2 ? "LOG" : type == 3 ? "LIST" : "?"; }

// The first line's numbers; a word that does not read ends them, leaving the rest 0.
std::vector<double> HeaderValues(const std::string& line, size_t count) {
    std::vector<double> values(count, 0.0);
    std::istringstream words(line);
    std::string word;
    for (size_t i = 0; i < count && words >> word; ++i) {
        double x = 0;
        if (!TryStrToFloat(word, x)) break;
        values[i] = x;
    }
    return values;
}

}  // namespace

TCircleFit FitCircle(const TComplex* p, size_t n) {
    TCircleFit fit;
    if (n == 0) return fit;
    double mx = 0, my = 0, mxx = 0, myy = 0, mxy = 0, mxxx = 0, myyy = 0, mxyy = 0, mxxy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = p[i].Re, y = p[i].Im;
        const double xx = x * x, yy = y * y;
        mx += x;
        my += y;
        mxx += xx;
        myy += yy;
        mxy += x * y;
        mxxx += xx * x;
        myyy += yy * y;
        mxyy += x * yy;
        mxxy += xx * y;
    }
    const double inv = 1.0 / double(n);
    mx *= inv;
    my *= inv;
    mxx *= inv;
    myy *= inv;
    mxy *= inv;
    mxxx *= inv;
    myyy *= inv;
    mxyy *= inv;
    mxxy *= inv;
    const double v = 2 * (mxx - mx * mx);
    const double m = 2 * (myy - my * my);
    const double t = 2 * (mxy - mx * my);
    const double o = mxxx - mxx * mx + mxyy - myy * mx;
    const double u = mxxy - mxx * my + myyy - myy * my;
    const double w = m * v - t * t;
    double a = mx, b = my;
    // Singular when the points are fewer than three or on one line: the mean then.
    const double scale = (v + m) * (v + m);
    if (n >= 3 && std::isfinite(w) && scale > 0 && std::fabs(w) > 1e-12 * scale) {
        a = (m * o - t * u) / w;
        b = (u * v - o * t) / w;
    }
    // The mean squared distance from the centre, summed from the distances themselves: the same
    // value as from the moments, without their cancellation, which leaves a radius of some 1e-9
    // for positions that all coincide.
    double r2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = p[i].Re - a, dy = p[i].Im - b;
        r2 += dx * dx + dy * dy;
    }
    const double radius = std::sqrt(r2 * inv);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = std::hypot(p[i].Re - a, p[i].Im - b) - radius;
        sum += d * d;
    }
    fit.Centre = {a, b};
    fit.Radius = radius;
    fit.RmsError = std::sqrt(sum * inv);
    return fit;
}

TCircleFit FitCircleAt(const std::vector<TComplexArray>& positions, size_t point) {
    TComplex buffer[64];
    std::vector<TComplex> many;
    TComplex* p = buffer;
    if (positions.size() > std::size(buffer)) {
        many.resize(positions.size());
        p = many.data();
    }
    size_t n = 0;
    for (const TComplexArray& position : positions)
        if (point < position.size()) p[n++] = position[point];
    return FitCircle(p, n);
}

void FitAll(int32_t port) {
    const std::vector<TComplexArray>& positions = PortData(port);
    if (positions.empty()) return;
    TCalibrationState& c = Calibration;
    const size_t n = positions.front().size();
    c.SlidingLoadCentre.resize(n);
    c.SlidingLoadRadius.resize(n);
    c.SlidingLoadRmsError.resize(n);
    for (size_t j = 0; j < n; ++j) {
        const TCircleFit fit = FitCircleAt(positions, j);
        c.SlidingLoadCentre[j] = fit.Centre;
        c.SlidingLoadRadius[j] = fit.Radius;
        c.SlidingLoadRmsError[j] = fit.RmsError;
    }
}

std::string SlidingLoadShortfall(int32_t port) {
    const size_t n = PortData(port).size();
    if (n >= 3) return {};
    return "Not enough measurements (n=" + IntToStr(int64_t(n)) + "<3)!";
}

void ApplySlidingLoad(int32_t direction) {
    TCalibrationState& c = Calibration;
    const auto store = [&c](int32_t d) {
        const size_t slot = static_cast<size_t>(std::clamp(d, 0, 3));
        TComplexArray& load = c.MeasLoad[slot];
        load.assign(Points(), TComplex{});
        std::copy_n(c.SlidingLoadCentre.begin(), std::min(load.size(), c.SlidingLoadCentre.size()), load.begin());
        uint32_t& measured = c.MeasuredStandards[slot];
        measured |= CalLoad;
        if ((measured & CalReflect) == CalReflect) c.CalStatus[slot] |= CalReflect;
        constexpr uint32_t full = CalReflect | CalThru | CalThruMatch;
        if ((measured & full) == full) c.CalStatus[slot] |= full;
        // The terms of the slot follow its new LOAD at once.
        const int32_t saved = Sweep.MeasDirection;
        Sweep.MeasDirection = d;
        if ((measured & CalReflect) == CalReflect) {
            if (c.IdealStandards) ComputeOnePortErrorTerms();
            else ComputeExtendedCalParams();
        }
        Sweep.MeasDirection = saved;
    };
    store(direction);
    if (IsForwardOnly()) store(2 - direction);
    UpdateCalSourceCodes();
    if (TCalibrationView* view = CalibrationView()) {
        view->RefreshCalibrationWindow();
        view->UpdateCalLabel();
    }
}

void CopySlidingLoadToMemories() {
    const TCalibrationState& c = Calibration;
    const size_t n = Points();
    TDataSpaceArray& spaces = Sweep.DataSpaces;
    for (size_t i = 0; i < n; ++i) {
        if (ErrorSpace * n + i >= spaces.size()) break;
        spaces[CentreSpace * n + i] = i < c.SlidingLoadCentre.size() ? c.SlidingLoadCentre[i] : TComplex{};
        spaces[RadiusSpace * n + i] = {i < c.SlidingLoadRadius.size() ? c.SlidingLoadRadius[i] : 0, 0};
        spaces[ErrorSpace * n + i] = {i < c.SlidingLoadRmsError.size() ? c.SlidingLoadRmsError[i] : 0, 0};
    }
    Display.RedrawRequested = true;
}

std::string SLDFileText() {
    const TCalibrationState& c = Calibration;
    const size_t n = Points();
    const double first = Sweep.Frequencies.empty() ? 0 : Sweep.Frequencies.front();
    const double last = n > 0 && Sweep.Frequencies.size() >= n ? Sweep.Frequencies[n - 1] : 0;
    std::string text = IntToStr(Sweep.NumPoints) + " " + IntToStr(Sweep.SweepType) + " " +
                       IntToStr(int64_t(c.SlidingLoadData[0].size())) + " " +
                       IntToStr(int64_t(c.SlidingLoadData[1].size())) + " " + RealToStr23(first) + " " +
                       RealToStr23(last) + Eol;
    for (const auto& port : c.SlidingLoadData)
        for (const TComplexArray& position : port)
            for (size_t i = 0; i < n; ++i) {
                const TComplex z = i < position.size() ? position[i] : TComplex{};
                text += RealToStr23(z.Re) + " " + RealToStr23(z.Im) + Eol;
            }
    return text;
}

bool SaveSLDFile(const std::string& fileName) { return WriteFileAtomically(fileName, SLDFileText()); }

TSLDLoad LoadSLDFile(const std::string& fileName, TSLDCheck check) {
    TSLDLoad result;
    TTextFile f;
    if (!CheckFileExists(fileName) || !f.Open(fileName)) return result;
    result.Read = true;
    std::string line;
    f.ReadLineBounded(line, 4096);
    const std::vector<double> h = HeaderValues(line, check == TSLDCheck::Full ? 6 : 4);
    const auto integer = [](double x) { return std::isfinite(x) && std::fabs(x) < 1e9 ? int64_t(x) : int64_t(-1); };
    const int64_t points = integer(h[0]), type = integer(h[1]), count1 = integer(h[2]), count2 = integer(h[3]);
    const size_t n = Points();
    bool match = points == int64_t(n) && type == Sweep.SweepType;
    if (check == TSLDCheck::Full && match)
        match = n > 0 && Sweep.Frequencies.size() >= n && SameFrequency(h[4], Sweep.Frequencies.front()) &&
                SameFrequency(h[5], Sweep.Frequencies[n - 1]);
    const bool counts = count1 >= 0 && count2 >= 0 && count1 <= MaxPositions && count2 <= MaxPositions;
    if (!match || !counts) {
        result.Mismatch = "Framedata does not match!\rnumber of points must be " + IntToStr(points) +
                          "\rFrequency grid must be " + GridName(type);
        if (check == TSLDCheck::Full) {
            result.Mismatch += "\rStart frequency must be " + FloatToStr(h[4] * 1e-9) + "GHz" +
                               "\rStop frequency must be " + FloatToStr(h[5] * 1e-9) + "GHz";
            PortData(Calibration.SlidingLoadPort).clear();
        }
        return result;
    }
    std::array<std::vector<TComplexArray>, 2> data;
    for (size_t port = 0; port < 2; ++port) {
        const int64_t count = port == 0 ? count1 : count2;
        data[port].assign(static_cast<size_t>(count), TComplexArray(n));
        for (TComplexArray& position : data[port])
            for (size_t i = 0; i < n; ++i) {
                f.ReadLineBounded(line, 4096);
                const std::vector<double> v = HeaderValues(line, 2);
                position[i] = {v[0], v[1]};
            }
    }
    Calibration.SlidingLoadData = std::move(data);
    FitAll(Calibration.SlidingLoadPort);
    result.Accepted = true;
    return result;
}

bool SaveSlidingLoadS1P(const std::string& fileName) {
    const TCalibrationState& c = Calibration;
    const int32_t port = c.SlidingLoadPort;
    std::string base = fileName;
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && (base.rfind('/') == std::string::npos || dot > base.rfind('/'))) base.erase(dot);
    const size_t n = Points();
    bool ok = true;
    const std::vector<TComplexArray>& positions = c.SlidingLoadData[port == 1 ? 1 : 0];
    for (size_t k = 0; k < positions.size(); ++k) {
        std::string text = std::string("! sliding load measurement") + Eol + "# MHz S RI R 50" + Eol;
        for (size_t i = 0; i < n && i < Sweep.Frequencies.size(); ++i) {
            const TComplex z = i < positions[k].size() ? positions[k][i] : TComplex{};
            text += RealToStr23(Sweep.Frequencies[i] * 1e-6) + " " + RealToStr23(z.Re) + " " + RealToStr23(z.Im) + Eol;
        }
        const std::string name = base + (port == 1 ? "_rev_" : "_fwd_") + IntToStr(int64_t(k)) + ".s1p";
        ok = WriteFileAtomically(name, text) && ok;
    }
    return ok;
}

}  // namespace quib
