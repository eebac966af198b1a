#include "instrument/gui/F_FUW.h"

#include "core/ProgramFolder.h"
#include "state/InstrumentState.h"
#include "tests/instrument/USBTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quib;
using quib::test::TFakeUSBDevice;

namespace {

class WizardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        quib::test::AnswerLikeAHealthyAnalyzer(Device.State());
        Device.Open();
        Form = std::make_unique<TF_FUW>(&Parent);
    }
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < Form->ListBox1->count(); ++i) lines << Form->ListBox1->item(i)->text();
        return lines;
    }
    TFakeUSBDevice Device;
    QWidget Parent;
    std::unique_ptr<TF_FUW> Form;
};

}  // namespace

TEST_F(WizardWindow, LooksAsItShould) {
    EXPECT_EQ(Form->windowTitle(), "QUIB Firmware Upgrade Wizard");
    EXPECT_EQ(Form->minimumHeight(), Form->maximumHeight());
    EXPECT_EQ(Form->width(), Form->ListBox1->width() + 2 * Form->ListBox1->x());
    EXPECT_EQ(Form->BOK->text(), "OK");
    EXPECT_EQ(Form->BAbort->text(), "Abort");
    EXPECT_FALSE(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(F_FUW, Form.get());
    EXPECT_EQ(Instrument.FirmwareFolder, ProgramFolder() + "firmwares/");
}

TEST_F(WizardWindow, ShowingOffersTheUpgradeOfAnOutdatedFirmware) {
    Device.State().Fixed[255] = quib::test::Answer({11, 5});
    Instrument.LaunchFirmwareWizard = true;
    Form->show();
    QCoreApplication::processEvents();
    Form->FormActivate();  // an offscreen window is not activated by itself
    EXPECT_FALSE(Instrument.LaunchFirmwareWizard);
    ASSERT_EQ(Lines().size(), 5);
    EXPECT_EQ(Lines()[0], "Firmware version  v5.11  found.");
    EXPECT_EQ(Lines()[2], "Do you want to upgrade to firmware version  v5.15  ?");
    EXPECT_TRUE(Form->isVisible());

    // Esc closes while Abort is offered, with modal result 1.
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->result(), mrOk);
}

TEST_F(WizardWindow, UpToDateClosesAtOnce) {
    Instrument.WizardTarget = {5, 22};
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Firmware 5.22 is up to date, aborting wizard.", mrOk);
    Form->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->result(), mrOk);
}

TEST_F(WizardWindow, CannotBeClosedWhileAbortIsHidden) {
    Device.State().Fixed[255] = quib::test::Answer({11, 5});
    Form->show();
    QCoreApplication::processEvents();
    Form->ShowButtons(true, false);
    Form->Wizard.AbortVisible = false;
    Form->close();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->BAbort->isHidden());

    Form->Wizard.AbortEndsProgram = true;
    Form->BAbortClick();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->result(), mrAbort);
}

TEST_F(WizardWindow, StatusLineShowsTheProgress) {
    Form->ShowStatus("Flashing address 0800...083F hex of 6FFF hex");
    EXPECT_EQ(Form->StatusBar1->currentMessage(), "Flashing address 0800...083F hex of 6FFF hex");
}
