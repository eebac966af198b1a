// tools/SpecFitTool.h
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quib {

// What the specification tester needs of the model-fitting tool: the names and settings of its
// variables x1..x10, their current values, a fitting run started from one of the tester's
// optimizer data sets, and the model file the tester keeps beside its test table. Without a
// fitting window the tester's OPTIM lines cannot run and its x lines read the model settings.
struct TFitVariableSet {
    std::array<std::string, 10> Names;   // the alias fields of x1..x10
    std::string Expression;              // the model expression ("OptExpr=")
    int32_t Target = 0;                  // index of the "fitted to" list ("OptFrom=")
    std::array<double, 10> Values{};     // start values ("OptVal")
    std::array<double, 10> Deltas{};     // simplex steps ("OptD")
    std::array<bool, 10> Optimize{};     // fitted or held ("Opt")
};

class TSpecFitTool {
public:
    virtual ~TSpecFitTool() = default;
    virtual std::array<std::string, 10> GetVariableNames() = 0;
    virtual TFitVariableSet GetVariableSet() = 0;
    // The value field of xN (1..10) as a number; False, with the conversion error, when it holds
    // none.
    virtual bool GetVariableValue(int32_t n, double& value, std::string& error) = 0;
    // Puts the settings into the fitting tool, shows it, runs the optimiser max(1, min(5, Count))
    // times and answers the figure of merit. False when the tool cannot run.
    virtual bool RunFromSpec(int32_t count, const std::array<double, 10>& values,
                             const std::array<double, 10>& steps, const std::array<bool, 10>& optimise,
                             const std::string& expression, int32_t target, double& merit) = 0;
    // The model file: False when it could not be read, respectively written.
    virtual bool LoadModel(const std::string& fileName) = 0;
    virtual bool SaveModel(const std::string& fileName) = 0;
    virtual bool FitWindowVisible() const = 0;
};

void SetSpecFitTool(TSpecFitTool* tool);
// The registered tool (tests), else the fitting window, or the model settings while there is no
// fitting window.
TSpecFitTool& SpecFitTool();

}  // namespace quib
