// The plug-in as a Qt GUI host sees it: loaded with dlopen by absolute path, driven through its
// eight C exports, pixels read straight from the buffer it paints into.
#include "drawlet/drawlet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct TDrawlet {
    TDrawletGInit GInit = nullptr;
    TDrawletGClose GClose = nullptr;
    TDrawletLoadGraph LoadGraph = nullptr;
    TDrawletUnloadGraph UnloadGraph = nullptr;
    TDrawletGraphLoaded GraphLoaded = nullptr;
    TDrawletDoPaint DoPaint = nullptr;
    TDrawletSetOpacity SetOpacity = nullptr;
    TDrawletSetRotation SetRotation = nullptr;
};

template <typename TFunction>
void Take(void* library, const char* name, TFunction& function) {
    function = reinterpret_cast<TFunction>(dlsym(library, name));
    ASSERT_NE(function, nullptr) << name << ": " << dlerror();
}

// Opened once per process and never closed, as a host must.
const TDrawlet& Drawlet() {
    static TDrawlet drawlet = [] {
        TDrawlet d;
        void* library = dlopen(DRAWLET_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        EXPECT_NE(library, nullptr) << dlerror();
        if (!library) return d;
        Take(library, "GInit", d.GInit);
        Take(library, "GClose", d.GClose);
        Take(library, "LoadGraph", d.LoadGraph);
        Take(library, "UnloadGraph", d.UnloadGraph);
        Take(library, "GraphLoaded", d.GraphLoaded);
        Take(library, "DoPaint", d.DoPaint);
        Take(library, "SetOpacity", d.SetOpacity);
        Take(library, "SetRotation", d.SetRotation);
        return d;
    }();
    return drawlet;
}

// Four coloured quadrants, so that a turn by pi and a mirror image differ. The view box does not
// start at 0 and the document is square, to see that the turn is about the document's centre.
constexpr char Quadrants[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="-30 20 100 100">)"
    R"(<rect x="-30" y="20" width="50" height="50" fill="#ff0000"/>)"
    R"(<rect x="20" y="20" width="50" height="50" fill="#00ff00"/>)"
    R"(<rect x="-30" y="70" width="50" height="50" fill="#0000ff"/>)"
    R"(<rect x="20" y="70" width="50" height="50" fill="#ffff00"/>)"
    R"(</svg>)";

constexpr char Text[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)"
    R"(<text x="10" y="70" font-family="DejaVu Sans" font-size="60" fill="#000000">Ab</text>)"
    R"(</svg>)";

constexpr uint32_t Red = 0xffff0000, Green = 0xff00ff00, Blue = 0xff0000ff, Yellow = 0xffffff00;

// A canvas of 200 x 200 premultiplied ARGB pixels and the rectangle the tests paint into: wider
// than high, so a picture that kept its aspect ratio would leave its corners empty.
constexpr int Size = 200;
constexpr float RectX = 40, RectY = 60, RectW = 120, RectH = 80;

struct TCanvas {
    std::vector<uint32_t> Pixels = std::vector<uint32_t>(Size * Size, 0);
    TDrawletCanvas Canvas{reinterpret_cast<unsigned char*>(Pixels.data()), Size, Size, Size * 4};
    uint32_t At(int x, int y) const { return Pixels[y * Size + x]; }
    bool Blank() const {
        for (uint32_t p : Pixels)
            if (p != 0) return false;
        return true;
    }
};

// Probe points: the middle of each quarter of the rectangle, and a pixel just inside each corner.
struct TProbe { int X, Y; };
constexpr TProbe TopLeft{70, 80}, TopRight{130, 80}, BottomLeft{70, 120}, BottomRight{130, 120};
constexpr TProbe Corners[] = {{41, 61}, {158, 61}, {41, 138}, {158, 138}};
constexpr TProbe Outside[] = {{37, 100}, {162, 100}, {100, 57}, {100, 142}};

class DrawletTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Drawlet().DoPaint, nullptr);
        // A fresh document for each test, also when all tests share one process.
        Drawlet().GClose();
        Drawlet().GInit();
        ASSERT_TRUE(Folder.isValid());
    }
    void TearDown() override { Drawlet().GClose(); }

    std::string Write(const QString& name, const QByteArray& content) {
        QFile file(Folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return QFile::encodeName(file.fileName()).toStdString();
    }
    void LoadQuadrants() { ASSERT_EQ(Drawlet().LoadGraph(Write("q.svg", Quadrants).c_str()), DrawletOk); }
    TCanvas Paint() {
        TCanvas c;
        Drawlet().DoPaint(&c.Canvas, RectX, RectY, RectW, RectH);
        return c;
    }

    QTemporaryDir Folder;
};

TEST_F(DrawletTest, InitReturnsTheFilterAndClearsTheLoadedFlag) {
    EXPECT_STREQ(Drawlet().GInit(), "scalable vector graphic files (*.svg)|*.svg");
    EXPECT_EQ(Drawlet().GraphLoaded(), 0);
    EXPECT_TRUE(Paint().Blank());

    LoadQuadrants();
    EXPECT_EQ(Drawlet().GraphLoaded(), 1);
    EXPECT_STREQ(Drawlet().GInit(), "scalable vector graphic files (*.svg)|*.svg");
    EXPECT_EQ(Drawlet().GraphLoaded(), 0);
    EXPECT_TRUE(Paint().Blank());
}

TEST_F(DrawletTest, PictureIsStretchedToFillTheRectangle) {
    LoadQuadrants();
    const TCanvas c = Paint();
    EXPECT_EQ(c.At(TopLeft.X, TopLeft.Y), Red);
    EXPECT_EQ(c.At(TopRight.X, TopRight.Y), Green);
    EXPECT_EQ(c.At(BottomLeft.X, BottomLeft.Y), Blue);
    EXPECT_EQ(c.At(BottomRight.X, BottomRight.Y), Yellow);
    const uint32_t cornerColours[] = {Red, Green, Blue, Yellow};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.At(Corners[i].X, Corners[i].Y), cornerColours[i]) << "corner " << i;
    for (const TProbe& p : Outside) EXPECT_EQ(c.At(p.X, p.Y), 0u) << p.X << "," << p.Y;
}

TEST_F(DrawletTest, PaintsOverWhatIsThereAndLeavesTheRestAlone) {
    LoadQuadrants();
    TCanvas c;
    std::fill(c.Pixels.begin(), c.Pixels.end(), 0xff808080u);
    Drawlet().SetOpacity(0.5f);
    Drawlet().DoPaint(&c.Canvas, RectX, RectY, RectW, RectH);
    const uint32_t mixed = c.At(TopLeft.X, TopLeft.Y);  // half red over opaque grey
    EXPECT_EQ(mixed >> 24, 255u);
    EXPECT_NEAR(int((mixed >> 16) & 255), 192, 2);
    EXPECT_NEAR(int((mixed >> 8) & 255), 64, 2);
    for (const TProbe& p : Outside) EXPECT_EQ(c.At(p.X, p.Y), 0xff808080u);
}

TEST_F(DrawletTest, OpacityScalesTheWholeDrawing) {
    struct Case { float opacity; int alpha; } cases[] = {
        {0.0f, 0}, {0.5f, 128}, {1.0f, 255},
        {1.5f, 255},   // above the range: opaque
        {-0.25f, 0},   // below: transparent
        {NAN, 128},    // not a number: the previous opacity stays
    };
    LoadQuadrants();
    for (const auto& c : cases) {
        if (std::isnan(c.opacity)) Drawlet().SetOpacity(0.5f);
        Drawlet().SetOpacity(c.opacity);
        const TCanvas canvas = Paint();
        const uint32_t red = canvas.At(TopLeft.X, TopLeft.Y), yellow = canvas.At(BottomRight.X, BottomRight.Y);
        EXPECT_NEAR(int(red >> 24), c.alpha, 1) << c.opacity;
        EXPECT_NEAR(int((red >> 16) & 255), c.alpha, 1) << c.opacity;  // premultiplied
        EXPECT_EQ(red & 0xffff, 0u) << c.opacity;
        EXPECT_EQ(yellow, (red & 0xffff0000u) | ((red >> 8) & 0xff00u)) << c.opacity;
        if (c.alpha == 0) {
            EXPECT_TRUE(canvas.Blank()) << c.opacity;
        }
    }
}

TEST_F(DrawletTest, RotationTurnsAboutTheCentreOfTheDocument) {
    struct Case { float angle; uint32_t topLeft, topRight, bottomLeft, bottomRight; } cases[] = {
        {0, Red, Green, Blue, Yellow},
        {std::numbers::pi_v<float>, Yellow, Blue, Green, Red},
        {std::numbers::pi_v<float> / 2, Blue, Red, Yellow, Green},  // clockwise on screen
        {-std::numbers::pi_v<float> / 2, Green, Yellow, Red, Blue},
    };
    LoadQuadrants();
    for (const auto& c : cases) {
        Drawlet().SetRotation(c.angle);
        const TCanvas canvas = Paint();
        EXPECT_EQ(canvas.At(TopLeft.X, TopLeft.Y), c.topLeft) << c.angle;
        EXPECT_EQ(canvas.At(TopRight.X, TopRight.Y), c.topRight) << c.angle;
        EXPECT_EQ(canvas.At(BottomLeft.X, BottomLeft.Y), c.bottomLeft) << c.angle;
        EXPECT_EQ(canvas.At(BottomRight.X, BottomRight.Y), c.bottomRight) << c.angle;
        // The square document turned by quarter turns still covers the whole rectangle, and
        // nothing of it lands outside.
        for (const TProbe& p : Corners) EXPECT_EQ(canvas.At(p.X, p.Y) >> 24, 255u) << c.angle;
        for (const TProbe& p : Outside) EXPECT_EQ(canvas.At(p.X, p.Y), 0u) << c.angle;
    }
}

TEST_F(DrawletTest, SettingTheCurrentAngleChangesNothing) {
    LoadQuadrants();
    Drawlet().SetRotation(0.3f);
    const TCanvas before = Paint();
    Drawlet().SetRotation(0.3f);
    EXPECT_EQ(Paint().Pixels, before.Pixels);
    Drawlet().SetRotation(NAN);
    EXPECT_EQ(Paint().Pixels, before.Pixels);
    Drawlet().SetRotation(0.0f);
    EXPECT_NE(Paint().Pixels, before.Pixels);
}

TEST_F(DrawletTest, NothingIsPaintedOrSetWhileNoPictureIsLoaded) {
    // Opacity and rotation before the first load are ignored.
    Drawlet().SetOpacity(0);
    Drawlet().SetRotation(std::numbers::pi_v<float>);
    EXPECT_TRUE(Paint().Blank());
    LoadQuadrants();
    EXPECT_EQ(Paint().At(TopLeft.X, TopLeft.Y), Red);

    // Unloading forgets the picture with its opacity and rotation, and ignores new ones until the
    // next load.
    Drawlet().SetOpacity(0.5f);
    Drawlet().SetRotation(std::numbers::pi_v<float>);
    Drawlet().UnloadGraph();
    EXPECT_EQ(Drawlet().GraphLoaded(), 0);
    EXPECT_TRUE(Paint().Blank());
    Drawlet().SetOpacity(0);
    LoadQuadrants();
    EXPECT_EQ(Paint().At(TopLeft.X, TopLeft.Y), Red);

    Drawlet().GClose();
    EXPECT_EQ(Drawlet().GraphLoaded(), 0);
    EXPECT_TRUE(Paint().Blank());
}

TEST_F(DrawletTest, FailedLoadReportsAndLoadsNothing) {
    Write("empty.svg", "");
    Write("garbage.svg", "this is not a drawing\n");
    Write("html.svg", "<html><body>no</body></html>");
    Write("cut.svg", QByteArray(Quadrants).left(90));
    Write("secret.svg", Quadrants);
    QFile::setPermissions(Folder.filePath("secret.svg"), QFileDevice::WriteOwner);
    QDir(Folder.path()).mkdir("folder.svg");
    const std::string dir = QFile::encodeName(Folder.path()).toStdString() + "/";
    struct Case { std::string name; int result; } cases[] = {
        {dir + "missing.svg", DrawletFileNotOpened},
        {"", DrawletFileNotOpened},
        {dir + "folder.svg", DrawletFileNotOpened},
        {dir + "empty.svg", DrawletNotSvg},
        {dir + "garbage.svg", DrawletNotSvg},
        {dir + "html.svg", DrawletNotSvg},
        {dir + "cut.svg", DrawletNotSvg},
    };
    auto check = [&](const char* name, int result) {
        Drawlet().UnloadGraph();
        EXPECT_EQ(Drawlet().LoadGraph(name), result) << (name ? name : "NULL");
        EXPECT_EQ(Drawlet().GraphLoaded(), 0) << (name ? name : "NULL");
        EXPECT_TRUE(Paint().Blank()) << (name ? name : "NULL");
    };
    for (const auto& c : cases) check(c.name.c_str(), c.result);
    check(nullptr, DrawletFileNotOpened);
    if (geteuid() != 0) check((dir + "secret.svg").c_str(), DrawletFileNotOpened);  // root reads all
}

TEST_F(DrawletTest, FailedLoadKeepsTheEarlierPicture) {
    LoadQuadrants();
    Drawlet().SetRotation(std::numbers::pi_v<float>);
    EXPECT_EQ(Drawlet().LoadGraph(Write("bad.svg", "<svg").c_str()), DrawletNotSvg);
    EXPECT_EQ(Drawlet().GraphLoaded(), 1);
    EXPECT_EQ(Paint().At(TopLeft.X, TopLeft.Y), Yellow);
}

TEST_F(DrawletTest, LoadsNamesInUtf8AndCompressedFiles) {
    ASSERT_EQ(Drawlet().LoadGraph(Write(QString::fromUtf8("Hintergr\u00fcnde \u00e4.svg"), Quadrants).c_str()),
              DrawletOk);
    EXPECT_EQ(Paint().At(TopLeft.X, TopLeft.Y), Red);

    const QByteArray compressed = qCompress(QByteArray(Quadrants));  // zlib, not gzip: not an SVG
    Drawlet().UnloadGraph();
    EXPECT_EQ(Drawlet().LoadGraph(Write("z.svg", compressed).c_str()), DrawletNotSvg);
}

TEST_F(DrawletTest, DrawsText) {
    ASSERT_EQ(Drawlet().LoadGraph(Write("t.svg", Text).c_str()), DrawletOk);
    const TCanvas c = Paint();
    int inked = 0, partial = 0;
    for (uint32_t p : c.Pixels) {
        inked += (p >> 24) == 255;
        partial += (p >> 24) > 0 && (p >> 24) < 255;  // anti-aliased edges
    }
    EXPECT_GT(inked, 300);
    EXPECT_GT(partial, 50);
}

TEST_F(DrawletTest, UnusableCanvasOrRectangleIsLeftAlone) {
    LoadQuadrants();
    std::vector<uint32_t> pixels(Size * Size + 1, 0x01020304u);
    unsigned char* bits = reinterpret_cast<unsigned char*>(pixels.data());
    struct Case { const char* what; TDrawletCanvas canvas; float x, y, w, h; } cases[] = {
        {"no bits", {nullptr, Size, Size, Size * 4}, 0, 0, Size, Size},
        {"no width", {bits, 0, Size, Size * 4}, 0, 0, Size, Size},
        {"negative height", {bits, Size, -1, Size * 4}, 0, 0, Size, Size},
        {"stride below a row", {bits, Size, Size, Size * 4 - 4}, 0, 0, Size, Size},
        {"negative stride", {bits + (Size - 1) * Size * 4, Size, Size, -Size * 4}, 0, 0, Size, Size},
        {"odd stride", {bits, Size - 1, Size, Size * 4 - 2}, 0, 0, Size, Size},
        {"misaligned bits", {bits + 1, Size - 1, Size, Size * 4}, 0, 0, Size, Size},
        {"zero width", {bits, Size, Size, Size * 4}, 0, 0, 0, Size},
        {"zero height", {bits, Size, Size, Size * 4}, 0, 0, Size, 0},
        {"negative width", {bits, Size, Size, Size * 4}, Size, 0, -Size, Size},
        {"not a number", {bits, Size, Size, Size * 4}, NAN, 0, Size, Size},
        {"infinite", {bits, Size, Size, Size * 4}, 0, 0, INFINITY, Size},
    };
    for (auto& c : cases) {
        Drawlet().DoPaint(&c.canvas, c.x, c.y, c.w, c.h);
        for (uint32_t p : pixels) ASSERT_EQ(p, 0x01020304u) << c.what;
    }
    Drawlet().DoPaint(nullptr, 0, 0, Size, Size);
}

TEST_F(DrawletTest, RectanglePartlyOrFarOutsideTheCanvasIsClipped) {
    LoadQuadrants();
    TCanvas c;
    Drawlet().DoPaint(&c.Canvas, -100, -100, 200, 200);  // only the bottom-right quarter shows
    EXPECT_EQ(c.At(50, 50), Yellow);
    EXPECT_EQ(c.At(100, 100), 0u);
    TCanvas far;
    Drawlet().DoPaint(&far.Canvas, 1e6f, -1e6f, 50, 50);
    EXPECT_TRUE(far.Blank());
    // Huge, with the middle of the picture on the middle of the canvas.
    Drawlet().DoPaint(&far.Canvas, -1e7f + 100, -1e7f + 100, 2e7f, 2e7f);
    EXPECT_EQ(far.At(0, 0), Red);
    EXPECT_EQ(far.At(199, 0), Green);
    EXPECT_EQ(far.At(199, 199), Yellow);
}

}  // namespace
