#include "calibration/KitDownload.h"

#include "core/ProgramFolder.h"
#include "tests/support/RawZip.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

TEST(KitDownloadAddress, TheCodeIsOneQueryValue) {
    EXPECT_EQ(KitDownloadAddress("https://kits.example/", "ABC-123"),
              "https://kits.example/index.php?route=calkitmodel/download&f=ABC-123");
    EXPECT_EQ(KitDownloadAddress("https://kits.example", "x"), "https://kits.example/index.php?route=calkitmodel/download&f=x");
    // Nothing typed can add a parameter, a fragment or a path.
    EXPECT_EQ(KitDownloadAddress("https://k/", "a&route=x#y/../z b"),
              "https://k/index.php?route=calkitmodel/download&f=a%26route%3Dx%23y%2F..%2Fz%20b");
}

TEST(KitDownloadProgressText, KilobytesRounded) {
    EXPECT_EQ(KitDownloadProgressText(1499, 25600), "1 kB of 26 kB downloaded.\rClick to ABORT download!");
    EXPECT_EQ(KitDownloadProgressText(0, 0), "0 kB of 0 kB downloaded.\rClick to ABORT download!");
}

class FinishKitDownload : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = ProgramFolder() + "tmp/kit-test/";
        Kits = ProgramFolder() + "kits-test/";
        fs::remove_all(Folder);
        fs::remove_all(Kits);
        fs::create_directories(Folder);
    }
    void TearDown() override {
        fs::remove_all(Folder);
        fs::remove_all(Kits);
    }
    std::string Folder, Kits;
};

TEST_F(FinishKitDownload, KitFilesAndPicturesGoToTheKitFolder) {
    const std::string padding(200, 'x');  // a real archive is well above the short reply
    ASSERT_NO_FATAL_FAILURE(WriteRawZip(Folder + KitArchiveName, {{"b kit.ckf", "CalStdType=B\r\n" + padding},
                                                                   {"a.ckf", "CalStdType=A\r\n"},
                                                                   {"a.jpg", "jpeg"},
                                                                   {"readme.txt", "not a kit"},
                                                                   {"run.sh", "#!/bin/sh\n"}}));
    fs::create_directories(Kits);
    WriteFileBytes(Kits + "a.ckf", "older");
    const TKitDownloadResult r = quib::FinishKitDownload(Folder, Kits);
    ASSERT_TRUE(r.Success) << r.Status;
    EXPECT_EQ(r.Kits, (std::vector<std::string>{"a.ckf", "b kit.ckf"}));
    EXPECT_EQ(r.ResultText, "Successfully downloaded cal kit model files:\r\n\r\na.ckf\r\nb kit.ckf\r\n\r\nFile(s) saved to " + Kits);
    EXPECT_EQ(ReadFileBytes(Kits + "a.ckf"), "CalStdType=A\r\n");  // replaced
    EXPECT_EQ(ReadFileBytes(Kits + "a.jpg"), "jpeg");
    EXPECT_FALSE(fs::exists(Kits + "readme.txt"));
    EXPECT_FALSE(fs::exists(Kits + "run.sh")) << "nothing else of an archive lands there";
    EXPECT_TRUE(fs::is_empty(Folder)) << "the work folder is emptied";
}

TEST_F(FinishKitDownload, RefusedReplies) {
    struct Case {
        std::vector<TRawEntry> entries;  // empty: a short text reply instead of an archive
        std::string status;
    } cases[] = {
        {{}, "Error: Kit file not found on server! Check download key!"},
        {{{"../evil.ckf", std::string(200, 'e')}}, "Error: Could not unzip " + Folder + "kit.zip"},
        {{{"/tmp/evil.ckf", std::string(200, 'e')}}, "Error: Could not unzip " + Folder + "kit.zip"},
        {{{"sub/a.ckf", std::string(200, 'e')}}, "Error: Could not unzip " + Folder + "kit.zip"},
        {{{"a.ckf", std::string(200, 'e')}, {"link.ckf", "/etc/passwd", true}}, "Error: Could not unzip " + Folder + "kit.zip"},
    };
    for (const Case& c : cases) {
        if (c.entries.empty())
            WriteFileBytes(Folder + KitArchiveName, "unknown key");
        else
            ASSERT_NO_FATAL_FAILURE(WriteRawZip(Folder + KitArchiveName, c.entries));
        const TKitDownloadResult r = quib::FinishKitDownload(Folder, Kits);
        EXPECT_FALSE(r.Success);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_FALSE(fs::exists(Kits + "a.ckf")) << c.status << ": nothing of a refused archive is taken";
        EXPECT_FALSE(fs::exists(ProgramFolder() + "evil.ckf"));
        EXPECT_TRUE(fs::is_empty(Folder));
    }
    // No reply at all.
    EXPECT_EQ(quib::FinishKitDownload(Folder, Kits).Status, "Error: Kit file not found on server! Check download key!");
}

}  // namespace
