// display/diagrams/DiagramData.cpp
#include "display/diagrams/DiagramData.h"

#include "state/SweepState.h"

#include <cstddef>

namespace quib {

TIntegerArray TDiagramData::ListSegmentEnds() {
    TIntegerArray ends;
    int64_t last = -1;
    for (std::size_t k = 0; k + 1 < Sweep.ListSegments.size(); ++k) {
        last += Sweep.ListSegments[k].Points;
        ends.push_back(static_cast<int32_t>(last));
    }
    return ends;
}

}  // namespace quib
