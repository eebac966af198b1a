// measure/SweepView.cpp
#include "measure/RemoteSweepView.h"
#include "measure/SweepView.h"

#include <algorithm>
#include <vector>

namespace quib {

namespace {

TSweepView* RegisteredSweepView = nullptr;
TCalibrationSweepView* RegisteredCalibrationView = nullptr;
std::vector<TToolSweepView*> RegisteredToolViews;
TSweepLogWriter* RegisteredLogWriter = nullptr;
TPostProcessor* RegisteredPostProcessor = nullptr;
TRemoteSweepView* RegisteredRemoteView = nullptr;

}  // namespace

void SetSweepView(TSweepView* view) { RegisteredSweepView = view; }
TSweepView* SweepView() { return RegisteredSweepView; }

void SetCalibrationSweepView(TCalibrationSweepView* view) { RegisteredCalibrationView = view; }
TCalibrationSweepView* CalibrationSweepView() { return RegisteredCalibrationView; }


namespace {

// Every registered tool view behind one. A call may register or withdraw a view (a window
// closing): the calls go to the views registered when they began.
class TToolViews final : public TToolSweepView {
public:
    void BeginSpecMeasurement() override { ForEach([](TToolSweepView* v) { v->BeginSpecMeasurement(); }); }
    void EndSpecMeasurement(bool continueScript) override {
        ForEach([continueScript](TToolSweepView* v) { v->EndSpecMeasurement(continueScript); });
    }
    bool SpecMeasuring() const override { return Any([](const TToolSweepView* v) { return v->SpecMeasuring(); }); }
    void SpecSweepDone() override { ForEach([](TToolSweepView* v) { v->SpecSweepDone(); }); }
    bool SpecAnswersSweepEnd() const override {
        return Any([](const TToolSweepView* v) { return v->SpecAnswersSweepEnd(); });
    }
    void StopPowerSweepSequence(int32_t reason) override {
        ForEach([reason](TToolSweepView* v) { v->StopPowerSweepSequence(reason); });
    }
    bool PowerSweepRunning() const override {
        return Any([](const TToolSweepView* v) { return v->PowerSweepRunning(); });
    }
    void PowerSweepDone() override { ForEach([](TToolSweepView* v) { v->PowerSweepDone(); }); }
    void CrystalSweepStopped() override { ForEach([](TToolSweepView* v) { v->CrystalSweepStopped(); }); }
    void CrystalSweepDone() override { ForEach([](TToolSweepView* v) { v->CrystalSweepDone(); }); }

private:
    template <class F>
    static void ForEach(F f) {
        const std::vector<TToolSweepView*> views = RegisteredToolViews;
        for (TToolSweepView* v : views)
            if (std::find(RegisteredToolViews.begin(), RegisteredToolViews.end(), v) != RegisteredToolViews.end()) f(v);
    }
    template <class F>
    static bool Any(F f) {
        return std::any_of(RegisteredToolViews.begin(), RegisteredToolViews.end(), f);
    }
};

TToolViews ToolViews;

}  // namespace

void AddToolSweepView(TToolSweepView* view) {
    if (view && std::find(RegisteredToolViews.begin(), RegisteredToolViews.end(), view) == RegisteredToolViews.end())
        RegisteredToolViews.push_back(view);
}

void RemoveToolSweepView(TToolSweepView* view) { std::erase(RegisteredToolViews, view); }

void SetToolSweepView(TToolSweepView* view) {
    RegisteredToolViews.clear();
    AddToolSweepView(view);
}

TToolSweepView* ToolSweepView() { return RegisteredToolViews.empty() ? nullptr : &ToolViews; }

void SetSweepLogWriter(TSweepLogWriter* writer) { RegisteredLogWriter = writer; }
TSweepLogWriter* SweepLogWriter() { return RegisteredLogWriter; }

void SetPostProcessor(TPostProcessor* processor) { RegisteredPostProcessor = processor; }
TPostProcessor* PostProcessor() { return RegisteredPostProcessor; }

void SetRemoteSweepView(TRemoteSweepView* view) { RegisteredRemoteView = view; }
TRemoteSweepView* RemoteSweepView() { return RegisteredRemoteView; }

}  // namespace quib
