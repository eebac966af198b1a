// tests/display/diagrams/FakeDiagramData.h
#pragma once
#include "core/ComplexMath.h"
#include "display/diagrams/DiagramData.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace quib::test {

// The measurement engine's side of the diagrams with arrays of the test's own: the plotted
// values of each trace are given, the chart points are prepared from the data spaces and plot
// spaces with the chart plane's rules (unit circle = chart edge).
class TFakeDiagramData : public TDiagramData {
public:
    std::array<TFloatArray, 7> TraceValues;   // what ComputeTraceValues gives trace n
    std::array<TFloatArray, 7> MemoryValues;  // what ComputeMemoryTraceValues gives trace n
    TFloatArray Disp;
    TComplexArray Points;
    TComplexArray Values;
    TIntegerArray SegmentEnds;
    std::vector<std::string> Calls;           // what the drawing asked for, in order

    TFloatArray& DispValues() override { return Disp; }
    void ComputeTraceValues(int32_t trace) override {
        Calls.push_back("values " + std::to_string(trace));
        const TFloatArray& v = TraceValues[size_t(trace)];
        for (size_t i = 0; i < Disp.size(); ++i) Disp[i] = i < v.size() ? v[i] : 0;
    }
    int32_t ComputeMemoryTraceValues(int32_t trace) override {
        Calls.push_back("memory values " + std::to_string(trace));
        Disp = MemoryValues[size_t(trace)];
        return int32_t(Disp.size());
    }
    void EvaluateCustomTrace(int32_t custom) override { Calls.push_back("custom " + std::to_string(custom)); }

    TComplexArray& PolarPoints() override { return Points; }
    TComplexArray& PolarValues() override { return Values; }
    void PrepareSmithTrace(int32_t trace) override { Prepare(BlockOf(trace), [&](const TComplex& v, size_t) {
        return Renormalised(v); }); }
    void PrepareSmithMemory(int32_t space) override { Prepare(MemoryOf(space), [&](const TComplex& v, size_t) {
        return Renormalised(v); }); }
    void PreparePolarTrace(int32_t trace) override { PreparePolar(trace, BlockOf(trace)); }
    void PreparePolarMemory(int32_t trace, int32_t space) override { PreparePolar(trace, MemoryOf(space)); }
    void PrepareRadarTraceLin(int32_t trace) override { PrepareRadar(trace, BlockOf(trace), false); }
    void PrepareRadarMemoryLin(int32_t trace, int32_t space) override { PrepareRadar(trace, MemoryOf(space), false); }
    void PrepareRadarTraceDb(int32_t trace) override { PrepareRadar(trace, BlockOf(trace), true); }
    void PrepareRadarMemoryDb(int32_t trace, int32_t space) override { PrepareRadar(trace, MemoryOf(space), true); }
    TIntegerArray ListSegmentEnds() override { return SegmentEnds; }

private:
    TComplexArray BlockOf(int32_t trace) const {
        const size_t n = size_t(Sweep.NumPoints);
        const size_t b = size_t(Traces.TraceType[size_t(trace)]);
        if ((b + 1) * n > Sweep.DataSpaces.size()) return {};
        return TComplexArray(Sweep.DataSpaces.begin() + ptrdiff_t(b * n), Sweep.DataSpaces.begin() + ptrdiff_t((b + 1) * n));
    }
    static TComplexArray MemoryOf(int32_t space) {
        TComplexArray out;
        for (const TMemPoint& p : Sweep.PlotSpaces[size_t(space)]) out.push_back(p.Value);
        return out;
    }
    static TComplex Renormalised(const TComplex& g) {
        TComplex z, out;
        GammaToZ(g, 50, z);
        z.Im += Display.RenormZ0.Im;
        ZToGamma(z, Display.RenormZ0.Re, out);
        return out;
    }
    void Prepare(const TComplexArray& in, const std::function<TComplex(const TComplex&, size_t)>& f) {
        Points.assign(in.size(), {});
        for (size_t i = 0; i < in.size(); ++i) Points[i] = f(in[i], i);
    }
    void PreparePolar(int32_t trace, const TComplexArray& in) {
        Values = in;
        const double span = Display.rDivs * Traces.YPerDiv[size_t(trace)];
        Prepare(in, [&](const TComplex& v, size_t) {
            const double m = AbsComplex(v);
            if (m == 0) return TComplex{};
            const double r = std::max(0.0, (m - Traces.YRefLevel[size_t(trace)]) / span);
            return TComplex{v.Re / m * r, v.Im / m * r};
        });
    }
    void PrepareRadar(int32_t trace, const TComplexArray& in, bool db) {
        const size_t n = in.size();
        Values.assign(n, {});
        const double a0 = Traces.AngStart[size_t(trace)], a1 = Traces.AngStop[size_t(trace)];
        const double span = Display.rDivs * Traces.YPerDiv[size_t(trace)];
        Prepare(in, [&](const TComplex& v, size_t i) {
            const double m = AbsComplex(v);
            const double level = db ? (m == 0 ? -200 : 20 * std::log10(m)) : m;
            const double phi = a0 + (a1 - a0) * double(i) / double(std::max<size_t>(n, 2) - 1);
            Values[i] = {level, phi};
            const double r = m == 0 && !db ? 0 : std::max(0.0, (level - Traces.YRefLevel[size_t(trace)]) / span);
            return TComplex{r * std::sin(phi), r * std::cos(phi)};
        });
    }
};

}  // namespace quib::test
