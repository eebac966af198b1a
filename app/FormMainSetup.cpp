// The setup command of the main window.
#include "app/FormMain.h"

#include "app/F_Mults.h"
#include "app/FormQF6TSetUp.h"
#include "app/FormSetUp.h"
#include "state/AppCodes.h"
#include "state/AppState.h"

namespace quib {

// The built-in models, the first one included (it has nothing but this dialog to describe its
// parallel port), open the hardware setup; the second family and an instrument library have
// setups of their own.
void TFormMain::SetupClick() {
    if (IsInstrumentLibrary(App.InstrumentType)) {
        RunDLLSetUp();
        return;
    }
    if (IsQF6TFamily(App.InstrumentType)) {
        if (!Fqf6tSetUp) new TFqf6tSetUp(*this);
        setEnabled(false);
        Fqf6tSetUp->show();
        Fqf6tSetUp->raise();
        Fqf6tSetUp->activateWindow();
        return;
    }
    if (App.InstrumentType < BuiltInModelFirst) return;
    // A window of its own rather than a child: disabling the main window while the dialog is
    // shown must leave the dialog enabled.
    if (!FormSetUp) new TFormSetUp(nullptr);
    if (F_Mults) F_Mults->hide();
    setEnabled(false);
    FormSetUp->show();
    FormSetUp->raise();
    FormSetUp->activateWindow();
}

void TFormMain::DestroySetupDialog() {
    delete FormSetUp;
    delete Fqf6tSetUp;
}

}  // namespace quib
