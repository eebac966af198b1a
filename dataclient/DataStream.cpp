// dataclient/DataStream.cpp
#include "dataclient/DataStream.h"

#include <charconv>
#include <cmath>

namespace quib {

namespace {

std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
        const size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\r' && text[at] != '\n') ++at;
        if (at > start) fields.push_back(text.substr(start, at - start));
    }
    return fields;
}

bool Number(std::string_view field, double& value) {
    if (!field.empty() && field[0] == '+') field.remove_prefix(1);
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc() && end == field.data() + field.size() && std::isfinite(value);
}

bool Integer(std::string_view field, int64_t& value) {
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc() && end == field.data() + field.size();
}

}  // namespace

bool TDataStream::Feed(const char* bytes, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        if (bytes[k] != '\0') {
            if (Pending.size() >= MaxStreamMessage) {
                Pending.clear();
                Reset();
                return false;
            }
            Pending += bytes[k];
            continue;
        }
        Message(Pending);
        Pending.clear();
    }
    return true;
}

void TDataStream::Reset() {
    Pending.clear();
    Values.clear();
    Have.clear();
    Contiguous = -1;
    Complete = false;
    Stopped = false;
}

void TDataStream::Message(std::string_view text) {
    const std::vector<std::string_view> f = Fields(text);
    if (f.empty()) return;
    if (f[0] == "sweep_start") {
        int64_t points = 0, v = 0;
        TStreamHeader h;
        if (f.size() < 5 || !Integer(f[1], points) || points < 1 || points > MaxStreamPoints || !Number(f[2], h.Start) ||
            !Number(f[3], h.Stop) || !Integer(f[4], v) || v < 0)
            return;
        h.Points = int32_t(points);
        h.SweepType = int32_t(v % 16);
        h.Mask = v / 16 > 15 ? 15 : int32_t(v / 16);
        if (h.SweepType < 1 || h.SweepType > 3) return;
        if (h.SweepType == 3) {
            int64_t k = 0;
            if (f.size() < 6 || !Integer(f[5], k) || k < 1 || k > points || f.size() != size_t(6 + 3 * k)) return;
            int64_t total = 0;
            for (int64_t s = 0; s < k; ++s) {
                TStreamSegment seg;
                int64_t n = 0;
                if (!Number(f[size_t(6 + 3 * s)], seg.Start) || !Number(f[size_t(7 + 3 * s)], seg.Stop) ||
                    !Integer(f[size_t(8 + 3 * s)], n) || n < 1 || n > points)
                    return;
                seg.Count = int32_t(n);
                total += n;
                h.Segments.push_back(seg);
            }
            if (total != points) return;
        }
        Header = std::move(h);
        HaveHeader = true;
        Values.assign(size_t(points), {});
        Have.assign(size_t(points), 0);
        Contiguous = -1;
        Complete = false;
        Stopped = false;
        ++Sweeps;
        return;
    }
    if (f[0] == "data") {
        int64_t index = 0;
        std::array<double, 8> v{};
        double freq = 0;
        if (!HaveHeader || Values.empty() || f.size() != 11 || !Integer(f[1], index) || index < 0 ||
            index >= int64_t(Values.size()) || !Number(f[2], freq))
            return;
        for (size_t k = 0; k < 8; ++k)
            if (!Number(f[3 + k], v[k])) return;
        Values[size_t(index)] = v;
        Have[size_t(index)] = 1;
        while (Contiguous + 1 < int32_t(Have.size()) && Have[size_t(Contiguous + 1)]) ++Contiguous;
        return;
    }
    if (f[0] == "sweep_complete") {
        if (!HaveHeader || Values.empty()) return;
        Complete = true;
        ++Completions;
        return;
    }
    if (f[0] == "sweep_stopped") {
        Stopped = true;
        ++Stops;
    }
}

}  // namespace quib
