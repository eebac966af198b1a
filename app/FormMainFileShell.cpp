// app/FormMainFileShell.cpp
// The main window's plot-slot and view switches, and the commands that open the file tools and
// the shell's own windows.
#include "app/FormMain.h"

#include "app/FCHelp.h"
#include "app/F_Mults.h"
#include "app/FormAbout.h"
#include "app/FormSoft.h"
#include "app/ShellHooks.h"
#include "core/gui/ScreenHelpers.h"
#include "display/gui/FormMeas.h"
#include "files/gui/F_OpenIState.h"
#include "files/gui/UImport.h"
#include "files/gui/U_OpenCal.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

namespace quib {

namespace {

// Indexed by the slot's tag, so the order matters: Plot11 is tag 0 and N106 is tag 9.
constexpr const char* PlotSlotItemNames[10] = {"Plot11", "Plot21", "Plot31", "Plot41", "N515",
                                               "N615",   "N712",   "N810",   "N95",    "N106"};

}  // namespace

// Extends menus that must already exist: MarkerCaption1 and Lock1 come from
// CreateDisplayCommandMenus, which therefore has to run first. Call it once, as a second run would
// add the items and connections again.
void TFormMain::CreateFileShellCommands() {
    // The source menu's plot slots go through their own handler.
    for (QAction* item : PopupLTrace->actions()) {
        QMenu* plot = item->menu();
        // The submenu is found by its visible text, so a changed caption would leave its items on
        // their former handlers.
        if (!plot || item->text() != QStringLiteral("Plot")) continue;
        const QList<QAction*> items = plot->actions();
        for (int32_t tag = 0; tag < 10 && tag < items.size(); ++tag) {
            QAction* slot = items[tag];
            // Drops every triggered connection from this item to the window. It has to precede the
            // connect below, or it would remove the new handler too; without it one click would
            // run both the old and the new one.
            disconnect(slot, &QAction::triggered, this, nullptr);
            slot->setObjectName(QString::fromLatin1(PlotSlotItemNames[tag]));
            connect(slot, &QAction::triggered, this, [this, tag] { Plot11Click(tag); });
            PlotSlotItems[size_t(tag)] = slot;
        }
    }

    // The unzoomed overlay: one switch, two items.
    PopupMarker->removeAction(OverlayUnzoomed);
    OverlayUnzoomed->setText(QStringLiteral("&Overlay Unzoomed"));
    Zoom2 = Diagrams1->addMenu(QStringLiteral("&Zoom"));
    Zoom2->addAction(OverlayUnzoomed);
    OverlayUnzoomed1 = PopupLZoom->addAction(QStringLiteral("Overlay Unzoomed"));
    OverlayUnzoomed1->setCheckable(true);
    OverlayUnzoomed1->setChecked(OverlayUnzoomed->isChecked());
    // triggered comes from a user's click and not from setChecked, so the two handlers can set
    // each other's mark without calling each other in a loop.
    connect(OverlayUnzoomed, &QAction::triggered, this, [this] { OverlayUnzoomedClick(); });
    connect(OverlayUnzoomed1, &QAction::triggered, this, [this] { OverlayUnzoomed1Click(); });
    // The settings set the main item's mark; the zoom label's item shows the same.
    connect(OverlayUnzoomed, &QAction::toggled, OverlayUnzoomed1, &QAction::setChecked);

    // Unlocking the marker caption, beside each "Lock Position".
    UnlockPosition1 = MarkerCaption1->addAction(QStringLiteral("&Unlock Position"), this,
                                                [this] { UnlockPosition1Click(); });
    // An action made by QMenu::addAction has that menu as its parent, which leads back to the
    // submenu holding "Lock Position". If the parent is no menu, the cast gives null and no item
    // is added.
    if (auto* caption = qobject_cast<QMenu*>(Lock1->parent()))
        Unlock1 =
            caption->addAction(QStringLiteral("Unlock Position"), this, [this] { UnlockPosition1Click(); });
    if (auto* position = qobject_cast<QMenu*>(LockPosition1->parent()))
        UnlockPosition2 =
            position->addAction(QStringLiteral("Unlock Position"), this, [this] { UnlockPosition2Click(); });

    // The tracking label's menu.
    PopupTrack = new QMenu(this);
    rackingoff1 = PopupTrack->addAction(QStringLiteral("Tracking OFF"), this, [this] { rackingoff1Click(); });
    LabelTr->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the label's coordinates, while popup expects screen coordinates.
    connect(LabelTr, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupTrack->popup(LabelTr->mapToGlobal(at)); });

    // The data import tool.
    ASCIIDataImportTool1->setText(QStringLiteral("ASCII Data &Import Tool"));
    for (QAction* item : {AnyASCIIImport1, ASCIIDataImportTool1})
        connect(item, &QAction::triggered, this, [this] { ImportTool1Click(); });

    // The software updater and the check at start.
    CheckforSoftwareUpdates1 =
        new QAction(QStringLiteral("Check for QUIB Software Updates NOW"), SoftwareUpdates1);
    // Having the menu as parent only settles ownership; the insertion is what shows the item, just
    // before AutoSoft.
    SoftwareUpdates1->insertAction(AutoSoft, CheckforSoftwareUpdates1);
    connect(CheckforSoftwareUpdates1, &QAction::triggered, this, [this] { CheckforSoftwareUpdates1Click(); });
    // The hooks capture nothing and ask for the updater at each call, so they hold no pointer to
    // this window. DestroyFileShellWindows empties them again.
    ShellHooks.StartUpdateCheck = [] { SoftwareUpdater()->StartUpdateCheck(); };
    ShellHooks.VersionCheckBusy = [] { return SoftwareUpdater()->VersionCheckBusy(); };

    // Help.
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
    connect(ConfigureHelp1, &QAction::triggered, this, [this] { ConfigureHelp1Click(); });
    ShellHooks.HelpDownloadBusy = [] {
        // Asks only for an existing help window, so the query does not create one; with none, the
        // answer is false.
        return HelpConfigurationIfCreated() && HelpConfigurationIfCreated()->Downloading;
    };
}

void TFormMain::ConfigureHelp1Click() {
    HelpConfiguration()->exec();
}

void TFormMain::CheckforSoftwareUpdates1Click() {
    SoftwareUpdater()->Execute();
}

void TFormMain::About1Click() {
    TFormAbout about(this);
    // The position is corrected before exec, which does not return until the dialog is closed.
    KeepOnScreen(&about);
    about.exec();
}

void TFormMain::WMNewVersion(TMessage&) {
    // OK runs the same command as the menu item; any other answer leaves things as they are.
    if (MessageBox("New QUIB Software Version available. Do you want to download?\r\n\r\n(You can disable "
                   "this automatic "
                   "check under File-Software Updates...)",
                   "QUIB Software Updates Check", MB_OKCANCEL | MB_TOPMOST) == IDOK)
        CheckforSoftwareUpdates1Click();
}

void TFormMain::DestroyFileShellWindows() {
    // The hooks are emptied before the windows go, so that no later call through them can reach or
    // ask for a destroyed updater or help window.
    ShellHooks.StartUpdateCheck = nullptr;
    ShellHooks.VersionCheckBusy = nullptr;
    ShellHooks.HelpDownloadBusy = nullptr;
    DestroySoftwareUpdater();
    DestroyHelpConfiguration();
    DestroyImportWindow();
    DestroyCalFileBrowser();
    DestroyStateManager();
}

void TFormMain::ShowMultiplierQuickChange() {
    // Created on first use; the constructor has to set F_Mults, which the next line uses.
    if (!F_Mults) new TF_Mults(this);
    F_Mults->show();
    F_Mults->raise();
    F_Mults->activateWindow();
}

void TFormMain::ImportTool1Click() {
    TF_Import* import = ImportWindow();
    import->show();
    import->raise();
    import->activateWindow();
}

void TFormMain::Plot11Click(int32_t tag) {
    // The trace is the one stored in PopupTrace, not an argument. Both it and the tag are checked,
    // because they select the source box and its entry.
    const int32_t trace = PopupTrace;
    if (tag < 0 || tag > 9 || trace < 1 || trace > 6) return;
    // The display settings' source box is the one place where a source changes.
    TFormMeas* meas = FormMeasWindow();
    // The ten plot slots are consecutive entries of the source box from index 23: tag 0 selects 23
    // and tag 9 selects 32. Entries inserted before them would shift this offset.
    meas->ComboT[size_t(trace)]->setCurrentIndex(tag + 23);
    meas->ComboTChange(trace);
}

void TFormMain::OverlayUnzoomedClick() {
    OverlayUnzoomed1->setChecked(OverlayUnzoomed->isChecked());
    Display.RedrawRequested = true;
}

void TFormMain::OverlayUnzoomed1Click() {
    // setChecked does not emit triggered, so the main item's handler is called explicitly to
    // request the redraw.
    OverlayUnzoomed->setChecked(OverlayUnzoomed1->isChecked());
    OverlayUnzoomedClick();
}

void TFormMain::UnlockPosition1Click() {
    // Lifts the lock but leaves the caption where it is, unlike
    // RestoreMarkerCaptionPosition1Click, which also resets its place.
    Traces.MarkerCaptionLocked = false;
}

void TFormMain::UnlockPosition2Click() {
    UnlockPosition1Click();
}

void TFormMain::rackingoff1Click() {
    // Markers count from 1, so -1 means none is tracked, and LabelTrDblClick then returns without
    // opening the marker window. TrackedTrace keeps its value.
    Traces.TrackedMarker = -1;
    LabelTr->hide();
}

}  // namespace quib
