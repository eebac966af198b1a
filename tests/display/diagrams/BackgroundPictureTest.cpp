// tests/display/diagrams/BackgroundPictureTest.cpp
// The background picture: the plug-in's binding, where the picture goes, and the picture layer
// it paints, with a stand-in plug-in that reports what the host passed.
#include "display/diagrams/U_SVG.h"

#include "core/LibraryFiles.h"
#include "core/ProgramFolder.h"
#include "tests/display/diagrams/DiagramTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <numbers>

namespace quib {
namespace {

using namespace test;

// The stand-in's report of what it was given last.
template <class T>
T FakeExport(const char* name) {
    void* handle = dlopen(QUIB_FAKE_DRAWLET, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    T f = reinterpret_cast<T>(dlsym(handle, name));
    dlclose(handle);
    return f;
}
float FakeOpacity() { return FakeExport<float (*)()>("FakeOpacity")(); }
float FakeRotation() { return FakeExport<float (*)()>("FakeRotation")(); }
int FakeTransparent() { return FakeExport<int (*)()>("FakeTransparent")(); }
QRectF FakeLastPaint() {
    const float* r = FakeExport<const float* (*)()>("FakeLastPaint")();
    return QRectF(r[0], r[1], r[2], r[3]);
}

class BackgroundPicture : public ::testing::Test {
protected:
    void TearDown() override { UnloadSVGDLL(); }
    // A window of 800 x 600 client pixels (status bar of 20 included), the rectangular diagram
    // at (60, 12) of 700 x 500, the chart's square over it.
    static TPictureFrame Frame() {
        TPictureFrame f;
        f.ClientWidth = 800;
        f.ClientHeight = 600;
        f.StatusBarHeight = 20;
        f.RectBox = QRect(60, 12, 700, 500);
        f.ChartBox = QRect(160, 12, 500, 500);
        f.ContButtonHeight = 24;
        return f;
    }
    static void BindFake() {
        std::string filter;
        ASSERT_EQ(LoadSVGDLL(QUIB_FAKE_DRAWLET, filter), 0);
        ASSERT_EQ(LoadBackgroundGraph("picture.fake"), DrawletOk);
    }
};

TEST_F(BackgroundPicture, BindingResults) {
    // A plug-in in a folder other users may write to is not run.
    const std::string shared = ProgramFolder() + "shared/";
    std::filesystem::create_directories(shared);
    std::filesystem::copy_file(QUIB_FAKE_DRAWLET, shared + "drawlet.so", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(shared, std::filesystem::perms::group_write, std::filesystem::perm_options::add);
    struct Case { std::string file; int32_t result; const char* filter; } cases[] = {
        {shared + "drawlet.so", LibraryRefused, ""},
        {"drawlet.so", -1, ""},                    // a bare name is never searched for
        {"/nonexistent/drawlet.so", -1, ""},
        {QUIB_PARTIAL_DRAWLET, -2, ""},            // DoPaint missing
        {QUIB_FAKE_DRAWLET, 0, "fake pictures (*.fake)|*.fake"},
        {QUIB_DRAWLET, 0, "scalable vector graphic files (*.svg)|*.svg"},
    };
    for (const auto& c : cases) {
        std::string filter = "unchanged";
        EXPECT_EQ(LoadSVGDLL(c.file, filter), c.result) << c.file;
        EXPECT_EQ(SVGLoaded(), c.result == 0) << c.file;
        if (c.result == 0) {
            EXPECT_EQ(filter, c.filter);
            EXPECT_EQ(SVGFilterText(), c.filter);
        }
    }
    // drawlet has no SetTransparent: it binds all the same, and painting skips the call.
    EXPECT_EQ(SVGPlugin().SetTransparent, nullptr);
    UnloadSVGDLL();
    EXPECT_FALSE(SVGLoaded());
    EXPECT_FALSE(BackgroundGraphLoaded());
    EXPECT_EQ(LoadBackgroundGraph("x.svg"), DrawletFileNotOpened);
}

TEST_F(BackgroundPicture, PlacementModes) {
    TBackgroundPicture& b = Display.BackgroundPicture;
    struct Case { int32_t box; double zoom, xzoom, x, y; QRectF rect; } cases[] = {
        // 1: the rectangular diagram, its centre at (410, 262).
        {1, 1, 1, 0, 0, QRectF(60, 12, 700, 500)},
        {1, 0.5, 2, 0.1, 0, QRectF(410 - 350 + 70, 262 - 125, 700, 250)},
        // 2: square-fitted to the smaller side of the chart, then stretched by the x-zoom.
        {2, 1, 1.5, 0, 0, QRectF(410 - 375, 12, 750, 500)},
        // 3 .. 6: 100 x 100 pixels at a corner of the window; 10 % offsets move it 100 pixels.
        {3, 1, 1, 0.1, 0.1, QRectF(100, 100, 100, 100)},
        {4, 1, 1, 0, 0, QRectF(700, 0, 100, 100)},
        {5, 1, 1, 0, 0, QRectF(0, 600 - 100 - 48, 100, 100)},
        {6, 2, 1, 0, -0.1, QRectF(600, 600 - 200 - 48 - 100, 200, 200)},
    };
    for (const auto& c : cases) {
        b.Box = c.box;
        b.Zoom = c.zoom;
        b.XZoom = c.xzoom;
        b.X = c.x;
        b.Y = c.y;
        QRectF rect;
        ASSERT_TRUE(BackgroundPictureRect(Frame(), rect)) << c.box;
        EXPECT_EQ(rect, c.rect) << c.box;
    }
    for (int32_t box : {0, 7}) {
        b.Box = box;
        QRectF rect;
        EXPECT_FALSE(BackgroundPictureRect(Frame(), rect)) << box;
    }
}

TEST_F(BackgroundPicture, SettingsReachThePlugIn) {
    BindFake();
    TBackgroundPicture& b = Display.BackgroundPicture;
    for (const auto& [fader, opacity] : {std::pair{0, 0.0f}, std::pair{10, 0.5f}, std::pair{20, 1.0f}}) {
        b.Opacity = fader;
        ApplyPictureOpacity();
        EXPECT_FLOAT_EQ(FakeOpacity(), opacity);
    }
    b.Angle = 90;
    ApplyPictureRotation();
    EXPECT_FLOAT_EQ(FakeRotation(), float(std::numbers::pi / 2));

    TBackgroundPictureLayer layer;
    for (bool transparent : {false, true}) {
        b.Transparent = transparent;
        layer.Layout(Frame());
        EXPECT_EQ(FakeTransparent(), transparent ? 1 : 0);
    }
    EXPECT_EQ(FakeLastPaint(), QRectF(160, 12, 500, 500)) << "mode 2 by default";
}

TEST_F(BackgroundPicture, LayerCoversOrShowsThroughAndIsCropped) {
    BindFake();
    TBackgroundPicture& b = Display.BackgroundPicture;
    b.Opacity = 20;
    ApplyPictureOpacity();
    b.Box = 4;  // 100 x 100 at the top right corner, partly outside the rectangular diagram
    Display.DiagramBackColor = 0x102030;
    TBackgroundPictureLayer layer;
    layer.Visible = true;
    b.Transparent = false;
    layer.Layout(Frame());
    const QImage& opaque = layer.Picture();
    EXPECT_EQ(opaque.size(), QSize(800, 580)) << "the client area above the status bar";
    EXPECT_EQ(opaque.pixelColor(750, 50), QColor(0, 200, 0));
    EXPECT_EQ(opaque.pixelColor(10, 300), QColor(0x30, 0x20, 0x10)) << "the background colour covers";

    b.Transparent = true;
    b.Crop = 1;  // nothing outside the rectangular diagram (right edge at 760)
    layer.Layout(Frame());
    const QImage& cropped = layer.Picture();
    EXPECT_EQ(cropped.pixelColor(740, 50), QColor(0, 200, 0));
    EXPECT_EQ(cropped.pixelColor(780, 50).alpha(), 0);
    EXPECT_EQ(cropped.pixelColor(10, 300).alpha(), 0);
    SaveForViewing(cropped, "background-picture-cropped");

    // Painted over a diagram's image: the layer only where it painted.
    QImage target = BlankImage(800, 580, Qt::white);
    {
        QPainter painter(&target);
        layer.Paint(painter);
    }
    EXPECT_EQ(Pixel(target, 740, 50), QColor(0, 200, 0));
    EXPECT_EQ(Pixel(target, 780, 50), QColor(Qt::white));
    // A hidden layer, or one without a drawing, paints nothing.
    UnloadSVGDLL();
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        layer.Paint(painter);
    }
    EXPECT_EQ(Pixel(target, 740, 50), QColor(Qt::white));
}

TEST_F(BackgroundPicture, PlugInsOnlyFromThePlugInFolders) {
    namespace fs = std::filesystem;
    const std::string home = ProgramFolder();
    fs::copy_file(QUIB_FAKE_DRAWLET, home + "fake_drawlet.so", fs::copy_options::overwrite_existing);
    EXPECT_EQ(FindPlugin("fake_drawlet.so"), home + "fake_drawlet.so");
    EXPECT_EQ(FindPlugin(home + "fake_drawlet.so"), home + "fake_drawlet.so");
    // The build's library folder beside the test programs' folder is the installation's.
    EXPECT_EQ(FindPlugin("drawlet.so"), fs::path(QUIB_DRAWLET).string());
    // Anywhere else, and names that climb out of a plug-in folder, are not taken.
    EXPECT_EQ(FindPlugin(QUIB_FAKE_DRAWLET), "");
    const std::string outside = fs::path(home).parent_path().parent_path().string() + "/fake_outside.so";
    fs::copy_file(QUIB_FAKE_DRAWLET, outside, fs::copy_options::overwrite_existing);
    EXPECT_EQ(FindPlugin(home + "../fake_outside.so"), "");
    fs::remove(outside);
    EXPECT_EQ(FindPlugin("sub/fake_drawlet.so"), "");
    EXPECT_EQ(FindPlugin("missing.so"), "");
    EXPECT_EQ(FindPlugin(""), "");

    // The start-up loads the named plug-in and drawing when asked to, from those folders only.
    TBackgroundPicture& b = Display.BackgroundPicture;
    b.FileName = "picture.fake";
    b.DrawletName = QUIB_FAKE_DRAWLET;
    b.Autoload = true;
    EXPECT_FALSE(AutoloadBackgroundPicture());
    EXPECT_FALSE(SVGLoaded());
    b.DrawletName = "fake_drawlet.so";
    b.Autoload = false;
    EXPECT_FALSE(AutoloadBackgroundPicture());
    b.Autoload = true;
    EXPECT_TRUE(AutoloadBackgroundPicture());
    EXPECT_TRUE(BackgroundGraphLoaded());
}

}  // namespace
}  // namespace quib
