#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "core/ProgramFolder.h"
#include "instrument/LibUSBBinding.h"
#include "scripting/parser/CustomParser.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>

using namespace quib;

namespace {

class FormMainStartup : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        // No sound server and no emulated codec: the device lists are empty.
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        CreateForm(800, 600);
    }
};

TEST_F(FormMainStartup, BindsTheLibraryAndBuildsParserAndTraceControls) {
    Scripting.CustomExpressions[0] = "S21*2";
    Traces.DisplayType[2] = 1;  // Smith: no reference level
    Traces.YRefLevel[1] = -20;
    Form->InitLibUSBAndDataSpaces();

    EXPECT_TRUE(Instrument.LibUSBLoaded);
    EXPECT_EQ(Instrument.LibUSBStatusText, "Load LibUSB result = 0  Version: 1.2.6.0  1  2");
    ASSERT_TRUE(CustomParser);
    EXPECT_TRUE(CustomParser->IsCompiled(0));

    for (int n = 1; n <= 6; ++n) {
        ASSERT_NE(Form->RefLabels[n], nullptr);
        EXPECT_EQ(Form->RefLabels[n]->toolTip().toStdString(), "Trace " + std::to_string(n));
        EXPECT_EQ(Form->TraceCheckBoxes[n]->width(), 17);
        EXPECT_EQ(Form->TraceCheckBoxes[n]->isChecked(), n <= 2);
        EXPECT_EQ(Form->AnnotationLabels[n]->toolTip().toStdString(),
                  "Annotation Trace" + std::to_string(n) + ".  Double-click to change.");
    }
    EXPECT_EQ(Form->RefLabels[1]->text().toStdString(), "<Ref1\n -20dB");
    EXPECT_EQ(Form->DivLabels[1]->text().toStdString(), "10dB/");
    EXPECT_FALSE(Form->RefLabels[1]->isHidden());
    EXPECT_TRUE(Form->RefLabels[2]->isHidden());  // Smith
    EXPECT_TRUE(Form->RefLabels[3]->isHidden());  // trace not shown

    // A second call refreshes the same controls.
    QCheckBox* box = Form->TraceCheckBoxes[3];
    Traces.TraceEnabled[3] = true;
    Form->InitLibUSBAndDataSpaces();
    EXPECT_EQ(Form->TraceCheckBoxes[3], box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(Form->RefLabels[3]->isHidden());
}

TEST_F(FormMainStartup, PowerLevelsItemFollowsTheInstrument) {
    EXPECT_FALSE(Form->PowerLevels->isVisible());
    EXPECT_EQ(Form->PowerLevels->text().toStdString(), "Power &Levels");
    Form->SetPowerLevelsAvailable(true);
    EXPECT_TRUE(Form->PowerLevels->isVisible());
    EXPECT_TRUE(App.PowerLevelsAvailable);
    Form->SetPowerLevelsAvailable(false);
    EXPECT_FALSE(Form->PowerLevels->isVisible());
}

TEST_F(FormMainStartup, NoSoundDeviceReportedInTheStatusBar) {
    App.MixerOn = 1;
    Form->FindSoundDevices();
    EXPECT_EQ(Form->StatusBar1->currentMessage().toStdString(), "ERROR: no sound device found!");
}

}  // namespace
