// calibration/gui/FormCalSettings.cpp
// The window frame: creation, pages, showing and closing, the model selector and its two
// switches, the simple model's edits, the arbitrary model's reflect standards, the mouse wheel
// and the layout. The thru, velocity factor, kit commands and the simulation page are in
// FormCalSettingsKit.cpp.
#include "calibration/gui/FormCalSettings.h"

#include "calibration/CalKitModel.h"
#include "calibration/KitCommands.h"
#include "calibration/PortExtensions.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/gui/EditEvents.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WheelEdit.h"
#include "platform/AnsiText.h"
#include "platform/Messages.h"
#include "scripting/parser/ComplexParser.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "core/gui/WindowHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace quib {

namespace {

// Shown under the reflect and thru expression edits. Enter is one way to compile; leaving the edit
// compiles as well, see EExit.
constexpr const char* ExpressionNote =
    "S normalized to 50 Ohms, impedances in Ohms, admittances in S, press CR to compile";
constexpr const char* DelayNote =
    "Note: The Delays above are correction values, i.e. the NEGATIVE of the delays of the standards!";

// The label is created without a parent. The widget that carries the grid takes it over, so
// callers with a fixed caption can ignore the returned pointer. The pointer matters just for
// labels whose text changes later.
QLabel* AddLabel(QGridLayout* grid, const char* text, int row, int column) {
    QLabel* label = new QLabel(AnsiToQString(text));
    grid->addWidget(label, row, column);
    return label;
}

// The reflect calibration of the current direction is complete.
bool ReflectCalibrationComplete() {
    // The direction is range-checked before it indexes CalStatus; outside 0 to 3 the answer is
    // false. The masked status is compared with the whole mask, so one missing bit of CalReflect
    // already counts as incomplete.
    const int32_t d = Sweep.MeasDirection;
    return d >= 0 && d < 4 && (Calibration.CalStatus[static_cast<size_t>(d)] & CalReflect) == CalReflect;
}

std::string Text(const QLineEdit* edit) {
    return QStringToAnsi(edit->text());
}

}  // namespace

// Builds the menus and pages first and applies the saved state afterwards, because FormCreate and
// the show functions reach straight into the controls. CreateParams later drops the parent given
// here, so that parent does not delete the window; whoever creates the form must end its life.
TFormCalSettings::TFormCalSettings(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Calibration Settings");
    SBar = new QStatusBar(this);
    PageControl1 = new QTabWidget(this);
    PopupIncrements = new QMenu(this);
    QMenu* steps = PopupIncrements->addMenu("Mouse Wheel Step Size");
    connect(steps->addAction("0,01"), &QAction::triggered, this, [this] { N001ps1Click(); });
    connect(steps->addAction("0,1"), &QAction::triggered, this, [this] { N01ps1Click(); });
    connect(steps->addAction("1"), &QAction::triggered, this, [this] { N1ps1Click(); });
    connect(steps->addAction("10"), &QAction::triggered, this, [this] { N10ps1Click(); });
    connect(steps->addAction("100"), &QAction::triggered, this, [this] { N100ps1Click(); });

    // The tab order is for the user only. The code finds a page again through its widget pointer
    // and indexOf, so pages can be moved or inserted here without touching ApplyModelControls or
    // FormCloseQuery.
    PageControl1->addTab(CreateGeneralPage(), "General Settings");
    PageControl1->addTab(CreateSimplePage(), "Simple SOLT Model Settings");
    PageControl1->addTab(CreateArbitraryPage(), "Arbitrary SOLT Model Settings");
    PageControl1->addTab(CreateSpecialPage(), "Special Settings");
    PageControl1->addTab(CreateRecalcPage(), "SOLT Simulation Settings");
    PageControl1->addTab(CreateSimulationPage(), "Measurement Simulation");

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(SBar);

    // Results of the kit download arrive here as messages, so the handlers that touch the controls
    // run through this window. Message numbers other than the three listed are dropped.
    Messages = new TMessageWindow(this, [this](TMessage& message) {
        switch (message.Msg) {
            case WM_DOWNLOAD_PROGRESS: WMDownloadProgress(message); return;
            case WM_DOWNLOAD_FAILED: WMDownloadError(message); return;
            case WM_DOWNLOAD_DONE: WMDownloadDone(message); return;
            default: return;
        }
    });
    // CreateParams comes before FormCreate because it replaces the window flags, and the bounds
    // should be applied to the final kind of window. The global pointer and the kit view are set
    // last, so neither leads to a form whose controls are still being built.
    CreateParams();
    FormCreate();
    FormCalSettings = this;
    SetCalKitView(this);
}

TFormCalSettings::~TFormCalSettings() {
    DetachControls(this);
    // A running download ends before the window that gets its messages.
    if (DownloadThread) DownloadThread->Abort();
    DownloadThread.reset();
    // The thread is gone by now, so no later message to this window can report the end of the
    // download; the flag is therefore cleared here.
    Calibration.KitDownloadActive = 0;
    // Both registrations are withdrawn only if they still point to this form. If another instance
    // has registered itself in the meantime, its pointer must survive this destructor.
    if (CalKitView() == this) SetCalKitView(nullptr);
    if (FormCalSettings == this) FormCalSettings = nullptr;
}

// ---- Pages ----------------------------------------------------------------------------------

QWidget* TFormCalSettings::CreateGeneralPage() {
    TabStandards = new QWidget;
    QGridLayout* grid = new QGridLayout(TabStandards);
    R0 = new QRadioButton("SOLT");
    R0->setChecked(true);
    R1 = new QRadioButton("TRL");
    R1->setEnabled(false);
    R1->hide();
    ComboSOLT = new QComboBox;
    // The item order is tied to the table ComboSOLTModel. For the captions to agree with the pages
    // that ApplyModelControls shows, item 0 must give model 1, item 1 model 0 and item 2 model 2.
    // Reordering the items means changing the table too.
    ComboSOLT->addItems({"ideal calibration standards", "simple model custom calibration standards",
                         "arbitrary model custom calibration standards"});
    BSave = new QPushButton("Save Settings");
    BLoad = new QPushButton("Load Settings");
    BLoad->setToolTip("Right-click for advanced functions");
    LName = new QLabel("Last loaded / saved:");
    LComment = new QLabel;
    LComment->setStyleSheet("color: blue");
    LComment->setWordWrap(true);
    Image = new QLabel;
    Image->setToolTip("Right-click to load a new picture");
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label that holds a pixmap otherwise asks for at least the pixmap's size. With a minimum of
    // 1 by 1 the window can be made smaller again after a large picture was shown, and FormResize
    // then scales the picture down.
    Image->setMinimumSize(1, 1);
    grid->addWidget(R0, 0, 0);
    grid->addWidget(R1, 0, 1);
    grid->addWidget(ComboSOLT, 1, 0, 1, 2);
    grid->addWidget(BSave, 2, 0);
    grid->addWidget(BLoad, 2, 1);
    grid->addWidget(LName, 3, 0, 1, 3);
    grid->addWidget(LComment, 4, 0, 1, 3);
    grid->addWidget(CreateDownloadPanel(), 5, 0, 1, 3);
    grid->addWidget(Image, 6, 0, 1, 3);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(2, 1);

    PopupLoad = new QMenu(this);
    connect(PopupLoad->addAction("Clear ALL"), &QAction::triggered, this, [this] { ClearALLClick(); });
    PopupImage = new QMenu(this);
    connect(PopupImage->addAction("Add Image"), &QAction::triggered, this, [this] { LoadImage1Click(); });
    connect(PopupImage->addAction("Remove Image"), &QAction::triggered, this, [this] { ClearImage1Click(); });
    PopupComment = new QMenu(this);
    connect(PopupComment->addAction("Clear Comment"), &QAction::triggered, this,
            [this] { ClearComment1Click(); });
    // The requested position is relative to the control, while popup expects screen coordinates,
    // hence mapToGlobal. The menu is the receiver of the connection, so the connection ends with
    // the menu.
    const auto popupOn = [](QWidget* control, QMenu* menu) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                         [control, menu](const QPoint& p) { menu->popup(control->mapToGlobal(p)); });
    };
    popupOn(BLoad, PopupLoad);
    popupOn(Image, PopupImage);
    popupOn(LComment, PopupComment);
    CreateCalibratorMenus();

    // ShowKitValues and FormShow set this index from the stored model. Without the Updating test,
    // merely displaying the state would count as a choice by the user and switch the calibration
    // model.
    connect(ComboSOLT, &QComboBox::currentIndexChanged, this, [this] {
        if (!Updating) ComboSOLTChange();
    });
    connect(BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
    connect(BLoad, &QPushButton::clicked, this, [this] { BLoadClick(); });
    return TabStandards;
}

QWidget* TFormCalSettings::CreateSimplePage() {
    TabSOLSim = new QWidget;
    QVBoxLayout* page = new QVBoxLayout(TabSOLSim);

    GroupOSL = new QGroupBox("OSL Calibration Standard Setup");
    QGridLayout* osl = new QGridLayout(GroupOSL);
    // The edit is passed as a reference to the member pointer, so the call both creates the
    // control and fills the member. Columns 0 to 2 are used here; column 3 stays free for the
    // length labels of the delay rows.
    const auto row = [&](const char* caption, TWheelEdit*& edit, const char* unit, int r) {
        AddLabel(osl, caption, r, 0);
        edit = new TWheelEdit;
        osl->addWidget(edit, r, 1);
        AddLabel(osl, unit, r, 2);
    };
    row("OPEN delay", EditOpenL, "ps", 0);
    LabelOpen = new QLabel;
    osl->addWidget(LabelOpen, 0, 3);
    row("SHORT delay", EditShortL, "ps", 1);
    LabelShort = new QLabel;
    osl->addWidget(LabelShort, 1, 3);
    row("LOAD resistance", EditLoadR, "Ohms", 2);
    row("LOAD parallel C", EditLoadC, "fF", 3);
    row("LOAD series L", EditLoadL, "nH", 4);
    row("LOAD delay", EditLoadDel, "ps", 5);
    LabelLoad = new QLabel;
    osl->addWidget(LabelLoad, 5, 3);
    LabelNote = new QLabel(DelayNote);
    osl->addWidget(LabelNote, 6, 0, 1, 4);
    osl->setColumnStretch(3, 1);

    GroupThru = new QGroupBox("THRU Calibration Standard Setup");
    QGridLayout* thru = new QGridLayout(GroupThru);
    AddLabel(thru, "THRU delay", 0, 0);
    EditThruDel = new TWheelEdit;
    thru->addWidget(EditThruDel, 0, 1);
    AddLabel(thru, "ps", 0, 2);
    LabelThru = new QLabel;
    thru->addWidget(LabelThru, 0, 3, 1, 3);
    AddLabel(thru, "THRU transmission factor", 1, 0);
    EditThruTrans = new TWheelEdit;
    thru->addWidget(EditThruTrans, 1, 1);
    LabelThruTrans = new QLabel("=>  attenuation = ");
    thru->addWidget(LabelThruTrans, 1, 3);
    EditThruDB = new TWheelEdit;
    thru->addWidget(EditThruDB, 1, 4);
    AddLabel(thru, "dB", 1, 5);
    thru->setColumnStretch(3, 1);

    page->addWidget(GroupOSL);
    page->addWidget(GroupThru);
    page->addStretch(1);

    // One row per edit ties it to its change and click handlers. The table can only be built after
    // the edits exist, since it copies their pointers. The load edits share one click handler
    // because they all describe standard 3 and draw the same trace.
    struct TSimpleEdit {
        TWheelEdit* Edit;
        void (TFormCalSettings::*Change)();
        void (TFormCalSettings::*Click)();
    };
    const TSimpleEdit simple[] = {
        {EditOpenL, &TFormCalSettings::EditOpenLChange, &TFormCalSettings::EditOpenLClick},
        {EditShortL, &TFormCalSettings::EditShortLChange, &TFormCalSettings::EditShortLClick},
        {EditLoadR, &TFormCalSettings::EditLoadRChange, &TFormCalSettings::EditLoadCClick},
        {EditLoadC, &TFormCalSettings::EditLoadCChange, &TFormCalSettings::EditLoadCClick},
        {EditLoadL, &TFormCalSettings::EditLoadLChange, &TFormCalSettings::EditLoadCClick},
        {EditLoadDel, &TFormCalSettings::EditLoadDelChange, &TFormCalSettings::EditLoadCClick},
        {EditThruDel, &TFormCalSettings::EditThruDelChange, &TFormCalSettings::EditThruDelClick},
    };
    for (const TSimpleEdit& e : simple) {
        // The member pointer is copied because e refers to an array local to this function. The
        // connection outlives that array, so a lambda holding a reference to e would read dead
        // memory on the first keystroke.
        const auto change = e.Change;
        connect(e.Edit, &QLineEdit::textChanged, this, [this, change] {
            if (!Updating) (this->*change)();
        });
        // Leaving the edit runs the same handler as typing. Text that is still unreadable at that
        // point is refused again, and the focus returns to the edit.
        OnExit(e.Edit, change);
        SetOnClick(e.Edit, [this, click = e.Click] { (this->*click)(); });
        SetOnKeyPress(e.Edit, [this](char& key) { EditOpenLKeyPress(key); });
        WireWheelEdit(e.Edit, false);
    }
    // The two edits show the same thru factor, once linear and once in dB. They get the wheel
    // wiring for its step-size menu; turning the wheel has no effect, because WheelSimple does not
    // list them.
    for (TWheelEdit* edit : {EditThruTrans, EditThruDB}) {
        SetOnClick(edit, [this] { EditThruDelClick(); });
        SetOnKeyPress(edit, [this](char& key) { EditThruTransKeyPress(key); });
        WireWheelEdit(edit, false);
    }
    // Unlike the connections above, these two do not test Updating. The handlers therefore also
    // run when ShowKitValues puts new text into the edits.
    connect(EditThruTrans, &QLineEdit::textChanged, this, [this] { EditThruTransChange(); });
    connect(EditThruDB, &QLineEdit::textChanged, this, [this] { EditThruDBChange(); });
    return TabSOLSim;
}

QWidget* TFormCalSettings::CreateArbitraryPage() {
    TabSOLExt = new QWidget;
    QVBoxLayout* page = new QVBoxLayout(TabSOLExt);
    PageControl2 = new QTabWidget;
    page->addWidget(PageControl2);
    PageControl2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupIncrements->popup(PageControl2->mapToGlobal(p)); });

    // Slot 0 is a placeholder so that the index equals the number of the standard: 1 OPEN, 2
    // SHORT, 3 LOAD. CompileStdModel, the trace functions and the arrays in Calibration use the
    // same numbers.
    const char* captions[4] = {"", "OPEN", "SHORT", "LOAD"};
    QWidget** tabs[4] = {nullptr, &TabOpen, &TabShort, &TabLoad};
    QComboBox** kinds[4] = {nullptr, &C1, &C2, &C3};
    QLineEdit** exprs[4] = {nullptr, &E1, &E2, &E3};
    TWheelEdit** delays[4] = {nullptr, &W1, &W2, &W3};
    for (int32_t i = 1; i <= 3; ++i) {
        QWidget* tab = new QWidget;
        *tabs[i] = tab;
        QGridLayout* grid = new QGridLayout(tab);
        QComboBox* kind = new QComboBox;
        // The position of an item is stored as it is in CalExtModelType: 0 for S, 1 for Y, 2 for
        // Z. Changing the order would give kits that are already stored another meaning.
        kind->addItems({"S =", "Y =", "Z ="});
        QLineEdit* expr = new QLineEdit;
        TWheelEdit* delay = new TWheelEdit;
        QLabel* length = new QLabel;
        QLabel* err1 = new QLabel;
        QLabel* err2 = new QLabel;
        err1->setStyleSheet("color: red");
        err2->setStyleSheet("color: red");
        grid->addWidget(kind, 0, 0);
        grid->addWidget(expr, 0, 1, 1, 3);
        AddLabel(grid, "delay", 1, 0);
        grid->addWidget(delay, 1, 1);
        AddLabel(grid, "ps", 1, 2);
        grid->addWidget(length, 1, 3);
        grid->addWidget(err1, 2, 0, 1, 4);
        grid->addWidget(err2, 3, 0, 1, 4);
        grid->addWidget(new QLabel(ExpressionNote), 4, 0, 1, 4);
        grid->setRowStretch(5, 1);
        grid->setColumnStretch(3, 1);
        *kinds[i] = kind;
        *exprs[i] = expr;
        *delays[i] = delay;
        KindSelectors[static_cast<size_t>(i)] = kind;
        ExprEdits[static_cast<size_t>(i)] = expr;
        DelayEdits[static_cast<size_t>(i)] = delay;
        LengthLabels[static_cast<size_t>(i)] = length;
        ErrorLabels1[static_cast<size_t>(i)] = err1;
        ErrorLabels2[static_cast<size_t>(i)] = err2;
        PageControl2->addTab(tab, captions[i]);

        // A new kind compiles at once, since a selection is always complete. The expression below
        // just stores its text while typing and compiles on Enter or on leaving, because a
        // half-typed expression would report errors at each key.
        connect(kind, &QComboBox::currentIndexChanged, this, [this, i] {
            if (!Updating) CChange(i);
        });
        connect(expr, &QLineEdit::textChanged, this, [this, i] {
            if (!Updating) EChange(i);
        });
        SetOnKeyPress(expr, [this, i](char& key) { EKeyPress(i, key); });
        // While Refuse moves the focus back to a rejected edit, the edit that loses the focus gets
        // its exit event too. Refusing keeps that event from starting a second check.
        SetOnExit(expr, [this, i] {
            if (!Refusing) EExit(i);
        });
        connect(delay, &QLineEdit::textChanged, this, [this, i] {
            if (!Updating) WChange(i);
        });
        SetOnExit(delay, [this, i] {
            if (!Refusing) WChange(i);
        });
        // A click runs the full change handler, so it recalculates and, with CheckGen on, draws
        // the trace of this standard again, even if the number is unchanged.
        SetOnClick(delay, [this, i] { WChange(i); });
        SetOnKeyPress(delay, [this](char& key) { EditOpenLKeyPress(key); });
        WireWheelEdit(delay, true);
    }

    TabThru = new QWidget;
    QGridLayout* grid = new QGridLayout(TabThru);
    AddLabel(grid, "S21 = S12 =", 0, 0);
    ETT = new QLineEdit;
    grid->addWidget(ETT, 0, 1, 1, 3);
    AddLabel(grid, "S11 = S22 =", 1, 0);
    ETR = new QLineEdit;
    grid->addWidget(ETR, 1, 1, 1, 3);
    AddLabel(grid, "delay", 2, 0);
    WT = new TWheelEdit;
    grid->addWidget(WT, 2, 1);
    AddLabel(grid, "ps", 2, 2);
    LD5 = new QLabel;
    grid->addWidget(LD5, 2, 3);
    LErr15 = new QLabel;
    LErr25 = new QLabel;
    LErr15->setStyleSheet("color: red");
    LErr25->setStyleSheet("color: red");
    grid->addWidget(LErr15, 3, 0, 1, 4);
    grid->addWidget(LErr25, 4, 0, 1, 4);
    grid->addWidget(new QLabel(ExpressionNote), 5, 0, 1, 4);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(3, 1);
    PageControl2->addTab(TabThru, "THRU");
    // The thru controls sit in slot 5 of the control arrays, but the state uses other indices:
    // CalExtModelExpr[4] is the transmission, CalExtModelExpr[5] the reflection and
    // CalExtModelDelay[4] the delay. Do not carry an index from one side to the other.
    ExprEdits[5] = ETT;
    DelayEdits[5] = WT;
    LengthLabels[5] = LD5;
    ErrorLabels1[5] = LErr15;
    ErrorLabels2[5] = LErr25;

    connect(ETT, &QLineEdit::textChanged, this, [this] {
        if (!Updating) ETTChange();
    });
    connect(ETR, &QLineEdit::textChanged, this, [this] {
        if (!Updating) ETRChange();
    });
    OnExit(ETT, &TFormCalSettings::ETTExit);
    OnExit(ETR, &TFormCalSettings::ETRExit);
    SetOnKeyPress(ETT, [this](char& key) { ETTKeyPress(key); });
    SetOnKeyPress(ETR, [this](char& key) { ETRKeyPress(key); });
    for (QWidget* w : {static_cast<QWidget*>(WT), static_cast<QWidget*>(ETT), static_cast<QWidget*>(ETR)})
        SetOnClick(w, [this] { ETTClick(); });
    connect(WT, &QLineEdit::textChanged, this, [this] {
        if (!Updating) WTChange();
    });
    OnExit(WT, &TFormCalSettings::WTChange);
    SetOnKeyPress(WT, [this](char& key) { EditOpenLKeyPress(key); });
    WireWheelEdit(WT, true);

    PageControl2->addTab(CreateLLCPage(), "Low Loss C");
    PageControl2->addTab(CreateSplinesPage(), "Splines Definitions");

    // Connected after all tabs are added, because adding the first tab already changes the current
    // index and would call a handler during construction. The page is compared by pointer, so the
    // tab order does not matter. Pages other than the three reflect standards need no action here.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* page = PageControl2->widget(index);
        if (page == TabOpen)
            TabOpenEnter();
        else if (page == TabShort)
            TabShortEnter();
        else if (page == TabLoad)
            TabLoadEnter();
    });
    return TabSOLExt;
}

QWidget* TFormCalSettings::CreateSpecialPage() {
    TabSheet1 = new QWidget;
    QVBoxLayout* page = new QVBoxLayout(TabSheet1);
    QGroupBox* compat =
        new QGroupBox("Compatibility setting to previous software versions. If unused set to zero!");
    QGridLayout* grid = new QGridLayout(compat);
    AddLabel(grid, "Delay Thru (formerly in Port Extensions)", 0, 0);
    Edit3 = new TWheelEdit;
    grid->addWidget(Edit3, 0, 1);
    AddLabel(grid, "ps", 0, 2);
    LabelTru = new QLabel;
    grid->addWidget(LabelTru, 0, 3);
    grid->addWidget(
        new QLabel(
            "Note: This setting shifts transmission and reflect calibration planes against each other."),
        1, 0, 1, 4);
    grid->addWidget(
        new QLabel("It acts as a port extension and will only be active if port extensions are enabled."), 2,
        0, 1, 4);
    QGroupBox* vf = new QGroupBox("Velocity Factor");
    QHBoxLayout* vfRow = new QHBoxLayout(vf);
    EVF = new QLineEdit;
    vfRow->addWidget(EVF);
    vfRow->addStretch(1);
    QGroupBox* type = new QGroupBox("Cal Kit Type");
    QHBoxLayout* typeRow = new QHBoxLayout(type);
    EType = new QLineEdit;
    typeRow->addWidget(EType);
    page->addWidget(compat);
    page->addWidget(vf);
    page->addWidget(type);
    page->addStretch(1);

    connect(Edit3, &QLineEdit::textChanged, this, [this] {
        if (!Updating) Edit3Change();
    });
    OnExit(Edit3, &TFormCalSettings::Edit3Change);
    SetOnKeyPress(Edit3, [this](char& key) { EditOpenLKeyPress(key); });
    // The wheel goes through WheelSimple, which treats this edit apart: it moves by a fixed 1 ps,
    // whatever step the menu has set.
    WireWheelEdit(Edit3, false);
    connect(EVF, &QLineEdit::textChanged, this, [this] {
        if (!Updating) EVFChange();
    });
    OnExit(EVF, &TFormCalSettings::EVFChange);
    SetOnKeyPress(EVF, [this](char& key) { EVFKeyPress(key); });
    // This connection has no Updating test, so ETypeChange also runs when the type of a kit is
    // written into the edit by the program.
    connect(EType, &QLineEdit::textChanged, this, [this] { ETypeChange(); });
    OnExit(EType, &TFormCalSettings::ETypeChange);
    return TabSheet1;
}

QWidget* TFormCalSettings::CreateRecalcPage() {
    TabRecalc = new QWidget;
    QGridLayout* grid = new QGridLayout(TabRecalc);
    CheckGen = new QCheckBox("Generate cal standard S-pars. on click/modify in S11/S21");
    CheckRecal = new QCheckBox;
    // The box itself has no text; this separate label is its caption and needs its own click
    // handler and hand cursor to behave like one.
    Label47 = new QLabel("Real-time recalibration of the stored S11 measurement on kit changes");
    Label47->setCursor(Qt::PointingHandCursor);
    grid->addWidget(CheckGen, 0, 0, 1, 2);
    grid->addWidget(CheckRecal, 1, 0);
    grid->addWidget(Label47, 1, 1);
    // Rows 0 and 1 are taken above and row 7 gets the stretch, which leaves rows 2 to 6 for the
    // workbench.
    CreateWorkbench(grid);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);
    // The clicked signal comes from the user and not from setChecked. Setting a box from the
    // program therefore changes neither the stored switch nor the calibration; code that does so
    // must write Calibration.GenCal or Calibration.ReCal itself.
    connect(CheckGen, &QCheckBox::clicked, this, [this] { CheckGenClick(); });
    connect(CheckRecal, &QCheckBox::clicked, this, [this] { CheckRecalClick(); });
    SetOnClick(Label47, [this] { Label47Click(); });
    return TabRecalc;
}

QWidget* TFormCalSettings::CreateSimulationPage() {
    CalSim = new QWidget;
    QGridLayout* grid = new QGridLayout(CalSim);
    QLineEdit** edits[4] = {&ES11, &ES21, &ES12, &ES22};
    const char* captions[4] = {"S11 =", "S21 =", "S12 =", "S22 ="};
    for (int k = 0; k < 4; ++k) {
        AddLabel(grid, captions[k], k, 0);
        QLineEdit* edit = new QLineEdit;
        *edits[k] = edit;
        grid->addWidget(edit, k, 1);
        SetOnKeyPress(edit, [this, edit](char& key) { ES11KeyPress(edit, key); });
        // textEdited reports typing but not setText, so ShowSimulationTexts can fill these edits
        // without starting ES11KeyUp. The edit is captured because the four S-parameters share
        // their handlers.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { ES11KeyUp(edit); });
    }
    LSErr1 = new QLabel;
    LSErr2 = new QLabel;
    LSErr1->setStyleSheet("color: red");
    LSErr2->setStyleSheet("color: red");
    grid->addWidget(LSErr1, 4, 0, 1, 2);
    grid->addWidget(LSErr2, 5, 0, 1, 2);
    BSim = new QPushButton("simulate 2-port measurement and do 5/6/10/12 term correction (whatever applies)");
    grid->addWidget(BSim, 6, 0, 1, 2);
    QLabel* note = new QLabel(
        "Note: Simulation will only work if a full 2 port calibration is available, which allows for 10/12 "
        "term "
        "correction!");
    note->setWordWrap(true);
    grid->addWidget(note, 7, 0, 1, 2);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);
    connect(BSim, &QPushButton::clicked, this, [this] { BSimClick(); });
    return CalSim;
}

// Chooses who answers the wheel: the delay edits of the arbitrary model go to WheelDelay, the
// others to WheelSimple. Both kinds also get the step-size menu in place of the standard context
// menu of a line edit.
void TFormCalSettings::WireWheelEdit(TWheelEdit* edit, bool delayEdit) {
    if (delayEdit) {
        edit->OnMouseWheelDown = [this](QObject* sender, Qt::KeyboardModifiers, QPoint, bool& handled) {
            MWDX(sender, handled);
        };
        edit->OnMouseWheelUp = [this](QObject* sender, Qt::KeyboardModifiers, QPoint, bool& handled) {
            MWUX(sender, handled);
        };
    } else {
        edit->OnMouseWheelDown = [this](QObject* sender, Qt::KeyboardModifiers, QPoint, bool& handled) {
            MWD(sender, handled);
        };
        edit->OnMouseWheelUp = [this](QObject* sender, Qt::KeyboardModifiers, QPoint, bool& handled) {
            MWU(sender, handled);
        };
    }
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this,
            [this, edit](const QPoint& p) { PopupIncrements->popup(edit->mapToGlobal(p)); });
}

// ---- Window ---------------------------------------------------------------------------------

void TFormCalSettings::CreateParams() {
    // A window of its own with its task-bar entry: no parent, no minimise and maximise boxes.
    setParent(nullptr);
    // CustomizeWindowHint switches off the default title bar set, so that just the listed parts
    // appear. Without it the system could add the other buttons again.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void TFormCalSettings::FormCreate() {
    TabStandards->setAutoFillBackground(true);
    QPalette white = TabStandards->palette();
    white.setColor(QPalette::Window, Qt::white);
    TabStandards->setPalette(white);
    R0->setAutoFillBackground(true);
    R0->setPalette(white);

    ApplyWindowBounds(this, Calibration.CalSettingsBounds);
    setMinimumHeight(200);
    // The setup group of the simple model decides the smallest width, with 30 pixels for the
    // margins around it: a hint of 420 gives 450. The hint is valid only once CreateSimplePage has
    // filled the group.
    setMinimumWidth(GroupOSL->sizeHint().width() + 30);

    SaveCK.Title = "Save Calibration Kit";
    OpenCK.Title = "Load Calibration Kit";
    // The two dialogs have different types; the casts to their common base allow one loop to give
    // them the same filter, extension and start folder.
    for (TFileDialog* d : {static_cast<TFileDialog*>(&SaveCK), static_cast<TFileDialog*>(&OpenCK)}) {
        d->Filter = KitFileFilter;
        d->DefaultExt = KitFileExtension;
        d->InitialDir = ProgramFolder();
    }
    OpenJPG.Title = "Load Picture";
    OpenJPG.Filter = "pictures (*.jpg)|*.jpg";
    OpenJPG.DefaultExt = "jpg";

    // CreateArbitraryPage fills slots 1 to 3 and 5. The list leaves out 0 and 4, because no label
    // was put there.
    for (int32_t i : {1, 2, 3, 5}) {
        ErrorLabels1[static_cast<size_t>(i)]->clear();
        ErrorLabels2[static_cast<size_t>(i)]->clear();
    }
    try {
        InitCalKitModels();
    } catch (const ECalibrationError&) {
        // The models compiled; the recalculation that follows them has no reading yet.
    }
    ShowModelErrors();
    ShowLLCStandards();
    ShowSplineModels();

    Updating = true;
    CheckGen->setChecked(Calibration.GenCal);
    CheckRecal->setChecked(Calibration.ReCal);
    Updating = false;
}

void TFormCalSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

// Qt sends the same event when the window gains and when it loses activation, so the current state
// has to tell which of the two happened.
void TFormCalSettings::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        FormActivate();
    else
        FormDeactivate();
}

// The query can veto the close, for example for an expression that does not compile. FormClose,
// which stores the window bounds, runs only after the query has agreed.
void TFormCalSettings::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFormCalSettings::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

// Escape takes the same way as the close button, through close and closeEvent, so it cannot skip
// the check of the models.
void TFormCalSettings::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress('\x1B');
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormCalSettings::FormKeyPress(char key) {
    if (key == '\x1B') close();
}

void TFormCalSettings::FormShow() {
    KeepOnScreen(this);
    CheckRecal->setEnabled(ReflectCalibrationComplete());
    // The index is set silently and the change handler is then called once by hand. Relying on the
    // signal would not do: it stays away when the index already has the right value, and the model
    // would not be applied on showing.
    Updating = true;
    // Here the table turns a model into an item, while ComboSOLTChange uses it to turn an item
    // into a model. It must therefore be its own inverse: exchanging two entries works, a rotation
    // such as 1, 2, 0 would not.
    ComboSOLT->setCurrentIndex(
        ComboSOLTModel[static_cast<size_t>(std::clamp(Calibration.CalStandardModel, 0, 2))]);
    Updating = false;
    ComboSOLTChange();
    ShowKitValues();
    // A failure beeps but does not end the loop, so each standard is compiled before
    // ShowModelErrors displays the results together.
    for (int32_t i = 1; i <= 3; ++i) {
        try {
            CompileStdModel(i, CheckGen->isChecked());
        } catch (const ECalibrationError&) {
            ErrorBeep();
        }
    }
    ShowModelErrors();
    ShowKitPicture(ProgramFolder() + KitPictureInUse + ".jpg");
    ShowCompatibilityDelay();
}

void TFormCalSettings::FormActivate() {
    const bool complete = ReflectCalibrationComplete();
    // The calibration may have become incomplete while another window was active. The box and the
    // stored switch are then cleared together, before the box is disabled, so that no
    // recalculation stays on that the user cannot turn off.
    if (!complete && CheckRecal->isChecked()) {
        SetCheck(CheckRecal, false);
        Calibration.ReCal = false;
    }
    CheckRecal->setEnabled(complete);
    ShowKitValues();
    ShowCompatibilityDelay();
    ShowSimulationTexts();
    // The pages are rebuilt when the list changed behind them; rebuilt on every activation they
    // would take the edit the user just clicked into.
    if (LLCPages.size() != Calibration.LLCStandards.size()) ShowLLCStandards();
}

// Decides whether the window may close. Trace generation is switched off, then the standards, the
// low loss capacitors and the thru models are compiled in turn. The first one that fails stops the
// check, brings its page to the front, puts the focus into its edit and keeps the window open.
bool TFormCalSettings::FormCloseQuery() {
    SetCheck(CheckGen, false);
    Calibration.GenCal = false;
    // A compilation that succeeds may still fail to recalculate without a reading: it compiled.
    const auto compiles = [](auto compile) {
        try {
            return compile();
        } catch (const ECalibrationError&) {
            return true;
        }
    };
    for (int32_t i = 1; i <= 3; ++i) {
        if (compiles([i] { return CompileStdModel(i, false); })) continue;
        ShowModelErrors();
        PageControl1->setCurrentWidget(TabSOLExt);
        PageControl2->setCurrentWidget(i == 1 ? TabOpen : i == 2 ? TabShort : TabLoad);
        ExprEdits[static_cast<size_t>(i)]->setFocus();
        return false;
    }
    for (size_t k = 0; k < LLCPages.size(); ++k) {
        if (CompileLLCStandard(static_cast<int32_t>(k), false)) continue;
        PageControl1->setCurrentWidget(TabSOLExt);
        PageControl2->setCurrentWidget(TabMainLLC);
        PageControl3->setCurrentIndex(static_cast<int>(k));
        LLCPages[k].E4->setFocus();
        return false;
    }
    // Index 0 is the transmission in ETT, index 1 the reflection in ETR. Both live on the same
    // page, so only the focus differs.
    for (int32_t index = 0; index <= 1; ++index) {
        if (compiles([index] { return CompileThruModel(index, false); })) continue;
        ShowModelErrors();
        PageControl1->setCurrentWidget(TabSOLExt);
        PageControl2->setCurrentWidget(TabThru);
        (index == 0 ? ETT : ETR)->setFocus();
        return false;
    }
    ShowModelErrors();
    // The common flag has the last word: the window stays open if it is false, even when each
    // compilation above succeeded.
    return KitModelErrors().ModelsValid;
}

void TFormCalSettings::FormClose() {
    BDOKClick();
    // These bounds are read back by FormCreate when the form is next built. In Qt, x and y of a
    // window include its frame, whereas width and height do not.
    TWindowBounds& b = Calibration.CalSettingsBounds;
    b.Left = x();
    b.Top = y();
    b.Width = width();
    b.Height = height();
    Display.RedrawRequested = true;
}

void TFormCalSettings::FormResize() {
    // A resize event can arrive before the general page exists; there is nothing to arrange then.
    if (!LComment) return;
    // The comment wraps at the page's width; the picture takes what is left below it.
    const int width = std::max(TabStandards->width() - LComment->x() - 4, 1);
    // The minimum goes first and is capped by the old maximum, so it never exceeds the maximum in
    // between. With an old maximum of 300, a width of 500 gives minimum 300 and then maximum 500;
    // a width of 200 gives 200 for both. Setting the maximum first would put it below the old
    // minimum when the window shrinks.
    LComment->setMinimumWidth(std::min(width, LComment->maximumWidth()));
    LComment->setMaximumWidth(width);
    LComment->setText(LComment->text());
    // The picture is loaded from its file again instead of scaling the pixmap on display, so
    // repeated resizing does not blur it step by step.
    if (!ImageFile.empty()) ShowKitPicture(ImageFile);
}

// ---- Model selector and switches ------------------------------------------------------------

void TFormCalSettings::ApplyModelControls(int32_t model, bool switches) {
    // Model 0 shows the simple page, model 2 the arbitrary page, and both show the SOLT simulation
    // page. Model 1, the ideal standards, has nothing to edit and hides all three.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSOLSim), model == 0);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSOLExt), model == 2);
    PageControl1->setTabVisible(PageControl1->indexOf(TabRecalc), model == 0 || model == 2);
    if (model == 0) {
        GroupOSL->show();
        CheckRecal->setEnabled(ReflectCalibrationComplete());
    } else if (model == 1) {
        GroupOSL->hide();
        // ShowKitValues passes false, because it just displays the state; the switches and the
        // measurement data must stay as they are. A real change of model passes true and goes on.
        if (!switches) return;
        SetCheck(CheckGen, false);
        // The enabled box serves as the sign that this step is still due, and disabling it keeps a
        // second call from repeating it. The resize gives MeasS[1] as many points as MeasS[0];
        // points that already exist keep their values.
        if (CheckRecal->isEnabled()) {
            Sweep.MeasS[1].resize(Sweep.MeasS[0].size());
            CheckRecal->setEnabled(false);
        }
    }
}

void TFormCalSettings::ComboSOLTChange() {
    // The clamp keeps the table index valid: an empty selection is reported as -1 and becomes item
    // 0. The controls follow the model before the calibration does, so a failure below is reported
    // with the pages of the new model already in view.
    const int item = std::clamp(ComboSOLT->currentIndex(), 0, 2);
    const int32_t model = ComboSOLTModel[static_cast<size_t>(item)];
    ApplyModelControls(model, true);
    try {
        ChangeCalStandardModel(model, CheckRecal->isChecked());
    } catch (const std::exception& e) {
        MessageDlg(e.what(), mtError, {mbOK});
    }
    Display.RedrawRequested = true;
}

void TFormCalSettings::CheckGenClick() {
    if (Updating) return;
    // Generating standards and real-time recalculation exclude each other. Turning one on turns
    // the other off, box and stored setting together; CheckRecalClick does the same the other way
    // round.
    if (CheckGen->isChecked() && CheckRecal->isChecked()) {
        SetCheck(CheckRecal, false);
        Calibration.ReCal = false;
    }
    Calibration.GenCal = CheckGen->isChecked();
    Display.RedrawRequested = true;
}

void TFormCalSettings::CheckRecalClick() {
    if (Updating) return;
    if (CheckRecal->isChecked() && CheckGen->isChecked()) {
        SetCheck(CheckGen, false);
        Calibration.GenCal = false;
    }
    try {
        // The recalculation comes before the setting is stored, so ReCal becomes true only after
        // it has worked once. Switching off takes the same path with false.
        RecalculateCalibration(CheckRecal->isChecked());
        Calibration.ReCal = CheckRecal->isChecked();
    } catch (const std::exception& e) {
        // Without a reading the switch cannot stay on: box and setting agree.
        SetCheck(CheckRecal, false);
        Calibration.ReCal = false;
        MessageDlg(e.what(), mtError, {mbOK});
    }
    Display.RedrawRequested = true;
}

void TFormCalSettings::SetCheck(QCheckBox* box, bool checked) {
    // The former value is put back rather than false, so a call from within a larger update does
    // not lift the guard too early. SetEditText follows the same pattern.
    const bool updating = Updating;
    Updating = true;
    box->setChecked(checked);
    Updating = updating;
}

// ---- Simple model ---------------------------------------------------------------------------

void TFormCalSettings::Refuse(QWidget* edit) {
    // The beep comes for each refusal, but only the outermost call moves the focus. Without the
    // flag, two edits with unreadable text could pass the focus back and forth: each exit would
    // refuse and take the focus again.
    ErrorBeep();
    if (Refusing) return;
    Refusing = true;
    edit->setFocus();
    Refusing = false;
}

void TFormCalSettings::OnExit(QWidget* edit, void (TFormCalSettings::*change)()) {
    SetOnExit(edit, [this, change] {
        if (!Refusing) (this->*change)();
    });
}

// Turns the exception into a result, so that callers can still draw the model's trace after a
// failed recalculation and refuse the edit last.
bool TFormCalSettings::Recalculate() {
    try {
        RecalculateCalibration(CheckRecal->isChecked());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Common path of the OPEN, SHORT and LOAD edits. The factor converts the displayed unit to the
// base unit: 12.5 in a ps edit times 1e-12 is stored as 1.25e-11 s. Unreadable text leaves the
// target as it was, whereas a readable value stays stored even if the recalculation then fails.
void TFormCalSettings::SimpleEditChange(QLineEdit* edit, double factor, double& target, QLabel* lengthLabel,
                                        int32_t standard) {
    double value = 0;
    if (!TryStrToFloat(Text(edit), value)) {
        Refuse(edit);
        Display.RedrawRequested = true;
        return;
    }
    target = value * factor;
    if (lengthLabel) lengthLabel->setText(AnsiToQString(ReflectLengthText(target)));
    // The recalculation shows the corrected data again: the standard's trace goes over it.
    const bool recalculated = Recalculate();
    GenerateModelTrace(standard);
    if (!recalculated) Refuse(edit);
    Display.RedrawRequested = true;
}

void TFormCalSettings::EditOpenLChange() {
    SimpleEditChange(EditOpenL, 1e-12, Calibration.DelayOpen, LabelOpen, 1);
}
void TFormCalSettings::EditShortLChange() {
    SimpleEditChange(EditShortL, 1e-12, Calibration.DelayShort, LabelShort, 2);
}
void TFormCalSettings::EditLoadDelChange() {
    SimpleEditChange(EditLoadDel, 1e-12, Calibration.DelayLoad, LabelLoad, 3);
}
void TFormCalSettings::EditLoadRChange() {
    SimpleEditChange(EditLoadR, 1, Calibration.R_Load, nullptr, 3);
}
void TFormCalSettings::EditLoadCChange() {
    // Stored in farads: 40 in the edit becomes 4e-14. Resistance, capacitance and inductance pass
    // no label, since a length makes sense for a delay only.
    SimpleEditChange(EditLoadC, 1e-15, Calibration.C_Load, nullptr, 3);
}
void TFormCalSettings::EditLoadLChange() {
    SimpleEditChange(EditLoadL, 1e-9, Calibration.L_Load, nullptr, 3);
}

// The clicks on the simple page call for the trace without looking at CheckGen, whereas the
// handlers of the arbitrary model test the box before they call.
void TFormCalSettings::EditOpenLClick() {
    GenerateModelTrace(1);
}
void TFormCalSettings::EditShortLClick() {
    GenerateModelTrace(2);
}
void TFormCalSettings::EditLoadCClick() {
    GenerateModelTrace(3);
}

void TFormCalSettings::EditOpenLKeyPress(char& key) {
    FilterKey(this, key, 3);
}
void TFormCalSettings::EditThruTransKeyPress(char& key) {
    FilterKey(this, key, 2);
}

void TFormCalSettings::MWD(QObject* sender, bool& handled) {
    handled = true;
    WheelSimple(sender, false);
}

void TFormCalSettings::MWU(QObject* sender, bool& handled) {
    // Marked as handled before it is known whether the edit has a target, so the wheel does
    // nothing further on the thru factor edits either.
    handled = true;
    WheelSimple(sender, true);
}

void TFormCalSettings::MWDX(QObject* sender, bool& handled) {
    handled = true;
    WheelDelay(sender, false);
}

void TFormCalSettings::MWUX(QObject* sender, bool& handled) {
    handled = true;
    WheelDelay(sender, true);
}

// The wheel on the simple page: the step of the kit edits, 1 ps on the compatibility delay; the
// thru factor edits ignore it.
void TFormCalSettings::WheelSimple(QObject* sender, bool up) {
    auto* edit = qobject_cast<TWheelEdit*>(sender);
    struct TTarget {
        TWheelEdit* Edit;
        void (TFormCalSettings::*Change)();
    };
    const TTarget targets[] = {
        {EditOpenL, &TFormCalSettings::EditOpenLChange},
        {EditShortL, &TFormCalSettings::EditShortLChange},
        {EditLoadR, &TFormCalSettings::EditLoadRChange},
        {EditLoadC, &TFormCalSettings::EditLoadCChange},
        {EditLoadL, &TFormCalSettings::EditLoadLChange},
        {EditLoadDel, &TFormCalSettings::EditLoadDelChange},
        {EditThruDel, &TFormCalSettings::EditThruDelChange},
        {Edit3, &TFormCalSettings::Edit3Change},
    };
    // A sender that is not in the table falls through the loop without any effect. That covers the
    // thru factor edits and a failed cast.
    for (const TTarget& t : targets) {
        if (t.Edit != edit) continue;
        double value = 0;
        if (!TryStrToFloat(Text(edit), value)) {
            Refuse(edit);
            return;
        }
        const double step = edit == Edit3 ? 1.0 : Calibration.WheelStep;
        // The new text is written under the Updating guard, so the signal does not start the
        // handler; the explicit call below does it once. Without the guard one wheel step would
        // recalculate the calibration twice.
        SetEditText(edit, FloatToStr(WheelStepValue(value, step, up, 1e-6)));
        (this->*t.Change)();
        return;
    }
}

// The wheel on the delay edits of the arbitrary model.
void TFormCalSettings::WheelDelay(QObject* sender, bool up) {
    auto* edit = qobject_cast<TWheelEdit*>(sender);
    double value = 0;
    if (!edit || !TryStrToFloat(Text(edit), value)) {
        if (edit) Refuse(edit);
        return;
    }
    SetEditText(edit, FloatToStr(WheelStepValue(value, Calibration.WheelStep, up, 1e-10)));
    // The change handlers recalculate the calibration themselves, before they draw the model.
    if (edit == WT) WTChange();
    // The thru edit is in slot 5 and is handled above, so the loop covers just the reflect
    // standards and at most one of them matches.
    for (int32_t i = 1; i <= 3; ++i)
        if (edit == DelayEdits[static_cast<size_t>(i)]) WChange(i);
    Display.RedrawRequested = true;
}

void TFormCalSettings::SetEditText(QLineEdit* edit, const std::string& text) {
    const bool updating = Updating;
    Updating = true;
    edit->setText(AnsiToQString(text));
    Updating = updating;
}

// ---- Arbitrary model ------------------------------------------------------------------------

void TFormCalSettings::CChange(int32_t i) {
    // CompileStdModel receives only the number of the standard and the trace switch, so the new
    // kind has to be in Calibration before the call.
    Calibration.CalExtModelType[static_cast<size_t>(i)] =
        KindSelectors[static_cast<size_t>(i)]->currentIndex();
    try {
        CompileStdModel(i, CheckGen->isChecked());
    } catch (const ECalibrationError&) {
        ErrorBeep();
    }
    ShowModelErrors();
}

void TFormCalSettings::EChange(int32_t i) {
    // Stores the raw text without judging it. The compiled model stays the former one until EExit
    // or another compile call runs.
    Calibration.CalExtModelExpr[static_cast<size_t>(i)] = Text(ExprEdits[static_cast<size_t>(i)]);
}

void TFormCalSettings::EKeyPress(int32_t i, char& key) {
    if (key != '\r') return;
    EChange(i);
    EExit(i);
    // Enter has been dealt with by the compilation, so the key is cleared.
    key = 0;
}

// There are two kinds of failure. A faulty expression is reported through the model errors and
// shown in red, so the result is not tested here; a recalculation that throws sends the focus back
// to the edit. ShowModelErrors runs in both cases and also clears old messages.
void TFormCalSettings::EExit(int32_t i) {
    EChange(i);
    try {
        CompileStdModel(i, CheckGen->isChecked());
    } catch (const ECalibrationError&) {
        Refuse(ExprEdits[static_cast<size_t>(i)]);
    }
    ShowModelErrors();
}

void TFormCalSettings::WChange(int32_t i) {
    TWheelEdit* edit = DelayEdits[static_cast<size_t>(i)];
    double value = 0;
    if (TryStrToFloat(Text(edit), value)) {
        double& delay = Calibration.CalExtModelDelay[static_cast<size_t>(i)];
        // Edits are in ps and the state in seconds: 25 becomes 2.5e-11. The value is stored before
        // the recalculation, which has to work with the new delay.
        delay = value * 1e-12;
        LengthLabels[static_cast<size_t>(i)]->setText(AnsiToQString(ReflectLengthText(delay)));
        const bool recalculated = Recalculate();
        // The trace is drawn after the recalculation, which would otherwise cover it with the
        // corrected data, and before a refusal, so it appears even when there is nothing to
        // recalculate.
        if (CheckGen->isChecked()) GenerateStdModelTrace(i);
        if (!recalculated) Refuse(edit);
    } else {
        Refuse(edit);
    }
    Display.RedrawRequested = true;
}

void TFormCalSettings::TabEnter(int32_t i) {
    if (CheckGen->isChecked()) GenerateStdModelTrace(i);
}

void TFormCalSettings::ShowModelErrors() {
    // The texts come from the shared error record and not from a caught exception, so this can be
    // called at any time. Empty entries clear the labels of models that compile again.
    const TKitModelErrors& errors = KitModelErrors();
    for (int32_t i = 1; i <= 3; ++i) {
        ErrorLabels1[static_cast<size_t>(i)]->setText(AnsiToQString(errors.Std[static_cast<size_t>(i)].Text));
        ErrorLabels2[static_cast<size_t>(i)]->setText(
            AnsiToQString(errors.Std[static_cast<size_t>(i)].Message));
    }
    // The thru page shows the transmission's error, else the reflection's.
    const TModelError& thru = errors.Thru[0].Message.empty() ? errors.Thru[1] : errors.Thru[0];
    LErr15->setText(AnsiToQString(thru.Text));
    LErr25->setText(AnsiToQString(thru.Message));
}

// ---- The kit into the controls --------------------------------------------------------------

void TFormCalSettings::ShowKitValues() {
    const TCalibrationState& c = Calibration;
    // Guards the filling below, so that the connections testing the flag do not write half-updated
    // values back. It ends with a plain false rather than the former value, so do not call this
    // function inside another guarded block.
    Updating = true;
    const int32_t model = std::clamp(c.CalStandardModel, 0, 2);
    ComboSOLT->setCurrentIndex(ComboSOLTModel[static_cast<size_t>(model)]);
    // The reverse of SimpleEditChange: 1.25e-11 s divided by 1e-12 shows as 12.5. Each divisor
    // must equal the factor in the matching change handler, or a value would change merely by
    // being displayed and edited.
    EditOpenL->setText(AnsiToQString(FloatToStr(c.DelayOpen / 1e-12)));
    EditShortL->setText(AnsiToQString(FloatToStr(c.DelayShort / 1e-12)));
    EditLoadDel->setText(AnsiToQString(FloatToStr(c.DelayLoad / 1e-12)));
    EditLoadR->setText(AnsiToQString(FloatToStr(c.R_Load)));
    EditLoadC->setText(AnsiToQString(FloatToStr(c.C_Load / 1e-15)));
    EditLoadL->setText(AnsiToQString(FloatToStr(c.L_Load / 1e-9)));
    EditThruDel->setText(AnsiToQString(FloatToStr(c.CalDelThru / 1e-12)));
    EditThruTrans->setText(AnsiToQString(FloatToStr(c.CalTThru)));
    // Derived from the same CalTThru as the edit above; the dB value is a second view and has no
    // field of its own here.
    EditThruDB->setText(AnsiToQString(ThruFactorDbText(c.CalTThru)));
    for (int32_t i = 1; i <= 3; ++i) {
        const size_t k = static_cast<size_t>(i);
        KindSelectors[k]->setCurrentIndex(std::clamp(c.CalExtModelType[k], 0, 2));
        ExprEdits[k]->setText(AnsiToQString(c.CalExtModelExpr[k]));
        DelayEdits[k]->setText(AnsiToQString(FloatToStr(c.CalExtModelDelay[k] / 1e-12)));
    }
    ETT->setText(AnsiToQString(c.CalExtModelExpr[4]));
    ETR->setText(AnsiToQString(c.CalExtModelExpr[5]));
    WT->setText(AnsiToQString(FloatToStr(c.CalExtModelDelay[4] / 1e-12)));
    EVF->setText(AnsiToQString(FloatToStr(c.CVF)));
    EType->setText(AnsiToQString(c.CalStdType));
    ShowSimulationTexts();
    Updating = false;
    // Only the visibility of the pages is brought in line with the model. With false the call
    // returns before it would switch off the boxes or touch the measurement.
    ApplyModelControls(model, false);
    LComment->setText(AnsiToQString(c.CalStdComment));
    LName->setText(AnsiToQString(LastKitLabel + c.CalStdName));
    ShowLengthLabels();
}

// Works from the stored delays and not from the edits, so it stays right while an edit holds
// unreadable text. The reflect standards and the thru use different text functions.
void TFormCalSettings::ShowLengthLabels() {
    const TCalibrationState& c = Calibration;
    LabelOpen->setText(AnsiToQString(ReflectLengthText(c.DelayOpen)));
    LabelShort->setText(AnsiToQString(ReflectLengthText(c.DelayShort)));
    LabelLoad->setText(AnsiToQString(ReflectLengthText(c.DelayLoad)));
    for (int32_t i = 1; i <= 3; ++i)
        LengthLabels[static_cast<size_t>(i)]->setText(
            AnsiToQString(ReflectLengthText(c.CalExtModelDelay[static_cast<size_t>(i)])));
    LD5->setText(AnsiToQString(ThruLengthText(c.CalExtModelDelay[4])));
    LabelThru->setText(AnsiToQString(ThruLengthText(c.CalDelThru)));
}

void TFormCalSettings::ShowCompatibilityDelay() {
    // Written through SetEditText, since this also runs on each activation and must not count as
    // an edit that recalculates the calibration.
    SetEditText(Edit3, FloatToStr(Calibration.PortExtThruDelay / 1e-12));
    LabelTru->setText(AnsiToQString(ThruDelayLabelText()));
    SetEditText(EType, Calibration.CalStdType);
    SetEditText(EVF, FloatToStr(Calibration.CVF));
}

void TFormCalSettings::ShowKitPicture(const std::string& fileName) {
    QPixmap picture;
    if (fileName.empty() || !picture.load(QString::fromLocal8Bit(fileName.c_str()))) {
        Image->clear();
        // Forgetting the name keeps FormResize from trying the failed file again at each resize.
        // FormResize passes ImageFile itself, so fileName may be the same string and must not be
        // read after this.
        ImageFile.clear();
        return;
    }
    ImageFile = fileName;
    // Scaling to an empty size would give an empty pixmap, hence at least 1 by 1. The aspect ratio
    // is kept: a picture of 800 by 600 in a room of 400 by 400 becomes 400 by 300.
    const QSize room = Image->size().expandedTo(QSize(1, 1));
    Image->setPixmap(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Brings the whole window in line after the kit was replaced from outside its edits. The low loss
// and spline pages are built anew first, then the values, errors and picture follow. FormResize
// comes last, because the new comment needs wrapping and the picture has to fit the space left.
void TFormCalSettings::CalKitChanged() {
    ShowLLCStandards();
    ShowSplineModels();
    ShowKitValues();
    ShowModelErrors();
    ShowCompatibilityDelay();
    ShowKitPicture(ProgramFolder() + KitPictureInUse + ".jpg");
    FormResize();
}

}  // namespace quib
