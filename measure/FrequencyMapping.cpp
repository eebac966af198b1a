// measure/FrequencyMapping.cpp
#include "measure/FrequencyMapping.h"

#include "state/AppState.h"
#include "core/StringUtils.h"
#include "state/SweepState.h"

namespace quib {

double PointsToSeconds(double points) {
    if (App.ControlMode == 2) return points * Sweep.TimePerPointMs * 0.001;
    return points * Sweep.PointTimeMs * 0.001;
}

void FormatSeconds(double points, std::string& text) {
    TSIValue v;
    SplitSIPrefix(v, PointsToSeconds(points));
    text = FormatSIValue(v, 3) + "s";
}

std::string FormatSeconds(double points) {
    std::string text;
    FormatSeconds(points, text);
    return text;
}

}  // namespace quib
