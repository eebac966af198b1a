// calibration/gui/FormCalSettingsLLC.cpp
// The "Low Loss C" page: one page per low-loss capacitor standard of the kit, with its ESR
// expression, delay, nominal capacitance, recommended range and use switch; adding, naming,
// renaming and deleting standards.
#include "calibration/gui/FormCalSettings.h"

#include "calibration/CalKitModel.h"
#include "calibration/CalibrationView.h"
#include "calibration/KitCommands.h"
#include "calibration/LLCStandards.h"
#include "calibration/PortExtensions.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/gui/EditEvents.h"
#include "core/gui/WheelEdit.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quib {

namespace {

// The note every standard's information label ends with.
constexpr const char* LLCNote = "(C in series with the ESR)";

std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

// Standards are counted from 0 inside and from 1 on screen: k = 0 reads "Use standard #1".
std::string UseCaption(int32_t k) { return "Use standard #" + IntToStr(k + 1); }

// Without a calibration window there is nothing to refresh, and the call does nothing.
void RefreshCalibrationWindow() {
    if (TCalibrationView* view = CalibrationView()) view->RefreshCalibrationWindow();
}

}  // namespace

// Builds the frame of the page: the hint for an empty kit, the hidden naming area and the tabs,
// which AddLLCPage fills later. Ends with ShowLLCMenu, so that hint and menu already fit a kit
// without standards.
QWidget* TFormCalSettings::CreateLLCPage() {
    TabMainLLC = new QWidget;
    QVBoxLayout* page = new QVBoxLayout(TabMainLLC);
    L_LLC = new QLabel("Right-click to add low loss capacitor standard definitions.");
    L_LLC->setAlignment(Qt::AlignCenter);
    L_LLC->setFrameShape(QFrame::Panel);
    PageControl3 = new QTabWidget;
    NamingArea = new QWidget;
    QHBoxLayout* naming = new QHBoxLayout(NamingArea);
    Label28 = new QLabel("Assign unique name:");
    EName = new QLineEdit;
    BOK = new QPushButton("&Ok");
    BAbort = new QPushButton("&Abort");
    naming->addWidget(Label28);
    naming->addWidget(EName, 1);
    naming->addWidget(BOK);
    naming->addWidget(BAbort);
    NamingArea->hide();
    page->addWidget(L_LLC);
    page->addWidget(NamingArea);
    page->addWidget(PageControl3, 1);

    PopupLLC = new QMenu(this);
    AddLLCStandard1 = PopupLLC->addAction("add LLC standard");
    RenameStandard1 = PopupLLC->addAction("rename standard");
    DeleteStandard1 = PopupLLC->addAction("delete standard");
    connect(AddLLCStandard1, &QAction::triggered, this, [this] { addLLCstandard1Click(); });
    connect(RenameStandard1, &QAction::triggered, this, [this] { renamestandard1Click(); });
    connect(DeleteStandard1, &QAction::triggered, this, [this] { deletestandard1Click(); });
    // Three widgets share the menu so that it opens on the hint, the tabs and the empty area
    // alike; each sheet adds its own connection in AddLLCPage. The widget is captured because the
    // position is in its coordinates.
    for (QWidget* w : {TabMainLLC, static_cast<QWidget*>(PageControl3), static_cast<QWidget*>(L_LLC)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& p) {
            // While a name is typed the menu offers nothing.
            if (!NamingArea->isVisible()) PopupLLC->popup(w->mapToGlobal(p));
        });
    }
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BAbort, &QPushButton::clicked, this, [this] { BAbortClick(); });
    connect(EName, &QLineEdit::returnPressed, this, [this] { BOKClick(); });
    ShowLLCMenu();
    return TabMainLLC;
}

// Derives menu and hint from the number of pages: with none there is the hint and only adding, at
// MaxLLCStandards only renaming and deleting, in between all three. Has to run after every change
// of LLCPages.
void TFormCalSettings::ShowLLCMenu() {
    const size_t n = LLCPages.size();
    AddLLCStandard1->setVisible(n < static_cast<size_t>(MaxLLCStandards));
    RenameStandard1->setVisible(n > 0);
    DeleteStandard1->setVisible(n > 0);
    L_LLC->setVisible(n == 0);
}

// Controls look up their page each time, because deleting a standard moves the later ones down:
// after page 0 goes, page 2 is page 1, and a number fixed at creation would hit the wrong
// standard. A control without a page gives -1, which the handlers ignore.
int32_t TFormCalSettings::LLCPageOf(QObject* control) const {
    for (size_t k = 0; k < LLCPages.size(); ++k) {
        const TLLCPage& p = LLCPages[k];
        for (QObject* c : std::initializer_list<QObject*>{p.E4, p.W4, p.WLLC, p.Edit1, p.Edit2, p.CheckUse})
            if (c == control) return static_cast<int32_t>(k);
    }
    return -1;
}

// Appends one page with starting values; it stores nothing in the kit, and the caller has to
// provide the standard of the same number. Signals are connected after the controls got their
// first texts, so these cause no handling.
void TFormCalSettings::AddLLCPage() {
    const int32_t n = static_cast<int32_t>(LLCPages.size());
    TLLCPage p;
    p.Sheet = new QWidget;
    p.Sheet->setObjectName(AnsiToQString("LLC" + IntToStr(n + 1)));
    p.Sheet->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(p.Sheet, &QWidget::customContextMenuRequested, this, [this, sheet = p.Sheet](const QPoint& at) {
        if (!NamingArea->isVisible()) PopupLLC->popup(sheet->mapToGlobal(at));
    });
    QGridLayout* grid = new QGridLayout(p.Sheet);
    const auto label = [grid](const char* text, int row, int column, int span = 1) {
        QLabel* l = new QLabel(text);
        grid->addWidget(l, row, column, 1, span);
        return l;
    };
    label("ESR in Ohms, press CR to compile", 0, 0, 4);
    label("ESR =", 1, 0);
    p.E4 = new QLineEdit("0");
    grid->addWidget(p.E4, 1, 1, 1, 5);
    p.LErr14 = new QLabel;
    p.LErr24 = new QLabel;
    p.LErr14->setStyleSheet("color: red");
    p.LErr24->setStyleSheet("color: red");
    grid->addWidget(p.LErr14, 2, 0, 1, 6);
    grid->addWidget(p.LErr24, 3, 0, 1, 6);
    label("Delay =", 4, 0);
    p.W4 = new TWheelEdit("0");
    grid->addWidget(p.W4, 4, 1);
    label("ps", 4, 2);
    p.LD4 = new QLabel(AnsiToQString(ReflectLengthText(0)));
    grid->addWidget(p.LD4, 4, 3, 1, 3);
    label("C nom =", 5, 0);
    // The starting text grows with the page: the third page, n = 2, shows 300.
    p.WLLC = new TWheelEdit(AnsiToQString(IntToStr(100 * (n + 1))));
    grid->addWidget(p.WLLC, 5, 1);
    p.Label15 = new QLabel(AnsiToQString(std::string("pF    ") + LLCNote));
    grid->addWidget(p.Label15, 5, 2, 1, 4);
    label("Recommended Frequency Range:    from", 6, 0);
    p.Edit1 = new QLineEdit("1");
    grid->addWidget(p.Edit1, 6, 1);
    label("MHz", 6, 2);
    label("to", 6, 3);
    p.Edit2 = new QLineEdit("2");
    grid->addWidget(p.Edit2, 6, 4);
    label("MHz", 6, 5);
    p.CheckUse = new QCheckBox(AnsiToQString(UseCaption(n)));
    p.CheckUse->setChecked(true);
    grid->addWidget(p.CheckUse, 7, 0, 1, 3);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(5, 1);

    // The handlers keep the controls' own pointers. A reference to p would end with this method,
    // and one into LLCPages would break when the list grows or shrinks.
    QLineEdit* e4 = p.E4;
    TWheelEdit* w4 = p.W4;
    TWheelEdit* wllc = p.WLLC;
    QLineEdit* edit1 = p.Edit1;
    QLineEdit* edit2 = p.Edit2;
    QCheckBox* use = p.CheckUse;
    SetOnExit(e4, [this, e4] {
        // While Refusing is set, leaving the edit is not handled, so one refusal cannot set off
        // another.
        if (!Refusing) E4Exit(LLCPageOf(e4));
    });
    SetOnKeyPress(e4, [this, e4](char& key) { E4KeyPress(LLCPageOf(e4), key); });
    // Every change of text counts at once, but not those the program makes while Updating is set.
    connect(w4, &QLineEdit::textChanged, this, [this, w4] {
        if (!Updating) W4Change(LLCPageOf(w4));
    });
    SetOnExit(w4, [this, w4] {
        if (!Refusing) W4Change(LLCPageOf(w4));
    });
    SetOnKeyPress(w4, [this](char& key) { EditOpenLKeyPress(key); });
    w4->OnMouseWheelDown = [this, w4](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
        // Marks the turn of the wheel as used up.
        handled = true;
        W4MouseWheelDown(LLCPageOf(w4));
    };
    w4->OnMouseWheelUp = [this, w4](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
        handled = true;
        W4MouseWheelUp(LLCPageOf(w4));
    };
    connect(wllc, &QLineEdit::textChanged, this, [this, wllc] {
        if (!Updating) WLLCChange(LLCPageOf(wllc));
    });
    SetOnExit(wllc, [this, wllc] {
        if (!Refusing) WLLCChange(LLCPageOf(wllc));
    });
    SetOnKeyPress(wllc, [this](char& key) { EditOpenLKeyPress(key); });
    connect(edit1, &QLineEdit::textChanged, this, [this, edit1] {
        if (!Updating) Edit1Change(LLCPageOf(edit1));
    });
    connect(edit2, &QLineEdit::textChanged, this, [this, edit2] {
        if (!Updating) Edit2Change(LLCPageOf(edit2));
    });
    // The range follows the capacitance only: typing into it is refused.
    for (QLineEdit* e : {edit1, edit2}) {
        e->setReadOnly(true);
        SetOnKeyPress(e, [this](char& key) { Edit1KeyPress(key); });
    }
    // clicked and not toggled: ShowLLCStandards and addLLCstandard1Click set the box themselves,
    // and that must not count as the user's choice.
    connect(use, &QCheckBox::clicked, this, [this, use] { CheckUseClick(LLCPageOf(use)); });

    // The page must be in the list before ShowLLCMenu counts it and before any handler looks up
    // its controls.
    LLCPages.push_back(p);
    PageControl3->addTab(p.Sheet, AnsiToQString("LLC " + IntToStr(n + 1)));
    ShowLLCMenu();
    FormResize();
}

// The page of standard K shows the standard.
void TFormCalSettings::SetLLCRange(int32_t k) {
    if (k < 0 || static_cast<size_t>(k) >= LLCPages.size() || static_cast<size_t>(k) >= Calibration.LLCStandards.size())
        return;
    // Both lists were checked because they can differ for a moment: adding puts in the standard
    // before the page, deleting removes the page before the standard.
    const T_LLC_Pars& llc = Calibration.LLCStandards[static_cast<size_t>(k)];
    // Stored in Hz, shown in MHz: 2500000 appears as 2.5.
    SetEditText(LLCPages[static_cast<size_t>(k)].Edit1, FloatToStr(llc.FFrom / 1e6));
    SetEditText(LLCPages[static_cast<size_t>(k)].Edit2, FloatToStr(llc.FTo / 1e6));
}

// Rebuilds all pages from the kit, for instance after the list was replaced. Updating is set
// meanwhile, so filling the edits does not write back or recalculate; the earlier value is put
// back at the end, as the caller may have set it already.
void TFormCalSettings::ShowLLCStandards() {
    const bool updating = Updating;
    Updating = true;
    // Deleting a sheet takes its tab and all its controls along, so the list of pointers must be
    // emptied right after.
    for (TLLCPage& p : LLCPages) delete p.Sheet;
    LLCPages.clear();
    // A naming in progress may concern a standard that is gone, so it is closed.
    CloseNamingArea();
    const auto& list = Calibration.LLCStandards;
    // Standards beyond MaxLLCStandards get no page. The next loop runs over the pages, so it never
    // reaches past the list.
    for (size_t k = 0; k < list.size() && k < static_cast<size_t>(MaxLLCStandards); ++k) AddLLCPage();
    for (size_t k = 0; k < LLCPages.size(); ++k) {
        const T_LLC_Pars& llc = list[k];
        TLLCPage& p = LLCPages[k];
        PageControl3->setTabText(static_cast<int>(k), AnsiToQString(llc.Name));
        p.E4->setText(AnsiToQString(llc.ESR));
        // Capacitance and delay are stored in farads and seconds and shown in pF and ps: 1e-10 F
        // reads 100.
        p.WLLC->setText(AnsiToQString(FloatToStr(llc.CNom * 1e12)));
        p.W4->setText(AnsiToQString(FloatToStr(llc.Delay * 1e12)));
        p.LD4->setText(AnsiToQString(ReflectLengthText(llc.Delay)));
        p.Edit1->setText(AnsiToQString(FloatToStr(llc.FFrom / 1e6)));
        p.Edit2->setText(AnsiToQString(FloatToStr(llc.FTo / 1e6)));
        p.CheckUse->setChecked(llc.InUse);
        p.CheckUse->setText(AnsiToQString(UseCaption(static_cast<int32_t>(k))));
        p.Label15->setText(AnsiToQString(LLCInfoText(llc, LLCNote)));
        // With Updating set this only compiles: no trace is made and nothing is recalculated.
        if (!App.StartingUp) CompileLLCStandard(static_cast<int32_t>(k), false);
    }
    // The page left at FormDeactivate comes back to the front, unless the new kit has fewer pages
    // or none was open.
    if (ActiveLLCPage >= 0 && ActiveLLCPage < PageControl3->count()) PageControl3->setCurrentIndex(ActiveLLCPage);
    ShowLLCMenu();
    Updating = updating;
}

// Compiles the expression shown on page k and displays its errors. Returns false for a page that
// does not exist and for an expression that does not compile.
bool TFormCalSettings::CompileLLCStandard(int32_t k, bool regenerate) {
    if (k < 0 || static_cast<size_t>(k) >= LLCPages.size()) return false;
    TLLCPage& p = LLCPages[static_cast<size_t>(k)];
    // Emptied before the attempt, so a success leaves no old error standing.
    p.LErr14->clear();
    p.LErr24->clear();
    bool ok = false;
    try {
        // The qualifier is needed: without it the name would mean this method and not the function
        // of the kit model. While Updating is set both switches are off.
        ok = quib::CompileLLCStandard(k, Text(p.E4), regenerate && !Updating, !Updating);
    } catch (const ECalibrationError&) {
        ok = true;  // compiled; the recalculation after it had no reading
    }
    if (!ok) {
        const TModelError& error = KitModelErrors().LLC[static_cast<size_t>(k)];
        p.LErr14->setText(AnsiToQString(error.Text));
        p.LErr24->setText(AnsiToQString(error.Message));
    }
    Display.RedrawRequested = true;
    return ok;
}

void TFormCalSettings::E4Exit(int32_t k) {
    // LLCPageOf gives -1 for a control without a page.
    if (k < 0) return;
    CompileLLCStandard(k, CheckGen->isChecked());
    // The trace number is 260 plus the standard's number, so k = 2 gives 262. W4Change and
    // WLLCChange count the same way and must be kept in step.
    if (CheckGen->isChecked()) GenerateStdModelTrace(260 + k);
}

void TFormCalSettings::E4KeyPress(int32_t k, char& key) {
    if (key != '\r') return;
    key = 0;
    E4Exit(k);
}

// Takes over the delay typed on page k. Text that is no number is refused before anything is
// stored, so the old delay stays in force.
void TFormCalSettings::W4Change(int32_t k) {
    if (Updating || k < 0 || static_cast<size_t>(k) >= Calibration.LLCStandards.size()) return;
    TLLCPage& p = LLCPages[static_cast<size_t>(k)];
    double value = 0;
    if (!TryStrToFloat(Text(p.W4), value)) {
        Refuse(p.W4);
        return;
    }
    T_LLC_Pars& llc = Calibration.LLCStandards[static_cast<size_t>(k)];
    // Picoseconds to seconds: 12.5 becomes 1.25e-11.
    llc.Delay = value * 1e-12;
    p.LD4->setText(AnsiToQString(ReflectLengthText(llc.Delay)));
    if (CheckGen->isChecked()) GenerateStdModelTrace(260 + k);
    // The delay is already stored, and a failed recalculation does not take it back; the edit is
    // only marked as refused.
    if (!Recalculate()) Refuse(p.W4);
    Display.RedrawRequested = true;
}

// Steps the number in the edit and then has W4Change store it, so wheel and keyboard take the same
// path. W4MouseWheelUp differs only in the direction passed to WheelStepValue.
void TFormCalSettings::W4MouseWheelDown(int32_t k) {
    if (k < 0) return;
    TWheelEdit* edit = LLCPages[static_cast<size_t>(k)].W4;
    double value = 0;
    // Without a number in the edit there is nothing to step from.
    if (!TryStrToFloat(Text(edit), value)) return Refuse(edit);
    SetEditText(edit, FloatToStr(WheelStepValue(value, 1, false, 1e-10)));
    W4Change(k);
}

void TFormCalSettings::W4MouseWheelUp(int32_t k) {
    if (k < 0) return;
    TWheelEdit* edit = LLCPages[static_cast<size_t>(k)].W4;
    double value = 0;
    if (!TryStrToFloat(Text(edit), value)) return Refuse(edit);
    SetEditText(edit, FloatToStr(WheelStepValue(value, 1, true, 1e-10)));
    W4Change(k);
}

// Takes over the capacitance and lets the recommended range follow it. Unlike W4Change it does not
// call Recalculate itself.
void TFormCalSettings::WLLCChange(int32_t k) {
    if (Updating || k < 0 || static_cast<size_t>(k) >= Calibration.LLCStandards.size()) return;
    TLLCPage& p = LLCPages[static_cast<size_t>(k)];
    double value = 0;
    if (!TryStrToFloat(Text(p.WLLC), value)) {
        Refuse(p.WLLC);
        return;
    }
    T_LLC_Pars& llc = Calibration.LLCStandards[static_cast<size_t>(k)];
    llc.CNom = value * 1e-12;
    if (CheckGen->isChecked()) GenerateStdModelTrace(260 + k);
    // Needs the new CNom, so it follows the storing; SetLLCRange then brings the result into the
    // two range edits.
    SetLLCRecommendedRange(llc);
    SetLLCRange(k);
    Display.RedrawRequested = true;
}

// The edit is read-only, so its text changes only through the program. The value goes from MHz to
// Hz: 1.5 becomes 1500000.
void TFormCalSettings::Edit1Change(int32_t k) {
    if (Updating || k < 0 || static_cast<size_t>(k) >= Calibration.LLCStandards.size()) return;
    QLineEdit* edit = LLCPages[static_cast<size_t>(k)].Edit1;
    double value = 0;
    if (!TryStrToFloat(Text(edit), value)) return Refuse(edit);
    Calibration.LLCStandards[static_cast<size_t>(k)].FFrom = value * 1e6;
    Recalculate();
    Display.RedrawRequested = true;
}

void TFormCalSettings::Edit2Change(int32_t k) {
    if (Updating || k < 0 || static_cast<size_t>(k) >= Calibration.LLCStandards.size()) return;
    QLineEdit* edit = LLCPages[static_cast<size_t>(k)].Edit2;
    double value = 0;
    if (!TryStrToFloat(Text(edit), value)) return Refuse(edit);
    Calibration.LLCStandards[static_cast<size_t>(k)].FTo = value * 1e6;
    Recalculate();
    Display.RedrawRequested = true;
}

void TFormCalSettings::CheckUseClick(int32_t k) {
    if (Updating || k < 0 || static_cast<size_t>(k) >= Calibration.LLCStandards.size()) return;
    Calibration.LLCStandards[static_cast<size_t>(k)].InUse = LLCPages[static_cast<size_t>(k)].CheckUse->isChecked();
    // The calibration window offers the standards in use.
    RefreshCalibrationWindow();
}

// Adds the standard first and its page second, because range and compiling need both under the
// same number. Naming comes last and can still undo the whole step through BAbortClick.
void TFormCalSettings::addLLCstandard1Click() {
    auto& list = Calibration.LLCStandards;
    const int32_t n = static_cast<int32_t>(list.size());
    if (n >= MaxLLCStandards) return;
    list.resize(static_cast<size_t>(n));
    list.push_back(NewLLCStandard(n));
    const bool updating = Updating;
    // Keeps the new page's first values from being handled as input; the value before is put back
    // once the box is set.
    Updating = true;
    AddLLCPage();
    TLLCPage& p = LLCPages.back();
    p.CheckUse->setChecked(list.back().InUse);
    Updating = updating;
    SetLLCRange(n);
    CompileLLCStandard(n, false);
    // Naming works on the current tab, so the new page must be brought to the front before
    // OpenNamingArea.
    PageControl3->setCurrentIndex(n);
    RefreshCalibrationWindow();
    OpenNamingArea(true);
}

// Opens the edit for the current tab's name, for a new standard or a rename; forNewStandard
// decides what BAbortClick does later.
void TFormCalSettings::OpenNamingArea(bool forNewStandard) {
    if (PageControl3->currentIndex() < 0) return;
    NamingNewStandard = forNewStandard;
    for (QAction* a : {AddLLCStandard1, RenameStandard1, DeleteStandard1}) a->setVisible(false);
    // With the tabs hidden the user cannot change the current page, on which BOKClick and
    // BAbortClick rely.
    PageControl3->hide();
    NamingArea->show();
    EName->setText(PageControl3->tabText(PageControl3->currentIndex()));
    EName->setFocus();
    EName->selectAll();
}

// Brings tabs and menu back. NamingNewStandard is left as it is, because BAbortClick reads it only
// after this call.
void TFormCalSettings::CloseNamingArea() {
    NamingArea->hide();
    PageControl3->show();
    ShowLLCMenu();
}

void TFormCalSettings::renamestandard1Click() { OpenNamingArea(false); }

void TFormCalSettings::BOKClick() {
    const int32_t k = PageControl3->currentIndex();
    if (k < 0 || static_cast<size_t>(k) >= Calibration.LLCStandards.size()) return CloseNamingArea();
    const std::string name = Text(EName);
    // A refused name leaves the area open with the text in it, so the user can correct it or
    // abort.
    if (!LLCNameAvailable(name, k)) {
        SBar->showMessage("Name not available. Choose a different one!");
        return;
    }
    T_LLC_Pars& llc = Calibration.LLCStandards[static_cast<size_t>(k)];
    llc.Name = name;
    // The name is kept twice, in the standard and on the tab; OpenNamingArea reads it from the
    // tab, so both must change together.
    PageControl3->setTabText(k, AnsiToQString(name));
    LLCPages[static_cast<size_t>(k)].Label15->setText(AnsiToQString(std::string("pF    ") + LLCNote));
    CloseNamingArea();
    RefreshCalibrationWindow();
}

void TFormCalSettings::BAbortClick() {
    CloseNamingArea();
    // A standard added for the name it never got goes again; a rename changes nothing.
    if (NamingNewStandard) DeleteLLCStandard(PageControl3->currentIndex());
    NamingNewStandard = false;
}

void TFormCalSettings::deletestandard1Click() { DeleteLLCStandard(PageControl3->currentIndex()); }

// Removes page and standard of the same number. Both lists must lose the same entry, or later
// pages would show and change a neighbour's values.
void TFormCalSettings::DeleteLLCStandard(int32_t k) {
    if (k < 0 || static_cast<size_t>(k) >= LLCPages.size()) return;
    // Deleting the sheet also removes its tab, so tabs and LLCPages keep the same order.
    delete LLCPages[static_cast<size_t>(k)].Sheet;
    LLCPages.erase(LLCPages.begin() + k);
    DeleteLLCStandardAt(k);
    // Later standards move down by one: when the second of three goes, the third becomes number 2
    // and its switch reads "Use standard #2". The names on the tabs stay.
    for (size_t j = 0; j < LLCPages.size(); ++j) {
        LLCPages[j].Sheet->setObjectName(AnsiToQString("LLC" + IntToStr(int32_t(j) + 1)));
        LLCPages[j].CheckUse->setText(AnsiToQString(UseCaption(static_cast<int32_t>(j))));
    }
    SBar->showMessage(AnsiToQString(LLCDeletedText(k)));
    ShowLLCMenu();
    RefreshCalibrationWindow();
    Display.RedrawRequested = true;
}

// Remembers the open page for ShowLLCStandards. Without pages the number is -1, which is ignored
// there.
void TFormCalSettings::FormDeactivate() { ActiveLLCPage = PageControl3->currentIndex(); }

}  // namespace quib
