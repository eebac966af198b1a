// tools/SpecFitTool.cpp
#include "tools/SpecFitTool.h"

#include "core/NumberFormat.h"
#include "platform/AnsiText.h"
#include "state/ToolsState.h"
#include "core/gui/WheelEdit.h"
#include "tools/FFit.h"

namespace quib {

namespace {

// The fitting window when it exists, else the model settings as the settings file holds them
// (the window exists from the program's start; tests may run without it).
class TFitWindowTool : public TSpecFitTool {
public:
    // The window, when there is one, fills a local array of its own, so its names are answered and
    // Tools.OptAlias stays as it is.
    std::array<std::string, 10> GetVariableNames() override {
        if (!FFit) return Tools.OptAlias;
        std::array<std::string, 10> names;
        FFit->GetVariableNames(names);
        return names;
    }
    TFitVariableSet GetVariableSet() override {
        TFitVariableSet set;
        // Names, expression and target start from the settings and are then handed to the window,
        // when there is one, to be filled from its fields. Values, steps and fit flags come from
        // the settings in either case.
        set.Names = Tools.OptAlias;
        set.Expression = Tools.OptExpr;
        set.Target = Tools.OptFrom;
        if (FFit) FFit->GetVariableSet(set.Names, set.Expression, set.Target);
        set.Values = Tools.OptVal;
        set.Deltas = Tools.OptD;
        set.Optimize = Tools.OptFit;
        return set;
    }
    bool GetVariableValue(int32_t n, double& value, std::string& error) override {
        // A number outside 1..10 answers false with error untouched, so only a failed conversion
        // in the window brings a message.
        if (n < 1 || n > 10) return false;
        if (!FFit) {
            value = Tools.OptVal[size_t(n - 1)];
            return true;
        }
        // The window counts its fields from 1 and the settings array from 0: x3 is EV[3] here but
        // OptVal[2] above.
        if (FFit->GetVariableValue(n, value)) return true;
        error = "'" + QStringToAnsi(FFit->EV[size_t(n)]->text()) + "' is not a valid floating point value";
        return false;
    }
    bool RunFromSpec(int32_t count, const std::array<double, 10>& values, const std::array<double, 10>& steps,
                     const std::array<bool, 10>& optimise, const std::string& expression, int32_t target,
                     double& merit) override {
        // Without a window merit keeps the caller's value, so it means something only after true.
        if (!FFit) return false;
        merit = FFit->RunFromSpec(count, values, steps, optimise, expression, target);
        return true;
    }
    bool LoadModel(const std::string& fileName) override { return FFit && FFit->LoadModel(fileName); }
    bool SaveModel(const std::string& fileName) override { return FFit && FFit->SaveModel(fileName); }
    bool FitWindowVisible() const override { return FFit && FFit->isVisible(); }
};

// It holds no state and looks at FFit on each call, so this one object serves both before and
// after the window exists.
TFitWindowTool FitWindowTool;
// Not owned: a registered tool must outlive its registration, and null brings the fitting window's
// tool back.
TSpecFitTool* Registered = nullptr;

}  // namespace

void SetSpecFitTool(TSpecFitTool* tool) { Registered = tool; }

TSpecFitTool& SpecFitTool() { return Registered ? *Registered : FitWindowTool; }

}  // namespace quib
