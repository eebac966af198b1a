// The main window's plot-slot and view switches, driven through its menus offscreen: a plot slot
// shown on a trace from its source label, the unzoomed overlay's two items, unlocking the marker
// caption and switching tracking off.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "display/gui/FormMeas.h"
#include "files/gui/UImport.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quib;

namespace {

class FormMainFileShell : public TOffscreenMainWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
        Traces.TraceEnabled = {false, true, true, true, false, false, false};
        Traces.TraceType[1] = 0;
        Traces.TraceType[2] = 1;
        Traces.TraceType[3] = 4;
        CreateForm(1000, 700);
        Form->InitLibUSBAndDataSpaces();
        SetSweep(5, 1e6, 5e6);
        Form->UpdateLabels();
    }
};

TEST_F(FormMainFileShell, PlotSlotFromTheThirdTraceLabel) {
    QTest::mousePress(Form->TraceSourceLabels[3], Qt::RightButton);
    Form->PopupLTrace->close();
    ASSERT_NE(Form->PlotSlotItems[6], nullptr);
    EXPECT_EQ(Form->PlotSlotItems[6]->objectName(), "N712");
    EXPECT_EQ(Form->PlotSlotItems[6]->text(), "7");
    Form->PlotSlotItems[6]->trigger();
    EXPECT_EQ(Traces.TraceType[3], 29);
    ASSERT_NE(FormMeasIfCreated(), nullptr);
    EXPECT_EQ(FormMeasIfCreated()->ComboT[3]->currentIndex(), 29);
    EXPECT_EQ(Form->TraceSourceLabels[3]->text().trimmed(), "Plot7");
    // The other traces keep their sources.
    EXPECT_EQ(Traces.TraceType[1], 0);
    EXPECT_EQ(Traces.TraceType[2], 1);
}

TEST_F(FormMainFileShell, OverlayItemsShareOneCheckMark) {
    ASSERT_NE(Form->OverlayUnzoomed1, nullptr);
    EXPECT_TRUE(Form->Zoom2->actions().contains(Form->OverlayUnzoomed));
    EXPECT_TRUE(Form->PopupLZoom->actions().contains(Form->OverlayUnzoomed1));
    for (bool expected : {true, false}) {
        quib::Display.RedrawRequested = false;
        Form->OverlayUnzoomed1->trigger();
        EXPECT_EQ(Form->OverlayUnzoomed->isChecked(), expected);
        EXPECT_EQ(Form->OverlayUnzoomed1->isChecked(), expected);
        EXPECT_TRUE(quib::Display.RedrawRequested);
    }
    Form->OverlayUnzoomed->trigger();
    EXPECT_TRUE(Form->OverlayUnzoomed1->isChecked());
    // The settings set the main item; the zoom label's item follows.
    Form->OverlayUnzoomed->setChecked(false);
    EXPECT_FALSE(Form->OverlayUnzoomed1->isChecked());
}

TEST_F(FormMainFileShell, EveryUnlockItemFreesTheCaption) {
    for (QAction* unlock : {Form->UnlockPosition1, Form->Unlock1, Form->UnlockPosition2}) {
        ASSERT_NE(unlock, nullptr);
        Form->LockPosition1->trigger();
        EXPECT_TRUE(Traces.MarkerCaptionLocked);
        unlock->trigger();
        EXPECT_FALSE(Traces.MarkerCaptionLocked);
        unlock->trigger();  // not locked: stays so
        EXPECT_FALSE(Traces.MarkerCaptionLocked);
    }
}

TEST_F(FormMainFileShell, TrackingOffFromTheTrackingLabel) {
    Traces.TrackedMarker = 2;
    Form->LabelTr->show();
    emit Form->LabelTr->customContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(Form->PopupTrack->isVisible());
    Form->PopupTrack->close();
    Form->rackingoff1->trigger();
    EXPECT_EQ(Traces.TrackedMarker, -1);
    EXPECT_TRUE(Form->LabelTr->isHidden());
    Form->rackingoff1->trigger();  // nothing tracked: the same
    EXPECT_EQ(Traces.TrackedMarker, -1);
}

TEST_F(FormMainFileShell, BothImportEntriesOpenTheImportWindow) {
    EXPECT_EQ(ImportWindowIfCreated(), nullptr);
    ASSERT_TRUE(Form->AnyASCIIImport1->isEnabled());
    Form->AnyASCIIImport1->trigger();
    TF_Import* import = ImportWindowIfCreated();
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isVisible());
    EXPECT_EQ(import->windowTitle(), "Data Import");
    import->hide();
    ASSERT_TRUE(Form->ASCIIDataImportTool1->isEnabled());
    Form->ASCIIDataImportTool1->trigger();
    EXPECT_EQ(ImportWindowIfCreated(), import);
    EXPECT_TRUE(import->isVisible());
    // The table typed into it lands where its controls say.
    import->AddLine("1e6 0.25");
    import->AddLine("2e6 0.5");
    import->CDest->setCurrentIndex(8);
    import->CFormat->setCurrentIndex(3);
    import->Button1->click();
    ASSERT_EQ(Sweep.PlotSpaces[0].size(), 2u);
    EXPECT_EQ(Sweep.PlotSpaces[0][1].Value.Re, 0.5);
}

}  // namespace

// ---- The clock-multiplier quick change ---------------------------------------------------------

#include "app/DDSClockRules.h"
#include "app/F_Mults.h"
#include "app/KeyCommands.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <QApplication>
#include <QClipboard>
#include <QStatusBar>

namespace {

TEST(MaximumClock, ValueAndColour) {
    struct Case { int32_t mult; int64_t mhz; uint32_t color; } cases[] = {
        {20, 800, 0x0000FF},  // red
        {12, 480, 0xFF00FF},  // magenta
        {10, 400, 0x000000},  // black: only above 400 is it coloured
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaximumClockMHz(1, c.mult, 40e6, 1), c.mhz) << c.mult;
        EXPECT_EQ(MaximumClockColor(c.mhz), c.color) << c.mult;
    }
    EXPECT_EQ(StopOverClockText(120e6, 40e6, 2, false), "1.5");
    EXPECT_EQ(StopOverClockText(120e6, 40e6, 2, true), "3");
}

class QuickChange : public FormMainFileShell {
protected:
    void SetUp() override {
        FormMainFileShell::SetUp();
        App.InstrumentType = 3;
        Core.DDS1Type = Core.DDS2Type = 2;
        Core.DDS1Mult = 9;
        Core.DDS2Mult = 10;
        Core.DDS1Clock = Core.DDS2Clock = 40e6;
        Core.PremultiplierIndex = ExternalPremultiplierIndex;
        Core.Premultiplier = 1;
        Sweep.DDSAutoMult = false;
    }
    TF_Mults* Open() {
        Form->FormKeyDown(KeyF9, false, false, false);
        return F_Mults;
    }
    static void Choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

TEST_F(QuickChange, F9OpensItForModelThreeOnly) {
    App.InstrumentType = 2;
    Form->FormKeyDown(KeyF9, false, false, false);
    EXPECT_TRUE(!F_Mults || !F_Mults->isVisible());
    App.InstrumentType = 3;
    TF_Mults* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Clock Multipliers Quick Change");
    EXPECT_EQ(w->ComboBox5->currentText(), "9");
    EXPECT_EQ(w->ComboBox6->currentText(), "10");
    EXPECT_EQ(w->Label5->text(), "400 MHz");
    EXPECT_TRUE(w->ComboPre->isVisibleTo(w));
    EXPECT_EQ(w->ComboPre->findText("auto"), -1);  // the device offers no automatic premultiplier
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0.125");  // 5 MHz stop / 40 MHz
}

TEST_F(QuickChange, FactorsAreCheckedAgainstTheChip) {
    Core.DDS2Type = 1;  // AD9851 as RF DDS
    TF_Mults* w = Open();
    Choose(w->ComboBox6, 5);  // 6
    EXPECT_EQ(Core.DDS2Mult, 6);
    Choose(w->ComboBox6, 4);  // 5
    EXPECT_EQ(w->StatusBar1->currentMessage(), "Factor not allowed for the AD9851, must be 1 or 6!");
    EXPECT_EQ(Core.DDS2Mult, 6);
    EXPECT_EQ(w->Label5->text(), "error");
    // The AD9951 refuses 2 and 3 and takes 4.
    for (int32_t mult : {2, 3}) {
        Choose(w->ComboBox5, mult - 1);
        EXPECT_EQ(w->StatusBar1->currentMessage(), "Factor not allowed for the AD9951, must not be 2 or 3!");
        EXPECT_EQ(Core.DDS1Mult, 9);
    }
    Choose(w->ComboBox5, 19);  // 20
    EXPECT_EQ(Core.DDS1Mult, 20);
    EXPECT_EQ(w->Label5->text(), "800 MHz");
    EXPECT_EQ(w->Label5->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(QuickChange, AutoInOneComboSetsBoth) {
    Instrument.AutoPremultAvailable = true;
    TF_Mults* w = Open();
    EXPECT_EQ(w->ComboPre->findText("auto"), AutoPremultiplierIndex);
    Choose(w->ComboBox5, AutoMultiplierIndex);
    EXPECT_TRUE(Sweep.DDSAutoMult);
    EXPECT_EQ(w->ComboBox6->currentText(), "auto");
    EXPECT_EQ(Core.DDS1Mult, 1);
    EXPECT_EQ(Core.DDS2Mult, 1);
    EXPECT_EQ(w->Label5->text(), "auto");
    // A factor again leaves the automatic multipliers.
    Choose(w->ComboBox6, 3);
    EXPECT_FALSE(Sweep.DDSAutoMult);
    EXPECT_EQ(Core.DDS2Mult, 4);
    EXPECT_EQ(w->ComboBox5->currentText(), "1");
}

TEST_F(QuickChange, PremultiplierOfModelThree) {
    App.StartingUp = true;  // no sweep segments to load into an instrument
    TF_Mults* w = Open();
    Choose(w->ComboPre, 3);  // 4
    EXPECT_EQ(Core.PremultiplierIndex, 3);
    EXPECT_EQ(Core.Premultiplier, 4);
    EXPECT_EQ(w->Label5->text(), "1600 MHz");
    // The clipboard got the ratio before the change.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0.125");
}

}  // namespace
