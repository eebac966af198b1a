#include "calibration/UDeembed.h"

#include "calibration/CalibrationMath.h"
#include "core/ComplexMath.h"
#include "core/SpecialFunctions.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <numbers>
#include <random>
#include <utility>

namespace quib {

namespace {

constexpr int32_t BlockCount = 99;
constexpr int32_t NoiseDataSpace = 98;
// Network A (port 1) S21, S11, S12, S22 from block 89 on, network B (port 2) from block 93 on.
constexpr int32_t NetworkA = 89;
constexpr int32_t NetworkB = 93;
constexpr double TwoPi = 2 * std::numbers::pi;

TPortNetworkView* NetworkView = nullptr;

// TDeembeddingBatch: the live batches that hold, and what they held back.
int HoldingBatches = 0;
bool UpdateDue = false;
bool NoiseDue = false;

bool SpectrumAnalyzerMode() {
    return App.InstrumentType >= BuiltInModelFirst && App.OperationMode == OperationModeSpectrumAnalyzer;
}

size_t Points() { return static_cast<size_t>(std::max(Sweep.NumPoints, 0)); }

// Data space Block at point I, or null outside the arrays.
TComplex* Cell(int32_t block, size_t i) {
    const size_t n = Points();
    const size_t k = static_cast<size_t>(block) * n + i;
    if (i >= n || k >= Sweep.DataSpaces.size()) return nullptr;
    return &Sweep.DataSpaces[k];
}

void Put(int32_t block, size_t i, const TComplex& z) {
    if (TComplex* c = Cell(block, i)) *c = z;
}

void PutBuffer(TComplexArray& buffer, size_t index, const TComplex& z) {
    if (index < buffer.size()) buffer[index] = z;
}

// Corrected S-parameter Slot (0 S21, 1 S11, 2 S12, 3 S22) at point I, or null.
const TComplex* Corrected(int32_t slot, size_t i) {
    const TComplexArray& a = Calibration.UndeembeddedS[static_cast<size_t>(slot)];
    return i < a.size() ? &a[i] : nullptr;
}

bool CorrectedPointExists(size_t i) {
    if (i >= Points()) return false;
    for (const TComplexArray& a : Calibration.UndeembeddedS)
        if (i >= a.size()) return false;
    return true;
}

double Frequency(size_t i) { return i < Sweep.Frequencies.size() ? Sweep.Frequencies[i] : 0; }

// The delays (s) of the three phases: reflections of port 1 and port 2 and the transmissions.
struct TDelays {
    double T11 = 0, T21 = 0, T22 = 0;
};

TDelays CurrentDelays() {
    if (!Calibration.PortExtOn) return {};
    const double thru = Calibration.PortExtThruDelay;
    return {Calibration.PortExtDelay1 - thru, Calibration.PortExtDelay1 + Calibration.PortExtDelay2 - thru,
            Calibration.PortExtDelay2 - thru};
}

TDelayPhase PhasesAt(double f, const TDelays& t) {
    if (t.T11 == 0 && t.T21 == 0 && t.T22 == 0) return {0, 1, 0, 1, 0, 1};  // no delays: no turn
    const double w = TwoPi * f;
    const double phi11 = 2 * w * t.T11, phi21 = w * t.T21, phi22 = 2 * w * t.T22;
    return {std::sin(phi11), std::cos(phi11), std::sin(phi21), std::cos(phi21), std::sin(phi22), std::cos(phi22)};
}

// The table's entry, or the phases computed on the spot when the table does not reach the point.
TDelayPhase TablePhases(size_t i) {
    if (i < Calibration.DelayPhaseTable.size()) return Calibration.DelayPhaseTable[i];
    return PhasesAt(Frequency(i), CurrentDelays());
}

TComplex Turn(const TComplex& z, double sine, double cosine) {
    TComplex out;
    MulComplex(z, {cosine, sine}, out);
    return out;
}

void ApplyDelaysToPoint(size_t i) {
    if (!CorrectedPointExists(i)) return;
    const size_t n = Points();
    const double w = TwoPi * Frequency(i);
    const TDelays t = CurrentDelays();
    TComplex s11, s22, s21, s12;
    RotatePhase(Calibration.UndeembeddedS[1][i], s11, 2 * w * t.T11);
    RotatePhase(Calibration.UndeembeddedS[3][i], s22, 2 * w * t.T22);
    RotatePhase(Calibration.UndeembeddedS[0][i], s21, w * t.T21);
    RotatePhase(Calibration.UndeembeddedS[2][i], s12, w * t.T21);
    PutBuffer(Sweep.S2PForward, n + i, s11);
    Put(1, i, s11);
    PutBuffer(Sweep.S2PReverse, n + i, s22);
    Put(3, i, s22);
    PutBuffer(Sweep.S2PForward, i, s21);
    Put(0, i, s21);
    PutBuffer(Sweep.S2PReverse, i, s12);
    Put(2, i, s12);
}

void ApplyDelaysToAllPoints() {
    const size_t n = Points();
    // Sizes as they must be for the point count; when they already are, nothing moves.
    if (Sweep.DataSpaces.size() != static_cast<size_t>(BlockCount) * n) Sweep.DataSpaces.resize(BlockCount * n);
    if (Sweep.Frequencies.size() != n) Sweep.Frequencies.resize(n);
    if (Sweep.ListFreqs.size() != n) Sweep.ListFreqs.resize(n);
    if (Sweep.S2PForward.size() != 2 * n) Sweep.S2PForward.resize(2 * n);
    if (Sweep.S2PReverse.size() != 2 * n) Sweep.S2PReverse.resize(2 * n);
    for (TComplexArray& a : Calibration.UndeembeddedS)
        if (a.size() != n) a.resize(n);
    FillNoiseBlock();
    // ApplyDelaysToPoint for every point, with what it looks up once per point taken once: every
    // array now covers every point. A large sweep (a loaded file of 100,000 points) goes through
    // here at each update.
    const TDelays t = CurrentDelays();
    const double* freq = Sweep.Frequencies.data();
    const TComplex* c21 = Calibration.UndeembeddedS[0].data();
    const TComplex* c11 = Calibration.UndeembeddedS[1].data();
    const TComplex* c12 = Calibration.UndeembeddedS[2].data();
    const TComplex* c22 = Calibration.UndeembeddedS[3].data();
    TComplex* s21 = Sweep.DataSpaces.data();
    TComplex* s11 = s21 + n;
    TComplex* s12 = s11 + n;
    TComplex* s22 = s12 + n;
    TComplex* forward = Sweep.S2PForward.data();
    TComplex* reverse = Sweep.S2PReverse.data();
    // No turn (port extensions off, the common case) is a plain copy, decided here per value
    // rather than behind a call per value.
    const auto turn = [](const TComplex& z, TComplex& out, double angle) {
        if (angle == 0) out = z;
        else RotatePhase(z, out, angle);
    };
    for (size_t i = 0; i < n; ++i) {
        const double w = TwoPi * freq[i];
        turn(c11[i], s11[i], 2 * w * t.T11);
        turn(c22[i], s22[i], 2 * w * t.T22);
        turn(c21[i], s21[i], w * t.T21);
        turn(c12[i], s12[i], w * t.T21);
        forward[n + i] = s11[i];
        reverse[n + i] = s22[i];
        forward[i] = s21[i];
        reverse[i] = s12[i];
    }
}

void ApplyIdealDelays(int32_t point, int32_t mask, bool toS11Block) {
    if (mask == 15) {
        if (point >= 0) ApplyDelaysToPoint(static_cast<size_t>(point));
        else ApplyDelaysToAllPoints();
        return;
    }
    if (point < 0) return;
    const size_t i = static_cast<size_t>(point);
    const TDelayPhase p = TablePhases(i);
    if (mask & 1) {
        const int32_t block = toS11Block ? 1 : Sweep.MeasSlot + 1;
        // Only a direction's reflection block: a stray direction must not write elsewhere.
        if (const TComplex* s = Corrected(1, i); s && (block == 1 || block == 3)) Put(block, i, Turn(*s, p.SinS11, p.CosS11));
    }
    if (mask & 4)
        if (const TComplex* s = Corrected(3, i)) Put(3, i, Turn(*s, p.SinS22, p.CosS22));
    if (mask & 2)
        if (const TComplex* s = Corrected(0, i)) Put(0, i, Turn(*s, p.SinS21, p.CosS21));
    if (mask & 8)
        if (const TComplex* s = Corrected(2, i)) Put(2, i, Turn(*s, p.SinS21, p.CosS21));
}

// A network from its four blocks (S21, S11, S12, S22 from First on) at point I.
TTwoPortMatrix Network(int32_t first, size_t i) {
    const auto at = [&](int32_t offset) {
        const TComplex* c = Cell(first + offset, i);
        return c ? *c : TComplex{0, 0};
    };
    return {at(1), at(2), at(0), at(3)};
}

// The network as it acts on the device: itself when embedded, else its inverse.
TTwoPortMatrix UsedNetwork(int32_t first, size_t i) {
    const TTwoPortMatrix n = Network(first, i);
    if (Calibration.PortExtEmbed) return n;
    TTwoPortMatrix inverse;
    InvertTwoPort(n, inverse);
    return inverse;
}

void ApplyNetworksTwoPort(size_t i) {
    if (!CorrectedPointExists(i)) return;
    const size_t n = Points();
    const TComplex &s21 = Calibration.UndeembeddedS[0][i], &s11 = Calibration.UndeembeddedS[1][i],
                   &s12 = Calibration.UndeembeddedS[2][i], &s22 = Calibration.UndeembeddedS[3][i];
    TTwoPortMatrix r{s11, s12, s21, s22};
    if (Calibration.PortExtOn) {
        TTwoPortMatrix xd;
        CascadeTwoPorts(UsedNetwork(NetworkA, i), r, xd);
        CascadeTwoPorts(xd, UsedNetwork(NetworkB, i), r);
    }
    PutBuffer(Sweep.S2PForward, n + i, r[0]);
    Put(1, i, r[0]);
    PutBuffer(Sweep.S2PReverse, n + i, r[3]);
    Put(3, i, r[3]);
    PutBuffer(Sweep.S2PForward, i, r[2]);
    Put(0, i, r[2]);
    PutBuffer(Sweep.S2PReverse, i, r[1]);
    Put(2, i, r[1]);
}

// Q / (1 - A B), the quotient left at Q when the division is refused.
TComplex OverOneMinus(const TComplex& q, const TComplex& a, const TComplex& b) {
    TComplex ab, out = q;
    MulComplex(a, b, ab);
    DivComplex(q, {1 - ab.Re, -ab.Im}, out);
    return out;
}

// The one-path forms: each S-parameter with only what a one-direction sweep measures.
void ApplyNetworkS11(size_t i) {
    const TComplex* s11 = Corrected(1, i);
    if (!s11) return;
    if (!Calibration.PortExtOn) return Put(1, i, *s11);
    const TTwoPortMatrix x = UsedNetwork(NetworkA, i);
    TComplex t;
    MulComplex3(x[1], x[2], *s11, t);
    t = OverOneMinus(t, x[3], *s11);
    Put(1, i, {x[0].Re + t.Re, x[0].Im + t.Im});
}

void ApplyNetworkS22(size_t i) {
    const TComplex* s22 = Corrected(3, i);
    if (!s22) return;
    if (!Calibration.PortExtOn) return Put(3, i, *s22);
    const TTwoPortMatrix y = UsedNetwork(NetworkB, i);
    TComplex t;
    MulComplex3(y[1], y[2], *s22, t);
    t = OverOneMinus(t, y[0], *s22);
    Put(3, i, {y[3].Re + t.Re, y[3].Im + t.Im});
}

void ApplyNetworkS21(size_t i) {
    const TComplex *s21 = Corrected(0, i), *s11 = Corrected(1, i);
    if (!s21 || !s11) return;
    if (!Calibration.PortExtOn) return Put(0, i, *s21);
    const TTwoPortMatrix x = UsedNetwork(NetworkA, i), y = UsedNetwork(NetworkB, i);
    TComplex t;
    MulComplex3(x[2], *s21, y[2], t);
    Put(0, i, OverOneMinus(t, x[3], *s11));
}

void ApplyNetworkS12(size_t i) {
    const TComplex *s12 = Corrected(2, i), *s22 = Corrected(3, i);
    if (!s12 || !s22) return;
    if (!Calibration.PortExtOn) return Put(2, i, *s12);
    const TTwoPortMatrix x = UsedNetwork(NetworkA, i), y = UsedNetwork(NetworkB, i);
    TComplex t;
    MulComplex3(y[1], *s12, x[1], t);
    Put(2, i, OverOneMinus(t, y[0], *s22));
}

void ApplyNetworks(int32_t point, int32_t mask) {
    const size_t n = Points();
    if (mask == 15) {
        if ((point < -1 && Sweep.S2PBufferValid) || point == -1) {
            for (size_t i = 0; i < n; ++i) ApplyNetworksTwoPort(i);
        } else if (point < -1) {
            for (size_t i = 0; i < n; ++i) {
                ApplyNetworkS11(i);
                ApplyNetworkS22(i);
                ApplyNetworkS21(i);
                ApplyNetworkS12(i);
            }
        } else {
            ApplyNetworksTwoPort(static_cast<size_t>(point));
        }
    } else if (point >= 0) {
        const size_t i = static_cast<size_t>(point);
        if (mask & 1) ApplyNetworkS11(i);
        if (mask & 4) ApplyNetworkS22(i);
        if (mask & 2) ApplyNetworkS21(i);
        if (mask & 8) ApplyNetworkS12(i);
    }
    Display.RedrawRequested = true;
}

// The noise block's generator, one per thread.
std::mt19937_64& NoiseGenerator() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

// The top 53 bits of one draw, as they stand in the word: a uniform draw in [0, 1) times 2^64.
uint64_t Draw53(std::mt19937_64& generator) { return generator() & ~uint64_t(0x7FF); }

uint64_t NoiseFills = 0;

}  // namespace

void FillNoiseBlock() {
    if (HoldingBatches > 0) {
        NoiseDue = true;
        return;
    }
    NoiseDue = false;
    ++NoiseFills;
    const size_t start = static_cast<size_t>(NoiseDataSpace) * Points();
    if (Sweep.DataSpaces.size() <= start) return;
    // The points the arrays hold (all of them, unless the data spaces are not allocated yet).
    const size_t count = std::min(Points(), Sweep.DataSpaces.size() - start);
    TComplex* noise = Sweep.DataSpaces.data() + start;
    std::mt19937_64& generator = NoiseGenerator();
    for (size_t i = 0; i < count; ++i) {
        // Magnitude first, then the phase: 2 pi times the second draw, the draw as a fraction of a turn.
        const double r = static_cast<double>(Draw53(generator)) * 0x1.0p-64;
        const TComplex turn = PhasorOfTurn(Draw53(generator));
        noise[i] = {r * turn.Re, r * turn.Im};
    }
}

uint64_t NoiseFillCount() { return NoiseFills; }

void NegMulComplex(const TComplex& a, const TComplex& b, TComplex& out) {
    TComplex p;
    MulComplex(a, b, p);
    out = {-p.Re, -p.Im};
}

void DetTwoPort(TTwoPortMatrix& m, TComplex& det) {
    TComplex a, b;
    MulComplex(m[0], m[3], a);
    NegMulComplex(m[1], m[2], b);
    det = {a.Re + b.Re, a.Im + b.Im};
    if (det.Re != 0 || det.Im != 0) return;
    // A vanishing determinant would make the inverse infinite: move the matrix off it.
    m[0].Im += 1e-8;
    m[3].Im += 1e-8;
    MulComplex(m[0], m[3], a);
    NegMulComplex(m[1], m[2], b);
    det = {a.Re + b.Re, a.Im + b.Im};
}

void CascadeTwoPorts(const TTwoPortMatrix& a, const TTwoPortMatrix& b, TTwoPortMatrix& c) {
    TTwoPortMatrix x = a, y = b;
    TComplex da, db, t, k{0, 0};
    DetTwoPort(x, da);
    DetTwoPort(y, db);
    MulComplex(x[3], y[0], t);
    DivComplex({1, 0}, {1 - t.Re, -t.Im}, k);
    TTwoPortMatrix r;
    MulComplex(y[0], da, t);
    MulComplex(k, {x[0].Re - t.Re, x[0].Im - t.Im}, r[0]);
    MulComplex3(k, x[1], y[1], r[1]);
    MulComplex3(k, x[2], y[2], r[2]);
    MulComplex(x[3], db, t);
    MulComplex(k, {y[3].Re - t.Re, y[3].Im - t.Im}, r[3]);
    c = r;
}

void InvertTwoPort(const TTwoPortMatrix& n, TTwoPortMatrix& inverse) {
    TTwoPortMatrix m = n;
    TComplex d;
    DetTwoPort(m, d);
    TTwoPortMatrix r{};
    DivComplex(n[0], d, r[0]);
    DivComplex({-n[2].Re, -n[2].Im}, d, r[1]);
    DivComplex({-n[1].Re, -n[1].Im}, d, r[2]);
    DivComplex(n[3], d, r[3]);
    inverse = r;
}

void BuildDelayPhaseTable() {
    std::vector<TDelayPhase>& table = Calibration.DelayPhaseTable;
    if (table.empty()) return;
    const TDelays t = CurrentDelays();
    // Without delays every entry is the same no-turn entry, whatever the frequency.
    if (t.T11 == 0 && t.T21 == 0 && t.T22 == 0) {
        std::fill(table.begin(), table.end(), PhasesAt(0, t));
        return;
    }
    for (size_t i = 0; i < table.size(); ++i) table[i] = PhasesAt(Frequency(i), t);
}

void BuildLineNetworks() {
    const TCalibrationState& c = Calibration;
    for (size_t i = 0; i < Points(); ++i) {
        const double f = Frequency(i);
        TComplex s11, s21;
        CalcTransmissionLine(f, c.TLineLength1, c.TLineZ0, c.TLineVF, c.TLineRdc, c.TLineRskin, c.TLineGdc, c.TLineGac,
                             s11, s21);
        Put(NetworkA + 1, i, s11);
        Put(NetworkA + 3, i, s11);
        Put(NetworkA, i, s21);
        Put(NetworkA + 2, i, s21);
        CalcTransmissionLine(f, c.TLineLength2, c.TLineZ0, c.TLineVF, c.TLineRdc, c.TLineRskin, c.TLineGdc, c.TLineGac,
                             s11, s21);
        Put(NetworkB + 1, i, s11);
        Put(NetworkB + 3, i, s11);
        Put(NetworkB, i, s21);
        Put(NetworkB + 2, i, s21);
    }
}

void BuildTransformerNetworks() {
    // Ratios floored so that no impedance divides by zero or takes the root of a negative.
    const double b = 50 / std::max(1e-99, Calibration.TrafoZ1);
    const double l = std::max(1e-99, Calibration.TrafoZ2) / 50;
    const double a11 = (b - 1) / (b + 1), a21 = 2 * std::sqrt(b) / (b + 1);
    const double b11 = (l - 1) / (l + 1), b21 = 2 * std::sqrt(l) / (l + 1);
    for (size_t i = 0; i < Points(); ++i) {
        Put(NetworkA, i, {a21, 0});
        Put(NetworkA + 1, i, {a11, 0});
        Put(NetworkA + 2, i, {a21, 0});
        Put(NetworkA + 3, i, {-a11, 0});
        Put(NetworkB, i, {b21, 0});
        Put(NetworkB + 1, i, {b11, 0});
        Put(NetworkB + 2, i, {b21, 0});
        Put(NetworkB + 3, i, {-b11, 0});
    }
}

void SetPortNetworkView(TPortNetworkView* view) { NetworkView = view; }

void DeembedPoints(int32_t point, int32_t mask, bool toS11Block) {
    if (SpectrumAnalyzerMode()) return;
    const int32_t mode = Calibration.PortExtMode;
    if (mode == 0) ApplyIdealDelays(point, mask, toS11Block);
    else if (mode >= 1 && mode <= 100) ApplyNetworks(point, mask);
}

void UpdateDeembedding() {
    if (HoldingBatches > 0) {
        UpdateDue = true;
        return;
    }
    if (SpectrumAnalyzerMode()) return;
    BuildDelayPhaseTable();
    switch (Calibration.PortExtMode) {
        case 1: BuildLineNetworks(); break;
        case 2: BuildTransformerNetworks(); break;
        case 3:
            if (NetworkView) NetworkView->EvaluateNetworks();
            break;
        default: break;
    }
    DeembedPoints(-2, 15, false);
    Display.RedrawRequested = true;
}

TDeembeddingBatch::TDeembeddingBatch()
    : Holding(Calibration.PortExtMode == 0 && !SpectrumAnalyzerMode()), UnwindingAtStart(std::uncaught_exceptions()) {
    if (Holding) ++HoldingBatches;
}

TDeembeddingBatch::~TDeembeddingBatch() {
    if (std::uncaught_exceptions() > UnwindingAtStart) {
        // Left by an exception: the caller's steps did not finish, and the work must not throw
        // in the middle of the unwinding. The next update or load puts things right.
        if (Holding && --HoldingBatches == 0) UpdateDue = NoiseDue = false;
        return;
    }
    Finish();
}

void TDeembeddingBatch::Finish() {
    if (!Holding) return;
    Holding = false;
    if (--HoldingBatches > 0) return;
    if (std::exchange(UpdateDue, false)) UpdateDeembedding();  // refills the noise in this mode
    if (NoiseDue) FillNoiseBlock();
}

}  // namespace quib
