// measure/FrequencyMapping.h
#pragma once
#include <string>

namespace quib {

// Mappings between the coordinates of a sweep (point index, frequency, axis position, time).

// The time in seconds that Points measurement points take: under USB control the time per
// point of the USB timing, otherwise the parallel-port time per point.
double PointsToSeconds(double points);

// That duration with three significant digits and an SI prefix, followed by "s" ("160ms").
void FormatSeconds(double points, std::string& text);
std::string FormatSeconds(double points);

}  // namespace quib
