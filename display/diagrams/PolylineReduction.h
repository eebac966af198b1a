// display/diagrams/PolylineReduction.h
#pragma once
#include <QPoint>

#include <vector>

namespace quib {

// Thousands of points of a trace fall on one pixel column of a diagram. A thin polyline
// through a run of consecutive points in one column (or row) lights exactly the pixels from
// the run's lowest to its highest point in that column, and the lines into and out of the run
// start at its first and end at its last point. So each such run can be replaced by its first
// point, its extremes in the order they come, and its last point without changing a single
// pixel: a peak or a notch one point wide stays. Points repeated in place are dropped.

// Collapses runs of equal column (x). For the rectangular diagram, whose points advance
// column by column.
void ReduceColumnRuns(std::vector<QPoint>& points);
// Collapses runs of equal column and then runs of equal row (y), dropping repeated points.
// For the chart diagram, whose curves wander in both directions.
void ReduceChartRuns(std::vector<QPoint>& points);

}  // namespace quib
