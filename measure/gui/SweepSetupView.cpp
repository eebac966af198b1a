#include "measure/gui/SweepSetupView.h"

#include "core/NumberFormat.h"
#include "measure/DataSpaces.h"
#include "measure/gui/FormSA.h"
#include "measure/gui/FormSettings.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"

#include <QLineEdit>

namespace quib {

namespace {

TSweepSetupView* RegisteredView = nullptr;

}  // namespace

void SetSweepSetupView(TSweepSetupView* view) { RegisteredView = view; }

TSweepSetupView* SweepSetupView() { return RegisteredView; }

void SetNumPointsThroughDialogs(int32_t n) {
    if (App.InstrumentType < BuiltInModelFirst) {
        SetNumberOfPoints(n);
        return;
    }
    const QString text = AnsiToQString(IntToStr(n));
    if (App.OperationMode == OperationModeSpectrumAnalyzer) {
        if (!FormSA) return;
        FormSA->EditNPts->setText(text);
        FormSA->EditNPtsChange();
    } else {
        if (!FormSettings) return;
        FormSettings->EditNPts->setText(text);
        FormSettings->EditNPtsChange();
    }
}

}  // namespace quib
