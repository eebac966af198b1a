// The main window's storage screen: switched on and off from its menus and keys, the faded
// copies of finished sweeps in the window's picture, and its files at a load, a state save and
// the end of the session.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "app/ShellHooks.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "display/diagrams/DiagramCanvas.h"
#include "measure/CaptureTiming.h"
#include "measure/DataSpaces.h"
#include "measure/SweepView.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"
#include "tests/display/diagrams/DiagramTestSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cmath>

using namespace quib;

namespace {

class FormMainStorage : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        DeleteStorageFiles(ProgramFolder());
        // Trace 1: |S21| in dB, 10 dB per division from 0 dB at the top.
        CreateFormWithTrace1();
        SetSweep(201, 1e6, 61e6);
        SetS21Db(-20);
        Form->UpdateLabels();
        Form->RedrawDiagrams();
    }
    void TearDown() override {
        DeleteStorageFiles(ProgramFolder());
        TOffscreenMainWindow::TearDown();
    }
    static void SetS21Db(double db) {
        TComplex* s21 = DataSpaceBlock(0);
        for (int32_t i = 0; i < Sweep.NumPoints; ++i) s21[i] = {std::pow(10.0, db / 20), 0};
    }
    // What the window shows at the middle column of the diagram, Db down from its top.
    QColor ShownAt(double db) const {
        const QRect pb = Form->PaintBox1->geometry();
        return Form->DiagramImage.pixelColor(pb.left() + pb.width() / 2,
                                             pb.top() + SafeRound(pb.height() * -db / 100));
    }
    static bool FileThere(const char* name) {
        return QFile::exists(QString::fromStdString(ProgramFolder() + name));
    }
    std::string Status() const { return Form->StatusBar1->currentMessage().toStdString(); }

    const QColor Blue = QColorOf(clBlue);
    const QColor Faded = QColorOf(BlendColors(clBlue, clWhite, Display.ZoomShading));
};

TEST_F(FormMainStorage, FinishedSweepsLeaveFadedCopiesUntilCleared) {
    Traces.TraceColor[1] = clBlue;
    // Off: a finished sweep leaves nothing.
    SweepView()->StoreScreenTraces();
    Form->RedrawDiagrams();
    EXPECT_EQ(ShownAt(-20), Blue);

    Form->SSactive->trigger();
    ASSERT_TRUE(Display.StorageScreenActive);
    SweepView()->StoreScreenTraces();
    SetS21Db(-45);
    Form->RedrawDiagrams();
    test::SaveForViewing(Form->DiagramImage, "storage-screen-window");
    EXPECT_EQ(ShownAt(-20), Faded) << "the earlier sweep stays in the picture";
    EXPECT_EQ(ShownAt(-45), Blue);

    // A relayout of the same size keeps the copies; Ctrl+X clears them.
    Form->FormResize();
    Form->RedrawDiagrams();
    EXPECT_EQ(ShownAt(-20), Faded);
    EXPECT_TRUE(Form->FormKeyPress(24));
    Form->RedrawDiagrams();
    EXPECT_NE(ShownAt(-20), Faded);
    EXPECT_EQ(ShownAt(-45), Blue);

    // The diagram menu's "Storage Screen" > "Clear" does the same.
    SweepView()->StoreScreenTraces();
    Form->ClearStorage->trigger();
    Form->RedrawDiagrams();
    EXPECT_EQ(ShownAt(-45), Blue);
}

TEST_F(FormMainStorage, ActivePressedTwiceSwitchesOffAndDeletesTheFiles) {
    EXPECT_FALSE(Form->StorageScreen->menuAction()->isVisible());
    EXPECT_TRUE(Form->FormKeyPress(19));  // Ctrl+S
    EXPECT_EQ(Status(), "Storage screen activated.");
    EXPECT_TRUE(Display.StorageScreenActive);
    EXPECT_TRUE(Form->SSactive->isChecked());
    EXPECT_TRUE(Form->StorageScreen->menuAction()->isVisible());

    Form->SS_Save->trigger();
    EXPECT_TRUE(FileThere(StoreFileName));
    EXPECT_TRUE(FileThere(SStoreFileName));

    Form->SSactive->trigger();
    EXPECT_FALSE(Display.StorageScreenActive);
    EXPECT_FALSE(Form->SSactive->isChecked());
    EXPECT_FALSE(Form->StorageScreen->menuAction()->isVisible());
    EXPECT_FALSE(FileThere(StoreFileName));
    EXPECT_FALSE(FileThere(SStoreFileName));

    EXPECT_TRUE(Form->FormKeyPress(19));
    EXPECT_TRUE(Form->FormKeyPress(19));
    EXPECT_EQ(Status(), "Storage screen deactivated.");

    // The grid options' switch reaches the menu as well.
    Display.StorageScreenActive = true;
    Form->StorageScreenChanged();
    EXPECT_TRUE(Form->SSactive->isChecked());
    EXPECT_TRUE(Form->StorageScreen->menuAction()->isVisible());
}

TEST_F(FormMainStorage, LoadFitsTheWindowToThePicture) {
    // A picture of another size than the diagram, with a red block.
    const QSize before = Form->PaintBox1->size();
    TStorageScreen saved;
    saved.Store = test::BlankImage(before.width() - 60, before.height() - 40);
    saved.SStore = test::BlankImage(50, 50);
    for (int y = 20; y < 30; ++y)
        for (int x = 100; x < 110; ++x) saved.Store.setPixelColor(x, y, Qt::red);
    ASSERT_TRUE(SaveStorageScreen(saved, ProgramFolder()));

    Form->SSactive->trigger();
    Form->SS_Load->trigger();
    EXPECT_EQ(Form->PaintBox1->size(), saved.Store.size());
    Form->FormResize();
    Form->RedrawDiagrams();
    const QPoint at = Form->PaintBox1->geometry().topLeft() + QPoint(105, 25);
    EXPECT_EQ(Form->DiagramImage.pixelColor(at), QColor(Qt::red))
        << "the loaded picture survives the relayout";

    // Without s.bmp the load changes nothing.
    DeleteStorageFiles(ProgramFolder());
    const QSize window = Form->size();
    Form->SS_Load->trigger();
    EXPECT_EQ(Form->size(), window);
    EXPECT_EQ(Form->Storage.Store.pixelColor(105, 25), QColor(Qt::red));
}

TEST_F(FormMainStorage, StateSaveAndSessionEndWriteTheFilesAndAStateLoadBringsThemBack) {
    Form->SSactive->trigger();
    Form->Storage.Store.setPixelColor(7, 8, Qt::red);
    const std::string state = ProgramFolder() + "storage-state.bck_qucom";
    ASSERT_TRUE(Form->SaveInstrumentState(state));
    EXPECT_TRUE(FileThere(StoreFileName));
    EXPECT_TRUE(FileThere("storage-state.bck_s"));

    DeleteStorageFiles(ProgramFolder());
    Form->WMQueryEndSession();
    EXPECT_TRUE(FileThere(StoreFileName));

    // The state's pictures come back with the state.
    Form->ClearStorageClick();
    ASSERT_TRUE(ShellHooks.LoadInstrumentState(state, false));
    EXPECT_FALSE(Files.StorageReloadPending);
    EXPECT_TRUE(Display.StorageScreenActive);
    EXPECT_TRUE(Form->SSactive->isChecked());
    EXPECT_EQ(Form->Storage.Store.pixelColor(7, 8), QColor(Qt::red));
}

TEST_F(FormMainStorage, FirstActivationLoadsTheLastRunsPicturesAndTheCloseSavesThem) {
    TStorageScreen saved;
    saved.Store = test::BlankImage(Form->PaintBox1->width(), Form->PaintBox1->height());
    saved.SStore = test::BlankImage(Form->PaintBox2.width(), Form->PaintBox2.height());
    saved.Store.setPixelColor(30, 40, Qt::red);
    ASSERT_TRUE(SaveStorageScreen(saved, ProgramFolder()));

    // A new window with "StorageScreen=" on: shown with its menu, loaded at its activation.
    Form.reset();
    Display.StorageScreenActive = true;
    CreateForm(1000, 700);
    Form->FormShow();
    EXPECT_TRUE(Form->SSactive->isChecked());
    Form->FormActivate();
    EXPECT_EQ(Form->Storage.Store.pixelColor(30, 40), QColor(Qt::red));
    // Only once: a later activation keeps what the screen holds now.
    Form->ClearStorageClick();
    Form->FormActivate();
    EXPECT_NE(Form->Storage.Store.pixelColor(30, 40), QColor(Qt::red));

    Form->Storage.Store.setPixelColor(31, 41, Qt::green);
    DeleteStorageFiles(ProgramFolder());
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(FileThere(SStoreFileName));
    TStorageScreen reread;
    ASSERT_TRUE(LoadStorageScreen(reread, ProgramFolder()));
    EXPECT_EQ(reread.Store.pixelColor(31, 41), QColor(Qt::green));
}

}  // namespace
