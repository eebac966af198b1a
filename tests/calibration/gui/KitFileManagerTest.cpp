// The kit file manager as the user works in it: the folder's kits listed with their model and
// comment, sorted by a column, one deleted through the list's menu into the desktop's trash.
#include "calibration/gui/F_OpenCalStd.h"

#include "core/ProgramFolder.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace quib;
using namespace quib::test;
namespace fs = std::filesystem;

namespace {

class KitFileManager : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = ProgramFolder() + "manager-kits/";
        Data = ProgramFolder() + "manager-data/";
        fs::remove_all(Folder);
        fs::remove_all(Data);
        fs::create_directories(Folder);
        fs::create_directories(Data);
        // The trash of this test's own desktop data folder, beside the files it takes.
        const char* before = std::getenv("XDG_DATA_HOME");
        DataBefore = before ? before : "";
        HadData = before != nullptr;
        setenv("XDG_DATA_HOME", Data.c_str(), 1);
        WriteFileBytes(Folder + "zeta.ckf", "CalStandardModel=2\r\nCalStdComment=Zeta kit\r\n");
        WriteFileBytes(Folder + "alpha.ckf", "CalStdComment=Alpha kit\r\n");
        WriteFileBytes(Folder + "notes.txt", "not a kit");
        Manager = std::make_unique<TF_OpenCalStd>();
        Manager->Folder = Folder;
        Manager->show();
        Manager->FormActivate();
    }
    void TearDown() override {
        Manager.reset();
        if (HadData) setenv("XDG_DATA_HOME", DataBefore.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        fs::remove_all(Folder);
        fs::remove_all(Data);
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int i = 0; i < Manager->ListView1->topLevelItemCount(); ++i)
            texts.push_back(Manager->ListView1->topLevelItem(i)->text(column).toStdString());
        return texts;
    }
    void Select(const std::string& name) {
        for (int i = 0; i < Manager->ListView1->topLevelItemCount(); ++i)
            if (Manager->ListView1->topLevelItem(i)->text(0).toStdString() == name)
                Manager->ListView1->setCurrentItem(Manager->ListView1->topLevelItem(i));
        Manager->ListView1Click();
    }

    std::string Folder, Data, DataBefore;
    bool HadData = false;
    std::unique_ptr<TF_OpenCalStd> Manager;
};

TEST_F(KitFileManager, ListsSortsAndDeletesIntoTheTrash) {
    EXPECT_EQ(Column(0), (std::vector<std::string>{"alpha", "zeta"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"", "arbitrary"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"Alpha kit", "Zeta kit"}));
    // A click on "Comment" sorts by it, a second one reverses the order.
    Manager->ListView1ColumnClick(4);
    Manager->ListView1ColumnClick(4);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"zeta", "alpha"}));

    Select("alpha");
    EXPECT_EQ(Manager->EName->text(), "alpha.ckf");
    ASSERT_FALSE(Manager->PopupDel->actions().isEmpty());
    Manager->PopupDel->actions().first()->trigger();
    EXPECT_FALSE(fs::exists(Folder + "alpha.ckf"));
    EXPECT_EQ(Column(0), std::vector<std::string>{"zeta"});
    // In the trash, from where the user can take it back.
    EXPECT_EQ(ReadFileBytes(Data + "Trash/files/alpha.ckf"), "CalStdComment=Alpha kit\r\n");
    EXPECT_TRUE(fs::exists(Folder + "notes.txt"));

    // A file that cannot go to the trash (here: gone meanwhile) is reported, not passed over.
    Select("zeta");
    fs::remove(Folder + "zeta.ckf");
    TTestDialogs dialogs;
    dialogs.AnswerMessage("zeta.ckf could not be moved to the trash.", mrOk);
    Manager->PopupDel->actions().first()->trigger();
    EXPECT_TRUE(Column(0).empty());
}

}  // namespace
