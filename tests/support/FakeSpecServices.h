// tests/support/FakeSpecServices.h
#pragma once
#include "tools/SpecEvaluation.h"

#include <map>
#include <string>
#include <vector>

namespace quib::test {

// The specification tester's outside world for its evaluation: a clock that stands still, a
// thermometer, a frequency meter, a fitting tool and a library, each answering what the test
// set and recording what it was asked.
class TFakeSpecServices : public TSpecEvalServices {
public:
    double Clock = 45000.5;  // days since 1899-12-30
    std::string ClockText = "11.03.2023 12:00:00";
    double Celsius = 31.5;
    double Offset = 1234.5;
    bool OptimizerAvailable = true;
    double Merit = 0.00123;
    std::map<int32_t, double> Variables;   // x1..x10; a missing one is not a number
    std::vector<std::string> Calls;

    double Now() override { return Clock; }
    std::string DateTimeText(double) override { return ClockText; }
    double Temperature() override { return Celsius; }
    double FrequencyOffset(int32_t block) override {
        Calls.push_back("offset " + std::to_string(block));
        return Offset;
    }
    bool RunOptimizer(int32_t cycles, int32_t dataSet, double& merit, std::string& error) override {
        Calls.push_back("optim " + std::to_string(cycles) + " " + std::to_string(dataSet));
        if (!OptimizerAvailable) {
            error = "no optimizer";
            return false;
        }
        merit = Merit;
        return true;
    }
    bool FittedVariable(int32_t n, double& value, std::string& error) override {
        const auto v = Variables.find(n);
        if (v == Variables.end()) {
            error = "'abc' is not a valid floating point value";
            return false;
        }
        value = v->second;
        return true;
    }
    void EvaluateCustomLine(int32_t n, const TSpecLine&, std::string& text, bool& pass) override {
        Calls.push_back("custom " + std::to_string(n));
        text = "n.a.";
        pass = true;
    }
};

}  // namespace quib::test
