// app/FormMainStorage.cpp
// The storage screen of the main window: the faded copies of earlier sweeps over the diagrams
// (Store and SStore), switched on and off, cleared, saved to and loaded from "s.bmp" and
// "ss.bmp" in the program folder. Drawing and files are display/diagrams/StorageScreen.h's.
#include "app/FormMain.h"

#include "core/DebugLog.h"
#include "core/ProgramFolder.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace quib {

void TFormMain::CreateStorageMenus() {
    StorageScreen1 = Diagrams1->addMenu(QStringLiteral("Storage Screen"));
    SSactive = StorageScreen1->addAction(QStringLiteral("active"), this, [this] { SSactiveClick(); });
    SSactive->setCheckable(true);
    StorageScreen = menuBar()->addMenu(QStringLiteral("Storage Screen"));
    Off3 = StorageScreen->addAction(QStringLiteral("Off"), this, [this] { Off3Click(); });
    clear1 = StorageScreen->addAction(QStringLiteral("clear"), this, [this] { clear1Click(); });
    SS_Save = StorageScreen->addAction(QStringLiteral("Save"), this, [this] { SS_SaveClick(); });
    SS_Load = StorageScreen->addAction(QStringLiteral("Load"), this, [this] { SS_LoadClick(); });
    // Ctrl+S and Ctrl+X are the window's key commands (they report in the status bar); the
    // items only name them.
    for (auto [item, key] : {std::pair{SSactive, Qt::Key_S}, std::pair{clear1, Qt::Key_X}}) {
        item->setShortcut(QKeySequence(Qt::CTRL | key));
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    QMenu* diagramItem = PopupMarker->addMenu(QStringLiteral("Storage Screen"));
    ClearStorage = diagramItem->addAction(QStringLiteral("Clear"), this, [this] { ClearStorageClick(); });
    ShowStorageScreenState();
}

void TFormMain::ShowStorageScreenState() {
    if (!SSactive) return;
    SSactive->setChecked(Display.StorageScreenActive);
    StorageScreen->menuAction()->setVisible(Display.StorageScreenActive);
}

void TFormMain::SSactiveClick() {
    if (Display.StorageScreenActive) {
        Off3Click();
        return;
    }
    Display.StorageScreenActive = true;
    ShowStorageScreenState();
    Display.RedrawRequested = true;
}

void TFormMain::Off3Click() {
    Display.StorageScreenActive = false;
    ShowStorageScreenState();
    ClearStorageClick();
    DeleteStorageFiles(ProgramFolder());
}

void TFormMain::clear1Click() {
    ClearStorageClick();
}

void TFormMain::ClearStorageClick() {
    ClearStorageImages(Storage);
    Display.RedrawRequested = true;
}

void TFormMain::SS_SaveClick() {
    std::string why;
    if (SaveStorageScreen(Storage, ProgramFolder(), &why)) return;
    ShowStatus("Storage screen not saved: " + why);
    if (Core.DebugLevel > 0) WriteDebugLog("Storage screen not saved: " + why);
}

void TFormMain::SS_LoadClick() {
    int32_t width = 0, height = 0;
    if (!StorageFileSize(ProgramFolder(), width, height)) return;
    // The window takes the size whose rectangular diagram fits the picture, so that the next
    // layouts keep it.
    const TMainLayoutInput in = LayoutInput();
    const int clientWidth = FormWidthForDiagram(width, in);
    const int clientHeight = FormHeightForDiagram(height, in, StatusBar1->height()) - StatusBar1->height();
    resize(this->width() + clientWidth - Client->width(), this->height() + clientHeight - Client->height());
    if (layout()) layout()->activate();
    FormResize();
    if (LoadStorageScreen(Storage, ProgramFolder())) Display.RedrawRequested = true;
}

void TFormMain::StoreScreenTraces() {
    if (!Display.StorageScreenActive) return;
    TPlotOptions options;
    options.OverlayUnzoomed = OverlayUnzoomed->isChecked();
    quib::StoreScreenTraces(Storage, DiagramData, options);
}

void TFormMain::StorageScreenChanged() {
    ShowStorageScreenState();
    if (!Display.StorageScreenActive) ClearStorageClick();
}

void TFormMain::LayoutStorageScreen() {
    SizeStorageImages(Storage, PaintBox1->size(), PaintBox2.size());
}

void TFormMain::ReloadPendingStorageScreen() {
    // The state's settings may have switched the storage screen on or off.
    ShowStorageScreenState();
    if (!Files.StorageReloadPending) return;
    Files.StorageReloadPending = false;
    SS_LoadClick();
}

}  // namespace quib
