#include "tools/FFit.h"

#include "core/Analysis.h"
#include "core/gui/WheelEdit.h"
#include "state/ToolsState.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quib;

namespace {

TEST(FFit, ValueFieldsShowTheModelValues) {
    Tools.OptVal[3] = -2.5e-12;
    TFFit form;
    EXPECT_EQ(form.EV[1]->text().toStdString(), " 1.000000000000E-008");
    EXPECT_EQ(form.EV[2]->text().toStdString(), " 1.000000000000E+000");
    EXPECT_EQ(form.EV[4]->text().toStdString(), "-2.500000000000E-012");
    EXPECT_EQ(form.windowTitle().toStdString(), "Optimizer - Model Fitting Tool");
}

TEST(FFit, ExpressionsReadTheCurrentFieldValues) {
    auto form = std::make_unique<TFFit>();
    struct Case { int32_t index; const char* text; double expected; } cases[] = {
        {1, nullptr, 1e-8},        // as filled from the settings
        {2, nullptr, 1},
        {3, "2.5", 2.5},           // what the user typed counts at once
        {10, " -1E3 ", -1000},
        {5, "12 pF", 7},           // no number: the caller's value stays
        {0, nullptr, 7},           // no such field
        {11, nullptr, 7},
    };
    for (const auto& c : cases) {
        if (c.text) form->EV[c.index]->setText(c.text);
        TComplex z{7, 3};
        GetFitParameterValue(c.index, z);
        EXPECT_DOUBLE_EQ(z.Re, c.expected) << c.index;
        EXPECT_EQ(z.Im, 0) << c.index;
    }

    // Without the window there is nothing to read.
    form.reset();
    EXPECT_EQ(FFit, nullptr);
    TComplex z{7, 3};
    GetFitParameterValue(2, z);
    EXPECT_EQ(z.Re, 7);
}

}  // namespace
