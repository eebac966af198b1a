// tools/FAllanPlot.h
#pragma once
#include "measure/FrequencyCounter.h"
#include "tools/AllanDeviation.h"
#include "tools/XYGraph.h"

#include <QDialog>

#include <array>

class QAction;
class QMenu;
class QMenuBar;

namespace quib {

// "Allan Deviation": the overlapping Allan deviation of the frequency counter's zero-span record
// and of the memories the traces show, on log-log axes; curve 0 can be saved as text and the
// chart as a picture. The counter's "Calculate Allan Deviation" computes the curves into it and
// shows it modally; closing it drops the curves.
class TFAllanPlot : public QDialog, public TAllanPlotView {
    Q_OBJECT
public:
    explicit TFAllanPlot(QWidget* parent = nullptr);
    ~TFAllanPlot() override;

    TXYGraphBox* PB;
    QMenuBar* MainMenu1;
    QAction* Save1;
    QAction* MainGraph1;    // "Colors" > "main graph, axes"
    QAction* Background1;   // "Colors" > "background"
    std::array<QAction*, 6> LineWidthItems{};  // [1..5]
    QAction* Grid1;
    QAction* ResetToDefault1;
    QAction* Print1;
    QAction* ToClipboard1;
    QAction* ToFile1;
    QAction* Unzoom1;
    QMenu* PopupMenu1;      // "Unzoom"

    // Curve 0 the chosen source, 1..4 the memories.
    std::array<TAllan, 5> AllanTraces;
    TFloatArray AllanPhase;  // the unwrapped phase of the last record, radians
    double AllanTau0 = 0;    // s, the time per point

    // TAllanPlotView.
    void SetCurveColor(int32_t curve, TColor color) override;
    // With at least 3 sweep points: the Allan deviation of data space Channel as curve Trace.
    void UpdatePlot(int32_t channel, int32_t trace) override;
    void ShowPlotModal() override;

    void PBPaint(QPainter& painter, QSize size);
    // "Save": curve 0 as a text file.
    void Save1Click();
    void MainGraph1Click();
    void Background1Click();
    void LineWidthClick(int width);
    void Grid1Click();
    void ResetToDefault1Click();
    void Unzoom1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    TXYGraph Graph;
    void ShowMenuState();
};

inline TFAllanPlot* FAllanPlot = nullptr;

}  // namespace quib
