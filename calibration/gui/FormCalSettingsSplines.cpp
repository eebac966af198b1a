// calibration/gui/FormCalSettingsSplines.cpp
// The "Splines Definitions" page: one page per spline model of the kit (alias, mode, order,
// point count, end derivatives and up to 20 support points), adding and deleting splines, the
// exchange with the model-fitting tool's spline, and the models a loader hands over.
#include "calibration/gui/FormCalSettings.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalKitModel.h"
#include "calibration/SplineAliases.h"
#include "core/NumberFormat.h"
#include "core/Splines.h"
#include "core/gui/EditEvents.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/ToolsState.h"
#include "tools/FitViews.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quib {

namespace {

// The count box offers 2 to 20 points, and each page creates all twenty rows once and hides those
// not in use.
constexpr int32_t MaxEditorPoints = 20;
constexpr int Left0 = 2, Left1 = 178, Left2 = 354, RowPitch = 30, FirstRowTop = 165;

std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

// A model the editor can show as it is: its points, order and mode fit the editor's choices.
bool Representable(const TSPL& s) {
    // The editor's boxes offer only the values 2 and 3 for order and mode, and 2 to 20 points. The
    // array sizes are tested as well because ShowSplineModels reads Count entries from both
    // without a further check.
    return s.Count >= 2 && s.Count <= MaxEditorPoints && (s.Order == 2 || s.Order == 3) && (s.Mode == 2 || s.Mode == 3) &&
           s.Points1.size() >= size_t(s.Count) && s.Points2.size() >= size_t(s.Count);
}

}  // namespace

// Reads a number from a field and multiplies it by factor. The field is highlighted while its text
// is not a number, and value then keeps what it had, so a caller can pass a model field directly
// and lose nothing on a typing error.
bool ReadEditNumber(QLineEdit* edit, double& value, double factor) {
    double x = 0;
    const bool ok = TryStrToFloat(QStringToAnsi(edit->text()), x);
    SetEditHighlight(edit, !ok);
    if (ok) value = x * factor;
    return ok;
}

QWidget* TFormCalSettings::CreateSplinesPage() {
    TabSplines = new QWidget;
    QVBoxLayout* page = new QVBoxLayout(TabSplines);
    PageSplines = new QTabWidget;
    page->addWidget(PageSplines);
    // The menu is filled once; ShowSplineMenu later hides the entries that need an existing
    // spline.
    PopupSplines = new QMenu(this);
    AddSpline1 = PopupSplines->addAction("add spline");
    CopyFromOptimizer1 = PopupSplines->addAction("fill in data from optimizer spline");
    CopyToOptimizer1 = PopupSplines->addAction("copy model to optimizer spline");
    DeleteSpline1 = PopupSplines->addAction("delete last spline");
    connect(AddSpline1, &QAction::triggered, this, [this] { add_spClick(); });
    connect(CopyFromOptimizer1, &QAction::triggered, this, [this] { cp_spClick(); });
    connect(CopyToOptimizer1, &QAction::triggered, this, [this] { bcp_spClick(); });
    connect(DeleteSpline1, &QAction::triggered, this, [this] { del_spClick(); });
    // Both the page and the tab widget offer the menu, so it can be reached while there is no
    // spline page yet. The signal gives a point relative to the widget that sent it, hence the
    // mapping through that same widget.
    for (QWidget* w : {TabSplines, static_cast<QWidget*>(PageSplines)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { PopupSplines->popup(w->mapToGlobal(p)); });
    }
    ShowSplineMenu();
    return TabSplines;
}

// Must run after each change in the number of panels. Without a spline only "add spline" stays in
// the menu.
void TFormCalSettings::ShowSplineMenu() {
    const bool any = !SplinePanels.empty();
    for (QAction* a : {CopyFromOptimizer1, CopyToOptimizer1, DeleteSpline1}) a->setVisible(any);
}

// Climbs from the control through its parents until a panel's sheet is met. The fields lie several
// levels below the sheet, inside the scroll area, so testing the direct parent would not be
// enough. Returns -1 when the control belongs to no panel.
int32_t TFormCalSettings::SplinePanelOf(QObject* control) const {
    // The last match: the panel whose page holds the control.
    int32_t found = -1;
    for (size_t n = 0; n < SplinePanels.size(); ++n) {
        for (QObject* p = control; p; p = p->parent())
            if (p == SplinePanels[n].Sheet) found = static_cast<int32_t>(n);
    }
    return found;
}

// Creates the controls of one page with default values and then builds the spline from them. The
// panel must already be in SplinePanels, its sheet must hold a scroll area, and the table needs an
// entry at the same index; otherwise nothing is built. The model at that index is overwritten by
// the defaults.
void TFormCalSettings::BuildSplinePanel(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= SplinePanels.size()) return;
    TSplinePanel& p = SplinePanels[static_cast<size_t>(index)];
    // The previous state is restored at the end instead of plain false, because ShowSplineModels
    // calls this with Updating already set and goes on filling fields afterwards.
    const bool updating = Updating;
    Updating = true;
    PageSplines->setTabText(PageSplines->indexOf(p.Sheet), AnsiToQString("Spline" + IntToStr(index)));
    QWidget* content = new QWidget;
    const auto label = [content](const std::string& text, int left, int top) {
        QLabel* l = new QLabel(AnsiToQString(text), content);
        l->move(left, top);
        return l;
    };
    // The text is set before the signal is connected, so creating a field does not start a build.
    // Later changes of the text and the Enter key both lead to BuildSplineFromPanel.
    const auto edit = [this, content](int left, int top, int width, const std::string& text) {
        QLineEdit* e = new QLineEdit(AnsiToQString(text), content);
        e->setGeometry(left, top, width, 24);
        connect(e, &QLineEdit::textChanged, this, [this, e] { SplineControlChange(e); });
        SetOnKeyPress(e, [this, e](char& key) { SplineEditKeyPress(e, key); });
        return e;
    };
    const auto combo = [this, content](int left, int top, int width, const QStringList& items, int selected) {
        QComboBox* c = new QComboBox(content);
        c->addItems(items);
        c->setCurrentIndex(selected);
        c->setGeometry(left, top, width, 24);
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { SplineControlChange(c); });
        return c;
    };
    label("Alias Name for Spline" + IntToStr(index), Left0, 5);
    p.AliasEdit = edit(Left1, 2, 180, "");
    label("Complex Splines Mode", Left0, 35);
    // Entry index plus 2 is the model's Mode, so the preselected entry 1 gives Mode 3. OrderCombo
    // follows the same rule.
    p.ModeCombo = combo(Left1, 32, 180, {"Complex (Real + Imag)", "Complex (Mag + Phase)"}, 1);
    label("Spline Polynomials", Left0, 65);
    p.OrderCombo = combo(Left1, 62, 95, {"Order = 2", "Order = 3"}, 1);
    label("Number of Grid Points =", 322, 65);
    QStringList counts;
    for (int n = 2; n <= MaxEditorPoints; ++n) counts << QString::number(n);
    // Entry 3 of a list that starts at 2 preselects five points.
    p.CountCombo = combo(466, 62, 48, counts, 3);
    label("Derivative(s) first point", Left0, 105);
    p.Yp0 = edit(Left1, 102, 160, "0");
    p.Zp0 = edit(Left2, 102, 160, "0");
    label("Grid Frequency [MHz]", Left0, 140);
    label("y-values", Left1, 140);
    label("z-values", Left2, 140);
    for (int r = 0; r < MaxEditorPoints; ++r) {
        const int top = FirstRowTop + RowPitch * r;
        // The default frequencies are 1, 2, 3 and so on in MHz, so a new page has a rising grid
        // with all values 0.
        p.Grid[static_cast<size_t>(r)] = edit(Left0, top, 160, IntToStr(r + 1));
        p.Y[static_cast<size_t>(r)] = edit(Left1, top, 160, "0");
        p.Z[static_cast<size_t>(r)] = edit(Left2, top, 160, "0");
    }
    // Room for all twenty rows: 165 + 30 * 20 = 765, which makes the content 805 high.
    // BuildSplineFromPanel moves the last row up to the points in use, but the scrolled area keeps
    // this size.
    const int lastTop = FirstRowTop + RowPitch * MaxEditorPoints;
    p.LastLabel = label("Derivative(s) last point", Left0, lastTop + 3);
    p.Ypn = edit(Left1, lastTop, 160, "0");
    p.Zpn = edit(Left2, lastTop, 160, "0");
    content->setMinimumSize(Left2 + 170, lastTop + 40);
    QScrollArea* scroll = p.Sheet->findChild<QScrollArea*>();
    scroll->setWidget(content);
    Updating = updating;
    // Called directly, since the change handlers do nothing while Updating is set.
    // BuildSplineFromPanel itself does not look at that flag.
    BuildSplineFromPanel(p, index);
}

// Compares the aliases as typed on all pages, then registers this one for the spline at index.
// False means the alias was refused, and the caller must not build the model under it.
bool TFormCalSettings::CheckSplineAlias(const std::string& alias, int32_t index) {
    std::vector<std::string> aliases;
    // While ShowSplineModels builds its pages one by one, the later panels have no fields yet;
    // they count as having an empty alias.
    for (const TSplinePanel& p : SplinePanels) aliases.push_back(p.AliasEdit ? Text(p.AliasEdit) : std::string());
    if (!SplineAliasesDistinct(aliases)) {
        SBar->showMessage(AliasClashText);
        return false;
    }
    if (!IsAliasIdentifier(alias)) return false;
    return SetKitSplineAlias(index, alias);
}

// Transfers one page to its model, tests the spline and recompiles the standards. The steps run in
// a fixed order: alias, layout, order and mode, end derivatives, points. The first field that
// cannot be read ends the method, so there is no evaluation, no recompilation and no redraw until
// it is corrected.
void TFormCalSettings::BuildSplineFromPanel(TSplinePanel& p, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= Core.SplineTable.size() || !p.AliasEdit) return;
    TSPL& model = Core.SplineTable[static_cast<size_t>(index)].Model;
    const int tab = PageSplines->indexOf(p.Sheet);
    const std::string alias = Text(p.AliasEdit);
    // With a refused alias the model is left as it was, and the tab shows the neutral name instead
    // of the refused one.
    if (!CheckSplineAlias(alias, index)) {
        SetEditHighlight(p.AliasEdit, true);
        PageSplines->setTabText(tab, AnsiToQString("Spline" + IntToStr(index)));
        return;
    }
    SetEditHighlight(p.AliasEdit, false);
    PageSplines->setTabText(tab, AnsiToQString(alias.empty() ? "Spline" + IntToStr(index) : alias));
    model.Alias = alias;

    const int32_t count = p.CountCombo->currentIndex() + 2;
    // Starts at the third row because two points are the minimum, so the first two rows are never
    // hidden.
    for (int r = 2; r < MaxEditorPoints; ++r) {
        const bool visible = r < count;
        for (QLineEdit* e : {p.Grid[size_t(r)], p.Y[size_t(r)], p.Z[size_t(r)]}) e->setVisible(visible);
    }
    const int32_t order = p.OrderCombo->currentIndex() + 2;
    // Places the end derivatives just below the last visible row: with five points 165 + 30 * 5 +
    // 10 = 325.
    const int lastTop = FirstRowTop + RowPitch * count + 10;
    p.LastLabel->move(Left0, lastTop + 3);
    p.Ypn->move(Left1, lastTop);
    p.Zpn->move(Left2, lastTop);
    // The derivatives at the last point are used for order 3 only. For order 2 they are hidden and
    // below not read, so a bad text in a hidden field cannot block the build.
    for (QWidget* w : {static_cast<QWidget*>(p.LastLabel), static_cast<QWidget*>(p.Ypn), static_cast<QWidget*>(p.Zpn)})
        w->setVisible(order == 3);
    model.Order = order;
    model.Mode = p.ModeCombo->currentIndex() + 2;

    if (!ReadEditNumber(p.Yp0, model.Start1, 1) || !ReadEditNumber(p.Zp0, model.Start2, 1)) return;
    if (order == 3 && (!ReadEditNumber(p.Ypn, model.End1, 1) || !ReadEditNumber(p.Zpn, model.End2, 1))) return;
    model.Count = count;
    // All four arrays must have Count entries before the loop below writes the points by index.
    model.Points1.resize(static_cast<size_t>(count));
    model.Points2.resize(static_cast<size_t>(count));
    model.Coeffs1.resize(static_cast<size_t>(count));
    model.Coeffs2.resize(static_cast<size_t>(count));
    model.Changed = 1;
    for (size_t r = 0; r < static_cast<size_t>(count); ++r) {
        double x = 0, y = 0, z = 0;
        // The grid is typed in MHz and stored in Hz: 100 becomes 1e8. Both point lists get the
        // same x, one with the y-value and one with the z-value.
        if (!ReadEditNumber(p.Grid[r], x, 1e6) || !ReadEditNumber(p.Y[r], y, 1) || !ReadEditNumber(p.Z[r], z, 1))
            return;
        model.Points1[r] = {x, y};
        model.Points2[r] = {x, z};
    }
    TComplex value;
    // The evaluation at 0 serves as the test whether the spline can be built; the value itself is
    // not used.
    if (EvalComplexSpline(value, model, 0)) {
        SBar->showMessage("Spline built successfully");
        const bool generate = CheckGen->isChecked();
        try {
            // Expressions of the standards can name a spline by its alias, so the three standard
            // models and both thru models are compiled again after each successful build.
            for (int32_t i = 1; i <= 3; ++i) CompileStdModel(i, generate);
            CompileThruModel(0, generate);
            CompileThruModel(1, generate);
        } catch (const ECalibrationError&) {
            // Compiled; the recalculation after it had no reading.
        }
        ShowModelErrors();
    } else {
        SBar->showMessage("Spline building error");
    }
    Display.RedrawRequested = true;
}

// Common handler for the text fields and boxes. Code that fills several fields sets Updating
// first, otherwise each single change would build a half-filled page.
void TFormCalSettings::SplineControlChange(QObject* sender) {
    if (Updating) return;
    const int32_t n = SplinePanelOf(sender);
    if (n >= 0) BuildSplineFromPanel(SplinePanels[static_cast<size_t>(n)], n);
}

// Enter rebuilds the spline even when no text has changed. The key is set to 0 to mark it as used;
// other keys pass through untouched.
void TFormCalSettings::SplineEditKeyPress(QObject* sender, char& key) {
    if (key != '\r' || Updating) return;
    key = 0;
    const int32_t n = SplinePanelOf(sender);
    if (n >= 0) BuildSplineFromPanel(SplinePanels[static_cast<size_t>(n)], n);
}

// Table entry, panel and tab are appended together, so the same index addresses all three. With
// three splines present the new one gets index 3.
void TFormCalSettings::add_spClick() {
    TSplines& table = Core.SplineTable;
    if (table.size() >= static_cast<size_t>(MaxKitSplines)) {
        SBar->showMessage("Cannot add, maximum number of splines reached.");
        return;
    }
    const int32_t n = static_cast<int32_t>(table.size());
    // The entry must exist before BuildSplinePanel runs, because the build at its end ignores an
    // index beyond the table.
    table.push_back({});
    TSplinePanel p;
    p.Sheet = new QWidget;
    p.Sheet->setProperty("Tag", n);
    QVBoxLayout* layout = new QVBoxLayout(p.Sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // BuildSplinePanel finds this scroll area through the sheet and puts the fields into it.
    layout->addWidget(new QScrollArea);
    SplinePanels.push_back(p);
    PageSplines->addTab(p.Sheet, AnsiToQString("Spline " + IntToStr(n)));
    PageSplines->setCurrentWidget(p.Sheet);
    BuildSplinePanel(n);
    ShowSplineMenu();
}

// Only the last spline can be deleted, so the indices of the others, and the aliases registered
// under them, stay valid.
void TFormCalSettings::del_spClick() {
    SBar->clearMessage();
    TSplines& table = Core.SplineTable;
    if (SplinePanels.empty() || table.empty()) return;
    const int32_t last = static_cast<int32_t>(table.size()) - 1;
    // Deleting the sheet also removes its tab and all fields on it; the panel's pointers are
    // invalid from here, so the panel is dropped at once.
    delete SplinePanels.back().Sheet;
    SplinePanels.pop_back();
    // Its alias goes with it; an expression that names it reads 0 from now on.
    SetKitSplineAlias(last, "");
    table.pop_back();
    if (PageSplines->count() > 0) PageSplines->setCurrentIndex(PageSplines->count() - 1);
    ShowSplineMenu();
    Display.RedrawRequested = true;
}

// Rebuilds all pages from the table in three passes: create the sheets, fill the fields, build the
// models. Existing panels are discarded, so pointers or references to them do not survive this
// call.
void TFormCalSettings::ShowSplineModels() {
    // The loaders' models become the kit's; the pages then show the kit's splines.
    try {
        InstallPendingSplineModels();
    } catch (const ECalibrationError&) {
        // Installed; the recalculation after it had no reading.
    }
    const bool updating = Updating;
    Updating = true;
    for (TSplinePanel& p : SplinePanels) delete p.Sheet;
    SplinePanels.clear();
    TSplines& table = Core.SplineTable;
    // A new panel builds its default spline: the models are kept aside meanwhile.
    const TSplines saved = table;
    // All panels are appended before any is filled. The second loop holds a reference into
    // SplinePanels, which a later push_back could invalidate.
    for (size_t n = 0; n < table.size(); ++n) {
        TSplinePanel p;
        p.Sheet = new QWidget;
        p.Sheet->setProperty("Tag", int(n));
        QVBoxLayout* layout = new QVBoxLayout(p.Sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QScrollArea);
        SplinePanels.push_back(p);
        PageSplines->addTab(p.Sheet, AnsiToQString("Spline " + IntToStr(int32_t(n))));
    }
    for (size_t n = 0; n < table.size(); ++n) {
        BuildSplinePanel(static_cast<int32_t>(n));
        TSplinePanel& p = SplinePanels[n];
        const TSPL& model = saved[n].Model;
        p.AliasEdit->setText(AnsiToQString(model.Alias));
        if (!Representable(model)) {
            // BuildSplinePanel has just replaced the model by the default spline and offered an
            // empty alias, so both are put back here. The page is disabled, so typing cannot start
            // a build that would overwrite the model.
            table[n].Model = model;
            SetKitSplineAlias(static_cast<int32_t>(n), model.Alias);
            // Shown as far as the editor can, and kept as it came: rebuilt from the editor it
            // would lose its points beyond the twentieth.
            p.Sheet->findChild<QScrollArea*>()->widget()->setEnabled(false);
            p.Sheet->setToolTip(AnsiToQString("This spline has " + IntToStr(model.Count) +
                                              " points; the editor shows splines of 2 to 20 points."));
            PageSplines->setTabText(static_cast<int>(n),
                                    AnsiToQString(model.Alias.empty() ? "Spline" + IntToStr(int32_t(n)) : model.Alias));
            continue;
        }
        // The reverse of the reading rule: order 3 selects entry 1, and five points select entry
        // 3.
        p.OrderCombo->setCurrentIndex(model.Order - 2);
        p.ModeCombo->setCurrentIndex(model.Mode - 2);
        p.CountCombo->setCurrentIndex(model.Count - 2);
        p.Yp0->setText(AnsiToQString(FloatToStr(model.Start1)));
        p.Zp0->setText(AnsiToQString(FloatToStr(model.Start2)));
        p.Ypn->setText(AnsiToQString(FloatToStr(model.End1)));
        p.Zpn->setText(AnsiToQString(FloatToStr(model.End2)));
        for (size_t r = 0; r < static_cast<size_t>(model.Count); ++r) {
            // Stored in Hz, shown in MHz: 2.5e9 appears as 2500.
            p.Grid[r]->setText(AnsiToQString(FloatToStr(model.Points1[r].X * 1e-6)));
            p.Y[r]->setText(AnsiToQString(FloatToStr(model.Points1[r].Y)));
            p.Z[r]->setText(AnsiToQString(FloatToStr(model.Points2[r].Y)));
        }
    }
    Updating = updating;
    // Runs only after every page has its final alias, so the clash test sees the complete set.
    // Models the editor cannot show are skipped, since building them from the page would cut them.
    for (size_t n = 0; n < SplinePanels.size(); ++n)
        if (Representable(table[n].Model)) BuildSplineFromPanel(SplinePanels[n], static_cast<int32_t>(n));
    if (PageSplines->count() > 0) PageSplines->setCurrentIndex(PageSplines->count() - 1);
    ShowSplineMenu();
}

// Fills the current page from the optimizer spline and builds it once at the end. The tab index
// serves as the panel index, as tabs and panels are kept in the same order.
void TFormCalSettings::cp_spClick() {
    SBar->clearMessage();
    const int32_t n = PageSplines->currentIndex();
    if (SplinePanels.empty() || n < 0 || static_cast<size_t>(n) >= SplinePanels.size()) return;
    TSplinePanel& p = SplinePanels[static_cast<size_t>(n)];
    const TToolsState& t = Tools;
    if (t.OptSMode <= 1) {
        SBar->showMessage("Error: Optimizer Spline must be complex valued! Change Mode.");
        return;
    }
    // Fewer than two points are raised to 2 and more than twenty cut to 20: of 25 points the first
    // 20 are taken.
    const int32_t count = std::clamp(static_cast<int32_t>(t.OptSF.size()), 2, MaxEditorPoints);
    Updating = true;
    p.ModeCombo->setCurrentIndex(std::clamp(t.OptSMode - 2, 0, 1));
    p.CountCombo->setCurrentIndex(count - 2);
    p.OrderCombo->setCurrentIndex(std::clamp(t.OptSplineOrder - 2, 0, 1));
    p.Yp0->setText(AnsiToQString(FloatToStr(t.OptYP0)));
    p.Zp0->setText(AnsiToQString(FloatToStr(t.OptZP0)));
    if (t.OptSplineOrder == 3) {
        p.Ypn->setText(AnsiToQString(FloatToStr(t.OptYPn)));
        p.Zpn->setText(AnsiToQString(FloatToStr(t.OptZPn)));
    }
    // The three arrays may differ in length; rows beyond the shortest keep their former text.
    for (size_t r = 0; r < static_cast<size_t>(count) && r < t.OptSF.size() && r < t.OptSY.size() && r < t.OptSZ.size();
         ++r) {
        p.Grid[r]->setText(AnsiToQString(FloatToStr(t.OptSF[r] * 1e-6)));
        p.Y[r]->setText(AnsiToQString(FloatToStr(t.OptSY[r])));
        p.Z[r]->setText(AnsiToQString(FloatToStr(t.OptSZ[r])));
    }
    Updating = false;
    BuildSplineFromPanel(p, n);
}

// The reverse of cp_spClick. It reads the fields of the page and not the stored model, so it
// copies what is on screen.
void TFormCalSettings::bcp_spClick() {
    SBar->clearMessage();
    const int32_t n = PageSplines->currentIndex();
    if (SplinePanels.empty() || n < 0 || static_cast<size_t>(n) >= SplinePanels.size()) return;
    const TSplinePanel& p = SplinePanels[static_cast<size_t>(n)];
    TToolsState& t = Tools;
    const bool updating = Updating;
    Updating = true;
    // A lambda, so that an unreadable field ends only the copying; the flag is still restored and
    // the fit window still told.
    const auto copy = [&] {
        t.OptSMode = p.ModeCombo->currentIndex() + 2;
        const size_t count = static_cast<size_t>(p.CountCombo->currentIndex() + 2);
        // Sized before reading, because ReadEditNumber writes directly into the elements. After an
        // unreadable field the remaining points stay 0.
        t.OptSF.assign(count, 0);
        t.OptSY.assign(count, 0);
        t.OptSZ.assign(count, 0);
        t.OptSplineOrder = p.OrderCombo->currentIndex() + 2;
        if (!ReadEditNumber(p.Yp0, t.OptYP0, 1) || !ReadEditNumber(p.Zp0, t.OptZP0, 1)) return;
        if (t.OptSplineOrder == 3 && (!ReadEditNumber(p.Ypn, t.OptYPn, 1) || !ReadEditNumber(p.Zpn, t.OptZPn, 1)))
            return;
        for (size_t r = 0; r < count; ++r)
            if (!ReadEditNumber(p.Grid[r], t.OptSF[r], 1e6) || !ReadEditNumber(p.Y[r], t.OptSY[r], 1) ||
                !ReadEditNumber(p.Z[r], t.OptSZ[r], 1))
                return;
    };
    copy();
    Updating = updating;
    if (TFitWindowView* view = FitWindowView()) view->SplinePageChanged();
}

}  // namespace quib
