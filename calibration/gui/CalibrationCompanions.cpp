// calibration/gui/CalibrationCompanions.cpp
#include "calibration/gui/CalibrationCompanions.h"

#include "calibration/ZentrimModels.h"
#include "calibration/gui/FormCalSettings.h"
#include "calibration/gui/USlidingLoad.h"
#include "platform/Messages.h"

namespace quib {

namespace {

class TWindowCompanions : public TCalibrationCompanions {
public:
    std::string LoadZentrimModel() override {
        return FormCalSettings ? FormCalSettings->LoadZentrimModel() : DownloadZentrimModel().Status;
    }
    void ShowSlidingLoad(int32_t direction) override {
        TFSlidingLoad* form = SlidingLoadForm ? SlidingLoadForm : TFSlidingLoad::CreateForPort(FormCalFull, direction);
        form->show();
        form->raise();
        form->activateWindow();
    }
    // The position's readings wait in Calibration.SlidingLoadCentre; the window takes them when
    // its message comes, after the sweep-done handler has finished.
    void SlidingLoadSweepDone() override {
        if (SlidingLoadForm) PostMessage(SlidingLoadForm->Handle(), WM_USER, 0, 0);
    }
};

}  // namespace

TCalibrationCompanions& CalibrationWindowCompanions() {
    static TWindowCompanions companions;
    return companions;
}

}  // namespace quib
