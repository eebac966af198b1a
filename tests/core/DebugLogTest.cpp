/*
 * Checks the debug log by writing to a real file in a temporary directory and reading it back.
 * StartWith creates the file and opens the log on it, a test calls the logging functions, and
 * Lines splits the result for comparison. The state behind the log lies in the global Core: the
 * level, the on flag, the time base and the buffer that the hex dumps print. A fake counter
 * supplies the time, so the milliseconds in the expected lines are exact.
 */
#include "core/DebugLog.h"

#include "core/ProgramFolder.h"
#include "core/TextCipher.h"
#include "core/TextFiles.h"
#include "state/CoreState.h"
#include "tests/support/FakeClock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

using namespace quib;

namespace {

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Core.Reset();
        // The fake counter is a member and exists before SetUp runs, so the time base is taken
        // from it and unadvanced lines read 0.000 ms.
        InitDebugTimeBase();
        LogPath = Dir.path().toStdString() + "/Debug.txt";
    }
    void TearDown() override {
        StopDebugLog();
        // The probe outlives the test that sets it, and one test installs a lambda that refers to
        // its own local variable.
        SetXtalVisibilityProbe(nullptr);
        Core.Reset();
    }

    void StartWith(const std::string& content) {
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the log opens it. Any earlier content is replaced.
        std::ofstream(LogPath, std::ios::binary) << content;
        ASSERT_TRUE(StartDebugLog(LogPath));
    }
    // Splits at CR LF only. A tail without that ending is kept and marked, so a cut line or a bare
    // LF shows up in the comparison.
    std::vector<std::string> Lines() const {
        std::ifstream in(LogPath, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        std::vector<std::string> lines;
        std::string text = s.str();
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                lines.push_back(text.substr(start) + "<no line end>");
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    test::TFakePerfCounter Counter{5'000'000'000};  // ns
    QTemporaryDir Dir;
    std::string LogPath;
};

std::string Blanks(size_t n) { return std::string(n, ' '); }

}  // namespace

TEST(FormatDebugLine, RightAlignsTheTextAndNeverCutsIt) {
    // The text is padded to 50 columns and the time to 11, with three decimals: 3 letters take 47
    // blanks. Longer text or a longer number pushes the line out instead of losing characters.
    EXPECT_EQ(FormatDebugLine("abc", 12.3456), Blanks(47) + "abc at      12.346 ms");
    const std::string sixty(60, 'x');
    EXPECT_EQ(FormatDebugLine(sixty, 0), sixty + " at       0.000 ms");
    EXPECT_EQ(FormatDebugLine("", 123456789.5), Blanks(50) + " at 123456789.500 ms");
}

TEST_F(DebugLogTest, StartRewritesTheFileWithItsLevel) {
    struct Case { std::string content; int32_t level; } cases[] = {
        {"DebugLevel=5\r\nold line\r\n", 5},
        {"garbage\nDebugLevel=-3\n", -3},
        {"DebugLevel=x\r\n", 0},    // not an integer: level 0
        {"", 0},                    // no key: level 0
    };
    for (const auto& c : cases) {
        StartWith(c.content);
        EXPECT_EQ(Core.DebugLevel, c.level) << c.content;
        EXPECT_TRUE(Core.DebugLogOn);
        EXPECT_EQ(Lines(), std::vector<std::string>{"DebugLevel=" + std::to_string(c.level)});
        StopDebugLog();
        EXPECT_FALSE(Core.DebugLogOn);
        EXPECT_EQ(Core.DebugLevel, -100);
    }
}

TEST_F(DebugLogTest, WithoutTheFileNothingIsCreated) {
    EXPECT_FALSE(StartDebugLog(LogPath));
    EXPECT_EQ(Core.DebugLevel, -100);
    Core.DebugLevel = 5;  // even a level set by hand writes nothing without the file
    WriteDebugLog("x");
    WriteDebugLogRaw("x");
    ResetDebugTime("x");
    LogHexDump(16, "Flash");
    LogHexDumpEnciphered(16, "EEPROM");
    EXPECT_FALSE(std::ifstream(LogPath).good());
}

TEST_F(DebugLogTest, TimedLinesCountFromTheTimeBaseAndTheLastReset) {
    StartWith("DebugLevel=1\r\n");
    Counter.Advance(12'345'678);  // 12.345678 ms
    WriteDebugLog("USB opened");
    Counter.Advance(1'000'000);
    // A reset writes two lines: the first still counts from the old base (12.346 + 1 ms), the
    // second carries the text at zero on the new base. The next line therefore reads 0.250 ms.
    ResetDebugTime("Sweep started");
    Counter.Advance(250'000);
    WriteDebugLog("first point");
    WriteDebugLogRaw("  raw line");
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "DebugLevel=1",
                           Blanks(40) + "USB opened at      12.346 ms",
                           Blanks(40) + "Time reset at      13.346 ms",
                           Blanks(37) + "Sweep started at       0.000 ms",
                           Blanks(39) + "first point at       0.250 ms",
                           "  raw line",
                       }));
}

TEST_F(DebugLogTest, LevelBelowMinus99WritesNothingAndKeepsTheTimeBase) {
    StartWith("DebugLevel=-100\r\n");
    const int64_t base = Core.DebugTimeBase;
    Counter.Advance(1000);
    WriteDebugLog("hidden");
    WriteDebugLogRaw("hidden");
    ResetDebugTime("hidden");
    EXPECT_EQ(Core.DebugTimeBase, base);
    // The log is open despite its level, so the dump is written; the two bytes are zero after
    // Core.Reset().
    LogHexDump(2, "Dumps ignore the level");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"DebugLevel=-100", "Dumps ignore the level", "0000"}));
}

TEST_F(DebugLogTest, LevelSevenAddsTheCrystalWindowsVisibility) {
    StartWith("DebugLevel=7\r\n");
    WriteDebugLog("no window");           // no probe installed
    int visibility = -1;
    SetXtalVisibilityProbe([&] { return visibility; });
    WriteDebugLog("not created");
    // From 0 upwards the value is added to the text before padding: "hidden" and the 19 added
    // characters make 25, which leaves 25 blanks. A probe result of -1 adds nothing.
    visibility = 0;
    WriteDebugLog("hidden");
    Core.DebugLevel = 6;
    WriteDebugLog("level 6");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], Blanks(41) + "no window at       0.000 ms");
    EXPECT_EQ(lines[2], Blanks(39) + "not created at       0.000 ms");
    EXPECT_EQ(lines[3], Blanks(25) + "hidden   XTal Visible = 0 at       0.000 ms");
    EXPECT_EQ(lines[4], Blanks(43) + "level 6 at       0.000 ms");
}

TEST_F(DebugLogTest, PlainHexDumpWritesSixteenBytesALine) {
    StartWith("DebugLevel=0\r\n");
    for (int i = 0; i < 20; ++i) Core.FlashReadBuffer[size_t(i)] = uint8_t(0xA0 + i);
    LogHexDump(20, "Flash");
    LogHexDump(-5, "none");  // nothing but the title
    EXPECT_EQ(Lines(), (std::vector<std::string>{"DebugLevel=0", "Flash",
                                                 "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF", "B0B1B2B3", "none"}));
    StopDebugLog();
    StartWith("");
    LogHexDump(1 << 20, "All");  // the count is held to the buffer
    // One line for the level, one for the title and 2048 for the 32768 bytes of the buffer.
    EXPECT_EQ(Lines().size(), 2u + 32768 / 16);
}

TEST_F(DebugLogTest, EncipheredDumpWritesWholeGroupsTwiceEnciphered) {
    StartWith("DebugLevel=0\r\n");
    for (int i = 0; i < 20; ++i) Core.FlashReadBuffer[size_t(i)] = uint8_t(i);
    // 20 bytes hold one whole group of 16, so a single data line follows the title, which is
    // written in lower case.
    LogHexDumpEnciphered(20, "EEPROM");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);  // the four remaining bytes are not written
    EXPECT_EQ(lines[1], "eeprom");
    // Computed with the openssl command line from the default dump phrase (AES-192-CFB8, key =
    // SHA-1 of the phrase and four zero bytes, IV = the key's encryption of sixteen 0xFF).
    EXPECT_EQ(lines[2], "SWfOJRdo8UzZVKLL972+aVDDmzS+Pni+qQ+dBgKhktUKiakNc76TrWQ+39Y=");
    std::string once, plain;
    // The dump was enciphered twice with the same phrase, so two passes are needed to get back the
    // hex digits of the first 16 bytes.
    DecryptText(lines[2], Core.DumpPassPhrase, once);
    DecryptText(once, Core.DumpPassPhrase, plain);
    EXPECT_EQ(plain, "000102030405060708090A0B0C0D0E0F");
}

TEST_F(DebugLogTest, WriteFailureClosesTheLogInsteadOfFailingTheCaller) {
    StartWith("DebugLevel=3\r\n");
    WriteDebugLog("fits");
    // A file-size limit just above what is written so far: the next line meets a full "disk".
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; ignored, it lets the write fail with an
    // error that the log can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = saved;
    // 14 bytes for the level line with its CR LF, 70 for the "fits" line (50 + 4 + 11 + 3 + 2),
    // and 30 of the next one.
    tight.rlim_cur = 14 + 70 + 30;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    EXPECT_NO_THROW({
        WriteDebugLog("does not fit");
        WriteDebugLog("after the failure");
        LogHexDump(64, "dump");
        ResetDebugTime("Sweep started");
    });
    // The flag is only noted here, because the limit holds for the whole process and has to be
    // lifted before anything else writes.
    const bool onAfterFailure = Core.DebugLogOn;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(onAfterFailure);
    EXPECT_EQ(Core.DebugLevel, 3);  // callers' level tests are unaffected
    WriteDebugLog("disk has room again");  // the log stays closed
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], Blanks(46) + "fits at       0.000 ms");
    // The 30 bytes that fitted stay in the file, without a line end, and nothing follows them.
    EXPECT_EQ(lines[2], (Blanks(38) + "does not fit at       0.000 ms").substr(0, 30) + "<no line end>");
}

TEST_F(DebugLogTest, FileChecksAreLoggedAboveLevelFive) {
    StartWith("DebugLevel=6\r\n");
    CheckFileExists(LogPath);
    CheckFileExists("");
    // Level 5 is not enough, so the third check adds no lines. The empty name above is logged like
    // others and reported as not found.
    Core.DebugLevel = 5;
    CheckFileExists(LogPath);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "DebugLevel=6",
                           FormatDebugLine("Checking Existence of File " + LogPath, 0),
                           FormatDebugLine("File exists", 0),
                           FormatDebugLine("Checking Existence of File ", 0),
                           FormatDebugLine("File not found", 0),
                       }));
}

TEST_F(DebugLogTest, StartsFromTheProgramFolderByDefault) {
    // This needs a program folder without Debug.txt. The file made below lies outside the
    // temporary directory, so the test removes it itself; left behind, it would make this line
    // fail on the next run.
    EXPECT_FALSE(StartDebugLog());
    std::ofstream(ProgramFolder() + "Debug.txt", std::ios::binary) << "DebugLevel=2\r\n";
    EXPECT_TRUE(StartDebugLog());
    EXPECT_EQ(Core.DebugLevel, 2);
    StopDebugLog();
    std::remove((ProgramFolder() + "Debug.txt").c_str());
}
