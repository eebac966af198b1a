// Any byte stream of a command connection, split into packets at every 0xFF byte, taken apart
// into lines with a small line limit (the first byte chooses it). Whatever arrives: every line
// taken is a whole line of the stream (never the tail of one that was too long), no longer than
// the limit, in order; the buffer never holds more than the limit; and a connection whose first
// line is HTTP gets no line at all.
#include "scripting/remote/RemoteProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace quib;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TCommandBuffer buffer;
    buffer.MaxLine = 1 + data[0] % 32;
    std::string stream, packet;
    std::vector<std::string> taken;
    bool http = false, dropped = false;
    char terminator = 0;
    auto deliver = [&] {
        if (http) return;
        const TCommandLines lines = TakeCommandLines(buffer, packet, terminator);
        stream += packet;
        packet.clear();
        Check(buffer.Pending.size() <= buffer.MaxLine);
        if (lines.Http) {
            Check(lines.Lines.empty() && taken.empty());
            http = true;
            return;
        }
        // The connection's first line decides, unless it was one too long to take.
        dropped = dropped || lines.Dropped > 0;
        for (const std::string& line : lines.Lines) {
            Check(!line.empty() && line.size() <= buffer.MaxLine);
            if (taken.empty() && !dropped) Check(!LooksLikeHttp(line));
            taken.push_back(line);
        }
    };
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF)
            deliver();
        else
            packet += char(data[i]);
    }
    deliver();
    // The whole lines of the stream, each from a line end (or the start) to the next line end.
    std::vector<std::string> whole;
    size_t start = 0;
    for (size_t end; (end = stream.find_first_of(std::string_view("\0\n", 2), start)) != std::string::npos; start = end + 1)
        whole.push_back(stream.substr(start, end - start));
    size_t next = 0;
    for (const std::string& line : taken) {
        while (next < whole.size() && whole[next] != line) ++next;
        Check(next < whole.size());
        ++next;
    }
    return 0;
}
