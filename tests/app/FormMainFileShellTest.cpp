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

TEST_F(FormMainFileShell, CombiningItemWaitsForItsWindow) {
    ASSERT_NE(Form->from3s2pFiles1, nullptr);
    EXPECT_FALSE(Form->from3s2pFiles1->isEnabled());
}

}  // namespace
