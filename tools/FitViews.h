// tools/FitViews.h
#pragma once
#include <string>

namespace quib {

// What the model-fitting tool needs of the main window, which lies above the tools: the main
// window registers itself when it is created. Without it (tests, headless) these steps are left
// out.
class TFitMainView {
public:
    virtual ~TFitMainView() = default;
    // The captions and scale labels follow the traces' settings (aliases, sources).
    virtual void RefreshMainLabels() = 0;
    // Every trace's enable box, box and labels follow TraceEnabled; the labels are refreshed.
    virtual void ShowTraceBoxes() = 0;
    // Repaints the diagrams from the data spaces as they are now.
    virtual void RepaintMainWindow() = 0;
};
void SetFitMainView(TFitMainView* view);
TFitMainView* FitMainView();

// What the engine needs of the model-fitting window while it exists (remote requests and the
// spline fit's start values); the window registers itself when it is created.
class TFitWindowView {
public:
    virtual ~TFitWindowView() = default;
    // The window shown in front on its Splines page with the settings in its controls, Status in
    // its status bar.
    virtual void ShowSplineRequest(const std::string& status) = 0;
    // "Optimize" pressed with the Splines page active: the page's optimisation with the fit
    // source the page shows; returns when it has ended.
    virtual void PressOptimize() = 0;
    // The engine put values into the Splines page's settings: the page shows them and reads
    // itself back, as if the values had been typed into its fields.
    virtual void SplinePageChanged() = 0;
    // The Distance page's range controls follow the settings.
    virtual void ShowDistanceRange() = 0;
};
void SetFitWindowView(TFitWindowView* view);
TFitWindowView* FitWindowView();

}  // namespace quib
