// app/FormMainRemote.cpp
// The main window's side of remote control: the script window created as the last window, and
// what remote commands do to the main window's traces.
#include "app/FormMain.h"

#include "core/NumberFormat.h"
#include "display/traces/TraceModel.h"
#include "scripting/remote/FormRC.h"
#include "scripting/remote/RemoteControl.h"
#include "scripting/remote/RemoteMainView.h"
#include "state/ScriptingState.h"
#include "state/TraceState.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

namespace quib {

namespace {

class TMainRemoteView : public TRemoteMainView {
public:
    explicit TMainRemoteView(TFormMain* form) : Form(form) {}
    void ShowSweepTraces(bool s21, bool s11, bool s12, bool s22) override {
        const bool on[5] = {false, s21, s11, s12, s22};
        for (int32_t n = 1; n <= 4; ++n) {
            // Traces 1..4 show S21, S11, S12, S22 (source items 0..3).
            if (Traces.TraceType[size_t(n)] != n - 1) ChangeTraceSource(n, n - 1);
            Traces.TraceEnabled[size_t(n)] = on[n];
        }
        for (int32_t n = 1; n <= 6; ++n)
            if (QCheckBox* box = Form->TraceCheckBoxes[size_t(n)]) {
                const QSignalBlocker quiet(box);
                box->setChecked(Traces.TraceEnabled[size_t(n)]);
            }
        Form->UpdateLabels();
    }
    bool MainWindowVisible() const override { return Form->isVisible(); }
    void CloseMainWindow() override { Form->close(); }

private:
    TFormMain* Form;
};

TMainRemoteView* View = nullptr;

}  // namespace

void TFormMain::CreateRemoteControl() {
    CreateScriptWindow(nullptr);
    View = new TMainRemoteView(this);
    SetRemoteMainView(View);
    // Until the start-up takes the command line: a test starts TCP control through the
    // environment, once the window runs its event loop.
    const QString port = qEnvironmentVariable("QUIB_TEST_TCPIP");
    int32_t p = 0;
    if (!port.isEmpty() && TryStrToInt(port.toStdString(), p))
        QTimer::singleShot(0, this, [p] { StartTCPControl(p); });
}

void TFormMain::DestroyRemoteControl() {
    if (RemoteMainView() == View) SetRemoteMainView(nullptr);
    delete View;
    View = nullptr;
    DestroyScriptWindow();
}

}  // namespace quib
