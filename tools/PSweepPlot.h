// tools/PSweepPlot.h
#pragma once
#include "state/ToolsState.h"
#include "tools/PowerSweep.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace quib {

// What the power sweep's result plot shows: the measurement and the memories against the TX
// attenuation or level, the real parts on the left axis, the imaginary parts of a complex result
// on the right one, and the guide line.
struct TPSweepPlotScene {
    TPlotRanges Ranges;
    bool Complex = false;
    bool Relative = true;       // x is the attenuation, else the absolute level
    bool Grid = true, Points = true, Lines = true, Guide = false;
    int LineWidth = 1;
    std::string CaptionRe = "Re(Result)", CaptionIm = "Im(Result)";
    QColor XColor, ReColor, ImColor, GuideColor;

    struct TSeries {
        std::vector<QPointF> Re, Im;  // (x, re + offset) and (x, im)
        QColor ReColor, ImColor;
    };
    std::vector<TSeries> Series;     // the memories first, the measurement last
    std::vector<QPointF> GuideLine;  // (x, re) of the guide's 101 points
};

// The rectangle of the plot inside an image of Size: room for the axes' numbers and captions.
QRectF PlotArea(QSize size, bool complex);
// Draws the scene into Painter's surface of Size.
void RenderPSweepPlot(QPainter& painter, QSize size, const TPSweepPlotScene& scene);

// The paint box of the plot: draws the scene its owner gives it, zooms on Ctrl + left drag and
// asks its owner for the pop-up menu on a right click.
class TPSweepPlotView : public QWidget {
    Q_OBJECT
public:
    explicit TPSweepPlotView(QWidget* parent = nullptr);

    // Builds the scene for each paint, so it always shows the current data.
    std::function<TPSweepPlotScene()> SceneSource;
    std::function<void(QPoint globalPos)> OnPopup;

    // The zoomed ranges replace the data's ranges until Unzoom.
    bool Zoomed() const { return Zoom.has_value(); }
    void Unzoom();
    // The ranges as drawn: zoomed, or the scene's own.
    TPlotRanges VisibleRanges(const TPlotRanges& scene) const;
    TPSweepPlotScene CurrentScene() const;
    QImage RenderImage(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<TPlotRanges> Zoom;
    std::optional<QPoint> DragStart;
    QPoint DragNow;
};

}  // namespace quib
