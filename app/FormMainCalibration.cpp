// app/FormMainCalibration.cpp
// The main window's part of the calibration: the calibration windows ("Full Calibration" with
// its prompts, "Calibration Settings", "Port Extensions"), the calibration label with its menu,
// the calibration file commands of the main menu, and what a calibration file that was read
// changes on the windows.
#include "app/FormMain.h"

#include "calibration/CalibrationProcedure.h"
#include "calibration/ErrorCorrection.h"
#include "calibration/MasterCal.h"
#include "calibration/gui/CalibrationCompanions.h"
#include "calibration/gui/FCalImag.h"
#include "calibration/gui/FmCom.h"
#include "calibration/gui/FormCalFull.h"
#include "calibration/gui/FormCalSettings.h"
#include "calibration/gui/FormCalStd.h"
#include "calibration/gui/UPort.h"
#include "display/diagrams/DiagramZoom.h"
#include "files/CalFile.h"
#include "files/gui/U_OpenCal.h"
#include "files/CalFileCommands.h"
#include "measure/CalibrationDisplay.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStatusBar>

namespace quib {

namespace {

// Double clicks on the calibration label open the calibration window.
class TDoubleClickFilter : public QObject {
public:
    // The parent given to QObject owns the filter, so it lives as long as the watched label and
    // needs no pointer kept elsewhere.
    TDoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), OnDoubleClick(std::move(onDoubleClick)) {}

protected:
    // Returning true consumes the double click, so the watched widget never handles it. Other
    // events take the default path, which lets them through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            OnDoubleClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> OnDoubleClick;
};

// A calibration file brings its kit and its port extensions: both windows show them.
class TCalibrationWindowsFileView : public TCalFileView {
public:
    // Both pointers are tested because the file view can be called by code that knows nothing
    // about which windows exist. FormActivate is called directly here, without showing or raising
    // the port window.
    void CalFileApplied() override {
        if (FormCalSettings) FormCalSettings->ClearKitPicture();
        if (FormPort) FormPort->FormActivate();
    }
};

// Registered by address in CreateCalibrationWindows. As a static object it outlives the main
// window, and it holds no state of its own.
TCalibrationWindowsFileView CalibrationWindowsFileView;

// show() alone leaves a window that is already open behind the others; raise() and
// activateWindow() bring it forward and ask for the keyboard focus.
void ShowInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

// Needs the Measure menu with Direction1 and CalibrationKit1 in place. The order matters: the kit
// window comes before the port extensions, FormCalFull before its prompt, and the menus before the
// main window registers itself as a view.
void TFormMain::CreateCalibrationWindows() {
    CalibrationasMasterCal1 = new QAction("Calibration to &Master-Cal.", this);
    // Both new items are inserted before the same anchor, Direction1, so they appear in the order
    // of these calls: Master-Cal, Port Extensions, Direction.
    Measure1->insertAction(Direction1->menuAction(), CalibrationasMasterCal1);
    connect(CalibrationasMasterCal1, &QAction::triggered, this, [this] { CalibrationasMasterCal1Click(); });
    PortExtensions1 = new QAction("&Port Extensions", this);
    Measure1->insertAction(Direction1->menuAction(), PortExtensions1);
    connect(CalibrationKit1, &QAction::triggered, this, [this] { CalKitSettings1Click(); });
    connect(PortExtensions1, &QAction::triggered, this, [this] { PortExtensions1Click(); });
    // The kit window first: the port extensions' networks read the kit's models.
    new TFormCalSettings;
    // The result of new is not kept here; the rest of the code reaches the two windows through
    // FormCalSettings and FormPort.
    new TFormPort;
    SetCalFileView(&CalibrationWindowsFileView);
    FormCalFull = new TFormCalFull(this);
    // FormCalFull is passed as the owner, so it must exist first, and deleting it takes this
    // prompt along.
    FormCalStd = new TFormCalStd(FormCalFull);
    FmCom = new TFmCom(this);
    FCalImag = new TFCalImag(this);
    SetCalibrationCompanions(&CalibrationWindowCompanions());
    // Must precede the two registrations below: UpdateCalLabel and ShowTwelveTermIndicator use
    // MasterCaloff and L12term, which are made in this call. FormCalFull already exists here, so
    // the first label update can set its tool tip too.
    CreateCalibrationMenus();
    SetCalibrationView(this);
    SetCalCommandView(this);
}

// Both registrations are withdrawn before the first delete, so no calibration file or procedure
// can call into a window that is already gone.
void TFormMain::DestroyCalibrationWindows() {
    SetCalFileView(nullptr);
    SetCalibrationCompanions(nullptr);
    delete FCalImag;
    delete FmCom;
    delete FormCalFull;  // with its prompt
    // The port window goes before the kit window, the reverse of their creation, because its
    // networks read the kit's models.
    delete FormPort;
    delete FormCalSettings;
}

void TFormMain::CalKitSettings1Click() {
    if (FormCalSettings) ShowInFront(FormCalSettings);
}

void TFormMain::CalibrationasMasterCal1Click() {
    if (FormCalFull) FormCalFull->SaveasMCClick();
}

// Also the target of a double click on the port extensions label, through LPExtsDblClick.
void TFormMain::PortExtensions1Click() {
    if (FormPort) ShowInFront(FormPort);
}

// Fills menus that must already exist (Save1, Retrieve1, PopupCal) and connects Calibrate1. The
// three file commands are offered twice, in the main menu and in the label's menu, with the same
// handlers behind them.
void TFormMain::CreateCalibrationMenus() {
    SaveCalibration1 = Save1->addAction("&Calibration");
    RetrieveCalibration1 = Retrieve1->addAction("&Calibration");
    Mastercalibration1 = Retrieve1->addAction("&Mastercalibration");
    // Only the main menu's actions get the keys. The entries in PopupCal are separate actions, and
    // the same key on two active actions is ambiguous to Qt, which then triggers neither.
    SaveCalibration1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    RetrieveCalibration1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    Mastercalibration1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    connect(SaveCalibration1, &QAction::triggered, this, [this] { SaveCalibration1Click(); });
    connect(RetrieveCalibration1, &QAction::triggered, this, [this] { RetrieveCalibration1Click(); });
    connect(Mastercalibration1, &QAction::triggered, this, [this] { Mastercalibration1Click(); });
    connect(Calibrate1, &QAction::triggered, this, [this] { Calibrate1Click(); });

    connect(PopupCal->addAction("Save Cal"), &QAction::triggered, this, [this] { SaveCalibration1Click(); });
    connect(PopupCal->addAction("Retrieve Cal"), &QAction::triggered, this, [this] { RetrieveCalibration1Click(); });
    connect(PopupCal->addAction("Retrieve Mastercal"), &QAction::triggered, this,
            [this] { Mastercalibration1Click(); });
    PopupCal->addSeparator();
    Reflectoff1 = PopupCal->addAction("Reflect off");
    Isolationoff1 = PopupCal->addAction("Isolation off");
    hruoff1 = PopupCal->addAction("Thru off");
    alloff1 = PopupCal->addAction("all off");
    MasterCaloff = PopupCal->addAction("MasterCal off");
    // This item is not part of the aboutToShow refresh below; UpdateCalLabel switches it when the
    // label's data carries a value for it.
    MasterCaloff->setVisible(false);
    connect(Reflectoff1, &QAction::triggered, this, [this] { Reflectoff1Click(); });
    connect(Isolationoff1, &QAction::triggered, this, [this] { Isolationoff1Click(); });
    connect(hruoff1, &QAction::triggered, this, [this] { hruoff1Click(); });
    connect(alloff1, &QAction::triggered, this, [this] { alloff1Click(); });
    connect(MasterCaloff, &QAction::triggered, this, [this] { MasterCaloffClick(); });
    // The "off" items show the terms in use when the menu opens.
    connect(PopupCal, &QMenu::aboutToShow, this, [this] {
        // Queried afresh at each opening, so the items need no upkeep when terms are measured,
        // loaded or cleared in between.
        const TCalOffItems items = CalOffItems();
        Reflectoff1->setVisible(items.Reflect);
        Isolationoff1->setVisible(items.Isolation);
        hruoff1->setVisible(items.Thru);
        alloff1->setVisible(items.All);
    });
    // Not while a sweep runs.
    LabelCal->installEventFilter(new TDoubleClickFilter(LabelCal, [this] {
        // The flag is read at the moment of the click, not when the filter is installed. While it
        // is false the double click is still consumed but opens nothing.
        if (LabelCalDblClickOn) LabelCalDblClick();
    }));

    L12term = new QLabel("12 term correction", Client);
    L12term->adjustSize();
    L12term->hide();
    // Comes last because it uses MasterCaloff, which is created above.
    UpdateCalLabel();
}

void TFormMain::Calibrate1Click() {
    // Refused before any state is touched, so neither the window nor Sweep.NoGraphUpdate changes
    // in data client mode.
    if (App.DataClientMode) {
        ShowStatus("Not allowed in data client mode!");
        return;
    }
    // ShowFlag is true just for the set-up below, during which setChecked can fire the radio
    // buttons' signals. An early return added between here and the reset at the end would leave it
    // set.
    FormCalFull->ShowFlag = true;
    // The switch must be saved before the next line clears it; the other way round the saved value
    // would always be false.
    FormCalFull->SavedNoGraphUpdate = Sweep.NoGraphUpdate;
    Sweep.NoGraphUpdate = false;
    FormCalFull->show();
    // After this, MeasDirection 0 checks RadioFWD and any other value, such as 2, checks RadioBWD.
    FormCalFull->LError->hide();
    (Sweep.MeasDirection == 0 ? FormCalFull->RadioFWD : FormCalFull->RadioBWD)->setChecked(true);
    FormCalFull->raise();
    FormCalFull->activateWindow();
    FormCalFull->ShowFlag = false;
}

// Does not test LabelCalDblClickOn itself; the event filter on the label does so before calling.
void TFormMain::LabelCalDblClick() { Calibrate1Click(); }

void TFormMain::Reflectoff1Click() {
    FormCalFull->ClearReflectCal();
    UpdateCalLabel();
}

// The terms are cleared first and the label comes last, because UpdateCalLabel builds its text
// from the calibration's current state and would otherwise show the old one.
void TFormMain::Isolationoff1Click() {
    FormCalFull->ClearIsolationCal();
    UpdateCalSourceCodes();
    UpdateCalLabel();
}

void TFormMain::hruoff1Click() {
    FormCalFull->ClearThruCal();
    UpdateCalSourceCodes();
    UpdateCalLabel();
}

// Clears the three groups first and then refreshes once, rather than calling the three single
// commands with a label update each.
void TFormMain::alloff1Click() {
    FormCalFull->ClearReflectCal();
    FormCalFull->ClearThruCal();
    FormCalFull->ClearIsolationCal();
    UpdateCalSourceCodes();
    UpdateCalLabel();
}

// Leaves all the work to the calibration window's own command, so both places switch the master
// calibration off in the same way.
void TFormMain::MasterCaloffClick() { FormCalFull->MasterCalibrationOff1Click(); }

// The quib:: prefix is essential in these three: without it the name would find the member itself,
// which would call itself without end.
void TFormMain::SaveCalibration1Click() { quib::SaveCalibration1Click(); }
void TFormMain::RetrieveCalibration1Click() { quib::RetrieveCalibration1Click(); }
void TFormMain::Mastercalibration1Click() { quib::Mastercalibration1Click(); }

// ---- The calibration's views --------------------------------------------------------------------

void TFormMain::UpdateCalLabel() {
    // Text, hint and visibility all come from one GetCalLabel result, so they belong to the same
    // calibration state.
    const TCalLabel label = GetCalLabel();
    LabelCal->setText(AnsiToQString(label.Text));
    LabelCal->setToolTip(AnsiToQString(label.Hint));
    LabelCal->adjustSize();
    LabelCal->setVisible(label.Visible);
    // The condition tests whether a value is present, not whether it is true: no value leaves the
    // menu item as it is, while a value of false hides it.
    if (label.MasterCalOffVisible) MasterCaloff->setVisible(*label.MasterCalOffVisible);
    if (FormCalFull) FormCalFull->LFCal->setToolTip(LabelCal->toolTip());
    // The label's width has just changed with its text, so the controls are laid out again at the
    // end.
    LayoutSweepControls();
}

// With AutoConnection a call from this thread takes effect at once; a call from another thread is
// queued and returns before the label changes. The flag is captured by value, so it stays valid
// until the queued call runs.
void TFormMain::ShowTwelveTermIndicator(bool visible) {
    // The correction runs wherever the points are stored; the label belongs to this thread.
    QMetaObject::invokeMethod(this, [this, visible] { L12term->setVisible(visible); }, Qt::AutoConnection);
}

void TFormMain::RefreshCalibrationWindow() {
    if (FormCalFull) FormCalFull->ShowCalibrationState(false);
}

void TFormMain::ClearCalibrationDescription() { Files.LastCalName.clear(); }

// The text travels through Calibration.CommentText: stored there before the prompt opens and read
// back only after a result of 1. Otherwise the caller's string stays unchanged, with 3 reported as
// mrAbort and any other result, for example 0 or 2, as mrCancel.
int TFormMain::AskCalComment(std::string& comment) {
    Calibration.CommentText = comment;
    const int result = FmCom->Execute();
    if (result != 1) return result == 3 ? mrAbort : mrCancel;
    comment = Calibration.CommentText;
    return mrOk;
}

// fileName is written only when the browser returns 1; after a cancel the caller still has its old
// value.
bool TFormMain::BrowseCalFile(std::string& fileName) {
    TF_OpenCal* browser = CalFileBrowserWindow();
    if (browser->Execute() != 1) return false;
    fileName = browser->ChosenFile;
    return true;
}

void TFormMain::ShowStatusText(const std::string& text) { ShowStatus(text); }

void TFormMain::LeaveZoom() { Unzoom(); }

void TFormMain::ShowCalibrationProgress() {
    if (!FormCalFull) return;
    // A LastPointIndex of 0 means a single point is swept, so the total is 1 whatever NumPoints
    // says. With NumPoints 201, an index of 0 gives a total of 1 and an index of 200 gives 201.
    FormCalFull->ShowProgress(Sweep.SweepPoint, Sweep.LastPointIndex == 0 ? 1 : Sweep.NumPoints);
}

}  // namespace quib
