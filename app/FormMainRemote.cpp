// app/FormMainRemote.cpp
// The main window's side of remote control: the script window created as the last window, and
// what remote commands do to the main window's traces.
#include "app/FormMain.h"
#include "app/ShellHooks.h"

#include "core/NumberFormat.h"
#include "display/traces/TraceModel.h"
#include "scripting/remote/FormRC.h"
#include "scripting/remote/RemoteControl.h"
#include "scripting/remote/RemoteMainView.h"
#include "state/ScriptingState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <cmath>
#include <QLabel>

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
        ShowTraceBoxes();
    }
    bool MainWindowVisible() const override { return Form->isVisible(); }

    int32_t SignalGeneratorCommand(const std::string& command, const std::string& word) override {
        TFormMain& f = *Form;
        if (!f.SignalGenerator->isChecked()) f.SignalGeneratorClick();
        double value = 0;
        const bool number = TryStrToFloat(word, value);
        auto check = [](QAction* on, QAction* off) {
            on->setChecked(true);
            off->setChecked(false);
        };
        if (command == "sg") {
            if (word == "on" || word == "off") {
                f.SGON->setChecked(word == "on");
                f.SGONClick();
            } else if (word == "disable") {
                if (f.SignalGenerator->isChecked()) f.SignalGeneratorClick();
            } else {
                return 4;
            }
        } else if (command == "sg_lo") {
            if (word != "on" && word != "off") return 4;
            f.LO_on->setChecked(word == "on");
            f.LO_onClick();
        } else if (command == "sg_tr") {
            if (word == "thru") check(f.GenThru, f.GenRefl);
            else if (word == "reflect") check(f.GenRefl, f.GenThru);
            else return 4;
        } else if (command == "sg_freq") {
            if (!number) return 4;
            f.CSGU->setCurrentIndex(2);
            f.CSGUChange();
            f.WSG->setText(QString::fromStdString(word));
            f.WSGChange();
        } else if (command == "sg_mod") {
            QRadioButton* const radios[] = {f.RadioNoMod, f.RadioAM, f.RadioFM, f.RadioPulse};
            // Checking a button in code runs no click handler: the handler sets the mode and
            // starts or stops the modulation timer, as a click does.
            void (TFormMain::*const clicks[])() = {&TFormMain::RadioNoModClick, &TFormMain::RadioAMClick,
                                                   &TFormMain::RadioFMClick, &TFormMain::RadioPulseClick};
            const char* const words[] = {"none", "am", "fm", "pulsed"};
            int k = 0;
            while (k < 4 && word != words[k]) ++k;
            if (k == 4) return 4;
            radios[k]->setChecked(true);
            (f.*clicks[k])();
        } else if (command == "sg_mod_freq" || command == "sg_mod_am_depth" || command == "sg_mod_fm_dev") {
            if (!number) return 4;
            QLineEdit* edit = command == "sg_mod_freq" ? f.EModFreq : command == "sg_mod_am_depth" ? f.EAM : f.EFM;
            edit->setText(QString::fromStdString(word));
        } else if (command == "sg_atten") {
            if (!number) return 4;
            f.TrackTXL->setValue(int(std::lround((value + 85) * 10)));
        } else {
            return 1;
        }
        return 0;
    }
    void CloseMainWindow() override { Form->close(); }
    int32_t ApplySetupFromScript(int32_t arg) override { return Form->ApplySetupFromScript(arg); }
    bool LoadInstrumentState(const std::string& fileName, bool full) override {
        return CallHook(ShellHooks.LoadInstrumentState, false, fileName, full);
    }
    // The remote save: its own comment, and a ".zis" name gives an archive.
    bool SaveInstrumentState(const std::string& fileName) override { return Form->SaveInstrumentState(fileName); }

    void ShowTraceBoxes() override {
        for (int32_t n = 1; n <= 6; ++n)
            if (QCheckBox* box = Form->TraceCheckBoxes[size_t(n)]) {
                const QSignalBlocker quiet(box);
                box->setChecked(Traces.TraceEnabled[size_t(n)]);
            }
        Form->UpdateLabels();
    }

private:
    TFormMain* Form;
};

TMainRemoteView* View = nullptr;

}  // namespace

void TFormMain::CreateRemoteControl() {
    CreateScriptWindow(nullptr);
    View = new TMainRemoteView(this);
    SetRemoteMainView(View);
    // What the start-up and the keyboard shortcuts ask of remote control.
    ShellHooks.LoadScript = [](const std::string& fileName) {
        if (FormRC && !FormRC->LoadScript(fileName)) FormRC->Log("No script loaded!");
        if (FormRC) FormRC->UpdateLabels();
    };
    ShellHooks.SetTCPServers = [](bool on) { return FormRC && FormRC->SetTCPServers(on); };
    ShellHooks.SetDataServer = [](bool on) { return FormRC && FormRC->SetDataServer(on); };
    ShellHooks.DataServerActive = [] { return FormRC && FormRC->DataServerActive(); };
    ShellHooks.ShowScriptWindow = [](bool visible) { ShowScriptWindow(visible); };
    ShellHooks.StartRemoteControl = [] { StartWindowMessageInterface(); };
}

void TFormMain::DestroyRemoteControl() {
    for (auto* hook : {&ShellHooks.SetTCPServers, &ShellHooks.SetDataServer}) *hook = nullptr;
    ShellHooks.LoadScript = nullptr;
    ShellHooks.DataServerActive = nullptr;
    ShellHooks.ShowScriptWindow = nullptr;
    ShellHooks.StartRemoteControl = nullptr;
    if (RemoteMainView() == View) SetRemoteMainView(nullptr);
    delete View;
    View = nullptr;
    DestroyScriptWindow();
}

}  // namespace quib
