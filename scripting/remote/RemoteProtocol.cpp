// scripting/remote/RemoteProtocol.cpp
#include "scripting/remote/RemoteProtocol.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "state/CoreState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quib {

void NextWord(std::string& s, std::string& word) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
    size_t end = i;
    while (end < s.size() && static_cast<unsigned char>(s[end]) > 32) ++end;
    word = LowerCaseAscii(s.substr(i, end - i));
    s.erase(0, end);
}

std::string RestOfLine(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
    return s.substr(i);
}

std::string DecodeSpaces(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 3, "%20") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

void PadString(std::string& s, char ch, size_t len) {
    if (s.size() < len) s.append(len - s.size(), ch);
    s.resize(len);
}

std::string DisconnectionLogLine(const std::string& address, const std::string& name, int32_t port) {
    return address + "  " + name + " disconnected from port " + IntToStr(port);
}

std::string WinSockErrorText(int32_t code) {
    switch (code) {
    case 10004: return "Aufruf wurde abgebrochen!";
    case 10013: return "Zufriffsfehler!";
    case 10014: return "Falsche Parameter!";
    case 10038: return "Ung\xFCltiger Socket angegeben!";
    case 10039: return "Es wurde keine Zieladresse angegeben!";
    case 10048: return "IP-Adresse bzw. Port werden schon/noch benutzt!";
    case 10049: return "Port oder Adresse nicht verf\xFCgbar!";
    case 10050: return "Netzwerk reagiert nicht!";
    case 10051: return "Netzwerk ist nicht erreichbar!";
    case 10054: return "Verbindung wurde getrennt!";
    case 10056: return "Socket schon verbunden!";
    case 10060: return "Aufruf dauert zu lange, daher Abbruch!";
    case 10061: return "Server nicht gefunden, oder Verbindung nicht akzeptiert!";
    case 11001: return "DNS-Server nicht gefunden!";
    default: return "Ein Unbekannter Fehler ist aufgetreten. [" + IntToStr(code) + "]";
    }
}

TCommandLines TakeCommandLines(TCommandBuffer& buffer, std::string_view received, char& terminator) {
    static constexpr std::string_view LineEnds("\0\n", 2);
    TCommandLines result;
    result.LogText.reserve(received.size());
    for (char c : received) {
        if (c == '\0' || c == '\n') {
            terminator = c;
            result.LogText += '|';
        } else {
            result.LogText += c;
        }
    }
    if (buffer.SkipToLineEnd) {
        const size_t end = received.find_first_of(LineEnds);
        if (end == std::string_view::npos) return result;
        received.remove_prefix(end + 1);
        buffer.SkipToLineEnd = false;
    }
    std::string& pending = buffer.Pending;
    pending.append(received);
    size_t start = 0;
    while (start < pending.size()) {
        const size_t end = pending.find_first_of(LineEnds, start);
        if (end == std::string::npos) break;
        const size_t length = end - start;
        const size_t lineStart = start;
        start = end + 1;
        if (length == 0) break;  // an empty line ends this round; the rest waits
        const bool first = !buffer.LineTaken;
        buffer.LineTaken = true;
        if (length > buffer.MaxLine) {
            ++result.Dropped;
            continue;
        }
        if (first && LooksLikeHttp(std::string_view(pending).substr(lineStart, length))) {
            result.Http = true;
            result.Lines.clear();
            pending.clear();
            return result;
        }
        result.Lines.push_back(pending.substr(lineStart, length));
    }
    pending.erase(0, start);
    if (pending.size() > buffer.MaxLine) {
        // A line without its end yet (or lines held behind an empty one) beyond the limit.
        const char last = pending.back();
        buffer.SkipToLineEnd = last != '\0' && last != '\n';
        pending.clear();
        ++result.Dropped;
    }
    return result;
}

bool LooksLikeHttp(std::string_view line) {
    static constexpr std::string_view Methods[] = {"GET",   "HEAD",  "POST",    "PUT", "DELETE", "CONNECT",
                                                   "OPTIONS", "TRACE", "PATCH", "PRI"};
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t end = 0;
    while (end < line.size() && !blank(line[end]) && line[end] != '\r') ++end;
    const std::string word = UpperCaseAscii(std::string(line.substr(0, end)));
    const bool wordAlone = end < line.size() && blank(line[end]);
    for (std::string_view method : Methods)
        if (wordAlone && word == method) return true;
    // "field-name:" of a header: letters, digits and "-" only, then the colon.
    if (word.size() > 1 && word.back() == ':' &&
        std::all_of(word.begin(), word.end() - 1, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
        return true;
    // A request line with a method of its own ends with its version: "<method> <target> HTTP/1.1".
    std::string upper = UpperCaseAscii(std::string(line));
    while (!upper.empty() && (upper.back() == '\r' || blank(upper.back()))) upper.pop_back();
    const size_t at = upper.rfind(" HTTP/");
    if (at == std::string::npos || at + 6 >= upper.size()) return false;
    return std::all_of(upper.begin() + ptrdiff_t(at + 6), upper.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// ---- Data stream ----------------------------------------------------------------------------

void AppendE14(std::string& out, double x) { AppendExp(out, x, 14, 7, 3); }

namespace {

void AppendInt(std::string& out, int64_t value, size_t width) {
    const std::string text = IntToStr(value);
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
}

void AppendSegment(std::string& out, double start, double stop, int32_t points) {
    AppendE14(out, start);
    out += ' ';
    AppendE14(out, stop);
    out += ' ';
    AppendInt(out, points, 6);
    out += ' ';
}

TComplex SpaceValue(int32_t space, int32_t index) {
    const size_t at = size_t(space) * size_t(Sweep.NumPoints) + size_t(index);
    return at < Sweep.DataSpaces.size() ? Sweep.DataSpaces[at] : TComplex{};
}

}  // namespace

std::string SweepStartMessage(int32_t mask) {
    std::string out = "sweep_start ";
    AppendInt(out, Sweep.NumPoints, 6);
    out += ' ';
    AppendE14(out, Sweep.FStart);
    out += ' ';
    AppendE14(out, Sweep.FStop);
    out += ' ';
    AppendInt(out, int64_t(Sweep.SweepType) + 16 * int64_t(mask), 2);
    out += ' ';
    if (Sweep.SweepType == 3) {
        const auto& ends = Sweep.ListSegmentEnds;
        AppendInt(out, int64_t(ends.size()) + 1, 2);
        out += ' ';
        auto freq = [](int32_t i) {
            return i >= 0 && size_t(i) < Sweep.Frequencies.size() ? Sweep.Frequencies[size_t(i)] : 0.0;
        };
        if (ends.empty()) {
            AppendSegment(out, Sweep.FStart, Sweep.FStop, Sweep.NumPoints);
        } else {
            AppendSegment(out, Sweep.FStart, freq(ends[0]), ends[0] + 1);
            for (size_t k = 1; k < ends.size(); ++k)
                AppendSegment(out, freq(ends[k - 1] + 1), freq(ends[k]), ends[k] - ends[k - 1]);
            AppendSegment(out, freq(ends.back() + 1), Sweep.FStop, Sweep.NumPoints - ends.back() - 1);
        }
    }
    out += '\0';
    return out;
}

void AppendDataPointMessage(std::string& out, int32_t index) {
    out += "data ";
    AppendInt(out, index, 6);
    out += ' ';
    const double f = index >= 0 && size_t(index) < Sweep.Frequencies.size() ? Sweep.Frequencies[size_t(index)] : 0.0;
    AppendE14(out, f);
    out += ' ';
    for (int32_t space : {1, 0, 2, 3}) {
        const TComplex v = SpaceValue(space, index);
        AppendE14(out, v.Re);
        out += ' ';
        AppendE14(out, v.Im);
        out += ' ';
    }
    out += '\0';
}

std::string SweepCompleteMessage(int32_t remaining) {
    return "sweep_complete " + IntToStr(remaining) + '\0';
}

// ---- List files -----------------------------------------------------------------------------

std::string ListTypeName(int32_t sweepType) {
    switch (sweepType) {
    case 1: return "Lin";
    case 2: return "Log";
    case 3: return "List";
    default: return {};
    }
}

std::string RemoteListFile(int32_t space) {
    static const char* const UnitNames[4] = {"HZ", "KHZ", "MHZ", "GHZ"};
    const int32_t unit = std::clamp(Core.fUnit, 0, 3);
    const double factor = FreqUnitFactors[unit];
    std::string out = "! ListType=" + ListTypeName(Sweep.SweepType) + "\r\n";
    out += std::string("# ") + UnitNames[unit] + " S RI R 50\r\n";
    for (int32_t i = 0; i < Sweep.NumPoints; ++i) {
        const double f = size_t(i) < Sweep.Frequencies.size() ? Sweep.Frequencies[size_t(i)] : 0.0;
        std::string column;
        AppendFixed(column, f / factor, 11, 7);
        column += ' ';
        const size_t blanks = column.find_first_not_of(' ');
        out += column.substr(blanks) + std::string(blanks, ' ');
        if (space < 0) {
            const int32_t spaces[4] = {1, 0, 2, 3};
            for (int k = 0; k < 4; ++k) {
                const TComplex v = SpaceValue(spaces[k], i);
                AppendFixed(out, v.Re, 11, 7);
                out += ' ';
                AppendFixed(out, v.Im, 11, 7);
                if (k < 3) out += ' ';
            }
        } else {
            const TComplex v = SpaceValue(space, i);
            AppendFixed(out, v.Re, 11, 7);
            out += ' ';
            AppendFixed(out, v.Im, 11, 7);
            out += ' ';
        }
        out += "\r\n";
    }
    return out;
}

// ---- Scripts --------------------------------------------------------------------------------

std::vector<std::string> ScriptFileLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string line(bytes.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// ---- Window messages ------------------------------------------------------------------------

std::string WireMessageText(const TWireMessage& m) {
    return IntToStr(m.Msg) + " " + IntToStr(m.WParam) + " " + IntToStr(m.LParam) + "\n";
}

std::vector<TWireMessage> TakeWireMessages(std::string& buffer) {
    std::vector<TWireMessage> messages;
    size_t start = 0;
    for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = buffer.substr(start, end - start);
        if (line.size() > MaxWireLine) continue;
        uint32_t values[3];
        int n = 0;
        std::string word;
        for (TakeToken(line, word); !word.empty() && n < 4; TakeToken(line, word)) {
            int64_t v = 0;
            if (n == 3 || !TryStrToInt64(word, v) || v < 0 || v > 0xFFFFFFFFll) {
                n = -1;
                break;
            }
            values[n++] = uint32_t(v);
        }
        if (n == 3) messages.push_back({values[0], values[1], values[2]});
    }
    buffer.erase(0, start);
    if (buffer.size() > MaxWireLine) buffer.clear();  // a line too long to be one of ours
    return messages;
}

}  // namespace quib
