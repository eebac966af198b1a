// tools/FCustomPlot.h
#pragma once
#include "state/Colors.h"
#include "tools/CustomPlotEngine.h"
#include "tools/XYGraph.h"

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTabWidget;

namespace quib {

// A small coloured field that opens the colour prompt when pressed.
class TColorShape : public QWidget {
public:
    explicit TColorShape(QWidget* parent = nullptr);
    void SetColor(TColor color);
    TColor Color() const { return Shown; }
    std::function<void()> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor Shown = 0;
};

// A vertical bar dragged sideways: OnDrag receives the horizontal distance moved since the
// button went down, at every move.
class TDragBar : public QWidget {
public:
    explicit TDragBar(QWidget* parent = nullptr);
    std::function<void(int dx)> OnDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int LastX = 0;
    bool Dragging = false;
};

// "Custom Plotting Tool": a free x/y chart of the current sweep. At every sweep point the x
// formula gives the abscissa and the formula z = a + j b two ordinates, a on the left axis and
// b on the right one; a third formula draws a guide line against the left axis. The chart
// follows every redraw of the main window's diagrams while the window is shown. The settings
// live in the common settings file and in setup files (".cps"). It lives for the whole run.
class TFCustomPlot : public QWidget {
    Q_OBJECT
public:
    explicit TFCustomPlot(QWidget* parent = nullptr);
    ~TFCustomPlot() override;

    QMenuBar* MainMenu1;
    QAction* SaveSettings1;
    QAction* RetrieveSettings1;
    QAction* Preview1;      // Alt+P
    QAction* Print1;        // Ctrl+P
    QAction* ToClipboard1;  // Ctrl+C
    QAction* ToFile1;       // Ctrl+F
    QAction* Unzoom1;
    QMenu* PopupMenu1;      // "Unzoom" on the chart

    QTabWidget* PageControl1;
    QWidget* TabSettings;
    QWidget* TabGraph;
    TXYGraphBox* PB;        // the chart of the "Graph" page
    TXYGraphBox* PP;        // the preview beside the settings
    TDragBar* BPW;          // "Drag to change preview size"
    QWidget* SettingsColumn;
    // "X-Axis".
    QGroupBox* GB1;
    QLineEdit* EX;
    QLineEdit* ECX;
    QComboBox* CSX;         // "linear", "logarithmic"
    QComboBox* CNX;         // "scientific", "fixed point"
    QCheckBox* CFix;        // "Fixed x-grid from"
    QLineEdit* EX0;
    QLineEdit* EX1;
    TColorShape* CX;        // "x-axis color ="
    TColorShape* CBack;     // "back color ="
    // "Y-Axes".
    QGroupBox* GB2;
    QLineEdit* EY;
    QComboBox* CYL;         // "Off", "Lin", "Log"
    QComboBox* CYR;
    QLineEdit* ECYL;
    QLineEdit* ECYR;
    QComboBox* CNy;
    QComboBox* CNz;
    QCheckBox* CYFix;       // "Fixed left grid from"
    QCheckBox* CZFix;       // "Fixed right grid from"
    QLineEdit* EY0;
    QLineEdit* EY1;
    QLineEdit* EZ0;
    QLineEdit* EZ1;
    TColorShape* CY;        // "left axis color   ="
    TColorShape* CZ;        // "right axis color ="
    // "General".
    QGroupBox* GBS;
    QCheckBox* CBGrid;
    QCheckBox* CBPoints;
    QCheckBox* CBLines;
    QCheckBox* CBGuide;     // "draw guide line to left axis:"
    QLineEdit* EGuide;
    TColorShape* CGuide;
    QLineEdit* ETitle;
    TColorShape* CTit;
    QComboBox* CLW;         // "1".."9"
    // "Compiler messages".
    QGroupBox* GB3;
    QLabel* LErr1;
    QLabel* LErr2;

    TCustomPlotEngine Engine;

    // Compiles the three formulas as the edits hold them, without messages.
    void CreateParser();
    bool CompileX();
    bool CompileY();
    bool CompileGuide();
    void EvaluatePoints() { Engine.EvaluatePoints(); }
    TCustomPlotRanges ComputeRanges() const { return Engine.ComputeRanges(); }
    // Evaluates, finds the ranges and draws the chart into Painter's surface of Size, the plot
    // frame starting at LeftPercent of the width (10 on the Graph page, 20 in the preview).
    void DrawPlot(QPainter& painter, QSize size, double leftPercent);

    // Every control from the settings, without their change handlers acting.
    void FillControls();
    void FormActivate();
    void LayoutSettings();
    // The main window redrew its diagrams: the chart and the preview follow while shown.
    void InvalidatePlots();

    void SaveSettings1Click();
    void RetrieveSettings1Click();
    void Preview1Click();
    void Unzoom1Click();
    void BPWDrag(int dx);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Compile(int slot, QLineEdit* edit, std::string& setting);
    void StoreCaptions();
    void ReadRange(QLineEdit* edit, double& value);
    void ChooseColor(TColorShape* shape, TColor& setting, bool repaint);
    void RepaintPlots();
    void StoreBounds();
    bool Filling = false;
    bool Closing = false;
    TXYGraph GraphChart;
    TXYGraph PreviewChart;
};

inline TFCustomPlot* FCustomPlot = nullptr;

}  // namespace quib
