// display/diagrams/EngineDiagramData.h
#pragma once
#include "display/diagrams/DiagramData.h"

namespace quib {

// The diagrams over the measurement engine: its shared working arrays (Sweep.DispValues for the
// plotted values, Sweep.DispPointsA / DispPointsB for the chart plane) and the routines that
// fill them, the custom traces evaluated before they are drawn, and the listed sweep's marker
// positions taken from the frequencies. While a command rewrites the data spaces the engine's
// routines leave the arrays alone, and the drawing then finds them as the last pass left them.
class TEngineDiagramData : public TDiagramData {
public:
    TFloatArray& DispValues() override;
    void ComputeTraceValues(int32_t trace) override;
    int32_t ComputeMemoryTraceValues(int32_t trace) override;
    void EvaluateCustomTrace(int32_t custom) override;

    TComplexArray& PolarPoints() override;
    TComplexArray& PolarValues() override;
    void PrepareSmithTrace(int32_t trace) override;
    void PrepareSmithMemory(int32_t space) override;
    void PreparePolarTrace(int32_t trace) override;
    void PreparePolarMemory(int32_t trace, int32_t space) override;
    void PrepareRadarTraceLin(int32_t trace) override;
    void PrepareRadarMemoryLin(int32_t trace, int32_t space) override;
    void PrepareRadarTraceDb(int32_t trace) override;
    void PrepareRadarMemoryDb(int32_t trace, int32_t space) override;

    void UpdateShapeMarkers() override;
};

}  // namespace quib
