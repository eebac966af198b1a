// Any bytes as a data server's stream, fed in pieces the first byte chooses: the client's view
// stays consistent (the points match the header, the contiguous index lies inside them, every
// value is finite) whatever arrives.
#include "dataclient/DataStream.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace quib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 64;
    TDataStream stream;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        stream.Feed(reinterpret_cast<const char*>(data + at), n);
        if (stream.Values.size() != stream.Have.size()) std::abort();
        if (stream.Contiguous < -1 || stream.Contiguous >= int32_t(stream.Values.size())) std::abort();
        if (!stream.Values.empty() && int32_t(stream.Values.size()) != stream.Header.Points) std::abort();
        if (stream.HaveHeader && (stream.Header.Points < 1 || stream.Header.Points > MaxStreamPoints)) std::abort();
        for (const auto& v : stream.Values)
            for (double x : v)
                if (!std::isfinite(x)) std::abort();
    }
    return 0;
}
