// app/FormMainCalibration.cpp
// The calibration windows of the main window: "Calibration Settings" and "Port Extensions",
// their menu commands, and what a calibration file that was read changes on them.
#include "app/FormMain.h"

#include "calibration/gui/FormCalSettings.h"
#include "calibration/gui/UPort.h"
#include "files/CalFile.h"

#include <QAction>
#include <QMenu>

namespace quib {

namespace {

// A calibration file brings its kit and its port extensions: both windows show them.
class TCalibrationWindowsFileView : public TCalFileView {
public:
    void CalFileApplied() override {
        if (FormCalSettings) FormCalSettings->ClearKitPicture();
        if (FormPort) FormPort->FormActivate();
    }
};

TCalibrationWindowsFileView CalibrationWindowsFileView;

void ShowInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void TFormMain::CreateCalibrationWindows() {
    PortExtensions1 = new QAction("&Port Extensions", this);
    Measure1->insertAction(Direction1->menuAction(), PortExtensions1);
    connect(CalibrationKit1, &QAction::triggered, this, [this] { CalKitSettings1Click(); });
    connect(PortExtensions1, &QAction::triggered, this, [this] { PortExtensions1Click(); });
    // The kit window first: the port extensions' networks read the kit's models.
    new TFormCalSettings;
    new TFormPort;
    SetCalFileView(&CalibrationWindowsFileView);
}

void TFormMain::DestroyCalibrationWindows() {
    SetCalFileView(nullptr);
    delete FormPort;
    delete FormCalSettings;
}

void TFormMain::CalKitSettings1Click() {
    if (FormCalSettings) ShowInFront(FormCalSettings);
}

void TFormMain::PortExtensions1Click() {
    if (FormPort) ShowInFront(FormPort);
}

}  // namespace quib
