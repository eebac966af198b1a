// tools/SpecEvaluation.h
#pragma once
#include "state/FloatTypes.h"
#include "state/ToolsState.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The verdict on the lines of the specification tester's table after a measurement: each line
// computes one number from a data space of the sweep (an insertion gain in a band, a 3 dB
// bandwidth, an impedance extreme, a group delay ...), its text, and whether it lies between
// the line's limits. GUI thread; the data are the sweep's arrays as they stand.

// What an evaluation takes from outside the measured data: the clock, the instrument, the
// model-fitting tool and the specification library. The window supplies the program's own;
// tests supply theirs.
class TSpecEvalServices {
public:
    virtual ~TSpecEvalServices() = default;
    // Now, in days since 1899-12-30, and the system's date-and-time text of a moment.
    virtual double Now() = 0;
    virtual std::string DateTimeText(double days) = 0;
    // The instrument's temperature in degrees C; -300 when it cannot be read.
    virtual double Temperature() = 0;
    // The frequency offset (Hz) of the signal in data space Block from the phase drift between
    // points.
    virtual double FrequencyOffset(int32_t block) = 0;
    // A run of the model-fitting tool with optimizer data set DataSet (0..3) for Cycles cycles:
    // its figure of merit. False, with Error saying why, when no run could be made.
    virtual bool RunOptimizer(int32_t cycles, int32_t dataSet, double& merit, std::string& error) = 0;
    // The value of the fitting tool's variable xN (1..10). False, with the conversion error,
    // when its field does not hold a number: that stops the whole evaluation.
    virtual bool FittedVariable(int32_t n, double& value, std::string& error) = 0;
    // Custom evaluation N (0..9) of Line in the specification library: its text and verdict.
    // Without a library the text is "n.a." and the line passes.
    virtual void EvaluateCustomLine(int32_t n, const TSpecLine& line, std::string& text, bool& pass) = 0;
};

// The X at which the straight line through (X0, Y0) and (X1, Y1) reaches Y:
// X0 + (X1 - X0)·(Y - Y0)/(Y1 - Y0); X0 when Y1 = Y0.
double LinearCrossing(double y0, double y1, double y, double x0, double x1);

// Group delay in seconds per point of C on the frequencies F (Hz): the phase step to the next
// point over 2 pi times the frequency step; a point whose step is 0 repeats the one before, the
// last point repeats the last but one. Nothing happens for a single point.
void ComputeGroupDelay(const TComplexArray& c, const TFloatArray& f, TFloatArray& delay);

// Where a level search found the band: centre and width in Hz. Found is false when the level
// lies above the peak (absolute search), or the peak sits on the first or last point so that one
// edge has no point beyond it.
struct TBandEdges {
    bool Found = false;
    double Centre = -1;
    double Width = 0;
};
// The band around the highest point of Y (the later of equal maxima) down to Level dB below it
// (Relative), or down to the absolute Level.
TBandEdges SearchBand(const TFloatArray& y, const TFloatArray& f, double level, bool relative);

// The pass test of the measuring commands: Lower <= Value <= Upper, both limits inclusive; a
// value that is not a number fails.
bool WithinLimits(double value, const TSpecLine& line);

class TSpecEvaluator {
public:
    explicit TSpecEvaluator(TSpecEvalServices& services) : Services(services) {}

    // A new measurement: the data of the sweep may have changed, so nothing prepared before is
    // used again.
    void NewMeasurement();

    // Line Index of Tools.SpecLines evaluated: its text and verdict. False when the evaluation of
    // the whole measurement must stop (Error says why: a fitted variable that is not a number).
    // A line whose source block holds no data, or whose command is unknown, reads "impl. error"
    // and fails.
    bool EvaluateSpecLine(int32_t index, bool& pass, std::string& text, std::string& error);

    // The working data of the line evaluated last: a copy of its source block, its dB values
    // (10·log10(|z|^2 + 1e-300)) and its group delay (s). dB and group delay are computed when a
    // command first needs them, once per source and measurement.
    TComplexArray SpecComplexData;
    TFloatArray SpecDbData;
    TFloatArray SpecGroupDelay;

private:
    bool PrepareSpecLineData(int32_t source);
    const TFloatArray& Db();
    const TFloatArray& GroupDelay();
    double InterpolateDb(double f);
    double InterpolateGroupDelay(double f);
    TComplex InterpolateComplex(double f);
    size_t Above(double f) const;
    struct TBand;
    // The band statistics of a line: Prepare(first, last) runs before the grid points first..last
    // are read with Point(k); Edge(f) is the quantity interpolated at a band edge.
    template <class Prepare, class PointValue, class EdgeValue>
    TBand BandStatistics(const TSpecLine& line, Prepare prepare, PointValue point, EdgeValue edge);
    // A quantity of the source's points First..Last (tools/SpecEvaluation.cpp: TPointQuantity).
    // Each point is computed once per source and measurement, when a line first needs it: the
    // min, max and average lines of one quantity share it, and no point outside every band is
    // computed at all.
    const TFloatArray& Quantity(int32_t kind, size_t first, size_t last);

    TSpecEvalServices& Services;
    TFloatArray Freqs;          // the sweep's frequencies, Hz
    bool Ascending = false;     // Freqs never fall: the interpolation may bisect
    int32_t PreparedSource = -1;
    bool DbReady = false;
    bool DelayReady = false;
    // The points computed so far of each quantity (and of Z, in ohm, which five of them take),
    // one range each: First > Last when none.
    struct TComputed {
        size_t First = 1;
        size_t Last = 0;
    };
    TComplexArray Impedances;
    TComputed ImpedancesComputed;
    std::array<TFloatArray, 7> Quantities;
    std::array<TComputed, 7> QuantitiesComputed;
};

}  // namespace quib
