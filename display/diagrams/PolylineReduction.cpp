// display/diagrams/PolylineReduction.cpp
#include "display/diagrams/PolylineReduction.h"

#include <cstddef>

namespace quib {

namespace {

// One pass over the points: each maximal run of points with the same key (the x or the y
// coordinate) becomes first, extremes of the other coordinate in their order, last, without
// neighbouring duplicates.
template <bool ByColumn>
void ReduceRuns(std::vector<QPoint>& points) {
    const size_t n = points.size();
    if (n < 3) return;
    auto key = [](const QPoint& p) { return ByColumn ? p.x() : p.y(); };
    auto value = [](const QPoint& p) { return ByColumn ? p.y() : p.x(); };
    size_t out = 0;
    auto put = [&](const QPoint& p) {
        if (out > 0 && points[out - 1] == p) return;
        points[out++] = p;
    };
    size_t i = 0;
    while (i < n) {
        // The run is read before anything of it is overwritten: the output never passes the
        // start of the run being read.
        const int k = key(points[i]);
        if (i + 1 == n || key(points[i + 1]) != k) {   // a run of one point, the common case of noisy curves
            put(points[i]);
            ++i;
            continue;
        }
        size_t j = i + 1;
        size_t lo = i, hi = i;
        while (j < n && key(points[j]) == k) {
            if (value(points[j]) < value(points[lo])) lo = j;
            if (value(points[j]) > value(points[hi])) hi = j;
            ++j;
        }
        const QPoint first = points[i], last = points[j - 1];
        const QPoint a = points[lo < hi ? lo : hi], b = points[lo < hi ? hi : lo];
        put(first);
        put(a);
        put(b);
        put(last);
        i = j;
    }
    points.resize(out);
}

}  // namespace

void ReduceColumnRuns(std::vector<QPoint>& points) { ReduceRuns<true>(points); }

void ReduceChartRuns(std::vector<QPoint>& points) {
    ReduceRuns<true>(points);
    ReduceRuns<false>(points);
}

}  // namespace quib
