// tools/Crystal.h
#pragma once
#include "state/FloatTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quib {

// The crystal analyzer's numerical core: the four-element equivalent circuit of a quartz crystal
// (motional L, C, R in series, shunted by C0), its simulation on the sweep grid, the resonance
// frequencies, the figure of merit, the initial estimates and the two fits. The model lives in
// the window's four edits (R, C0, F and the reactance X = sqrt(L/C), each in its unit); the
// engine reads and writes them through TCrystalHost, and every write runs the window's change
// handler, which simulates the new model at once.
//
// Data: Sweep.DataSpaces 0 (S21) and 1 (S11) are read; the model goes to 14 (three-port s_11)
// and 17 (s_21, in the test jig of Tools.CrystalZ0 ohm). XtalData holds four blocks of NumPoints
// values, all at 50 ohm: 0 measured S21 of the crystal as a series element, 1 measured S11, 2 and
// 3 the model's.

// Tools.CrystalSource: the crystal measured by reflection ("source = S11 ") or in series between
// the two ports of a test jig ("source = S21").
inline constexpr int32_t CrystalSourceS11 = 0;
inline constexpr int32_t CrystalSourceS21 = 1;

// The parameter edits, in the window's order.
enum class TXtalParam { R = 1, C0 = 2, F = 3, X = 4 };

// The hidden method choice of the fit.
enum class TCrystalMethod { GradientSlow = 0, GradientFast = 1, Simplex = 2, Auto = 3 };

// What the engine needs of its window.
class TCrystalHost {
public:
    virtual ~TCrystalHost() = default;
    // The number of a parameter edit in its unit; False when the text is no number.
    virtual bool ReadEdit(TXtalParam p, double& value) = 0;
    // The number in the edit's unit into the edit; its change handler runs before this returns.
    virtual void WriteEdit(TXtalParam p, double value) = 0;
    // The SI value of one unit of the edit's current unit.
    virtual double UnitFactor(TXtalParam p) const = 0;
    virtual void ShowDerived(const std::string& l, const std::string& c, const std::string& q) = 0;
    virtual void ShowMerit(const std::string& text) = 0;
    virtual void ShowResonanceInfo(const std::string& text) = 0;
    virtual void ShowBusy(bool visible, const std::string& caption) = 0;
    virtual void ShowRecommendation(const std::string& text, bool red) = 0;
    virtual void ShowMethod(TCrystalMethod method) = 0;
    virtual void CopyToClipboard(const std::string& text) = 0;
    virtual void ProcessMessages() = 0;
    virtual bool WindowVisible() const = 0;
};

// 50-ohm reflection G of an impedance and the 50-ohm transmission S of the same impedance in
// series between two ports, both ways.
TComplex SeriesS21FromReflection(const TComplex& g);
TComplex ReflectionFromSeriesS21(const TComplex& s);
// A series element's transmission S between ports of ZFrom ohm referred to ports of ZTo ohm.
TComplex RenormSeriesS21(const TComplex& s, double zFrom, double zTo);
// The 50-ohm reflection of the circuit at angular frequency W.
TComplex ModelReflection(double w, double l, double c, double r, double c0);
// The same circuit in resonator form: C0, R and the squared series and parallel resonance
// angular frequencies.
TComplex ResonatorAdmittance(double w, double c0, double r, double wp2, double ws2);

// "Recommendation: Start < ..." for the resonances of WS2 and WP2 on a grid from FLow to
// FHigh (Hz) shown in frequency unit UnitIndex; Red when the grid does not hold the span.
std::string MakeSweepRecommendation(double ws2, double wp2, double fLow, double fHigh, int32_t unitIndex, bool& red);
// F rounded to the decade below Resolution, as shortest text in unit UnitIndex, a blank and the
// unit's prefix; "?" for Resolution 0.
std::string FormatRoundedFrequency(double resolution, double f, int32_t unitIndex);

// Resonance finders over a block of 50-ohm reflections on Freqs; results rounded to 0.1 Hz.
// |Z| maximum (empty when its parabola cannot be formed), |Z| minimum, and the highest zero
// crossing of the reactance (0 without one).
std::optional<double> PeakFrequency(const TFloatArray& freqs, const TComplex* values, int32_t n);
double DipFrequency(const TFloatArray& freqs, const TComplex* values, int32_t n);
double ZeroReactanceFrequency(const TFloatArray& freqs, const TComplex* values, int32_t n);

// The first index of the smallest |S11| of N values.
int32_t MinReflectionIndex(const TComplex* s11, int32_t n);
// Q of the reflection dip at I0 from its width at half depth; one grid step at least.
double EstimateQ(const TFloatArray& freqs, const TComplex* s11, int32_t n, int32_t i0, double lowest);
// Indices of the lowest and highest grid frequency and of the first largest and smallest |S21|.
void FindExtremeIndices(const TFloatArray& freqs, const TComplex* s21, int32_t n, int32_t& lo, int32_t& hi,
                        int32_t& iMax, int32_t& iMin);

class TCrystalAnalyzer {
public:
    explicit TCrystalAnalyzer(TCrystalHost& host) : Host(host) {}

    // Model in SI units.
    double F = 10.7e6, X = 1e7, R = 19, C0 = 0, L = 0, C = 0;
    std::array<double, 7> Fr{};     // F1..F6 (entry 0 unused), Hz
    double Merit = 0;               // the current figure of merit
    double ResonanceEstimate = 0;   // Hz, the frequency of the largest measured |S21|
    bool ForceSimplex = false;
    bool FitOK = false;
    TCrystalMethod Method = TCrystalMethod::Auto;
    TComplexArray XtalData;

    // F, X, R, C0 from the edits and L, C derived; the derived labels refreshed. False (nothing
    // after the failing edit changed) when an edit holds no number.
    bool ReadModelEdits();
    void SimulateModel();
    double ModelMerit() const;
    // ReadModelEdits, SimulateModel, ModelMerit: the merit stored and shown, a redraw asked for.
    void UpdateMerit();
    // ReadModelEdits, SimulateModel, F1..F6 and the resonance info text.
    void UpdateResonanceInfo();
    // XtalData sized and blocks 0 and 1 filled from the data spaces of the source.
    void AllocateXtalData();
    void LoadMeasurement();

    // The series estimate of F, R, X, C0 from the measured S11, written to the edits.
    void EstimateSeriesModel();
    void ScanReactance();
    void SimplexFit();
    // The simplex's point (C0, R, L, C) as the model, simulated; its merit.
    double SimplexObjective(const TFloatArray& p);
    // The model's R, C0, F and X into the edits.
    void ShowSimplexResult();

    struct TResonatorEstimate {
        int32_t Code = -99;  // 0 fine, -1 no parallel resonance, -2 no resonator, -99 unusable
        double WS2 = 0, WP2 = 0, C0 = 0, R = 0;
        int32_t Low = 0, High = 0;  // indices of the lowest and highest grid frequency
    };
    TResonatorEstimate EstimateResonator();
    void SimulateResonator(bool withS21, double c0, double r, double wp2, double ws2);
    // The merit of XtalData block 3 as it stands; kept as the current merit.
    double ResonatorMerit();
    // One coordinate step: Which 1 WS2, 2 WP2, 3 R, 4 C0. The new value of that parameter.
    double ParabolicStep(int32_t which, double step, double& ws2, double& wp2, double& r, double& c0);
    void GradientFit();
    // The resonator parameters into the edits; False when they cannot be formed.
    bool ShowResonatorResult(double c0, double r, double wp2, double ws2);
    // The button "auto-optimize".
    void RunAutoOptimize();

    // The fit's values on the clipboard, after every auto-optimize.
    void CopyAllValues();
    // Clipboard texts.
    std::string AllValuesText() const;
    std::string ResonanceValuesText() const; // "copy values to clipboard" of the resonance info
    std::string ModelValuesText();           // "copy values to clipboard" of the circuit drawing

private:
    // The merit of the series model (L, C, R, C0) without touching any data: the simplex cost.
    double SeriesMerit(double l, double c, double r, double c0) const;
    // The same on the angular frequencies of the grid and their reciprocals.
    double SeriesMeritOn(const TFloatArray& w, const TFloatArray& invW, double l, double c, double r, double c0) const;
    // The merit of the resonator model without touching any data: the gradient's evaluations.
    double ResonatorMeritOf(double c0, double r, double wp2, double ws2) const;
    bool FitFailed(double startMerit, int32_t low, int32_t high) const;
    void SetEdit(TXtalParam p, double siValue);
    std::string MeritText(double merit) const;
    // The index (0 Hz .. 3 GHz) of the frequency edit's unit.
    int32_t FrequencyUnitIndex() const;

    TCrystalHost& Host;
};

}  // namespace quib
