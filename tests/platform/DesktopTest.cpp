// tests/platform/DesktopTest.cpp
#include "platform/Desktop.h"

#include <gtest/gtest.h>

#include <vector>

namespace quib {
namespace {

TEST(Desktop, ReplaceableOpenerAndNothingOpensHeadless) {
    // Headless and without a replacement: nothing is started, the answer is False.
    EXPECT_FALSE(OpenWithDesktop("https://www.tramwel.example/"));

    std::vector<std::string> opened;
    TDesktopOpener before = SetDesktopOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    EXPECT_FALSE(before);
    EXPECT_TRUE(OpenWithDesktop("/data/QUIB_HELP.pdf"));
    EXPECT_FALSE(OpenWithDesktop(""));  // nothing to open
    EXPECT_EQ(opened, std::vector<std::string>{"/data/QUIB_HELP.pdf"});

    EXPECT_TRUE(SetDesktopOpener(nullptr));  // hands back the test's opener
    EXPECT_FALSE(OpenWithDesktop("/data/QUIB_HELP.pdf"));
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace quib
