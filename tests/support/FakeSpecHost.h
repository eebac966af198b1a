// tests/support/FakeSpecHost.h
#pragma once
#include "tools/SpecFitTool.h"
#include "tools/SpecHostView.h"

#include <string>
#include <vector>

namespace quib::test {

// The main window as the specification tester sees it: records the refreshes and the label's
// place.
class TFakeSpecHost : public TSpecHostView {
public:
    TFakeSpecHost() { SetSpecHostView(this); }
    ~TFakeSpecHost() override { SetSpecHostView(nullptr); }
    void UpdateLabels() override { ++Refreshes; }
    void PlaceSpecLabel(int32_t left, int32_t top) override { Places.push_back({left, top}); }
    int Refreshes = 0;
    std::vector<std::pair<int32_t, int32_t>> Places;
};

// The model-fitting tool as the specification tester sees it: variables and a run the test set,
// and the runs and model files it was asked for.
class TFakeSpecFitTool : public TSpecFitTool {
public:
    TFakeSpecFitTool() { SetSpecFitTool(this); }
    ~TFakeSpecFitTool() override { SetSpecFitTool(nullptr); }

    TFitVariableSet Set;
    double Merit = 0.5;
    bool Runs = true;
    bool Visible = false;
    struct TRun {
        int32_t Count;
        std::array<double, 10> Values, Steps;
        std::array<bool, 10> Optimise;
        std::string Expression;
        int32_t Target;
    };
    std::vector<TRun> RunsMade;
    std::vector<std::string> ModelsLoaded, ModelsSaved;

    std::array<std::string, 10> GetVariableNames() override { return Set.Names; }
    TFitVariableSet GetVariableSet() override { return Set; }
    bool GetVariableValue(int32_t n, double& value, std::string& error) override {
        if (n < 1 || n > 10) return false;
        value = Set.Values[size_t(n - 1)];
        error.clear();
        return true;
    }
    bool RunFromSpec(int32_t count, const std::array<double, 10>& values, const std::array<double, 10>& steps,
                     const std::array<bool, 10>& optimise, const std::string& expression, int32_t target,
                     double& merit) override {
        RunsMade.push_back({count, values, steps, optimise, expression, target});
        merit = Merit;
        return Runs;
    }
    bool LoadModel(const std::string& fileName) override {
        ModelsLoaded.push_back(fileName);
        return true;
    }
    bool SaveModel(const std::string& fileName) override {
        ModelsSaved.push_back(fileName);
        return true;
    }
    bool FitWindowVisible() const override { return Visible; }
};

}  // namespace quib::test
