// dataclient/DataStream.h
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// The sweep data stream of a running copy's TCP data server, as its data client reads it:
// messages end in NUL, fields are separated by blanks.
//   "sweep_start N FStart FStop V [K Start Stop Count ...]"  V mod 16 the sweep type, V div 16 the
//                                                             mask (above 15: all four); K list
//                                                             segments for type 3
//   "data I F S11re S11im S21re S21im S12re S12im S22re S22im"
//   "sweep_complete [n]", "sweep_stopped"
// Anything else, and any message that does not read completely, is dropped.

inline constexpr int32_t MaxStreamPoints = 1048576;
inline constexpr size_t MaxStreamMessage = 1 << 20;

struct TStreamSegment {
    double Start = 0, Stop = 0;
    int32_t Count = 0;
    bool operator==(const TStreamSegment&) const = default;
};

struct TStreamHeader {
    int32_t Points = 0;
    double Start = 0, Stop = 0;
    int32_t SweepType = 1;  // 1 linear, 2 logarithmic, 3 listed
    int32_t Mask = 15;
    std::vector<TStreamSegment> Segments;  // type 3 only
};

class TDataStream {
public:
    // Takes the next bytes of the connection. False when a message grew beyond MaxStreamMessage:
    // the connection is to be dropped (the stream is then reset).
    bool Feed(const char* bytes, size_t count);
    // Forgets everything but the last header (a new connection).
    void Reset();

    bool HaveHeader = false;
    TStreamHeader Header;
    // The points of the sweep in progress: S11, S21, S12, S22 (re, im) each.
    std::vector<std::array<double, 8>> Values;
    std::vector<uint8_t> Have;
    int32_t Contiguous = -1;   // the last index up to which every point arrived
    bool Complete = false;
    bool Stopped = false;
    uint32_t Sweeps = 0;       // sweep starts seen
    uint32_t Completions = 0;  // sweep ends seen
    uint32_t Stops = 0;

private:
    void Message(std::string_view text);
    std::string Pending;
};

}  // namespace quib
