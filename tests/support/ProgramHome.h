// tests/support/ProgramHome.h
#pragma once
#include "core/ProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The test program's target names the repository and the build folder.
#ifndef QUIB_TEST_SOURCE_DIR
#error "QUIB_TEST_SOURCE_DIR must name the repository"
#endif
#ifndef QUIB_TEST_BUILD_DIR
#error "QUIB_TEST_BUILD_DIR must name the build folder"
#endif

namespace quib::test {

// A program folder for the emulated analyzer, prepared as the demo prepares one: by
// scripts/emulator-home.sh (the default: the test process's own program folder). The tests then
// change the emulator's settings they need.
class TProgramHome {
public:
    explicit TProgramHome(std::string folder = ProgramFolder()) : Folder(std::move(folder)) {
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUIB_BUILD", QUIB_TEST_BUILD_DIR);
        script.setProcessEnvironment(env);
        script.start("bash", {QStringLiteral(QUIB_TEST_SOURCE_DIR "/scripts/emulator-home.sh"),
                              QString::fromStdString(Folder)});
        Prepared = script.waitForFinished(30000) && script.exitStatus() == QProcess::NormalExit &&
                   script.exitCode() == 0;
        EXPECT_TRUE(Prepared) << script.readAllStandardError().toStdString();
        if (!Folder.empty() && Folder.back() != '/') Folder += '/';
    }

    // Sets the emulator's settings in emulator.ini, each in place of the key's line.
    void WriteEmulatorIni(const std::vector<std::pair<std::string, std::string>>& settings) const {
        const std::string file = Folder + "emulator.ini";
        std::istringstream in(ReadFileBytes(file));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        for (const auto& [key, value] : settings) {
            bool replaced = false;
            for (std::string& line : lines)
                if (SameKey(line, key)) {
                    line = key + "=" + value;
                    replaced = true;
                }
            if (!replaced) lines.push_back(key + "=" + value);
        }
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        WriteFileBytes(file, text);
    }

    std::string Folder;
    bool Prepared = false;

private:
    static bool SameKey(const std::string& line, const std::string& key) {
        if (line.size() <= key.size() || line[key.size()] != '=') return false;
        for (size_t i = 0; i < key.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(key[i])))
                return false;
        return true;
    }
};

}  // namespace quib::test
