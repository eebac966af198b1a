// display/diagrams/EngineDiagramData.cpp
#include "display/diagrams/EngineDiagramData.h"

#include "measure/CustomTraceEvaluation.h"
#include "measure/FrequencyMapping.h"
#include "measure/PlanePoints.h"
#include "measure/TraceValues.h"
#include "state/SweepState.h"

#include <algorithm>

namespace quib {

TFloatArray& TEngineDiagramData::DispValues() { return Sweep.DispValues; }

void TEngineDiagramData::ComputeTraceValues(int32_t trace) { quib::ComputeTraceValues(trace); }

int32_t TEngineDiagramData::ComputeMemoryTraceValues(int32_t trace) {
    // The engine answers -1 while the data spaces are rewritten; the values then stay as they were.
    return std::max(quib::ComputeMemoryTraceValues(trace), 0);
}

void TEngineDiagramData::EvaluateCustomTrace(int32_t custom) { quib::EvaluateCustomTrace(custom); }

TComplexArray& TEngineDiagramData::PolarPoints() { return Sweep.DispPointsA; }
TComplexArray& TEngineDiagramData::PolarValues() { return Sweep.DispPointsB; }

void TEngineDiagramData::PrepareSmithTrace(int32_t trace) { quib::PrepareSmithTrace(trace); }
void TEngineDiagramData::PrepareSmithMemory(int32_t space) { quib::PrepareSmithMemory(space); }
void TEngineDiagramData::PreparePolarTrace(int32_t trace) { quib::PreparePolarTrace(trace); }
void TEngineDiagramData::PreparePolarMemory(int32_t trace, int32_t space) { quib::PreparePolarMemory(trace, space); }
void TEngineDiagramData::PrepareRadarTraceLin(int32_t trace) { quib::PrepareRadarTraceLin(trace); }
void TEngineDiagramData::PrepareRadarMemoryLin(int32_t trace, int32_t space) {
    quib::PrepareRadarMemoryLin(trace, space);
}
void TEngineDiagramData::PrepareRadarTraceDb(int32_t trace) { quib::PrepareRadarTraceDb(trace); }
void TEngineDiagramData::PrepareRadarMemoryDb(int32_t trace, int32_t space) { quib::PrepareRadarMemoryDb(trace, space); }

void TEngineDiagramData::UpdateShapeMarkers() { quib::UpdateShapeMarkers(); }

}  // namespace quib
