// tools/FFitEditing.cpp
// The Optimizer page's editing: "Clear", the row commands of the sub-expression and variable
// rows, the mouse wheel on values and steps, the splitter bar and the layout of the rows.
#include "tools/FFit.h"

#include "core/NumberFormat.h"
#include "core/gui/WheelEdit.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/ToolsState.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>

namespace quib {

namespace {

// Edits the Optimizer page through its fields: a row command copies the texts into a vector
// indexed by row number, changes the vector and writes it back only if the command reports True.
// The wheel handlers rewrite a single number, and a changed value is left to the timer by way of
// ValueWheelPending. The layout hangs on two positions, the bar B1 and the label LErr1:
// sub-expression rows must end above the first, variable rows above the second. FormResize
// therefore places the error labels and the bar before it calls ArrangeRows.
constexpr int EditHeight = 22;
constexpr int CaptionHeight = 16;
constexpr int ImageLeft = 486;

int Bottom(const QWidget* w) { return w->y() + w->height(); }

std::string TextOf(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }
void SetText(QLineEdit* edit, const std::string& text) { edit->setText(AnsiToQString(text)); }

}  // namespace

void TFFit::Clear1Click() {
    // The question comes first, even over a window that stays on top.
    const bool onTop = bool(windowFlags() & Qt::WindowStaysOnTopHint);
    if (onTop) {
        // Changing a window flag makes Qt hide the window, hence the show() after each change.
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
    }
    const int answer = MessageBox(
        "This command will delete all optimizer expressions and variables and preset the optimizer.\r\rDo you "
        "really want to clear the complete form?",
        "Clear Command", MB_OKCANCEL);
    // Restored before the answer is looked at, so that Cancel also leaves the window on top as it
    // was.
    if (onTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
    }
    if (answer != IDOK) return;
    SetText(EExpr, "1");
    for (size_t k = 1; k <= 20; ++k) {
        A[k]->clear();
        SetText(ES[k], "1");
    }
    for (size_t i = 1; i <= 10; ++i) {
        E[i]->clear();
        SetText(D[i], Format("%7.1e", {1.0}));
        SetText(EV[i], Format("%20.13e", {0.0}));
        C[i]->setChecked(false);
    }
    // setChecked does not emit clicked, so the click handler is called by hand.
    CFreq->setChecked(false);
    CFreqClick();
    SetText(Ef1, "0");
    SetText(Ef2, "1300");
    ClearImage1Click();
}

std::vector<TSubRow> TFFit::ReadSubRows() const {
    // One element more than there are rows: index 0 stays empty, and row k of the page is rows[k].
    std::vector<TSubRow> rows(21);
    for (size_t k = 1; k <= 20; ++k) rows[k] = {TextOf(A[k]), TextOf(ES[k])};
    return rows;
}

void TFFit::WriteSubRows(const std::vector<TSubRow>& rows) {
    for (size_t k = 1; k <= 20; ++k) {
        SetText(A[k], rows[k].Alias);
        SetText(ES[k], rows[k].Text);
    }
}

std::vector<TVarRow> TFFit::ReadVarRows() const {
    std::vector<TVarRow> rows(11);
    for (size_t i = 1; i <= 10; ++i) rows[i] = {TextOf(E[i]), TextOf(EV[i]), TextOf(D[i]), C[i]->isChecked()};
    return rows;
}

void TFFit::WriteVarRows(const std::vector<TVarRow>& rows) {
    for (size_t i = 1; i <= 10; ++i) {
        SetText(E[i], rows[i].Alias);
        SetText(EV[i], rows[i].Value);
        SetText(D[i], rows[i].Step);
        C[i]->setChecked(rows[i].Optimize);
    }
}

namespace {

// The result tells the caller whether to write the rows back to the fields. An unknown command
// gives False and so leaves the page alone.
template <class TRow>
bool RunRowCommand(std::vector<TRow>& rows, TRowBuffer<TRow>& buffer, int32_t command, int32_t row) {
    TRowCommands<TRow> c(rows);
    switch (command) {
        case 0: return c.Up(row);
        case 1: return c.Down(row);
        case 2: return c.Insert(row);
        case 3: return c.Delete(row);
        case 4: c.Cut(row, buffer); return false;  // the rows stay as they are
        case 5: return c.Paste(row, buffer);
        case 6: return c.Clear(row);
        default: return false;
    }
}

}  // namespace

void TFFit::up1Click() {
    std::vector<TSubRow> rows = ReadSubRows();
    if (TRowCommands<TSubRow>(rows).AllUp()) WriteSubRows(rows);
}

void TFFit::down1Click() {
    std::vector<TSubRow> rows = ReadSubRows();
    if (TRowCommands<TSubRow>(rows).AllDown()) WriteSubRows(rows);
}

// Sub-expression and variable rows have a buffer each, so a row cut from one group cannot be
// pasted into the other.
void TFFit::SubRowCommand(int32_t command, int32_t row) {
    std::vector<TSubRow> rows = ReadSubRows();
    if (RunRowCommand(rows, SubBuffer, command, row)) WriteSubRows(rows);
}

void TFFit::VarRowCommand(int32_t command, int32_t row) {
    std::vector<TVarRow> rows = ReadVarRows();
    if (RunRowCommand(rows, VarBuffer, command, row)) WriteVarRows(rows);
}

void TFFit::EV1MouseWheelDown(int32_t row) { ValueWheel(row, false); }
void TFFit::EV1MouseWheelUp(int32_t row) { ValueWheel(row, true); }
void TFFit::D1MouseWheelDown(int32_t row) { StepWheel(row, false); }
void TFFit::D1MouseWheelUp(int32_t row) { StepWheel(row, true); }

void TFFit::ValueWheel(int32_t row, bool up) {
    if (row < 1 || row > 10) return;
    // Has to run before DeltaSteps is read below.
    D1Change();
    TWheelEdit* field = EV[size_t(row)];
    double v = 0;
    if (!TryStrToFloat(TextOf(field), v)) {
        SetEditHighlight(field, true);
        return;
    }
    const double step = DeltaSteps[size_t(row)];
    // With the flag set the change handlers ignore the new text. A value of 2 with step 0.5
    // becomes 2.5 on a notch up and 1.5 on a notch down.
    FitUpdating = true;
    SetText(field, Format("%20.13e", {up ? v + step : v - step}));
    FitUpdating = false;
    // The timer recalculates within 100 ms: a spun wheel does not evaluate at every notch.
    ValueWheelPending = true;
}

void TFFit::StepWheel(int32_t row, bool up) {
    if (row < 1 || row > 10) return;
    TWheelEdit* field = D[size_t(row)];
    double v = 0;
    if (!TryStrToFloat(TextOf(field), v)) {
        SetEditHighlight(field, true);
        return;
    }
    // FitUpdating is not raised here, unlike in ValueWheel, so the step's change handler sees the
    // new text. A step of 0.5 goes to 5 upwards and 0.05 downwards; digits beyond the format's
    // precision are lost at the first notch.
    SetText(field, Format("%7.1e", {up ? v * 10 : v * 0.1}));
}

void TFFit::B1MouseDown(int y) {
    Dragging = true;
    DragStartMouse = y;
    DragStartTop = B1->y();
}

// Measured from the start of the drag, not from the last move: a bar grabbed at 305 with its top
// at 300 goes to 340 when the mouse is at 345. Movement cut off by the limits thus does not shift
// the bar against the mouse later.
void TFFit::B1MouseMove(int y) {
    if (Dragging) MoveSplitter(DragStartTop + (y - DragStartMouse));
}

void TFFit::B1MouseUp() { Dragging = false; }

void TFFit::MoveSplitter(int top) {
    // The bar stops 10 pixels below the last sub-expression row and 5 below the expression field.
    // The upper stop is applied last and wins should the two conflict.
    top = std::min(top, Bottom(A[20]) + 10);
    top = std::max(top, Bottom(EExpr) + 5);
    // The window grows and shrinks with the bar, so the variable rows keep their room.
    const int newHeight = height() - B1->y() + top;
    // The new height needs the bar's old position and must be computed before this move: height
    // 700 with the bar going from 300 to 340 gives 740.
    B1->move(0, top);
    Tools.OptSplitter = top;
    // Lowered before the resize, because Qt would not shrink the window below its minimum height.
    // The min() means it is never raised here.
    setMinimumHeight(std::min(minimumHeight(), newHeight));
    resize(width(), newHeight);
    ArrangeRows();
}

void TFFit::ArrangeRows() {
    const int split = B1->y();
    for (size_t k = 20; k >= 1; --k) {
        // Rows the bar has reached are hidden, not moved, and their fields keep their texts.
        const bool shown = Bottom(A[k]) < split;
        for (QWidget* w : {static_cast<QWidget*>(S[k]), static_cast<QWidget*>(A[k]), static_cast<QWidget*>(SEq[k]),
                           static_cast<QWidget*>(ES[k])})
            w->setVisible(shown);
    }
    // isHidden reports the flag just set on the row itself; isVisible would also be False while
    // the page or the window is not showing.
    for (QLabel* caption : SubCaptions) caption->setVisible(!A[1]->isHidden());

    const int captionTop = Bottom(B1) + 8;
    const int columns[5] = {8, 64, 154, 320, 398};
    for (size_t c = 0; c < VarCaptions.size(); ++c) VarCaptions[c]->move(columns[c], captionTop);
    LBusy->move(ImageLeft - 50, captionTop);
    const int firstRow = captionTop + CaptionHeight + 4;
    for (size_t i = 1; i <= 10; ++i) {
        // Rows are 26 pixels apart: with the bar's bottom at 300 the captions are at 308, row 1 at
        // 328 and row 3 at 380. Row 3 ends at 402 and is shown only if LErr1 starts below that.
        const int top = firstRow + int(i - 1) * (EditHeight + 4);
        E[i]->setGeometry(50, top, 86, EditHeight);
        XEq[i]->move(140, top + 5);
        EV[i]->setGeometry(150, top, 162, EditHeight);
        D[i]->setGeometry(316, top, 74, EditHeight);
        Lx[i]->move(8, top + 5);
        C[i]->setGeometry(396, top + 3, 84, 18);
        const bool shown = top + EditHeight < LErr1->y();
        for (QWidget* w : {static_cast<QWidget*>(Lx[i]), static_cast<QWidget*>(E[i]), static_cast<QWidget*>(XEq[i]),
                           static_cast<QWidget*>(EV[i]), static_cast<QWidget*>(D[i]), static_cast<QWidget*>(C[i])})
            w->setVisible(shown);
    }
    for (QLabel* caption : VarCaptions) caption->setVisible(!EV[1]->isHidden());
    // When the bar has come down to the error labels they are hidden, so they do not show through
    // or above it.
    const bool errorsShown = LErr1->y() > Bottom(B1);
    LErr1->setVisible(errorsShown);
    LErr2->setVisible(errorsShown);
    const int right = std::max(TabOpt->width() - 8, ImageLeft + 20);
    Image->setGeometry(ImageLeft, captionTop, right - ImageLeft, std::max(Bottom(LErr2) - captionTop, 10));
    ImageLabel->setGeometry(ImageLeft, firstRow, right - ImageLeft, std::max(Bottom(LErr2) - firstRow, 10));
}

void TFFit::FormResize() {
    const int pw = TabOpt->width(), ph = TabOpt->height();
    // A page without a size yet would give negative widths and positions below.
    if (pw <= 0 || ph <= 0) return;
    // Built from the bottom up, since LErr1 is placed from LErr2: a page height of 600 puts them
    // at 578 and 556.
    LErr2->setGeometry(8, ph - 6 - CaptionHeight, pw - 16, CaptionHeight);
    LErr1->setGeometry(8, LErr2->y() - 6 - CaptionHeight, pw - 16, CaptionHeight);
    EExpr->setGeometry(8, EExpr->y(), pw - 16, EditHeight);
    for (size_t k = 1; k <= 20; ++k) ES[k]->setGeometry(ES[k]->x(), ES[k]->y(), std::max(pw - 8 - ES[k]->x(), 20), EditHeight);
    QLabel* caption = SubCaptions[2];
    caption->resize(std::max(pw - 8 - caption->x(), 40), caption->height());
    B1->setGeometry(0, B1->y(), pw, B1->height());
    // The part of the window's height outside the page. With 80 of it and the bar's bottom at 340
    // the minimum becomes 426, which keeps the bar in view. During a drag MoveSplitter looks after
    // the minimum itself.
    const int frame = height() - ph;
    if (!Dragging) setMinimumHeight(std::max(frame + Bottom(B1) + 6, 0));
    ArrangeRows();

    // The Distance page: the expression with equal margins, the list below the messages.
    const int dw = TabNorm->width(), dh = TabNorm->height();
    if (dw > 0 && dh > 0) {
        EDist->setGeometry(EDist->x(), EDist->y(), std::max(dw - 2 * EDist->x(), 20), EditHeight);
        const int listTop = Bottom(LDErr2) + 4;
        LDist->setGeometry(0, listTop, dw, std::max(dh - listTop, 10));
    }
}

}  // namespace quib
