// calibration/gui/FormCalSettingsCalibrators.cpp
// The entries of the load and save buttons' right-click menus that reach beyond the kit file:
// the electronic calibrator's model, the built-in calibrator's models of the fifth-generation
// analyzer, the kit export and the web download.
#include "calibration/gui/FormCalSettings.h"

#include "calibration/InternalCalibrator.h"
#include "calibration/KitExport.h"
#include "calibration/ZentrimModels.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "files/DataFileView.h"
#include "platform/AnsiText.h"
#include "state/SweepState.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

namespace quib {

// Adds three entries to the load menu, so PopupLoad must exist by then, and builds the save menu
// as a child of the form. Entries stay the same objects for the form's life; opening a menu only
// shows or hides them.
void TFormCalSettings::CreateCalibratorMenus() {
    LZentrim = PopupLoad->addAction("Download Model from Zentrim device");
    LQUIB5 = PopupLoad->addAction("Download Model from QUIB5");
    DownloadCalKitFiles1 = PopupLoad->addAction("Download Cal Kit File(s) from Web");
    connect(LZentrim, &QAction::triggered, this, [this] { LZentrimClick(); });
    connect(LQUIB5, &QAction::triggered, this, [this] { LQUIB5Click(); });
    connect(DownloadCalKitFiles1, &QAction::triggered, this, [this] { DownloadCalKitFiles1Click(); });
    // aboutToShow comes before the menu is drawn, so what is offered follows the instruments found
    // at that moment and not those found when the form was built.
    connect(PopupLoad, &QMenu::aboutToShow, this, [this] { BLoadMouseDown(); });

    PopupSave = new QMenu(this);
    SaveZentrim = PopupSave->addAction("Save current model to Zentrim Device");
    SaveQUIB5 = PopupSave->addAction("Save current models to QUIB5");
    ClearQUIB5 = PopupSave->addAction("Clear models in QUIB5");
    SavePico = PopupSave->addAction("Save current model to PicoVNA kit file");
    connect(SaveQUIB5, &QAction::triggered, this, [this] { SaveQUIB5Click(); });
    connect(ClearQUIB5, &QAction::triggered, this, [this] { ClearQUIB5Click(); });
    connect(SavePico, &QAction::triggered, this, [this] { SavePicoClick(); });
    connect(PopupSave, &QMenu::aboutToShow, this, [this] { BSaveMouseDown(); });
    // Without this policy Qt emits no customContextMenuRequested for the button and the save menu
    // could not be opened. The position arrives in the button's own coordinates, hence
    // mapToGlobal.
    BSave->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BSave, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupSave->popup(BSave->mapToGlobal(p)); });
    // Nothing is offered before the menu has looked at the instruments.
    for (QAction* a : {LZentrim, LQUIB5, SaveZentrim, SaveQUIB5, ClearQUIB5, SavePico}) a->setVisible(false);

    SavePicoKit.Title = "Save PicoVNA Kit File";
    SavePicoKit.Filter = KitExportFilter;
    SavePicoKit.DefaultExt = "kit";
}

// The web download entry is not touched here: it needs no instrument and stays visible.
void TFormCalSettings::BLoadMouseDown() {
    LZentrim->setVisible(MountCalibrator());
    LQUIB5->setVisible(InternalCalibratorModelsOffered());
}

void TFormCalSettings::BSaveMouseDown() {
    MountCalibrator();
    // Writing a model into the electronic calibrator is not offered.
    SaveZentrim->setVisible(false);
    SaveQUIB5->setVisible(InternalCalibratorModelsOffered());
    // Reads back the entry just set instead of asking again, so saving and clearing are offered
    // together or not at all.
    ClearQUIB5->setVisible(SaveQUIB5->isVisible());
    SavePico->setVisible(KitExportOffered());
}

// A download that did not run leaves both the status bar and the kit name as they were. One that
// ran always shows its status, but changes the name label only if it brought a name.
void TFormCalSettings::LZentrimClick() {
    const TZentrimDownload result = DownloadZentrimModel();
    if (!result.Ran) return;
    SBar->showMessage(AnsiToQString(result.Status));
    if (!result.NameLabel.empty()) LName->setText(AnsiToQString(result.NameLabel));
}

// Hands the outcome to a caller as text, with the status bar as the carrier. It is cleared first,
// so that a download that did not run gives an empty text and not an older message.
std::string TFormCalSettings::LoadZentrimModel() {
    SBar->clearMessage();
    LZentrimClick();
    return QStringToAnsi(SBar->currentMessage());
}

void TFormCalSettings::LQUIB5Click() {
    const TInternalCalibratorResult result = LoadInternalCalibratorModels();
    SBar->showMessage(AnsiToQString(result.Status));
    if (!result.NameLabel.empty()) LName->setText(AnsiToQString(result.NameLabel));
}

void TFormCalSettings::SaveQUIB5Click() {
    SBar->showMessage(AnsiToQString(SaveInternalCalibratorModels().Status));
}

void TFormCalSettings::ClearQUIB5Click() {
    SBar->showMessage(AnsiToQString(ClearInternalCalibratorModels().Status));
}

// All questions come before the first change: cancelling the file choice, the overwriting or the
// change of points leaves sweep and disk as they were. After an export the sweep stays at 201
// points.
void TFormCalSettings::SavePicoClick() {
    SavePicoKit.FileName.clear();
    if (!SavePicoKit.Execute() || SavePicoKit.FileName.empty()) return;
    std::string name = SavePicoKit.FileName;
    // A base name equal to everything after the last slash means there is no extension: "/kits/a"
    // becomes "/kits/a.kit", while "/kits/a.kit" stays. Without a slash, npos + 1 wraps to 0 and
    // the whole name is compared.
    if (ExtractBaseName(name) == name.substr(name.find_last_of('/') + 1)) name += ".kit";
    if (CheckFileExists(name) &&
        MessageBox("File " + name + " exists.\n\rOk to overwrite?", "Warning", MB_OKCANCEL) != IDOK)
        return;
    if (Sweep.NumPoints != KitExportPoints &&
        MessageBox("Currently number of points is " + IntToStr(Sweep.NumPoints) + "\n\rOk to change to reqired value 201?",
                   "Warning", MB_OKCANCEL) != IDOK)
        return;
    SetNumPoints(KitExportPoints);
    // The number is read back because the sweep may not have taken it; the file is written for 201
    // points or not at all.
    if (Sweep.NumPoints != KitExportPoints) {
        SBar->showMessage("Error: the sweep could not be set to 201 points.");
        return;
    }
    // A file that cannot be written is reported, never taken for written.
    if (!WriteFileAtomically(name, KitExportText(name))) {
        MessageDlg("The kit file " + name + " could not be written.", mtError, {mbOK});
        return;
    }
    SBar->showMessage(AnsiToQString(name + " written successfully."));
}

}  // namespace quib
