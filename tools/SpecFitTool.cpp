// tools/SpecFitTool.cpp
#include "tools/SpecFitTool.h"

#include "core/NumberFormat.h"
#include "platform/AnsiText.h"
#include "state/ToolsState.h"
#include "tools/FFit.h"
#include "core/gui/WheelEdit.h"

namespace quib {

namespace {

// Without a registered fitting tool: the model settings as the settings file holds them, and
// the values of the fitting window's fields while it exists.
class TModelSettings : public TSpecFitTool {
public:
    std::array<std::string, 10> GetVariableNames() override { return Tools.OptAlias; }
    TFitVariableSet GetVariableSet() override {
        TFitVariableSet set;
        set.Names = Tools.OptAlias;
        set.Expression = Tools.OptExpr;
        set.Target = Tools.OptFrom;
        set.Values = Tools.OptVal;
        set.Deltas = Tools.OptD;
        set.Optimize = Tools.OptFit;
        return set;
    }
    bool GetVariableValue(int32_t n, double& value, std::string& error) override {
        if (n < 1 || n > 10) return false;
        if (!FFit) {
            value = Tools.OptVal[size_t(n - 1)];
            return true;
        }
        const std::string text = QStringToAnsi(FFit->EV[size_t(n)]->text());
        if (TryStrToFloat(text, value)) return true;
        error = "'" + text + "' is not a valid floating point value";
        return false;
    }
    bool RunFromSpec(int32_t, const std::array<double, 10>&, const std::array<double, 10>&,
                     const std::array<bool, 10>&, const std::string&, int32_t, double&) override {
        return false;
    }
    bool LoadModel(const std::string&) override { return false; }
    bool SaveModel(const std::string&) override { return false; }
    bool FitWindowVisible() const override { return FFit && FFit->isVisible(); }
};

TModelSettings ModelSettings;
TSpecFitTool* Registered = nullptr;

}  // namespace

void SetSpecFitTool(TSpecFitTool* tool) { Registered = tool; }

TSpecFitTool& SpecFitTool() { return Registered ? *Registered : ModelSettings; }

}  // namespace quib
