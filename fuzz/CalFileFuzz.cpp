// Any bytes as a calibration file. A file that reads whole has the shape the program relies on
// (a bounded point count, every announced block with one value per point, at most eight LLC
// standards) and is written and read back whole; one that does not says where and why.
#include "files/CalFile.h"
#include "measure/DataSpaces.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quib;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckShape(const TCalFile& f) {
    Check(f.NumPoints >= 1 && f.NumPoints <= MaxPointCount);
    Check(f.fUnit >= 0 && f.fUnit <= 3);
    Check(f.PortExtTimeUnit >= 0 && f.PortExtTimeUnit <= 4);
    Check(f.LLCStandards.size() <= 8);
    const size_t n = static_cast<size_t>(f.NumPoints);
    Check(f.ListFreqs.size() == n);
    Check(f.ListSegmentEnds.size() < n);
    for (int32_t end : f.ListSegmentEnds) Check(end >= 0 && static_cast<size_t>(end) < n);
    for (const TCalFileDirection& d : f.Directions) {
        Check(d.Isolation.size() == ((d.Measured & 0x08) ? n : 0));
        Check(d.Thru.size() == ((d.Measured & 0x10) ? n : 0));
        Check(d.ThruMatch.size() == ((d.Measured & 0x20) ? n : 0));
        const size_t reflect = (d.Measured & 7) == 7 ? n : 0;
        Check(d.Short.size() == reflect && d.Open.size() == reflect && d.Load.size() == reflect);
    }
    for (const TSPL& s : f.Splines)
        Check(s.Count >= 0 && s.Points1.size() == static_cast<size_t>(s.Count) && s.Points2.size() == s.Points1.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TCalFile f;
    const TCalFileReading reading = ParseCalFile(text, f);
    // The browser's head reading agrees with the whole reading wherever that reads the file.
    TCalFile head;
    const TCalFileReading headReading = ParseCalFileHead(text, head);
    if (reading.Complete)
        Check(headReading.Complete && head.NumPoints == f.NumPoints && head.Version == f.Version &&
              head.Directions[0].Measured == f.Directions[0].Measured && head.PortExtMode == f.PortExtMode);
    if (!reading.Complete) {
        Check(!reading.Reason.empty() && reading.Line >= 1);
        return 0;
    }
    CheckShape(f);
    TCalFile back;
    Check(ParseCalFile(FormatCalFile(f), back).Complete);
    CheckShape(back);
    Check(back.NumPoints == f.NumPoints && back.LLCStandards.size() == f.LLCStandards.size() &&
          back.Splines.size() == f.Splines.size() && back.Directions[0].Measured == f.Directions[0].Measured);
    return 0;
}
