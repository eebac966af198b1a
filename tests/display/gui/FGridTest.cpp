// tests/display/gui/FGridTest.cpp
// The grid options window: its picture page driving a stand-in drawing plug-in through the
// dialogs a user would answer, the marker size preview, the colour shapes that share a setting,
// and its place on the screen.
#include "display/gui/FGrid.h"

#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/gui/WheelEdit.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/diagrams/U_SVG.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "tests/support/DisplayViews.h"
#include "tests/support/TestDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <numbers>

namespace quib {
namespace {

namespace fs = std::filesystem;

const QColor Green(0, 200, 0);  // the stand-in plug-in's picture at full opacity

class FGridPage : public ::testing::Test {
protected:
    test::TRecordingDisplayWindowsView Window;
    TTestDialogs Dialogs;
    std::string Plugin;  // the stand-in plug-in inside the program folder
    void SetUp() override {
        Plugin = ProgramFolder() + "fake_drawlet.so";
        // Never over a copy a test bound before: a loaded library stays mapped.
        if (!fs::exists(Plugin)) fs::copy_file(QUIB_FAKE_DRAWLET, Plugin);
    }
    void TearDown() override {
        DestroyFGrid();
        UnloadSVGDLL();
    }
    // What the stand-in plug-in was given last.
    template <class T>
    T Report(const char* name) {
        void* handle = dlopen(Plugin.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(handle, nullptr);
        T f = reinterpret_cast<T>(dlsym(handle, name));
        dlclose(handle);
        return f;
    }
    float PlugInOpacity() { return Report<float (*)()>("FakeOpacity")(); }
    float PlugInRotation() { return Report<float (*)()>("FakeRotation")(); }
    // The plug-in bound and a picture loaded through the page's buttons.
    void LoadPicture(TFGrid* g) {
        Dialogs.AnswerOpen(Plugin);
        g->B_DLL->click();
        ASSERT_TRUE(SVGLoaded());
        Dialogs.AnswerOpen(ProgramFolder() + "picture.fake");
        g->ButtonSVG->click();
        ASSERT_TRUE(BackgroundGraphLoaded());
    }
    static void Wheel(QWidget* edit, bool up) {
        QWheelEvent e(QPointF(2, 2), edit->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(edit, &e);
    }
};

TEST_F(FGridPage, PlugInsLoadOnlyFromThePlugInFolders) {
    TFGrid* g = FGridWindow();
    EXPECT_EQ(g->PageControl->tabText(3), "Custom Background");
    EXPECT_EQ(g->PageControl->tabText(5), "Misc.");
    EXPECT_TRUE(g->PanelSVG->isHidden());
    EXPECT_EQ(g->L_DLL->text(), "No DLL loaded.");

    // A library outside the plug-in folders is refused even when the dialog offered it; one
    // inside binds and opens the picture controls with its filter.
    struct Case { std::string file; bool bound; std::string text; } cases[] = {
        {QUIB_FAKE_DRAWLET, false, std::string("Error: ") + QUIB_FAKE_DRAWLET + " is not in a plug-in folder, not loaded."},
        {ProgramFolder() + "missing.so", false, "Error: " + ProgramFolder() + "missing.so not found."},
        {Plugin, true, Plugin + " loaded successfully."},
    };
    for (const Case& c : cases) {
        Dialogs.AnswerOpen(c.file);
        g->B_DLL->click();
        EXPECT_EQ(SVGLoaded(), c.bound) << c.file;
        EXPECT_EQ(g->PanelSVG->isHidden(), !c.bound) << c.file;
        EXPECT_EQ(g->L_DLL->text().toStdString(), c.text);
        EXPECT_EQ(Display.BackgroundPicture.DrawletName, c.file);
        EXPECT_EQ(g->E_DLL->text().toStdString(), c.file);
    }
    const TPrompt open = Dialogs.Shown().back();
    EXPECT_EQ(open.InitialDir, ProgramFolder()) << "starts in the folder of the last plug-in";
    EXPECT_EQ(g->OpenSVG.Filter, "fake pictures (*.fake)|*.fake");
    EXPECT_EQ(g->OpenSVG.DefaultExt, "fake");
    // Shown again, the window says a plug-in is bound.
    g->FormShow();
    EXPECT_EQ(g->L_DLL->text(), "DLL loaded.");

    // A plug-in that lacks an export is refused.
    const std::string partial = ProgramFolder() + "partial_drawlet.so";
    if (!fs::exists(partial)) fs::copy_file(QUIB_PARTIAL_DRAWLET, partial);
    Dialogs.AnswerOpen(partial);
    g->B_DLL->click();
    EXPECT_FALSE(SVGLoaded());
    EXPECT_EQ(g->L_DLL->text().toStdString(), "Error: " + partial + " incompatible, not loaded.");
}

TEST_F(FGridPage, CancelledLoadDLLStillUnloadsAndForgetsTheDrawing) {
    TFGrid* g = FGridWindow();
    ASSERT_NO_FATAL_FAILURE(LoadPicture(g));
    EXPECT_TRUE(Window.Picture.Visible);
    Dialogs.AnswerOpen("");
    g->B_DLL->click();
    EXPECT_FALSE(SVGLoaded());
    EXPECT_TRUE(Display.BackgroundPicture.FileName.empty());
    EXPECT_TRUE(g->E_SVG_Name->text().isEmpty());
    EXPECT_TRUE(g->PanelSVG->isHidden()) << "no picture button without a plug-in";
    EXPECT_FALSE(Window.Picture.Visible);
}

TEST_F(FGridPage, PictureSettingsChangeThePicture) {
    TFGrid* g = FGridWindow();
    ASSERT_NO_FATAL_FAILURE(LoadPicture(g));
    EXPECT_EQ(Display.BackgroundPicture.FileName, ProgramFolder() + "picture.fake");
    EXPECT_EQ(g->E_SVG_Name->text().toStdString(), Display.BackgroundPicture.FileName);
    EXPECT_EQ(g->WE_Rot->text(), "0");
    // The fader starts at 0: the picture is there but invisible.
    const QPoint inChart(170, 120), besideChart(40, 120);
    EXPECT_EQ(Window.RenderPicture().pixelColor(inChart), QColor(Qt::white));

    g->Fader->setValue(20);
    EXPECT_EQ(Display.BackgroundPicture.Opacity, 20);
    EXPECT_FLOAT_EQ(PlugInOpacity(), 1.0f);
    QImage image = Window.RenderPicture();
    EXPECT_EQ(image.pixelColor(inChart), Green);
    EXPECT_EQ(image.pixelColor(besideChart), QColor(Qt::white)) << "square-fitted to the Smith chart";

    // Scaled to the rectangular diagram it covers that.
    g->ComboBox->setCurrentIndex(0);
    emit g->ComboBox->activated(0);
    EXPECT_EQ(Display.BackgroundPicture.Box, 1);
    EXPECT_EQ(Window.RenderPicture().pixelColor(besideChart), Green);

    // Zoom and offsets in %, through typing and the wheel.
    g->WE_Zoom->setText("50");
    EXPECT_DOUBLE_EQ(Display.BackgroundPicture.Zoom, 0.5);
    EXPECT_EQ(Window.RenderPicture().pixelColor(besideChart), QColor(Qt::white));
    g->WEX->setText("-40");
    EXPECT_DOUBLE_EQ(Display.BackgroundPicture.X, -0.4);
    EXPECT_EQ(Window.RenderPicture().pixelColor(QPoint(100, 120)), Green);
    g->WE_Zoom->setText("0.05");
    Wheel(g->WE_Zoom, false);
    EXPECT_EQ(g->WE_Zoom->text(), "0");
    EXPECT_EQ(Display.BackgroundPicture.Zoom, 0);
    Wheel(g->WEY, true);
    EXPECT_EQ(g->WEY->text(), "0.1");
    EXPECT_DOUBLE_EQ(Display.BackgroundPicture.Y, 0.001);

    // Rotation in degrees reaches the plug-in in radians.
    g->WE_Rot->setText("90");
    EXPECT_DOUBLE_EQ(Display.BackgroundPicture.Angle, 90);
    EXPECT_FLOAT_EQ(PlugInRotation(), float(std::numbers::pi / 2));

    // A text that is no number is refused when the edit is left; the setting stays.
    const int64_t beeps = ErrorBeepCount();
    g->WE_XZ->setText("1e");
    emit g->WE_XZ->editingFinished();
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
    EXPECT_DOUBLE_EQ(Display.BackgroundPicture.XZoom, 1);

    // The combo boxes and the box.
    g->ComboPos->setCurrentIndex(1);
    const int resizes = Window.Resizes;
    emit g->ComboPos->activated(1);
    EXPECT_EQ(Display.BackgroundPicture.Pos, 1);
    EXPECT_EQ(Window.Resizes, resizes + 1) << "the layers are stacked anew";
    g->ComboCrop->setCurrentIndex(2);
    emit g->ComboCrop->activated(2);
    EXPECT_EQ(Display.BackgroundPicture.Crop, 2);
    g->CheckTrans->click();
    EXPECT_FALSE(Display.BackgroundPicture.Transparent);
    g->CheckSVG_Auto->click();
    EXPECT_TRUE(Display.BackgroundPicture.Autoload);

    // "Unload File" takes the picture away and keeps the plug-in.
    g->ButtonUnload->click();
    EXPECT_TRUE(SVGLoaded());
    EXPECT_FALSE(BackgroundGraphLoaded());
    EXPECT_EQ(Window.RenderPicture().pixelColor(inChart), QColor(Qt::white));
}

TEST_F(FGridPage, ShowingTheWindowLoadsThePageFromTheSettings) {
    TBackgroundPicture& b = Display.BackgroundPicture;
    b.Zoom = 1.25;
    b.XZoom = 0.5;
    b.X = -0.1;
    b.Angle = 45;
    b.Box = 7;  // no such mode: none shown
    b.Opacity = 12;
    b.Crop = 1;
    b.Transparent = false;
    TFGrid* g = FGridWindow();
    EXPECT_EQ(g->WE_Zoom->text(), "125");
    EXPECT_EQ(g->WE_XZ->text(), "50");
    EXPECT_EQ(g->WEX->text(), "-10");
    EXPECT_EQ(g->WE_Rot->text(), "45");
    EXPECT_EQ(g->ComboBox->currentIndex(), -1);
    EXPECT_EQ(g->Fader->value(), 12);
    EXPECT_EQ(g->ComboCrop->currentIndex(), 1);
    EXPECT_FALSE(g->CheckTrans->isChecked());
    // Loading the controls stores nothing back.
    EXPECT_DOUBLE_EQ(b.Zoom, 1.25);
    EXPECT_EQ(b.Box, 7);
}

// ---- The other pages -----------------------------------------------------------------------------

class FGridWindowTest : public FGridPage {};

TEST_F(FGridWindowTest, MarkerSizePreviewFollowsTheSlider) {
    Core.ScreenDpi = 96;
    TFGrid* g = FGridWindow();
    struct Case { int dpi, width; } cases[] = {{96, 8}, {600, 18}, {1200, 28}};
    for (const Case& c : cases) {
        g->ScrollMarker->setValue(c.dpi);
        EXPECT_EQ(Display.MarkerSymbolWidth, c.width) << c.dpi;
        const QImage preview = g->Image->pixmap().toImage();
        EXPECT_EQ(preview.size(), MarkerSymbolSizeForMetrics()) << c.dpi;
        // Marker 1 in blue on the button face, the tip at the bottom centre.
        EXPECT_EQ(preview.pixelColor(c.width / 2, preview.height() - 1), QColorOf(clBlue)) << c.dpi;
        EXPECT_EQ(preview.pixelColor(0, 0), QColorOf(clBtnFace)) << c.dpi;
    }
    // Leaving the size to the screen again.
    g->BDefault->click();
    EXPECT_EQ(Core.MarkerDPI, 0);
    EXPECT_EQ(g->ScrollMarker->value(), Core.ScreenDpi);
}

TEST_F(FGridWindowTest, ColourShapesThatShareASetting) {
    TFGrid* g = FGridWindow();
    auto press = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    // The reference circle's colour from the Smith and polar pages: "none" unticked, circle on.
    for (QFrame* shape : {g->Shape3, g->Shape4}) {
        Display.RefCircleThere = false;
        g->CheckCirc->setChecked(true);
        Dialogs.AnswerColor(0x00123456);
        press(shape);
        EXPECT_EQ(Display.RefCircColor, 0x00123456u);
        EXPECT_TRUE(Display.RefCircleThere);
        EXPECT_FALSE(g->CheckCirc->isChecked());
    }
    // A cancelled dialog changes nothing.
    Dialogs.CancelColor();
    press(g->Shape3);
    EXPECT_EQ(Display.RefCircColor, 0x00123456u);
    // The background reaches the main window.
    Dialogs.AnswerColor(0x00405060);
    press(g->ShapeBC);
    EXPECT_EQ(Display.DiagramBackColor, 0x00405060u);
    EXPECT_EQ(Display.BackColor, 0x00405060u);
    EXPECT_EQ(Window.BackColorChanges, 1);
    g->CheckBack->click();
    EXPECT_EQ(Display.DiagramBackColor, clBtnFace);
    EXPECT_EQ(Window.BackColorChanges, 2);
}

TEST_F(FGridWindowTest, KeepsItsPlaceAcrossRuns) {
    Files.WindowBounds[wtFGO] = {30, 40, 520, 610};
    TFGrid* g = FGridWindow();
    EXPECT_EQ(g->geometry(), QRect(30, 40, 520, 610));
    g->show();
    g->setGeometry(50, 60, 530, 620);
    g->close();
    EXPECT_EQ(Files.WindowBounds[wtFGO].Left, 50);
    EXPECT_EQ(Files.WindowBounds[wtFGO].Top, 60);
    EXPECT_EQ(Files.WindowBounds[wtFGO].Width, 530);
    EXPECT_EQ(Files.WindowBounds[wtFGO].Height, 620);
}

}  // namespace
}  // namespace quib
