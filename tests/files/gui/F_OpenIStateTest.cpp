// The instrument state manager as the user works it, shown modally: the states of a folder,
// choosing one (unpacked or zipped), the default-state menu, and deleting, which moves the
// state's files to the desktop's trash and leaves other files alone.
#include "files/gui/F_OpenIState.h"

#include "state/FilesState.h"
#include "tests/support/RawZip.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

using namespace quib;
namespace fs = std::filesystem;

namespace {

class StateManagerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        F = Dir.path().toStdString() + "/states/";
        fs::create_directories(F);
        test::WriteFileBytes(F + "bench.bck_qucom", "IStateComment=on the bench\r\n");
        test::WriteFileBytes(F + "bench.bck_quib", "QUIB.ini copy");
        test::WriteFileBytes(F + "bench.s2p", "a measurement");
        ASSERT_NO_FATAL_FAILURE(test::WriteRawZip(F + "filter.zis", {{"filter.bck_qucom", "IStateComment=zipped\r\n"}}));
        Files.StateDir = F + "*.zis";
        Files.LoadHardwareSettings = false;
        // The desktop's trash of this test: in a home of its own.
        const std::string home = Dir.path().toStdString() + "/home";
        fs::create_directories(home + "/.local/share");
        for (const char* var : {"HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(var);
            Saved.emplace_back(var, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        Trash = home + "/.local/share/Trash/files/";
    }
    void TearDown() override {
        DestroyStateManager();
        for (const auto& [var, value] : Saved) value ? setenv(var.c_str(), value->c_str(), 1) : unsetenv(var.c_str());
    }
    int Run(const std::function<void(TF_OpenIState&)>& steps) {
        TF_OpenIState* w = StateManagerWindow();
        QTimer::singleShot(0, [w, steps] {
            steps(*w);
            if (w->isVisible()) w->BAbortClick();
        });
        return w->exec();
    }
    static std::vector<std::string> Names(const TF_OpenIState& w) {
        std::vector<std::string> names;
        for (int i = 0; i < w.ISView->topLevelItemCount(); ++i)
            names.push_back(w.ISView->topLevelItem(i)->text(0).toStdString() + "." + w.ISView->topLevelItem(i)->text(1).toStdString());
        return names;
    }
    QTemporaryDir Dir;
    std::string F, Trash;
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

TEST_F(StateManagerWindowTest, ListsAndRestoresAZippedState) {
    const int result = Run([&](TF_OpenIState& w) {
        EXPECT_EQ(Names(w), (std::vector<std::string>{"bench.bck_qucom", "filter.zis"}));
        EXPECT_EQ(w.ISView->topLevelItem(1)->text(3), "zipped");
        EXPECT_FALSE(w.CFull->isChecked());
        w.CFType->setCurrentIndex(1);
        w.CFTypeChange();
        EXPECT_EQ(Names(w), std::vector<std::string>{"filter.zis"});
        w.CFull->setChecked(true);
        w.ISViewDblClick(0);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(StateManagerWindow()->ChosenFile, F + "filter.zis");
    EXPECT_TRUE(Files.LoadHardwareSettings);
    EXPECT_EQ(Files.StateDir, F + "*.zis");
}

TEST_F(StateManagerWindowTest, TypedMaskFiltersAndTypedNameOpens) {
    const int result = Run([&](TF_OpenIState& w) {
        w.EName->setText(QStringLiteral("*.zis"));
        QTest::keyClick(w.EName, Qt::Key_Return);
        EXPECT_EQ(Names(w), std::vector<std::string>{"filter.zis"});
        EXPECT_TRUE(w.isVisible());
        w.EName->setText(QStringLiteral("bench.bck_qucom"));
        QTest::keyClick(w.EName, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(StateManagerWindow()->ChosenFile, F + "bench.bck_qucom");
}

TEST_F(StateManagerWindowTest, DeleteMovesTheStateToTheTrash) {
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Move these files to the trash?", mrNo)
        .AnswerMessage("Move these files to the trash?", mrYes);
    Run([&](TF_OpenIState& w) {
        w.ISViewClick(w.RowOf("bench.bck_qucom"));
        w.Delete1Click();  // declined: all stays
        EXPECT_TRUE(fs::exists(F + "bench.bck_qucom"));
        w.ISViewClick(w.RowOf("bench.bck_qucom"));
        w.Delete1Click();
        EXPECT_EQ(Names(w), std::vector<std::string>{"filter.zis"});
    });
    EXPECT_FALSE(fs::exists(F + "bench.bck_qucom"));
    EXPECT_FALSE(fs::exists(F + "bench.bck_quib"));
    EXPECT_TRUE(fs::exists(F + "bench.s2p"));  // not the state's
    EXPECT_EQ(test::ReadFileBytes(Trash + "bench.bck_quib"), "QUIB.ini copy");
    EXPECT_TRUE(fs::exists(Trash + "bench.bck_qucom"));
}

TEST_F(StateManagerWindowTest, ZipUnzipRenameAndDefaultStates) {
    TTestDialogs dialogs;
    Run([&](TF_OpenIState& w) {
        w.ISViewClick(w.RowOf("bench.bck_qucom"));
        w.ZipFile1Click();
        EXPECT_EQ(Names(w), (std::vector<std::string>{"bench.zis", "filter.zis"}));
        EXPECT_TRUE(fs::exists(Trash + "bench.bck_quib"));  // the packed copies went to the trash
        w.ISViewClick(w.RowOf("filter.zis"));
        w.UnzipState1Click();
        EXPECT_EQ(Names(w), (std::vector<std::string>{"filter.bck_qucom", "bench.zis"}));
        w.ISViewClick(w.RowOf("filter.bck_qucom"));
        w.Rename1Click();
        w.ISViewEdited("sieve");
        EXPECT_EQ(w.EName->text(), "sieve.bck_qucom");
        w.TimerTimer();
        EXPECT_EQ(Names(w), (std::vector<std::string>{"sieve.bck_qucom", "bench.zis"}));
        w.ISViewClick(w.RowOf("bench.zis"));
        w.DefaultStateItems[3]->trigger();
        EXPECT_EQ(Files.DefaultStates[3], F + "bench.zis");
        EXPECT_EQ(w.DefaultStateItems[3]->text().toStdString(), "3 " + F + "bench.zis");
    });
    EXPECT_FALSE(fs::exists(F + "filter.zis"));
}

}  // namespace
