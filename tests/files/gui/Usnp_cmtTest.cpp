#include "files/gui/Usnp_cmt.h"

#include "state/FilesState.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace quib;

namespace {

std::vector<std::string> Shown(const TF_snp& window) {
    std::vector<std::string> lines;
    for (int k = 0; k < window.LB->count(); ++k) lines.push_back(window.LB->item(k)->text().toStdString());
    return lines;
}

const std::vector<std::string> Head{"LAST SNP FILE READ:", "", "/data/kit.s1p", "", "", "COMMENTS:", ""};
const std::vector<std::string> Tail{"", "", "", "", "", "", "(right-click to disable this info window)"};

std::vector<std::string> Framed(std::vector<std::string> middle) {
    std::vector<std::string> lines = Head;
    lines.insert(lines.end(), middle.begin(), middle.end());
    lines.insert(lines.end(), Tail.begin(), Tail.end());
    return lines;
}

}  // namespace

TEST(CommentWindow, AllLinesOrUserCommentsOnly) {
    const std::vector<std::string> comments{"!!kit A", "! Comment=DUT 7", "! ListType=Lin", "! comment", "!!"};
    struct Case {
        bool userOnly;
        std::vector<std::string> middle;
    } cases[] = {
        {false, comments},
        // The marker is compared without case and taken off; "! comment" without "=" is no
        // user comment, an empty "!!" line is one.
        {true, {"kit A", "DUT 7", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommentWindowLines("/data/kit.s1p", &comments, c.userOnly), Framed(c.middle)) << c.userOnly;
    // No list (a binary or CSV load): only the frame.
    EXPECT_EQ(CommentWindowLines("/data/kit.s1p", nullptr, false), Framed({}));
}

TEST(CommentWindow, CheckBoxesSwitchTheSettings) {
    Files.LastTouchstoneFile = "/data/kit.s1p";
    Files.TouchstoneComments = std::vector<std::string>{"!!kit A", "! other"};
    TF_snp window;
    int menuUpdates = 0;
    window.AutoDisplayChanged = [&] { ++menuUpdates; };
    window.show();
    window.ShowComments();
    EXPECT_EQ(Shown(window), Framed({"!!kit A", "! other"}));
    EXPECT_FALSE(window.Cuser->isChecked());
    EXPECT_FALSE(window.Cauto->isChecked());
    EXPECT_EQ(window.windowTitle().toStdString(), "Touchstone File (.s*p) comments");

    window.Cuser->click();
    EXPECT_TRUE(Files.SnpUser);
    EXPECT_EQ(Shown(window), Framed({"kit A"}));

    window.Cauto->click();
    EXPECT_FALSE(Files.SnpAuto);
    EXPECT_EQ(menuUpdates, 1);

    // Showing again takes the settings as they are now, without acting on them.
    Files.SnpUser = false;
    Files.SnpAuto = true;
    window.FormActivate();
    EXPECT_FALSE(window.Cuser->isChecked());
    EXPECT_FALSE(window.Cauto->isChecked());
    EXPECT_EQ(menuUpdates, 1);
    EXPECT_TRUE(Files.SnpAuto);

    window.Closeanddisable1->trigger();
    EXPECT_FALSE(Files.SnpAuto);
    EXPECT_EQ(menuUpdates, 2);
    EXPECT_FALSE(window.isVisible());
}

TEST(CommentWindow, ListEndsAboveTheCheckBoxes) {
    TF_snp window;
    window.resize(500, 300);
    window.show();
    EXPECT_EQ(window.LB->height(), window.Cuser->y() - 5);
    EXPECT_LT(window.Cuser->y(), window.Cauto->y());
    EXPECT_EQ(F_snp, &window);
}
