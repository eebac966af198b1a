// tools/CrystalModel.cpp
// The crystal model, its simulation onto the grid, the figure of merit, the resonance
// frequencies and the texts the window shows.
#include "tools/Crystal.h"

#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "measure/DataSpaces.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"

#include <cmath>
#include <numbers>

namespace quib {

namespace {

// Describes the crystal as a series branch of L, C and R with C0 across it, and computes its
// curves, its error against the measurement and its resonance frequencies. ReadModelEdits turns
// the user's F, X, R and C0 into the member values, SimulateModel puts the resulting curves into
// XtalData and the display blocks, and ModelMerit sums the squared distance to the measured
// reflection. The members are only as fresh as the last successful read of the edits, so the
// update methods read first, then simulate, then report. XtalData stays at 50 ohm; conversion to
// the crystal's own impedance happens where data enter or are displayed.
constexpr double TwoPi = 2 * std::numbers::pi;
constexpr const char* LineEnd = "\r\n";
// Indexed together with FreqUnitFactors, so both need the same order; valid indices are 0 to 3.
constexpr const char* UnitPrefixes[4] = {"", "k", "M", "G"};

// A/B with the program's floor on |B|^2, without its fault bookkeeping: the fits call it
// millions of times and judge the sum they build, not each quotient.
inline TComplex Quotient(double ar, double ai, double br, double bi) {
    // With a divisor of exactly 0 both numerators are 0 as well, so the quotient becomes 0 and not
    // infinity or NaN.
    const double d = std::max(br * br + bi * bi, 1e-200);
    return {(ar * br + ai * bi) / d, (ai * br - ar * bi) / d};
}

inline bool Finite(const TComplex& z) { return std::isfinite(z.Re) && std::isfinite(z.Im); }


// F in unit U as the resonance info shows it.
std::string FrequencyLine(const char* caption, double f, int32_t u) {
    return caption + FloatToStr(f / FreqUnitFactors[u]) + " " + UnitPrefixes[u] + "Hz" + LineEnd;
}

double RoundToTenthHz(double f) { return std::round(f * 10) / 10; }

}  // namespace

// ---- Circuit ---------------------------------------------------------------------------------

TComplex SeriesS21FromReflection(const TComplex& g) {
    // For an element in series between two 50-ohm ports, S21 = 2 (1 - g) / (3 - g): 50 ohm (g = 0)
    // gives 2/3, a short (g = -1) gives 1 and an open end (g = 1) gives 0.
    return Quotient(2 * g.Re - 2, 2 * g.Im, g.Re - 3, g.Im);
}

TComplex ReflectionFromSeriesS21(const TComplex& s) {
    // The exact inverse of SeriesS21FromReflection: 2/3 leads back to 0 and 1 to -1.
    return Quotient(3 * s.Re - 2, 3 * s.Im, s.Re - 2, s.Im);
}

TComplex RenormSeriesS21(const TComplex& s, double zFrom, double zTo) {
    // The series impedance stays the same while the ports change, which gives s / (s + k (1 - s)).
    // For 50 ohm in series, s = 2/3 at 50-ohm ports becomes 0.5 at 25-ohm ports (k = 2). Equal
    // impedances return s.
    const double k = zFrom / zTo;
    return Quotient(s.Re, s.Im, s.Re - (s.Re - 1) * k, s.Im - s.Im * k);
}

TComplex ModelReflection(double w, double l, double c, double r, double c0) {
    // Normalised to 50 ohm: A = jwC0*50, B = (R + jwL)/50, K = jwC*50, T = K*B,
    // N = 1 + T, M = T*A + K + A; the reflection is (N - M)/(N + M).
    const double a = w * c0 * 50;
    const double br = r / 50, bi = w * l / 50;
    const double k = w * c * 50;
    // T is a product, so nothing is divided by w or c on the way. At w = 0 all terms but the 1 in
    // N vanish and the reflection is 1, an open end.
    const double tr = -k * bi, ti = k * br;
    const double nr = 1 + tr, ni = ti;
    const double mr = -ti * a, mi = tr * a + k + a;
    return Quotient(nr - mr, ni - mi, nr + mr, ni + mi);
}

TComplex ResonatorAdmittance(double w, double c0, double r, double wp2, double ws2) {
    const double w2 = w * w;
    // As wp2 - ws2 = 1 / (L * C0), this term equals w * R / L, the damping of the series branch.
    // At w^2 = ws2 the admittance becomes 1 / R plus that of C0.
    const double big = w * r * c0 * (wp2 - ws2);
    const TComplex ratio = Quotient(wp2 - w2, big, ws2 - w2, big);
    const double b = w * c0;  // j*w*C0 times the ratio
    return {-b * ratio.Im, b * ratio.Re};
}

// ---- Texts -----------------------------------------------------------------------------------

std::string FormatRoundedFrequency(double resolution, double f, int32_t unitIndex) {
    if (resolution == 0) return "?";
    // The step lies one decade below the leading digit of the resolution. A resolution of 30000 Hz
    // gives k = 3 and a step of 1000 Hz, so 9987654 Hz becomes 9988000 Hz.
    const int64_t k = SafeTrunc(std::log10(std::fabs(resolution))) - 1;
    const double step = std::pow(10.0, double(k));
    const double rounded = double(SafeRound(f / step)) * step;
    const int32_t u = std::clamp(unitIndex, 0, 3);
    return FloatToStr(rounded / FreqUnitFactors[u]) + " " + UnitPrefixes[u];
}

std::string MakeSweepRecommendation(double ws2, double wp2, double fLow, double fHigh, int32_t unitIndex, bool& red) {
    const double fs = std::sqrt(ws2) / TwoPi;
    const double fp = std::sqrt(wp2) / TwoPi;
    const double d = fp - fs;
    // The recommended sweep leaves the distance of the resonances free on both sides: 10.00 and
    // 10.02 MHz give 9.98 to 10.04 MHz.
    const double start = fs - d, stop = fp + d;
    // Red when the present sweep does not cover the recommended range. The negated form also gives
    // red when a limit is NaN.
    red = !(fLow <= start && stop <= fHigh);
    return "Recommendation: Start < " + FormatRoundedFrequency(stop - start, start, unitIndex) + "Hz,  Stop > " +
           FormatRoundedFrequency(stop - start, stop, unitIndex) + "Hz !";
}

int32_t TCrystalAnalyzer::FrequencyUnitIndex() const {
    const double factor = Host.UnitFactor(TXtalParam::F);
    // The factor must match a table entry exactly; any other falls back to index 0, which has no
    // prefix.
    for (int32_t i = 0; i < 4; ++i)
        if (factor == FreqUnitFactors[i]) return i;
    return 0;
}

std::string TCrystalAnalyzer::MeritText(double merit) const {
    return "Figure of Merit = " + FloatToStr(TruncToSignificant(3, merit));
}

// ---- Resonance finders -----------------------------------------------------------------------

namespace {

double ZMagnitude(const TComplex& g) {
    TComplex z;
    GammaToZ(g, 50, z);
    return AbsComplex(z);
}

// The vertex of the parabola through the three points around C.
double Vertex(const TFloatArray& f, const TFloatArray& y, size_t c) {
    // The points need not be evenly spaced: f = 1, 2, 4 with y = 2.25, 0.25, 2.25 gives 2.5. c
    // needs a neighbour on both sides, and three points on a straight line give a non-finite
    // result that the callers must handle.
    const double a = f[c - 1], b = f[c], e = f[c + 1];
    const double y0 = y[c - 1], y1 = y[c], y2 = y[c + 1];
    return (a * a * (y1 - y2) + b * b * (y2 - y0) + e * e * (y0 - y1)) /
           (2 * (a * (y1 - y2) + b * (y2 - y0) + e * (y0 - y1)));
}

TFloatArray Magnitudes(const TComplex* values, int32_t n) {
    TFloatArray m(size_t(std::max(n, 0)));
    for (size_t i = 0; i < m.size(); ++i) m[i] = ZMagnitude(values[i]);
    return m;
}

}  // namespace

std::optional<double> PeakFrequency(const TFloatArray& freqs, const TComplex* values, int32_t n) {
    if (n <= 0 || freqs.size() < size_t(n)) return std::nullopt;
    const TFloatArray m = Magnitudes(values, n);
    size_t c = 0;
    // Starting at 0 with a strict comparison skips NaN points. If no point is larger, c stays 0
    // and the first frequency is returned.
    double best = 0;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i] > best) {
            best = m[i];
            c = i;
        }
    // A maximum at the edge has no second neighbour for the parabola, so the grid frequency itself
    // is returned.
    if (c == 0 || c + 1 >= m.size()) return RoundToTenthHz(freqs[c]);
    const double x = Vertex(freqs, m, c);
    if (!std::isfinite(x)) return std::nullopt;
    return RoundToTenthHz(x);
}

double DipFrequency(const TFloatArray& freqs, const TComplex* values, int32_t n) {
    if (n <= 0 || freqs.size() < size_t(n)) return 0;
    const TFloatArray m = Magnitudes(values, n);
    size_t c = 0;
    // Above any magnitude expected here, so the first ordinary point replaces it.
    double best = 1e99;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i] < best) {
            best = m[i];
            c = i;
        }
    if (c == 0 || c + 1 >= m.size()) return RoundToTenthHz(freqs[c]);
    const double x = Vertex(freqs, m, c);
    // Unlike PeakFrequency, a failed parabola falls back to the grid point, so there is always a
    // number to return.
    return RoundToTenthHz(std::isfinite(x) ? x : freqs[c]);
}

double ZeroReactanceFrequency(const TFloatArray& freqs, const TComplex* values, int32_t n) {
    if (n <= 1 || freqs.size() < size_t(n)) return 0;
    // Walks down from the last point, so with several crossings the one at the highest index wins.
    for (int32_t k = n - 1; k >= 1; --k) {
        // The imaginary parts of the reflection and of the impedance have the same sign, so the
        // reflection can be tested without converting it.
        const double a = values[k].Im, b = values[k - 1].Im;
        // Linear interpolation between the two points: a = 0.3 at 1000 Hz and b = -0.1 at 900 Hz
        // give 925 Hz.
        if (a * b < 0) return RoundToTenthHz(freqs[k] - (freqs[k] - freqs[k - 1]) * a / (a - b));
    }
    // 0 stands for no crossing.
    return 0;
}

// ---- Model -----------------------------------------------------------------------------------

bool TCrystalAnalyzer::ReadModelEdits() {
    double f, x, r, c0;
    // Nothing is stored unless both F and X can be read. A failure at R or C0 further down returns
    // false with F, X, L and C already updated.
    if (!Host.ReadEdit(TXtalParam::F, f) || !Host.ReadEdit(TXtalParam::X, x)) return false;
    F = f * Host.UnitFactor(TXtalParam::F);
    X = x * Host.UnitFactor(TXtalParam::X);
    // Taken before F is raised to its floor, so that F = 0 gives w = 0 and the finite checks below
    // reject the quotients. With the floor applied first, L and C would get huge but finite
    // values.
    const double w = TwoPi * F;
    if (F <= 0) F = 1e-10;
    if (X <= 0) X = 1e-10;
    // At F = 0 the divisions fail and L and C keep their values.
    const double l = X / w, c = 1 / (w * X);
    if (std::isfinite(l)) L = l;
    if (std::isfinite(c)) C = c;
    if (!Host.ReadEdit(TXtalParam::R, r)) return false;
    R = r * Host.UnitFactor(TXtalParam::R);
    // The floor keeps R positive, so the quotient X / R below does not divide by zero.
    if (R <= 0) R = 1e-10;
    if (!Host.ReadEdit(TXtalParam::C0, c0)) return false;
    C0 = c0 * Host.UnitFactor(TXtalParam::C0);

    TSIValue v;
    SplitSIPrefix(v, L);
    const std::string lText = "L =    " + FloatToStr(TruncToSignificant(7, v.Value)) + " " + v.Prefix + "H";
    SplitSIPrefix(v, C);
    const std::string cText = "C =    " + FloatToStr(TruncToSignificant(7, v.Value)) + " " + v.Prefix + "F";
    const double q = X / R;
    Host.ShowDerived(lText, cText, std::isfinite(q) ? "Q =  " + FloatToStr(TruncToSignificant(6, q)) : "");
    return true;
}

void TCrystalAnalyzer::SimulateModel() {
    const int32_t n = Sweep.NumPoints;
    // Without a matching grid the previous curves stay as they are.
    if (n <= 0 || Sweep.Frequencies.size() < size_t(n)) return;
    AllocateXtalData();
    TComplex* s11 = DataSpaceBlock(14);
    TComplex* s21 = DataSpaceBlock(17);
    const double z0 = Tools.CrystalZ0;
    for (int32_t i = 0; i < n; ++i) {
        const double w = TwoPi * Sweep.Frequencies[size_t(i)];
        const TComplex g = ModelReflection(w, L, C, R, C0);
        const TComplex s = SeriesS21FromReflection(g);
        // The 50-ohm results go into the third block (S21) and the fourth (S11). The display
        // blocks may be absent, and then only XtalData is filled.
        XtalData[size_t(3 * n + i)] = g;
        XtalData[size_t(2 * n + i)] = s;
        if (s11) s11[i] = g;
        if (s21) s21[i] = RenormSeriesS21(s, 50, z0);
    }
}

double TCrystalAnalyzer::SeriesMerit(double l, double c, double r, double c0) const {
    const int32_t n = Sweep.NumPoints;
    // The measurement has to be loaded for the present grid; otherwise the merit is 0.
    if (XtalData.size() < size_t(4 * n) || Sweep.Frequencies.size() < size_t(n)) return 0;
    TFloatArray w(static_cast<size_t>(n)), invW(static_cast<size_t>(n));
    for (size_t i = 0; i < w.size(); ++i) {
        // Builds the frequency tables anew on each call. A search with many evaluations prepares
        // them once and calls SeriesMeritOn itself.
        w[i] = TwoPi * Sweep.Frequencies[i];
        invW[i] = 1 / w[i];
    }
    return SeriesMeritOn(w, invW, l, c, r, c0);
}

namespace {

// The squared distance of the measured reflection M from the circuit's at angular frequency W
// (reciprocal InvW). With the motional branch R + jXm, D = R^2 + Xm^2 and the admittance
// normalised to 50 ohm y = (A + jB) / D (A = 50 R, B = 50 (w C0 D - Xm)), the reflection
// (1 - y) / (1 + y) is ((D^2 - A^2 - B^2) - 2jBD) / ((D + A)^2 + B^2): one division per point,
// which matters as the simplex evaluates this millions of times.
inline double SeriesDistance(double w, double invW, const TComplex& m, double l, double invC, double r, double c0) {
    // The reactance of the series branch, w L - 1 / (w C), written with reciprocals to avoid a
    // division per point.
    const double xm = w * l - invC * invW;
    const double d = r * r + xm * xm;
    const double a = 50 * r, b = 50 * (w * c0 * d - xm);
    const double q = 1 / std::max((d + a) * (d + a) + b * b, 1e-200);
    // Check with R = 50 ohm, xm = 0 and C0 = 0: d and a are both 2500 and b is 0, so the circuit's
    // reflection is 0 and the distance is |M|^2. The plus sign in di comes from subtracting the
    // negative imaginary part.
    const double dr = m.Re - (d * d - a * a - b * b) * q, di = m.Im + 2 * b * d * q;
    return dr * dr + di * di;
}

}  // namespace

double TCrystalAnalyzer::SeriesMeritOn(const TFloatArray& w, const TFloatArray& invW, double l, double c, double r,
                                       double c0) const {
    const size_t n = std::min(w.size(), XtalData.size() / 4);
    // The measured reflection is the second quarter of XtalData. Its position comes from the
    // array's size, so the array must hold exactly four equal blocks, and invW must be as long as
    // w.
    const TComplex* measured = XtalData.data() + XtalData.size() / 4;
    const double invC = 1 / c;
    // Two independent sums, so that two points are in flight at once.
    double even = 0, odd = 0;
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        even += SeriesDistance(w[i], invW[i], measured[i], l, invC, r, c0);
        odd += SeriesDistance(w[i + 1], invW[i + 1], measured[i + 1], l, invC, r, c0);
    }
    // An odd count leaves one point over: with n = 5 the loop takes points 0 to 3 and this line
    // takes point 4.
    if (i < n) even += SeriesDistance(w[i], invW[i], measured[i], l, invC, r, c0);
    return even + odd;
}

double TCrystalAnalyzer::ModelMerit() const { return SeriesMerit(L, C, R, C0); }

void TCrystalAnalyzer::UpdateMerit() {
    // An unreadable edit leaves the merit and the curves on display unchanged.
    if (!ReadModelEdits()) return;
    SimulateModel();
    Merit = ModelMerit();
    Host.ShowMerit(MeritText(Merit));
    Display.RedrawRequested = true;
}

void TCrystalAnalyzer::UpdateResonanceInfo() {
    if (!ReadModelEdits()) return;
    SimulateModel();
    const int32_t n = Sweep.NumPoints;
    if (XtalData.size() < size_t(4 * n)) return;
    const int32_t u = FrequencyUnitIndex();
    const TComplex* model = XtalData.data() + 3 * n;
    const TComplex* measured = XtalData.data() + n;
    std::string text = std::string("Model Simulation:") + LineEnd;
    for (int pass = 0; pass < 2; ++pass) {
        const TComplex* block = pass == 0 ? model : measured;
        // The model fills Fr[1] to Fr[3] and the measurement Fr[4] to Fr[6], the order in which
        // the batch list and the clipboard texts use them.
        const size_t base = pass == 0 ? 1 : 4;
        if (pass == 1) text += std::string(LineEnd) + "Measurement:" + LineEnd;
        const std::optional<double> peak = PeakFrequency(Sweep.Frequencies, block, n);
        // Without a peak the line is left out and Fr[base] keeps its earlier value.
        if (peak) {
            Fr[base] = *peak;
            text += FrequencyLine(pass == 0 ? "f1: |Z| maximum: " : "f4: |Z| maximum: ", *peak, u);
        }
        Fr[base + 1] = ZeroReactanceFrequency(Sweep.Frequencies, block, n);
        text += FrequencyLine(pass == 0 ? "f2: Im(Z) = 0:      " : "f5: Im(Z) = 0:      ", Fr[base + 1], u);
        Fr[base + 2] = DipFrequency(Sweep.Frequencies, block, n);
        text += FrequencyLine(pass == 0 ? "f3: |Z| minimum:  " : "f6: |Z| minimum:  ", Fr[base + 2], u);
    }
    Host.ShowResonanceInfo(text);
}

void TCrystalAnalyzer::AllocateXtalData() {
    // Four blocks of NumPoints values, in this order: measured S21, measured S11, simulated S21,
    // simulated S11. Block offsets are computed from NumPoints, so the array has to be resized
    // before use whenever the number of points changes.
    XtalData.resize(size_t(4 * std::max(Sweep.NumPoints, 0)));
}

void TCrystalAnalyzer::LoadMeasurement() {
    AllocateXtalData();
    const int32_t n = Sweep.NumPoints;
    const bool fromS21 = Tools.CrystalSource == CrystalSourceS21;
    const TComplex* source = DataSpaceBlock(fromS21 ? 0 : 1);
    // With no source block the values loaded earlier remain.
    if (!source || n <= 0) return;
    for (int32_t i = 0; i < n; ++i) {
        TComplex s21, s11;
        if (fromS21) {
            // The conversion to a reflection holds for 50-ohm ports only, so the transmission is
            // first brought from the crystal's impedance to 50 ohm.
            s21 = RenormSeriesS21(source[i], Tools.CrystalZ0, 50);
            s11 = ReflectionFromSeriesS21(s21);
        } else {
            s11 = source[i];
            s21 = SeriesS21FromReflection(s11);
        }
        // A point that cannot be converted keeps what it held.
        if (!Finite(s21) || !Finite(s11)) continue;
        XtalData[size_t(i)] = s21;
        XtalData[size_t(n + i)] = s11;
    }
}

// ---- Clipboard texts -------------------------------------------------------------------------

std::string TCrystalAnalyzer::AllValuesText() const {
    // Uses the members as they stand and does not read the edits, so the text shows the last
    // values taken over.
    std::string t = "F = " + FloatToStr(F) + LineEnd + "Q = " + FloatToStr(X / R) + LineEnd + "L = " + FloatToStr(L) +
                    LineEnd + "C = " + FloatToStr(C) + LineEnd + "R = " + FloatToStr(R) + LineEnd +
                    "C0= " + FloatToStr(C0);
    for (int k = 1; k <= 6; ++k) t += std::string(LineEnd) + "F" + IntToStr(k) + "= " + FloatToStr(Fr[size_t(k)]);
    return t;
}

void TCrystalAnalyzer::CopyAllValues() { Host.CopyToClipboard(AllValuesText()); }

std::string TCrystalAnalyzer::ResonanceValuesText() const {
    std::string t = "F = " + FloatToStr(F);
    for (int k = 1; k <= 6; ++k) t += std::string(LineEnd) + "F" + IntToStr(k) + "= " + FloatToStr(Fr[size_t(k)]);
    return t;
}

std::string TCrystalAnalyzer::ModelValuesText() {
    // The return value is not checked: if an edit cannot be read, the text shows the values the
    // members still hold.
    ReadModelEdits();
    return "L = " + FloatToStr(L) + LineEnd + "C = " + FloatToStr(C) + LineEnd + "R = " + FloatToStr(R) + LineEnd +
           "C0 = " + FloatToStr(C0) + LineEnd + "Q = " + FloatToStr(X / R) + LineEnd;
}

}  // namespace quib
