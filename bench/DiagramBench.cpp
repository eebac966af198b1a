// One full redraw of the main window's diagrams into a 1280 x 800 image: six traces of 10,000
// points, three on the rectangular diagram and three on the Smith chart over it, with both grids,
// their scale and frequency labels and the Smith chart's labels, and four markers (a normal, a
// delta, the maximum and the minimum) placed, searched and read out on every trace, their
// symbols painted above the traces.
#include "core/TraceLabels.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/DiagramRender.h"
#include "display/diagrams/DisplayFlags.h"
#include "display/diagrams/ChartGrid.h"
#include "display/diagrams/ChartTraces.h"
#include "display/diagrams/MarkerPlacement.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/diagrams/RectGrid.h"
#include "display/diagrams/RectTraces.h"
#include "tests/display/diagrams/FakeDiagramData.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace quib {
namespace {

constexpr int32_t Points = 10000;
const QRect RectBox(64, 12, 1140, 720);

// A measured band-pass filter: |S21| and its phase, S11 and S22, the reflection of the second
// port a little detuned. With noise neighbouring points fall on different pixels, the hard case
// for the drawing; without it thousands of points share a pixel column.
struct TBenchScene {
    test::TFakeDiagramData Data;
    TDiagramBoxes Boxes{RectBox, ChartBoxFor(RectBox)};
    bool Noisy;

    explicit TBenchScene(bool noisy) : Noisy(noisy) {
        const int32_t n = Points;
        Sweep.SweepType = 1;
        Sweep.NumPoints = n;
        Sweep.FStart = 1e6;
        Sweep.FStop = 61e6;
        Sweep.Frequencies.resize(size_t(n));
        Sweep.DataSpaces.assign(size_t(99) * n, TComplex{});
        Display.DispPoints = n;
        Display.DispFStart = 1e6;
        Display.DispFStop = 61e6;
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0, noisy ? 0.004 : 0);
        Data.Disp.assign(size_t(n), 0);
        for (int32_t i = 0; i < n; ++i) {
            Sweep.Frequencies[size_t(i)] = 1e6 + 60e6 * i / (n - 1);
            const double x = 8.0 * (i - n / 2) / n;
            const double d = 1 + x * x * x * x;   // a second-order response
            const TComplex s21{(1 - x * x) / d + noise(random), -1.4 * x / d + noise(random)};
            const TComplex s11{x * x * x * x / d + noise(random), 1.4 * x * x * x / d / 2 + noise(random)};
            const TComplex s22{s11.Re * 0.9 - 0.05, s11.Im * 0.9 + 0.03};
            Sweep.DataSpaces[size_t(i)] = s21;
            Sweep.DataSpaces[size_t(n + i)] = s11;
            Sweep.DataSpaces[size_t(3 * n + i)] = s22;
            const double mag = std::max(1e-6, std::hypot(s21.Re, s21.Im));
            Data.TraceValues[1].push_back(20 * std::log10(mag));
            Data.TraceValues[2].push_back(std::atan2(s21.Im, s21.Re) * 180 / M_PI);
            const double g = std::min(0.999, std::hypot(s11.Re, s11.Im));
            Data.TraceValues[3].push_back((1 + g) / (1 - g));
        }
        Traces.TraceEnabled = {false, true, true, true, true, true, true};
        Traces.DisplayType = {0, 0, 6, 2, 1, 23, 1};
        Traces.TraceType = {0, 0, 0, 1, 1, 3, 3};
        Traces.TraceColor = {clBlack, clBlue, clRed, 0x008080, clFuchsia, clGreen, 0x800000};
        Traces.YPerDiv = {0, 10, 36, 1, 0, 0, 0};
        Traces.YRefLevel = {0, 0, 0, 1, 0, 0, 0};
        Traces.YRefPos = {0, 10, 5, 0, 0, 0, 0};
        Display.RenormZ0 = {75, 10};
        Display.FGridMarkings = true;
        Display.SmithMarkings = true;
        Display.LeftScaleTrace = 1;
        Display.RightScaleTrace = 2;
        const int32_t kinds[] = {0, 3, 2, 4};
        const double x[] = {21e6, 41e6, 0, 0};
        for (int32_t m = 1; m <= 4; ++m) {
            Traces.MarkerEnabled[m] = true;
            Traces.MarkerKind[m] = kinds[m - 1];
            Traces.MarkerFreq[m] = x[m - 1];
        }
        Traces.RefMarker = 1;
        Traces.IsRefMarker = true;
        BuildScaleLabelTexts();
        BuildSmithLabels();
        DeriveShownFlags();
    }
};

// The scene lives in the program state; it is built again when a benchmark wants the other one.
TBenchScene& Scene(bool noisy) {
    static std::unique_ptr<TBenchScene> scene;
    if (!scene || scene->Noisy != noisy) scene = std::make_unique<TBenchScene>(noisy);
    return *scene;
}

void RedrawInto(QImage& image, TBenchScene& scene, const TPlotOptions& options) {
    TMarkerPlacement markers(scene.Data);
    TMarkerLayers layers;
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderDiagrams(painter, scene.Boxes, scene.Data, &markers, &layers, options);
}

// The whole picture, as after a resize or a settings change. Arguments: reduced curves (1) or
// every segment (0); noisy (1) or smooth (0) data.
void BM_FullRedraw(benchmark::State& state) {
    TBenchScene& scene = Scene(state.range(1) != 0);
    QImage image(1280, 800, QImage::Format_RGB32);
    TPlotOptions options;
    options.ReduceDenseCurves = state.range(0) != 0;
    for (auto _ : state) {
        RedrawInto(image, scene, options);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::string(options.ReduceDenseCurves ? "reduced curves" : "every segment") +
                   (scene.Noisy ? ", noisy" : ", smooth"));
}
BENCHMARK(BM_FullRedraw)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMillisecond);

// A display-timer tick: the grids were kept as an image; it is copied and the traces and
// markers are drawn over it.
void BM_TraceRedrawOverKeptGrid(benchmark::State& state) {
    TBenchScene& scene = Scene(state.range(0) != 0);
    QImage grid(1280, 800, QImage::Format_RGB32);
    {
        grid.fill(Qt::white);
        QPainter painter(&grid);
        PaintDiagramBackground(painter, scene.Boxes);
        PaintRectGrid(painter, scene.Boxes.Rect, scene.Data);
        PaintChartGrid(painter, scene.Boxes.Chart);
    }
    QImage image(1280, 800, QImage::Format_RGB32);
    TMarkerPlacement markers(scene.Data);
    for (auto _ : state) {
        {
            QPainter painter(&image);
            painter.drawImage(0, 0, grid);
            PlotXYTraces(painter, scene.Boxes.Rect, scene.Data, &markers);
            PlotPolarTraces(painter, scene.Boxes.Chart, scene.Data, &markers);
            PaintMarkerSymbols(painter);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(scene.Noisy ? "noisy" : "smooth");
}
BENCHMARK(BM_TraceRedrawOverKeptGrid)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The stages of one redraw.
void BM_RedrawStage(benchmark::State& state) {
    TBenchScene& scene = Scene(true);
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    const TDiagramBoxes& boxes = scene.Boxes;
    TMarkerPlacement markers(scene.Data);
    for (auto _ : state) {
        QPainter painter(&image);
        switch (state.range(0)) {
        case 0: PaintRectGrid(painter, boxes.Rect, scene.Data); break;
        case 1: PaintChartGrid(painter, boxes.Chart); break;
        case 2: PlotXYTraces(painter, boxes.Rect, scene.Data, nullptr); break;
        case 3: PlotPolarTraces(painter, boxes.Chart, scene.Data, nullptr); break;
        case 4:
            // The markers alone: searches, values and texts on the three rectangular traces, and
            // the symbols of all six.
            markers.BeginXYPass(boxes.Rect);
            for (int32_t t = 1; t <= 3; ++t) {
                scene.Data.ComputeTraceValues(t);
                markers.DrawTraceMarkersXY(t);
            }
            PaintMarkerSymbols(painter);
            break;
        default: image.fill(Qt::white); break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    const char* names[] = {"rectangular grid", "Smith grid", "rectangular traces", "Smith traces", "markers",
                           "clearing"};
    state.SetLabel(std::string(names[std::min<int64_t>(state.range(0), 5)]) + ", noisy");
}
BENCHMARK(BM_RedrawStage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quib

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // QUIB_BENCH_PICTURE=<file.png> keeps the measured picture for a person to look at.
    if (const QString picture = qEnvironmentVariable("QUIB_BENCH_PICTURE"); !picture.isEmpty()) {
        QImage image(1280, 800, QImage::Format_RGB32);
        quib::RedrawInto(image, quib::Scene(true), {});
        image.save(picture);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
