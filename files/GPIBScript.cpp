// files/GPIBScript.cpp
#include "files/GPIBScript.h"

#include "core/NumberFormat.h"

#include <cctype>
#include <cmath>

namespace quib {

namespace {

std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ReadNumber(const std::string& text, double& value) {
    return TryStrToFloat(text, value) && std::isfinite(value);
}

}  // namespace

std::string PrepareGPIBLine(const std::string& line) {
    size_t a = 0;
    while (a < line.size() && line[a] == ' ') ++a;
    std::string s = line.substr(a);
    if (const size_t cut = s.find("//"); cut != std::string::npos) s.resize(cut);
    if (const size_t cut = s.find("/*"); cut != std::string::npos) s.resize(cut);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TGPIBCommand ParseGPIBLine(const std::string& line) {
    TGPIBCommand c;
    if (line.empty()) return c;
    if (line.rfind(">>", 0) != 0) {
        c.Kind = TGPIBCommandKind::Adapter;
        c.Text = line;
        return c;
    }
    const std::string rest = line.substr(2);
    const size_t blank = rest.find(' ');
    const std::string word = Lower(rest.substr(0, blank));
    const std::string args = blank == std::string::npos ? std::string() : Trim(rest.substr(blank + 1));
    double number = 0;
    if (word == "cls") {
        c.Kind = TGPIBCommandKind::ClearImport;
    } else if (word == "cld") {
        c.Kind = TGPIBCommandKind::ClearDebug;
    } else if (word == "cnn") {
        c.Kind = TGPIBCommandKind::Correct;
    } else if (word == "i") {
        c.Kind = TGPIBCommandKind::Import;
        c.Text = args;
    } else if (word == "w" || word == "wn") {
        c.Kind = word == "w" ? TGPIBCommandKind::Wait : TGPIBCommandKind::WaitNumber;
        const size_t split = args.find(' ');
        c.Command = Trim(args.substr(0, split));
        c.Prefix = split == std::string::npos ? std::string() : Trim(args.substr(split + 1));
    } else if (word == "start") {
        c.Kind = TGPIBCommandKind::Start;
    } else if (word == "stop") {
        c.Kind = TGPIBCommandKind::Stop;
    } else if (word == "t") {
        c.Kind = TGPIBCommandKind::Timeout;
        // A timer of a day at most: longer waits are a typing error.
        if (ReadNumber(args, number) && number * 1000 < 86400e3) {
            c.NumberValid = true;
            c.Milliseconds = std::max(1, int32_t(std::lround(std::max(0.0, number * 1000))));
        }
    } else if (word == "d") {
        c.Kind = TGPIBCommandKind::Delay;
        if (ReadNumber(args, number) && number < 86400e3) {
            c.NumberValid = true;
            c.Milliseconds = int32_t(std::lround(std::max(0.0, number)));
        }
    } else {
        c.Kind = TGPIBCommandKind::SyntaxError;
    }
    return c;
}

double GPIBAnswerNumber(const std::string& line) {
    size_t a = 0, b = line.size();
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (a < b && blank(line[a])) ++a;
    while (b > a && blank(line[b - 1])) --b;
    double value = 0;
    return ReadNumber(line.substr(a, b - a), value) ? value : -1;
}

std::vector<std::string> TakeGPIBPackets(std::string& pending, std::string_view received) {
    std::vector<std::string> packets;
    for (char c : received) {
        if (c == '\n') {
            packets.push_back(std::move(pending));
            pending.clear();
            continue;
        }
        pending += c;
        if (pending.size() >= MaxGPIBPendingBytes) {
            packets.push_back(std::move(pending));
            pending.clear();
        }
    }
    return packets;
}

const std::vector<std::string>& GPIBSyntaxLines() {
    static const std::vector<std::string> lines{
        "QX7MRL GPIB Import Tool V1.0",
        "",
        "Syntax:",
        "Strings are interpreted up to the comment separators \"//\" or \"/*\".",
        "Strings NOT starting with \">>\" are sent to the interface.",
        "Strings starting with \">>\" are interpreted as commands and are being executed.",
        "",
        "Commands:",
        ">>CLS         Clear screen",
        ">>CLD         Clear debug screen",
        ">>CNN         Correct non-numerical characters",
        ">>I <x>       Import to <x> with x=S11,S21...",
        ">>W <c> <x>   Wait for command <cmd> return string starting with <x>",
        ">>WN <c>      Wait for command <cmd> to return numerical",
        ">>START       Numerical to start frequency",
        ">>STOP        Numerical to stop frequency",
        ">>T <x>       Timeout for >>W by <x> s",
        ">>D <x>       Delay <x> ms",
    };
    return lines;
}

std::array<std::vector<std::string>, 3> DefaultGPIBCommandLists() {
    return {{{"++ADDR 16", "++AUTO 1"}, {"++ADDR 17", "++AUTO 1"}, {"++ADDR 18", "++AUTO 1"}}};
}

bool ParseGPIBSettings(std::string_view text, TGPIBSettings& s, std::string* error) {
    size_t at = 0, lineNumber = 0;
    bool ended = false;
    // The next line, or False at the end of the text.
    const auto next = [&](std::string& line) {
        if (at >= text.size()) {
            ended = true;
            return false;
        }
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        line.assign(text.substr(at, end - at));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        ++lineNumber;
        return true;
    };
    const auto fail = [&](const std::string& line) {
        if (error) *error = "line " + IntToStr(int64_t(lineNumber)) + ": '" + line + "' is not a valid value";
        return false;
    };
    std::string line;
    const auto integer = [&](int32_t& value) {
        if (!next(line)) return false;
        int32_t v = 0;
        if (!TryStrToInt(Trim(line), v)) return fail(line);
        value = v;
        return true;
    };
    const auto filter = [&](uint8_t& value) {
        int32_t v = 0;
        if (!integer(v)) return false;
        if (v < 0 || v > 255) return fail(line);
        value = uint8_t(v == 0 ? 255 : v);
        return true;
    };
    if (!next(line)) return true;
    s.Port = line;
    for (int32_t& combo : s.PortCombos)
        if (!integer(combo)) return ended;
    for (int32_t* v : {&s.Left, &s.Top, &s.Height, &s.Width, &s.Page})
        if (!integer(*v)) return ended;
    if (!filter(s.FilterShow) || !filter(s.FilterType)) return ended;
    for (std::vector<std::string>& list : s.Lists) {
        int32_t n = 0;
        if (!integer(n)) return ended;
        if (n < 0 || n > MaxGPIBListLines) return fail(line);
        std::vector<std::string> lines;
        for (int32_t i = 0; i < n; ++i) {
            if (!next(line)) break;
            lines.push_back(line);
        }
        list = std::move(lines);
        if (ended) return true;
    }
    int32_t debug = 0;
    if (!integer(debug)) return ended;
    s.Debug = debug != 0;
    return true;
}

std::string GPIBSettingsText(const TGPIBSettings& s) {
    std::string text = s.Port + "\r\n";
    const auto add = [&text](int64_t v) { text += IntToStr(v) + "\r\n"; };
    for (int32_t combo : s.PortCombos) add(combo);
    for (int32_t v : {s.Left, s.Top, s.Height, s.Width, s.Page}) add(v);
    add(s.FilterShow);
    add(s.FilterType);
    for (const std::vector<std::string>& list : s.Lists) {
        add(int64_t(list.size()));
        for (const std::string& line : list) text += line + "\r\n";
    }
    add(s.Debug ? 1 : 0);
    return text;
}

}  // namespace quib
