// The calibration file browser as the user works it: the list of a folder, typing a name,
// masks, sorting by a column, deleting and choosing, while the window is shown modally.
#include "files/gui/U_OpenCal.h"

#include "files/CalFile.h"
#include "files/gui/FolderPanel.h"
#include "state/AppState.h"
#include "state/FilesState.h"
#include "tests/files/CalFileSample.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace quib;

namespace {

class CalBrowserWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = Dir.path().toStdString() + "/";
        TCalFile f = test::SampleCalFile();
        f.NumPoints = 201;
        f.ListFreqs.assign(201, 1e6);
        f.ListSegmentEnds.clear();
        f.SegmentUnits.clear();
        f.SweepType = 1;
        for (auto& d : f.Directions) d = {};
        f.Comment = "second";
        test::WriteFileBytes(Folder + "beta.cal", FormatCalFile(f));
        f.NumPoints = 51;
        f.ListFreqs.assign(51, 1e6);
        f.Comment = "first";
        test::WriteFileBytes(Folder + "alpha.cal", FormatCalFile(f));
        test::WriteFileBytes(Folder + "old.bak", FormatCalFile(f));
        test::WriteFileBytes(Folder + "readme.cal", "not a calibration\r\n");
        Files.CalDir = Folder;
        Files.LastCalName = Folder + "alpha.cal";
        Files.LastCalComment = "first";
    }
    void TearDown() override { DestroyCalFileBrowser(); }
    // Runs Steps while the browser is shown modally; the modal result.
    int Run(const std::function<void(TF_OpenCal&)>& steps) {
        TF_OpenCal* w = CalFileBrowserWindow();
        QTimer::singleShot(0, [w, steps] {
            steps(*w);
            if (w->isVisible()) w->BAbortClick();
        });
        return w->exec();
    }
    static std::vector<std::string> Names(const TF_OpenCal& w) {
        std::vector<std::string> names;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) names.push_back(w.ListView1->topLevelItem(i)->text(0).toStdString());
        return names;
    }
    QTemporaryDir Dir;
    std::string Folder;
};

TEST_F(CalBrowserWindow, TypedNameIsCompletedThenChosen) {
    const int result = Run([&](TF_OpenCal& w) {
        EXPECT_EQ(w.LabelPath->text().toStdString(), Folder);
        EXPECT_EQ(w.LabelLast->text().toStdString(), "Last loaded:  " + Folder + "alpha.cal    Comment:  first");
        EXPECT_EQ(Names(w), (std::vector<std::string>{"alpha", "beta"}));
        w.EName->setText(QStringLiteral("beta"));
        QTest::keyClick(w.EName, Qt::Key_Return);
        EXPECT_EQ(w.EName->text(), "beta.cal");
        EXPECT_TRUE(w.isVisible());
        QTest::keyClick(w.EName, Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(CalFileBrowserWindow()->ChosenFile, Folder + "beta.cal");
    EXPECT_EQ(Files.CalDir, Folder);
}

TEST_F(CalBrowserWindow, MasksSortingAndDeleting) {
    const int result = Run([&](TF_OpenCal& w) {
        w.EName->setText(QStringLiteral("*.bak"));
        w.BOpenClick();
        EXPECT_TRUE(w.bak1->isChecked());
        EXPECT_FALSE(w.cal1->isChecked());
        EXPECT_EQ(Names(w), std::vector<std::string>{"old"});
        w.allClick();
        EXPECT_EQ(Names(w), (std::vector<std::string>{"alpha", "beta", "old"}));  // never readme
        // "# Points" rising, then falling: 51 before 201 although "2" sorts before "5".
        w.ListView1ColumnClick(6);
        EXPECT_EQ(w.ListView1->topLevelItem(0)->text(6), "51");
        EXPECT_EQ(w.ListView1->topLevelItem(2)->text(6), "201");
        w.ListView1ColumnClick(6);
        EXPECT_EQ(w.ListView1->topLevelItem(0)->text(6), "201");
        // A right click on an entry remembers it; its menu deletes it without asking.
        const int oldRow = w.RowOf("old.bak");
        const QRect at = w.ListView1->visualItemRect(w.ListView1->topLevelItem(oldRow));
        QTest::mousePress(w.ListView1->viewport(), Qt::RightButton, {}, QPoint(10, at.center().y()));
        w.PopupDel->close();
        EXPECT_EQ(w.ClickedName, "old.bak");
        w.Delete1Click();
        EXPECT_FALSE(std::filesystem::exists(Folder + "old.bak"));
        EXPECT_EQ(Names(w), (std::vector<std::string>{"beta", "alpha"}));
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_EQ(result, 3);
}

TEST_F(CalBrowserWindow, DoubleClickChoosesAndTheModeFilterHides) {
    App.InstrumentType = 2;
    const int result = Run([&](TF_OpenCal& w) {
        w.IModeClick();  // the sample's instrument is not the running one
        EXPECT_TRUE(Names(w).empty());
        w.IModeClick();
        QCoreApplication::processEvents();  // the list lays its rows out
        const QRect at = w.ListView1->visualItemRect(w.ListView1->topLevelItem(0));
        QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {}, QPoint(10, at.center().y()));
        EXPECT_EQ(w.EName->text(), "alpha.cal");
        QTest::mouseDClick(w.ListView1->viewport(), Qt::LeftButton, {}, QPoint(10, at.center().y()));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(CalFileBrowserWindow()->ChosenFile, Folder + "alpha.cal");
}

TEST_F(CalBrowserWindow, FolderPanelChangesTheFolder) {
    std::filesystem::create_directory(Folder + "sub");
    test::WriteFileBytes(Folder + "sub/inner.cal", test::CalFixture("golden-v10.cal"));
    Run([&](TF_OpenCal& w) {
        w.SelectDir1Click();
        EXPECT_TRUE(w.PDir->isVisible());
        const QList<QListWidgetItem*> sub = w.PDir->Directory->findItems(QStringLiteral("sub"), Qt::MatchExactly);
        ASSERT_EQ(sub.size(), 1);
        w.PDir->EnterFolder(w.PDir->Directory->row(sub[0]));
        EXPECT_EQ(w.Folder, Folder + "sub/");
        EXPECT_EQ(w.EName->text(), "*.*");
        EXPECT_EQ(Names(w), std::vector<std::string>{"inner"});
    });
    EXPECT_EQ(Files.CalDir, Folder + "sub/");
}

}  // namespace
