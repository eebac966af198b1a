// emulator/model/DeviceUnderTest.cpp
#include "emulator/model/DeviceUnderTest.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>

namespace quib {

namespace {

constexpr double Z0 = 50;
// A Touchstone file larger than this is no measurement file.
constexpr std::streamoff MaxTouchstoneBytes = std::streamoff(64) << 20;

using TMatrix = std::array<TPhasor, 4>;  // row by row: 11, 12, 21, 22

TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
            a[2] * b[1] + a[3] * b[3]};
}

TMatrix Inverse(const TMatrix& m) {
    const TPhasor det = m[0] * m[3] - m[1] * m[2];
    return {m[3] / det, -m[1] / det, -m[2] / det, m[0] / det};
}

// S-parameters against impedance R on every port, converted to 50 ohms:
// S' = (S - rho I)(I - rho S)^-1 with rho = (50 - R)/(50 + R). (Going through the impedance
// matrix would fail for a thru, which has none.)
TSParameters Renormalize(const TSParameters& s, double r, int ports) {
    const double rho = (Z0 - r) / (Z0 + r);
    if (ports == 1) return {(s.S11 - rho) / (1.0 - rho * s.S11), 0, 0, 0};
    const TMatrix m{s.S11, s.S12, s.S21, s.S22};
    const TMatrix out = Multiply(TMatrix{m[0] - rho, m[1], m[2], m[3] - rho},
                                 Inverse(TMatrix{1.0 - rho * m[0], -rho * m[1], -rho * m[2], 1.0 - rho * m[3]}));
    return {out[0], out[2], out[1], out[3]};
}

enum class TNumberFormat { DB, MA, RI };

struct TOptions {
    double Unit = 1e9;
    TNumberFormat Format = TNumberFormat::MA;
    double R = Z0;
};

bool ReadOptions(const std::vector<std::string>& words, TOptions& o, std::string& error) {
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string w = LowerCaseAscii(words[i]);
        if (w == "hz") o.Unit = 1;
        else if (w == "khz") o.Unit = 1e3;
        else if (w == "mhz") o.Unit = 1e6;
        else if (w == "ghz") o.Unit = 1e9;
        else if (w == "db") o.Format = TNumberFormat::DB;
        else if (w == "ma") o.Format = TNumberFormat::MA;
        else if (w == "ri") o.Format = TNumberFormat::RI;
        else if (w == "s") continue;
        else if (w == "y" || w == "z" || w == "h" || w == "g") {
            error = "only S-parameters are supported";
            return false;
        } else if (w == "r" && i + 1 < words.size()) {
            if (!TryStrToFloat(words[++i], o.R) || !std::isfinite(o.R) || o.R <= 0) {
                error = "the reference impedance does not read";
                return false;
            }
        } else {
            error = "unknown option \"" + words[i] + "\"";
            return false;
        }
    }
    return true;
}

TPhasor ValuePair(double a, double b, TNumberFormat format) {
    constexpr double Degree = std::numbers::pi / 180;
    switch (format) {
        case TNumberFormat::RI: return {a, b};
        case TNumberFormat::MA: return std::polar(a, b * Degree);
        case TNumberFormat::DB: return std::polar(std::pow(10.0, a / 20), b * Degree);
    }
    return {};
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

TPhasor Lerp(const TPhasor& a, const TPhasor& b, double t) { return a + (b - a) * t; }

}  // namespace

namespace {

bool ParseInto(std::string_view text, int ports, TTouchstone& out, std::string& error) {
    if (ports != 1 && ports != 2) {
        error = "only one- and two-port files are supported";
        return false;
    }
    const size_t perPoint = ports == 1 ? 3 : 9;
    TOptions options;
    bool optionsSeen = false;
    std::vector<double> numbers;
    bool noiseData = false;
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size() && !noiseData) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        line = line.substr(0, std::min(line.find('!'), line.size()));
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::string where = " in line " + IntToStr(int32_t(std::min<size_t>(lineNumber, INT32_MAX)));
        if (words[0][0] == '#') {
            // Only the first option line counts, and only before the data.
            if (!optionsSeen && out.Points.empty() && numbers.empty() && !ReadOptions(words, options, error)) {
                error += where;
                return false;
            }
            optionsSeen = true;
            continue;
        }
        if (words[0][0] == '[') {
            error = "keywords of later file versions are not supported" + where;
            return false;
        }
        for (const std::string& w : words) {
            double x = 0;
            if (!TryStrToFloat(w, x) || !std::isfinite(x)) {
                error = "\"" + w + "\" is no number" + where;
                return false;
            }
            // A frequency that does not rise starts a two-port's noise parameters.
            if (numbers.empty() && !out.Frequencies.empty() && x * options.Unit <= out.Frequencies.back()) {
                if (ports == 2) {
                    noiseData = true;
                    break;
                }
                error = "the frequencies do not rise" + where;
                return false;
            }
            numbers.push_back(x);
            if (numbers.size() < perPoint) continue;
            if (out.Points.size() >= MaxTouchstonePoints) {
                error = "more than " + IntToStr(int32_t(MaxTouchstonePoints)) + " points";
                return false;
            }
            const double hz = numbers[0] * options.Unit;
            if (!std::isfinite(hz) || hz < 0) {
                error = "a frequency is out of range" + where;
                return false;
            }
            TSParameters s;
            s.S11 = ValuePair(numbers[1], numbers[2], options.Format);
            if (ports == 2) {
                s.S21 = ValuePair(numbers[3], numbers[4], options.Format);
                s.S12 = ValuePair(numbers[5], numbers[6], options.Format);
                s.S22 = ValuePair(numbers[7], numbers[8], options.Format);
            }
            if (options.R != Z0) s = Renormalize(s, options.R, ports);
            for (const TPhasor& p : {s.S11, s.S21, s.S12, s.S22}) {
                if (!std::isfinite(p.real()) || !std::isfinite(p.imag())) {
                    error = "a parameter is out of range" + where;
                    return false;
                }
            }
            out.Frequencies.push_back(hz);
            out.Points.push_back(s);
            numbers.clear();
        }
    }
    if (!numbers.empty()) {
        error = "the last point is incomplete";
        return false;
    }
    if (out.Points.empty()) {
        error = "the file holds no points";
        return false;
    }
    out.Ports = ports;
    return true;
}

}  // namespace

bool ParseTouchstone(std::string_view text, int ports, TTouchstone& out, std::string& error) {
    // A file that does not read leaves nothing half read behind.
    TTouchstone data;
    error.clear();
    const bool ok = ParseInto(text, ports, data, error);
    out = ok ? std::move(data) : TTouchstone{};
    return ok;
}

bool ReadTouchstoneFile(const std::string& fileName, TTouchstone& out, std::string& error) {
    const std::string ext = LowerCaseAscii(ExtractFileExt(fileName));
    const int ports = ext == ".s1p" ? 1 : ext == ".s2p" ? 2 : 0;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        error = "cannot open " + fileName;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MaxTouchstoneBytes) {
        error = fileName + " is too large";
        return false;
    }
    std::string text(size_t(size), '\0');
    in.seekg(0);
    in.read(text.data(), size);
    if (!in) {
        error = "cannot read " + fileName;
        return false;
    }
    return ParseTouchstone(text, ports, out, error);
}

TSParameters InterpolateTouchstone(const TTouchstone& data, double hz) {
    const std::vector<double>& f = data.Frequencies;
    if (f.empty()) return {};
    if (hz <= f.front()) return data.Points.front();
    if (hz >= f.back()) return data.Points.back();
    const size_t i = size_t(std::upper_bound(f.begin(), f.end(), hz) - f.begin());
    const double t = (hz - f[i - 1]) / (f[i] - f[i - 1]);
    const TSParameters& a = data.Points[i - 1];
    const TSParameters& b = data.Points[i];
    return {Lerp(a.S11, b.S11, t), Lerp(a.S21, b.S21, t), Lerp(a.S12, b.S12, t), Lerp(a.S22, b.S22, t)};
}

TSParameters StandardSParameters(TDutKind kind) {
    switch (kind) {
        case TDutKind::Open: return {1.0, 0, 0, 1.0};
        case TDutKind::Short: return {-1.0, 0, 0, -1.0};
        case TDutKind::Load: return {};
        case TDutKind::Thru: return {0, 1.0, 1.0, 0};
        case TDutKind::Demo:
        case TDutKind::File: break;
    }
    return {1.0, 0, 0, 1.0};
}

TSParameters DemoBandPass(double hz) {
    // Butterworth prototype, band-pass transformed; shunt parallel resonators at the odd
    // positions, series resonators between them.
    constexpr std::array<double, 5> G{0.618, 1.618, 2.0, 1.618, 0.618};
    constexpr double F0 = 14.1e6, Bandwidth = 2e6, InductorQ = 200;
    const double w0 = 2 * std::numbers::pi * F0;
    const double fraction = Bandwidth / F0;
    const double w = 2 * std::numbers::pi * std::max(hz, 1.0);
    TMatrix abcd{1.0, 0, 0, 1.0};
    for (size_t k = 0; k < G.size(); ++k) {
        if (k % 2 == 0) {
            const double c = G[k] / (w0 * fraction * Z0), l = fraction * Z0 / (w0 * G[k]);
            const TPhasor y = TPhasor(0, w * c) + 1.0 / TPhasor(w0 * l / InductorQ, w * l);
            abcd = Multiply(abcd, TMatrix{1.0, 0, y, 1.0});
        } else {
            const double l = G[k] * Z0 / (w0 * fraction), c = fraction / (w0 * G[k] * Z0);
            const TPhasor z = TPhasor(w0 * l / InductorQ, w * l - 1 / (w * c));
            abcd = Multiply(abcd, TMatrix{1.0, z, 0, 1.0});
        }
    }
    // A network of Ls and Cs is reciprocal: S12 = S21 (AD - BC = 1, which the arithmetic would
    // lose in the stop band).
    const TPhasor &a = abcd[0], &b = abcd[1], &c = abcd[2], &d = abcd[3];
    const TPhasor denominator = a + b / Z0 + c * Z0 + d;
    const TPhasor transmission = 2.0 / denominator;
    return {(a + b / Z0 - c * Z0 - d) / denominator, transmission, transmission, (-a + b / Z0 - c * Z0 + d) / denominator};
}

std::shared_ptr<const TDeviceUnderTest> TDeviceUnderTest::FromConfig(const TEmulatorConfig& config) {
    auto dut = std::make_shared<TDeviceUnderTest>();
    dut->Kind = config.Dut;
    if (config.Dut == TDutKind::File) {
        auto file = std::make_shared<TTouchstone>();
        if (ReadTouchstoneFile(config.DutFile, *file, dut->Error))
            dut->File = std::move(file);
        else
            dut->Kind = TDutKind::Open;
    }
    return dut;
}

TSParameters TDeviceUnderTest::At(double hz) const {
    switch (Kind) {
        case TDutKind::Demo: return DemoBandPass(hz);
        case TDutKind::File: {
            TSParameters s = InterpolateTouchstone(*File, hz);
            // A one-port file leaves port 2 open.
            if (File->Ports == 1) s.S22 = 1.0;
            return s;
        }
        default: return StandardSParameters(Kind);
    }
}

}  // namespace quib
