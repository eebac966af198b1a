/*
 * Packs files into zip archives and unpacks them again inside a temporary folder, checking the
 * return values and what is left on disk. The fixture prepares fresh src and dest folders for each
 * test. WriteRawZip supplies archives with entry names and types chosen by the test, and the bytes
 * of the broken and the empty archive are written directly. Several refusals are followed by a
 * look at the destination, because a refused extraction must leave nothing behind there.
 */
#include "core/Archives.h"
#include "tests/support/RawZip.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <zip.h>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

class ArchivesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing slash lets the tests build paths by plain concatenation.
        Base = Dir.path().toStdString() + "/";
        fs::create_directories(Base + "src");
        fs::create_directories(Base + "dest");
    }
    // directory_iterator promises no order, so the names are sorted before they are compared with
    // a literal list.
    std::vector<std::string> DestNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Base + "dest")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Owns the folder on disk and removes it with the fixture. Base is just its path as text and
    // stays empty until SetUp has run.
    QTemporaryDir Dir;
    std::string Base;
};

}  // namespace

TEST_F(ArchivesTest, RoundTripWithMasksAndUpdates) {
    // One repeated character packs to almost nothing, so the 10000 byte limit below tells a
    // compressed entry from one stored at 300000 bytes.
    const std::string big(300000, 'z');
    WriteFileBytes(Base + "src/state.bck_qucom", "IStateComment=test\r\n");
    WriteFileBytes(Base + "src/state.bck_quib", big);
    WriteFileBytes(Base + "src/other.txt", "not wanted");
    const std::string zipFile = Base + "state.zis";
    ASSERT_TRUE(AddFilesToZip(zipFile, Base + "src/", "*.bck_*"));
    EXPECT_LT(fs::file_size(zipFile), 10000u);  // compressed

    // The same name gets new content, so the second add has to replace the entry. state.bck_quib
    // matches neither of the new masks and must survive from the first add.
    WriteFileBytes(Base + "src/state.bck_qucom", "IStateComment=second\r\n");
    WriteFileBytes(Base + "src/notes.txt", "n");
    ASSERT_TRUE(AddFilesToZip(zipFile, Base + "src/", "*.bck_qucom/notes.txt"));  // update, two masks

    ASSERT_TRUE(ExtractFromZip(zipFile, Base + "dest", "*.bck_qucom"));
    EXPECT_EQ(DestNames(), std::vector<std::string>{"state.bck_qucom"});
    EXPECT_EQ(ReadFileBytes(Base + "dest/state.bck_qucom"), "IStateComment=second\r\n");

    // The folder is given with a trailing slash here and without one above; both forms must reach
    // the same place. state.bck_qucom already exists there and must not stop the extraction.
    ASSERT_TRUE(ExtractFromZip(zipFile, Base + "dest/", "*.*"));
    EXPECT_EQ(DestNames(), (std::vector<std::string>{"notes.txt", "state.bck_qucom", "state.bck_quib"}));
    EXPECT_EQ(ReadFileBytes(Base + "dest/state.bck_quib"), big);

    EXPECT_FALSE(ExtractFromZip(zipFile, Base + "dest", "nothing.here"));  // not in the archive
    EXPECT_FALSE(ExtractFromZip(Base + "missing.zip", Base + "dest", "*.*"));
    WriteFileBytes(Base + "notzip.zip", "PK but not really");
    EXPECT_FALSE(ExtractFromZip(Base + "notzip.zip", Base + "dest", "*.*"));
    // src holds matching files, so the refusal comes from the target not being an archive. The
    // comparison after it shows that the target was not overwritten.
    EXPECT_FALSE(AddFilesToZip(Base + "notzip.zip", Base + "src/", "*.*"));
    EXPECT_EQ(ReadFileBytes(Base + "notzip.zip"), "PK but not really");
}

TEST_F(ArchivesTest, EntryThatIsNotThereIsAFailure) {
    const std::string zipFile = Base + "state.zis";
    WriteRawZip(zipFile, {{"state.bck_qucom", "IStateComment=x\r\n"}, {"docs/", ""}});
    // libzip writes no file for an archive without entries: the end record alone.
    const std::string emptyZip = Base + "empty.zip";
    // Four signature bytes and 18 zero bytes make the 22 byte end record, with zero entries and no
    // comment.
    WriteFileBytes(emptyZip, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    struct Case { std::string zip, mask; bool ok; } cases[] = {
        {zipFile, "state.bck_qucom", true},
        {zipFile, "state.bck_quib", false},
        {zipFile, "*.bck_quib", false},
        {zipFile, "docs/", false},  // a folder entry is nothing to extract
        {zipFile, "docs*", false},
        {emptyZip, "*.*", false},
    };
    for (const auto& c : cases) {
        // SetUp does not create this folder, so a successful extraction has to, and a failed one
        // must not leave it behind.
        const std::string dest = Base + "fresh/";
        EXPECT_EQ(ExtractFromZip(c.zip, dest, c.mask), c.ok) << c.mask;
        EXPECT_EQ(fs::exists(dest + "state.bck_qucom"), c.ok) << c.mask;
        if (!c.ok) {
            EXPECT_FALSE(fs::exists(dest)) << c.mask;  // nothing created either
        }
        fs::remove_all(dest);
    }
}

TEST_F(ArchivesTest, HostileEntriesRefuseTheWholeExtraction) {
    struct Case { const char* what; TRawEntry entry; } cases[] = {
        {"parent folder", {"../x", "evil"}},
        {"absolute name", {"/etc/x", "evil"}},
        {"backslash path", {"..\\x", "evil"}},
        {"sub folder", {"sub/x", "evil"}},
        {"dot dot", {"..", "evil"}},
        {"symbolic link", {"link", "/etc/passwd", true}},
    };
    for (const auto& c : cases) {
        const std::string zipFile = Base + "hostile.zip";
        // The good entry stands first: code that checked and wrote one entry at a time would leave
        // good.ckf in dest before it met the bad one.
        WriteRawZip(zipFile, {{"good.ckf", "fine"}, c.entry});
        EXPECT_FALSE(ExtractFromZip(zipFile, Base + "dest", "*.*")) << c.what;
        EXPECT_TRUE(DestNames().empty()) << c.what;  // not even the good entry
        // This is where "../x" would land when joined to dest.
        EXPECT_FALSE(fs::exists(Base + "x")) << c.what;
        // A mask that leaves the hostile entry out extracts the rest.
        EXPECT_TRUE(ExtractFromZip(zipFile, Base + "dest", "good.ckf")) << c.what;
        EXPECT_EQ(DestNames(), std::vector<std::string>{"good.ckf"});
        // The rows share dest, and the next one expects it to be empty.
        fs::remove(Base + "dest/good.ckf");
    }
}

TEST_F(ArchivesTest, OversizeContentIsRefused) {
    const std::string zipFile = Base + "bomb.zip";
    WriteRawZip(zipFile, {{"a.bin", std::string(600000, '\0')}, {"b.bin", std::string(600000, '\0')}});
    EXPECT_LT(fs::file_size(zipFile), 5000u);
    // Each entry of 600000 bytes would fit by itself; the sum of 1200000 passes the limit.
    EXPECT_FALSE(ExtractFromZip(zipFile, Base + "dest", "*.*", 1000000));  // together too large
    EXPECT_TRUE(DestNames().empty());
    EXPECT_FALSE(ExtractFromZip(zipFile, Base + "dest", "a.bin", 500000));  // one entry too large
    // The limit is inclusive, and b.bin does not count towards it because the mask leaves it out.
    EXPECT_TRUE(ExtractFromZip(zipFile, Base + "dest", "a.bin", 600000));
    EXPECT_EQ(fs::file_size(Base + "dest/a.bin"), 600000u);
}

TEST_F(ArchivesTest, ExtractionReplacesALinkInsteadOfWritingThroughIt) {
    WriteFileBytes(Base + "precious", "keep me");
    // Opening this name for writing would follow the link and change precious, so the link itself
    // has to be replaced by a regular file.
    fs::create_symlink(Base + "precious", Base + "dest/kit.ckf");
    const std::string zipFile = Base + "kit.zip";
    WriteRawZip(zipFile, {{"kit.ckf", "new kit"}});
    ASSERT_TRUE(ExtractFromZip(zipFile, Base + "dest", "*.*"));
    EXPECT_FALSE(fs::is_symlink(Base + "dest/kit.ckf"));
    EXPECT_EQ(ReadFileBytes(Base + "dest/kit.ckf"), "new kit");
    EXPECT_EQ(ReadFileBytes(Base + "precious"), "keep me");
}
