#include "core/ProgramFolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace quib;

namespace {

// Sets or clears environment variables for one test and restores them afterwards.
class TEnvGuard {
public:
    void Set(const char* name, const std::string& value) {
        Remember(name);
        setenv(name, value.c_str(), 1);
    }
    void Clear(const char* name) {
        Remember(name);
        unsetenv(name);
    }
    ~TEnvGuard() {
        for (auto& [name, value] : Saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    void Remember(const char* name) {
        const char* v = std::getenv(name);
        Saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

}  // namespace

TEST(ProgramFolder, QuibHomeWinsAndIsCreated) {
    QTemporaryDir tmp;
    TEnvGuard env;
    const std::string home = tmp.path().toStdString() + "/deep/home";
    env.Set("QUIB_HOME", home);
    env.Set("XDG_DATA_HOME", tmp.path().toStdString() + "/xdg");
    EXPECT_EQ(ProgramFolder(), home + "/");
    EXPECT_TRUE(std::filesystem::is_directory(home));
    env.Set("QUIB_HOME", home + "/");  // a trailing separator is not doubled
    EXPECT_EQ(ProgramFolder(), home + "/");
}

TEST(ProgramFolder, FallsBackToTheXdgDataFolder) {
    QTemporaryDir tmp;
    const std::string base = tmp.path().toStdString();
    struct Case { const char* quibHome; const char* xdg; std::string expected; } cases[] = {
        {nullptr, "/xdg", base + "/xdg/quib/"},
        {"", "/xdg", base + "/xdg/quib/"},                       // empty counts as unset
        {nullptr, nullptr, base + "/home/.local/share/quib/"},
        {nullptr, "", base + "/home/.local/share/quib/"},
    };
    for (const auto& c : cases) {
        TEnvGuard env;
        env.Set("HOME", base + "/home");
        if (c.quibHome) env.Set("QUIB_HOME", c.quibHome);
        else env.Clear("QUIB_HOME");
        if (c.xdg && *c.xdg) env.Set("XDG_DATA_HOME", base + c.xdg);
        else if (c.xdg) env.Set("XDG_DATA_HOME", "");
        else env.Clear("XDG_DATA_HOME");
        EXPECT_EQ(ProgramFolder(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.expected;
    }
}

TEST(ProgramFolder, RelativeXdgDataHomeIsIgnored) {
    QTemporaryDir tmp;
    TEnvGuard env;
    env.Clear("QUIB_HOME");
    env.Set("HOME", tmp.path().toStdString());
    env.Set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(ProgramFolder(), tmp.path().toStdString() + "/.local/share/quib/");
}
