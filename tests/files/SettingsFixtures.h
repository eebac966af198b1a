// tests/files/SettingsFixtures.h: golden files and changed copies of settings files.
#pragma once
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#ifndef QUIB_FILES_FIXTURES
#error "QUIB_FILES_FIXTURES must name the fixtures folder"
#endif

namespace quib::test {

inline std::string SettingsFixturePath(const std::string& name) { return std::string(QUIB_FILES_FIXTURES) + "/" + name; }

inline std::string SettingsFixture(const std::string& name) { return ReadFileBytes(SettingsFixturePath(name)); }

// Text must equal the golden file byte for byte. A deliberate change of a format is taken into
// the fixture by running the test once with QUIB_WRITE_GOLDEN=1.
inline void ExpectGolden(const std::string& text, const std::string& name) {
    if (std::getenv("QUIB_WRITE_GOLDEN")) WriteFileBytes(SettingsFixturePath(name), text);
    EXPECT_EQ(text, SettingsFixture(name)) << name;
}

// The lines of a CR LF text, without their line ends.
inline std::vector<std::string> SettingsLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

inline std::string JoinSettingsLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The key of a line: up to its first "=", or one of the keys written without it.
inline std::string KeyOfLine(const std::string& line) {
    static const char* const bare[] = {"GridLineWidth", "ShowGrid", "AutoScaleOn", "LCR_Post", "SpecTU", "I_Expr"};
    for (const char* key : bare)
        if (line.rfind(key, 0) == 0 && line.find('=') == std::string::npos) return key;
    const size_t eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(0, eq + 1);
}

// Another value of the same form: an integer 0 becomes 1 and any other 0 (so flags flip); a real
// grows by 1 in its own form (23 characters, exponent or two decimals); a text gets an "x".
inline std::string OtherValue(const std::string& value) {
    int32_t n = 0;
    if (TryStrToInt(value, n)) return n == 0 ? "1" : "0";
    double x = 0;
    if (TryStrToFloat(value, x)) {
        x += 1;
        if (value.size() == 23 && value[17] == 'E') return RealToStr23(x);
        if (value.find('E') != std::string::npos) return FloatToStrExp(x, 15, 3);
        return FloatToStrFixed(x, 2);
    }
    return value + "x";
}

// Text with every value changed (OtherValue), except the lines whose key is in Keep.
inline std::string WithOtherValues(const std::string& text, const std::set<std::string>& keep) {
    std::vector<std::string> lines = SettingsLines(text);
    for (std::string& line : lines) {
        const std::string key = KeyOfLine(line);
        if (keep.count(key)) continue;
        line = key + OtherValue(line.substr(key.size()));
    }
    return JoinSettingsLines(lines);
}

// The first line of Text whose key is Key; "" when there is none.
inline std::string LineOf(const std::string& text, const std::string& key) {
    for (const std::string& line : SettingsLines(text))
        if (KeyOfLine(line) == key) return line;
    return "";
}

// Text with the line of Key replaced by Replacement (removed when it is empty); every line of
// that key when All.
inline std::string WithLine(const std::string& text, const std::string& key, const std::string& replacement,
                            bool all = false) {
    std::vector<std::string> out;
    bool done = false;
    for (const std::string& line : SettingsLines(text)) {
        if (KeyOfLine(line) == key && (all || !done)) {
            done = true;
            if (!replacement.empty()) out.push_back(replacement);
            continue;
        }
        out.push_back(line);
    }
    EXPECT_TRUE(done) << "no line of " << key;
    return JoinSettingsLines(out);
}

// Text as a file of the program folder; its full name.
inline std::string SettingsFileOf(const std::string& text, const std::string& name = "settings.ini") {
    const std::string path = ProgramFolder() + name;
    WriteFileBytes(path, text);
    return path;
}

// Line by line, so a failure names the first line that differs.
inline void ExpectSameLines(const std::string& actual, const std::string& expected) {
    const std::vector<std::string> a = SettingsLines(actual), e = SettingsLines(expected);
    for (size_t i = 0; i < std::min(a.size(), e.size()); ++i)
        if (a[i] != e[i]) {
            ADD_FAILURE() << "line " << i + 1 << ": " << a[i] << " instead of " << e[i];
            return;
        }
    EXPECT_EQ(a.size(), e.size());
}

// One rule of a reader: the file that shows it (made from the writer's file), the state before
// the reading, and what must hold after it.
struct TReadingCase {
    const char* What;
    std::function<std::string(const std::string&)> File;
    std::function<void()> Before;
    std::function<void()> Check;
};

// Each case from the program's defaults, its file read with Read.
inline void RunReadingCases(const std::vector<TReadingCase>& cases, const std::string& written,
                            const std::function<bool(const std::string&)>& read) {
    for (const TReadingCase& c : cases) {
        SCOPED_TRACE(c.What);
        ResetProgramState();
        c.Before();
        ASSERT_TRUE(read(SettingsFileOf(c.File(written))));
        c.Check();
    }
}

}  // namespace quib::test
