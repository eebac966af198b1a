// app/FormMainModelFit.cpp
// The model-fitting tool on the main window: its menu item and what the tool asks of this
// window (labels, trace boxes, repaints) through the view registered here.
#include "app/FormMain.h"

#include "state/TraceState.h"
#include "tools/FFit.h"
#include "tools/FitViews.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace quib {

namespace {

class TMainFitView : public QObject, public TFitMainView {
public:
    explicit TMainFitView(TFormMain* form) : QObject(form), Form(form) { SetFitMainView(this); }
    ~TMainFitView() override {
        if (FitMainView() == this) SetFitMainView(nullptr);
    }
    void RefreshMainLabels() override { Form->UpdateLabels(); }
    void ShowTraceBoxes() override {
        for (int32_t n = 1; n <= 6; ++n)
            if (QCheckBox* box = Form->TraceCheckBoxes[size_t(n)]) {
                const QSignalBlocker quiet(box);
                box->setChecked(Traces.TraceEnabled[size_t(n)]);
            }
        Form->UpdateLabels();
    }
    void RepaintMainWindow() override { Form->RedrawDiagrams(); }

private:
    TFormMain* Form;
};

}  // namespace

void TFormMain::CreateModelFitView() { new TMainFitView(this); }

void TFormMain::ModelFittingTool1Click() {
    if (!FFit) {
        // Created on first use, a window of its own that ends with the main window, at once: its
        // calculation processes events, so a later deletion could come in the middle of one.
        auto* fit = new TFFit(nullptr);
        connect(this, &QObject::destroyed, fit, [fit] { delete fit; });
    }
    FFit->show();
    FFit->raise();
    FFit->activateWindow();
}

}  // namespace quib
