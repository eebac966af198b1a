// app/FormMainTools.cpp
// The analysis tools' windows as the main window opens them: the custom plotter, the tools
// configuration, the matching tool, the three-port analyzer and the combining of three two-port
// files, the Smith chart's reference impedance, the Allan deviation, the crystal analyzer, the
// power sweep and the TX reference level. Each window is made at
// the start; one that is not there yet (a window made without the program's start) is made on
// first use and ends with this window.
#include "app/FormMain.h"

#include "calibration/CalibrationView.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/gui/WindowList.h"
#include "platform/Dialogs.h"
#include "state/AppCodes.h"
#include "state/AppState.h"
#include "state/SweepRequesters.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/FAllanPlot.h"
#include "tools/FCombine.h"
#include "tools/FCustomPlot.h"
#include "tools/Form3Port.h"
#include "tools/FormDelay.h"
#include "tools/FormMatch.h"
#include "tools/FormTools.h"
#include "tools/FSmithR.h"
#include "tools/UCrystal.h"
#include "tools/UPSweep.h"
#include "tools/UTXLevel.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <vector>

namespace quib {

namespace {

// The tool windows the main window made itself: they end when it ends, at once, so that no
// window outlives the window whose data it shows.
class TToolWindows : public QObject {
public:
    using QObject::QObject;
    ~TToolWindows() override {
        for (const QPointer<QWidget>& window : Windows) delete window.data();
    }
    std::vector<QPointer<QWidget>> Windows;
};

TToolWindows& OwnedWindows(QObject* owner) {
    static const QString name = QStringLiteral("quibToolWindows");
    QObject* owned = owner->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    if (!owned) {
        owned = new TToolWindows(owner);
        owned->setObjectName(name);
    }
    return *static_cast<TToolWindows*>(owned);
}

// The window Global points at, made when missing.
template <class T>
T* Ensure(T* global, QObject* owner) {
    if (global) return global;
    auto* window = new T(nullptr);
    OwnedWindows(owner).Windows.emplace_back(window);
    return window;
}

void Show(QWidget* window) {
    window->show();
    BringWindowToFront(window);
}

// A double click on a label calls its handler; the label's other events go on as before.
class TLabelDoubleClick : public QObject {
public:
    TLabelDoubleClick(QLabel* label, std::function<void()> handler) : QObject(label), Handler(std::move(handler)) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Handler();
            return true;
        }
        return false;
    }

private:
    std::function<void()> Handler;
};

}  // namespace

void TFormMain::CreateToolCommands() {
    connect(CustomPlotter1, &QAction::triggered, this, [this] { CustomPlotter1Click(); });
    connect(ConfigureTools1, &QAction::triggered, this, [this] { ConfigureTools1Click(); });
    if (auto* s3p = qobject_cast<QMenu*>(s3p1->parent())) {
        from3s2pFiles1 = s3p->addAction(QStringLiteral("from 3 s&2p Files"));
        from3s2pFiles1->setObjectName(QStringLiteral("from3s2pFiles1"));
        connect(from3s2pFiles1, &QAction::triggered, this, [this] { from3s2pFiles1Click(); });
    }
    for (QLabel* label : {LabelReZ0, LabelImZ0}) new TLabelDoubleClick(label, [this] { LabelReZ0DblClick(); });
    connect(CrystalAnalyzer1, &QAction::triggered, this, [this] { CrystalAnalyzer1Click(); });
    connect(PwrSweep, &QAction::triggered, this, [this] { PwrSweepClick(); });
}

void TFormMain::CustomPlotter1Click() { Show(Ensure(FCustomPlot, this)); }

void TFormMain::ConfigureTools1Click() {
    Ensure(FormTools, this)->exec();
    UpdateToolMenus();
}

void TFormMain::from3s2pFiles1Click() { Show(Ensure(FCombine, this)); }

void TFormMain::LabelReZ0DblClick() { Show(Ensure(FSmithR, this)); }

void TFormMain::ShowMatchingTool() { Show(Ensure(FormMatch, this)); }

void TFormMain::ShowThreePortAnalyzer() { Show(Ensure(Form3Port, this)); }

void TFormMain::ShowProposedPortExtensions() { Ensure(FormDelay, this)->Execute(); }

bool TFormMain::ResetThreePortTo50Ohm() { return Ensure(Form3Port, this)->ResetTo50Ohm(); }

void TFormMain::EnsureAllanPlot() { Ensure(FAllanPlot, this); }

void TFormMain::CrystalAnalyzer1Click() {
    TFormXtal* xtal = Ensure(FormXtal, this);
    Show(xtal);
    xtal->EnableControls();
    xtal->SpeedCont->setChecked(false);
}

QWidget* TFormMain::TXLevelWindow() { return Ensure(FTXLevel, this); }

void TFormMain::PwrSweepClick() {
    TFPSweep* sweep = Ensure(FPSweep, this);
    // "Calibrate Level" shows the reference level window.
    TXLevelWindow();
    if (sweep->isVisible()) {
        BringWindowToFront(sweep);
        return;
    }
    const char* const tail =
        "Calibration will be invalidated.\rMaster-Calibration will be deactivated.\r\rYou may perform a thu "
        "calibration after activation of the power sweep tool.\r\rThis message may be suppressed in Power Sweep "
        "info tab.";
    bool warned = false;
    if (App.OperationMode != OperationModeNetworkAnalyzer) {
        if (Tools.PSWarning) {
            warned = true;
            if (MessageBox(std::string("Instrument automatically switches to QUIB-mode.\r") + tail, "Warning",
                           MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                return;
        }
        // The tool measures in the network-analyzer mode, whether the warning was shown or not.
        MenuQUIBClick();
    }
    if (Tools.PSWarning && !warned) {
        const QString cal = LabelCal->text();
        if ((cal == "Cal" || cal == "MC") &&
            MessageBox(tail, "Warning", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
    }
    linearsweepClick();
    MasterCaloffClick();
    InvalidateCalibration();
    sweep->PSweepRunning = false;
    if (App.InstrumentType >= BuiltInModel2) Show(sweep);
}

void TFormMain::CloseToolWindows() {
    if (FormXtal && FormXtal->isVisible()) FormXtal->close();
    if (FPSweep && FPSweep->isVisible()) FPSweep->close();
    TPSweepSettings settings;
    settings.LastResult = Tools.PSweepLastResult;
    settings.Levels = Tools.PSweepLevels;
    settings.Mems = Tools.PSweepMems;
    settings.MemOffset = Tools.PSweepMemOffset;
    settings.MemRefLevel = Tools.PSweepMemRefLevel;
    if (FPSweep && !SavePSweepSettings(settings)) WriteDebugLog("PSweep.dat not saved");
}

void TFormMain::ShowToolProgress() {
    if (FormXtal && Sweep.SweepRequester == RequesterCrystalTool) FormXtal->ShowProgress(Sweep.SweepPoint, Sweep.NumPoints);
    if (FPSweep) FPSweep->ShowProgress(Sweep.SweepPoint, Sweep.NumPoints);
}

void TFormMain::DiagramsRedrawn() {
    if (FCustomPlot) FCustomPlot->InvalidatePlots();
}

}  // namespace quib
