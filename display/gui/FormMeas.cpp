// display/gui/FormMeas.cpp
#include "display/gui/FormMeas.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/TraceLabels.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/gui/DisplayWindowsView.h"
#include "display/gui/FGrid.h"
#include "display/traces/TraceModel.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"
#include "platform/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace quib {

namespace {

// Not owned. It is null until SetDisplayWindowsView is called, so each use in this file tests it
// first and the settings can be changed with no view attached.
TDisplayWindowsView* View = nullptr;
// Owns the single window. It is filled only after the constructor has returned, so while the
// constructor runs FormShow, and through it View->UpdateLabels, FormMeasIfCreated still gives
// null.
std::unique_ptr<TFormMeas> Window;

// Number of entries loaded into each source list. The list position is what ComboTChange hands to
// ChangeTraceSource and what SourceItemOfCode must return, so the items must stay in
// SourceItemText order.
constexpr int32_t SourceItems = 87;
// Counted in char units of the converted std::string, not in the characters of the QString typed
// into the memo.
constexpr size_t MaxAnnotationLength = 255;

// Sets the Window role, which is painted only because the shapes have autoFillBackground switched
// on; without that the frame would keep showing its parent's colour.
void FillShape(QFrame* shape, TColor color) {
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, QColorOf(color));
    shape->setPalette(palette);
}

// WindowText is the palette role a QLabel draws its text with.
void SetTextColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColorOf(color));
    widget->setPalette(palette);
}

void RefreshLabels() {
    if (View) View->UpdateLabels();
}

// Made without a parent: adding it to a layout that is installed on a widget gives it its owner.
QFrame* NewShape() {
    auto* shape = new QFrame;
    shape->setFixedSize(40, 20);
    shape->setFrameShape(QFrame::Box);
    shape->setAutoFillBackground(true);
    return shape;
}

}  // namespace

void SetDisplayWindowsView(TDisplayWindowsView* view) { View = view; }
TDisplayWindowsView* DisplayWindowsView() { return View; }

TFormMeas* FormMeasWindow() {
    if (!Window) Window = std::make_unique<TFormMeas>();
    return Window.get();
}
// Lets a caller reach an open window without creating one; null before the first FormMeasWindow
// call and after DestroyFormMeas.
TFormMeas* FormMeasIfCreated() { return Window.get(); }
void DestroyFormMeas() { Window.reset(); }

// Builds both pages, connects the controls, then loads the values. Buttons and combos are
// connected through clicked and activated, which Qt emits for user actions only, so setChecked and
// setCurrentIndex in this file do not run the handlers. Code that selects a combo item must
// therefore call the handler itself.
TFormMeas::TFormMeas(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Display Settings"));
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);

    auto* traces = new QWidget;
    auto* grid = new QGridLayout(traces);
    GroupMisc = new QGroupBox(QStringLiteral("Miscellaneous"));
    auto* misc = new QGridLayout(GroupMisc);
    // Adds a caption, a colour shape and, if wanted, a "none" box in neighbouring columns, and
    // stores the new widgets in the members passed in. A null last argument, as for the text
    // colour, leaves out the box.
    auto shapeRow = [misc](int row, int column, const char* caption, QFrame*& shape, QCheckBox** none) {
        shape = NewShape();
        misc->addWidget(new QLabel(QString::fromLatin1(caption)), row, column);
        misc->addWidget(shape, row, column + 1);
        if (none) {
            *none = new QCheckBox(QStringLiteral("none"));
            misc->addWidget(*none, row, column + 2);
        }
    };
    shapeRow(0, 0, "XY-Grid Color", Shape5, &CheckGrid);
    shapeRow(1, 0, "Smith Grid Color", Shape7, &CheckSmith);
    shapeRow(2, 0, "RefLine Color", Shape6, &CheckRef);
    shapeRow(3, 0, "RefCircle Color", Shape2, &CheckCirc);
    ERCirc = new QLineEdit;
    InstallKeyFilter(ERCirc, 2);
    misc->addWidget(new QLabel(QStringLiteral("RefCircle R =")), 4, 0);
    misc->addWidget(ERCirc, 4, 1, 1, 2);
    shapeRow(0, 3, "Background", Shape8, &CheckBack);
    CheckFrame = new QCheckBox(QStringLiteral("extend background to full window"));
    misc->addWidget(CheckFrame, 1, 3, 1, 3);
    shapeRow(2, 3, "Text Color", Shape1, nullptr);
    ComboTraceWidth = new QComboBox;
    ComboGridwidth = new QComboBox;
    // Item 0 stands for width 1, so the handlers add 1 to the index and FormShow subtracts it
    // again.
    for (int w = 1; w <= 9; ++w) {
        ComboTraceWidth->addItem(QString::number(w));
        ComboGridwidth->addItem(QString::number(w));
    }
    misc->addWidget(new QLabel(QStringLiteral("Trace Line Width =")), 3, 3);
    misc->addWidget(ComboTraceWidth, 3, 4);
    misc->addWidget(new QLabel(QStringLiteral("Grid Line Width =")), 4, 3);
    misc->addWidget(ComboGridwidth, 4, 4);
    // A QFrame has no click signal; presses on the shapes reach MiscShapeMouseDown through
    // eventFilter instead.
    for (QFrame* shape : {Shape5, Shape7, Shape6, Shape2, Shape8, Shape1}) shape->installEventFilter(this);
    for (QCheckBox* none : {CheckGrid, CheckSmith, CheckRef, CheckCirc, CheckBack})
        connect(none, &QCheckBox::clicked, this, [this, none] { MiscNoneClick(none); });
    connect(CheckFrame, &QCheckBox::clicked, this, [this] { CheckFrameClick(); });
    // editingFinished comes on Return or when the field loses focus, so a half-typed number is not
    // parsed.
    connect(ERCirc, &QLineEdit::editingFinished, this, [this] { ERCircChange(); });
    connect(ComboTraceWidth, &QComboBox::activated, this, [this] { ComboTraceWidthChange(); });
    connect(ComboGridwidth, &QComboBox::activated, this, [this] { ComboGridwidthChange(); });
    grid->addWidget(GroupMisc, 0, 0, 1, 2);
    auto* enable = new QGroupBox(QStringLiteral("Enable Traces"));
    auto* enableRow = new QHBoxLayout(enable);
    auto* markers = new QGroupBox(QStringLiteral("Enable Trace Markers"));
    auto* markersRow = new QHBoxLayout(markers);
    // The per-trace arrays have seven slots and are used from 1; slot 0 stays null, so loops over
    // them must start at 1.
    for (int32_t n = 1; n <= 6; ++n) {
        CheckT[size_t(n)] = new QCheckBox(QStringLiteral("Trace %1").arg(n));
        enableRow->addWidget(CheckT[size_t(n)]);
        connect(CheckT[size_t(n)], &QCheckBox::clicked, this, [this, n] { CheckTClick(n); });
        CM[size_t(n)] = new QCheckBox(QString::number(n));
        markersRow->addWidget(CM[size_t(n)]);
        connect(CM[size_t(n)], &QCheckBox::clicked, this, [this, n] { CMClick(n); });
    }
    // Second names for the same boxes as CheckT[1] to CheckT[6], not further widgets.
    CheckT1 = CheckT[1];
    CheckT2 = CheckT[2];
    CheckT3 = CheckT[3];
    CheckT4 = CheckT[4];
    CheckT5 = CheckT[5];
    CheckT6 = CheckT[6];
    grid->addWidget(enable, 1, 0, 1, 2);
    grid->addWidget(markers, 2, 0, 1, 2);
    for (int32_t n = 1; n <= 6; ++n) {
        // Two columns, three rows: trace n = column + 2 row.
        auto* group = new QGroupBox(QStringLiteral("Trace %1").arg(n));
        GroupT[size_t(n)] = group;
        auto* g = new QGridLayout(group);
        ComboDB[size_t(n)] = new QComboBox(group);
        // The position in this list is the display type itself: FormShow selects it straight from
        // Traces.DisplayType, and ComboDBChange passes it on unchanged.
        for (std::string_view name : DisplayFormatLongNames) ComboDB[size_t(n)]->addItem(AnsiToQString(name));
        ComboT[size_t(n)] = new QComboBox(group);
        for (int32_t i = 0; i < SourceItems; ++i) ComboT[size_t(n)]->addItem(AnsiToQString(SourceItemText(i)));
        ColorShape[size_t(n)] = new QFrame(group);
        ColorShape[size_t(n)]->setFixedSize(105, 25);
        ColorShape[size_t(n)]->setAutoFillBackground(true);
        ColorShape[size_t(n)]->setFrameShape(QFrame::Box);
        ColorShape[size_t(n)]->installEventFilter(this);
        L[size_t(n)] = new QLabel(QStringLiteral("Trace %1").arg(n), group);
        L[size_t(n)]->installEventFilter(this);
        g->addWidget(ComboDB[size_t(n)], 0, 0, 1, 2);
        g->addWidget(ColorShape[size_t(n)], 1, 0);
        g->addWidget(ComboT[size_t(n)], 1, 1);
        g->addWidget(L[size_t(n)], 2, 0);
        // Rows 0 to 2 are taken by the groups above. Trace 1 goes to row 3, column 0, trace 4 to
        // row 4, column 1, and trace 6 to row 5, column 1.
        grid->addWidget(group, 3 + (n - 1) / 2, (n - 1) % 2);
        connect(ComboDB[size_t(n)], &QComboBox::activated, this, [this, n] { ComboDBChange(n); });
        connect(ComboT[size_t(n)], &QComboBox::activated, this, [this, n] { ComboTChange(n); });
    }
    PageControl->addTab(traces, QStringLiteral("Traces"));

    auto* annotations = new QWidget;
    auto* a = new QGridLayout(annotations);
    for (int32_t i = 0; i <= 6; ++i) {
        C[size_t(i)] = new QCheckBox(i == 0 ? QStringLiteral("Title") : QStringLiteral("Trace %1").arg(i));
        M[size_t(i)] = new QPlainTextEdit;
        M[size_t(i)]->setFixedHeight(40);
        a->addWidget(C[size_t(i)], i, 0);
        a->addWidget(M[size_t(i)], i, 1);
        // The annotation handlers get no index, because each call copies all seven boxes or all
        // seven memos back to the records.
        connect(C[size_t(i)], &QCheckBox::clicked, this, [this] { AnnotationCheckClick(); });
        connect(M[size_t(i)], &QPlainTextEdit::textChanged, this, [this] { AnnotationTextChange(); });
    }
    BPos = new QPushButton(QStringLiteral("Reset positions"));
    BReset = new QPushButton(QStringLiteral("Reset texts, fonts and positions"));
    Button1 = new QPushButton(QStringLiteral("all ON"));
    Button2 = new QPushButton(QStringLiteral("all OFF"));
    LDoc = new QLabel(QStringLiteral("Check checkboxes to enable annotation texts on main screen.\n"
                                     "Annotation texts can be positioned on the main screen by\n"
                                     "dragging them with the mouse."));
    a->addWidget(BPos, 7, 0);
    a->addWidget(BReset, 7, 1);
    a->addWidget(Button1, 8, 0);
    a->addWidget(Button2, 8, 1);
    a->addWidget(LDoc, 9, 0, 1, 2);
    connect(BPos, &QPushButton::clicked, this, [this] { BPosClick(); });
    connect(BReset, &QPushButton::clicked, this, [this] { BResetClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { AllAnnotations(true); });
    connect(Button2, &QPushButton::clicked, this, [this] { AllAnnotations(false); });
    PageControl->addTab(annotations, QStringLiteral("Annotations"));

    // The annotation controls once from the records; the trace controls at every show.
    Updating = true;
    // Updating has to be set here: setPlainText emits textChanged, and AnnotationTextChange would
    // then copy all seven memos back. Filling memo 0 would overwrite captions 1 to 6 with the text
    // of memos that are still empty.
    for (int32_t i = 0; i <= 6; ++i) {
        M[size_t(i)]->setPlainText(AnsiToQString(Display.Annotations[size_t(i)].Caption));
        C[size_t(i)]->setChecked(Display.Annotations[size_t(i)].Shown);
    }
    Updating = false;
    FormShow();
    setMinimumSize(sizeHint());
    // Only the left edge is taken back; the window opens at the system's height, and on the
    // desktop when the stored edge lies off it.
    if (WindowBoundsStored(Files.WindowBounds[wtFM])) {
        // moveLeft shifts the rectangle and keeps its size, so the width and height found by the
        // layout survive.
        QRect bounds = geometry();
        bounds.moveLeft(Files.WindowBounds[wtFM].Left);
        setGeometry(bounds);
    }
    // FormShow has already done this once, but before the stored left edge was applied, so the new
    // position has to be checked again.
    KeepOnScreen(this);
}

// ---- Source and format -----------------------------------------------------------------------

void TFormMeas::ComboTChange(int32_t n) {
    // The new source is read from the combo box, not passed in, so a caller selects the item in
    // ComboT[n] first and then calls this.
    if (n < 1 || n > 6) return;
    Display.RedrawRequested = true;
    const int32_t item = ComboT[size_t(n)]->currentIndex();
    // For items 33 to 38 the expression editor is committed before ChangeTraceSource runs, so the
    // order of these two calls matters.
    if (item >= 33 && item <= 38 && View) View->CommitExpressionEditor();
    const TSourceChange change = ChangeTraceSource(n, item);
    // The loop below goes through all six traces in rising order, so the last one of display type
    // 27 wins: if traces 2 and 5 both have it, LCRDataSpace ends as TraceType[5].
    SetTraceHint(n);
    // The LCR readout reads the source of the last trace shown as an LCR meter.
    for (int32_t k = 1; k <= 6; ++k)
        if (Traces.DisplayType[size_t(k)] == 27) Traces.LCRDataSpace = Traces.TraceType[size_t(k)];
    if (View) {
        View->ShowStatus(change.Status);
        View->UpdateLabels();
        if (change.OpenExpressionWindow) View->OpenExpressionEditor();
    }
    // hide() sends no close event, so the window position is not stored on this path as it is in
    // closeEvent.
    if (change.OpenExpressionWindow) hide();
    Display.RedrawRequested = true;
}

// Takes the format from the current item of ComboDB[n], so the item must be selected before the
// call. A new format also makes the view lay itself out again, which a new source does not.
void TFormMeas::ComboDBChange(int32_t n) {
    if (n < 1 || n > 6) return;
    ChangeTraceFormat(n, ComboDB[size_t(n)]->currentIndex());
    if (View) {
        View->UpdateLabels();
        View->FormResize();
        View->UpdateBandwidthStatus();
    }
    Display.RedrawRequested = true;
}

void TFormMeas::CheckTClick(int32_t n) {
    if (Updating || n < 1 || n > 6) return;
    const bool on = CheckT[size_t(n)]->isChecked();
    Traces.TraceEnabled[size_t(n)] = on;
    // Set here but not cleared when the trace is switched off. FormShow shows a trace's group when
    // either flag is set, so the group comes back at the next load.
    if (on) Traces.TraceCheckBoxShown[size_t(n)] = true;
    GroupT[size_t(n)]->setVisible(on);
    if (View) {
        View->TraceShownChanged(n);
        View->UpdateLabels();
    }
}

void TFormMeas::CMClick(int32_t n) {
    Traces.TraceMarkersEnabled[size_t(n)] = CM[size_t(n)]->isChecked();
    RefreshLabels();
}

// ---- Colours ---------------------------------------------------------------------------------

void TFormMeas::L6Click(int32_t n) { ColShapeMouseDown(n); }

// Reached from both the colour shape and, through L6Click, the trace label. Nothing is changed,
// and the grid options window stays open, if the dialog is cancelled.
void TFormMeas::ColShapeMouseDown(int32_t n) {
    if (n < 1 || n > 6) return;
    TColorDialog dialog;
    dialog.Color = Traces.TraceColor[size_t(n)];
    if (!dialog.Execute()) return;
    // The grid options window shows the trace colours too: it goes rather than show an old one.
    if (TFGrid* grid = FGridIfCreated()) grid->close();
    Traces.TraceColor[size_t(n)] = dialog.Color;
    FillShape(ColorShape[size_t(n)], dialog.Color);
    if (View) {
        View->RepaintMarkerSymbols();
        View->UpdateLabels();
    }
    ShowTraceColors();
}

// Copies the colours from Traces to the controls and never the other way, so it can be called
// whenever they may have changed elsewhere.
void TFormMeas::ShowTraceColors() {
    for (int32_t n = 1; n <= 6; ++n) {
        SetTextColor(L[size_t(n)], Traces.TraceColor[size_t(n)]);
        FillShape(ColorShape[size_t(n)], Traces.TraceColor[size_t(n)]);
    }
}

// Turns presses on frames and labels, by whichever mouse button, into colour choices. Returning
// true ends the event there; presses on other objects and other event types go on to QWidget.
bool TFormMeas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, event);
    for (int32_t n = 1; n <= 6; ++n) {
        if (watched == ColorShape[size_t(n)]) {
            ColShapeMouseDown(n);
            return true;
        }
        if (watched == L[size_t(n)]) {
            L6Click(n);
            return true;
        }
    }
    for (QFrame* shape : {Shape5, Shape7, Shape6, Shape2, Shape8, Shape1})
        if (watched == shape) {
            MiscShapeMouseDown(shape);
            return true;
        }
    return QWidget::eventFilter(watched, event);
}

// ---- Miscellaneous -----------------------------------------------------------------------------

namespace {

// The colour setting a shape of "Miscellaneous" edits.
TColor* MiscColor(const TFormMeas& f, const QFrame* shape) {
    // Returns a pointer into Display, so the caller can both read and change the setting.
    // ShowMiscSettings dereferences the result without a null test, so a shape added to its list
    // needs a branch here too.
    if (shape == f.Shape5) return &Display.GridColor;
    if (shape == f.Shape7) return &Display.SmithGridColor;
    if (shape == f.Shape6) return &Display.RefColor;
    if (shape == f.Shape2) return &Display.RefCircColor;
    if (shape == f.Shape8) return &Display.DiagramBackColor;
    if (shape == f.Shape1) return &Display.TextColor;
    return nullptr;
}

// Only sets a flag; nothing is drawn during the call.
void Redraw() { Display.RedrawRequested = true; }

}  // namespace

// One handler for all six shapes: the chosen colour is written through the pointer from MiscColor,
// then the branches below do what is particular to each shape. A cancelled dialog leaves
// everything as it was.
void TFormMeas::MiscShapeMouseDown(QFrame* shape) {
    TColor* color = MiscColor(*this, shape);
    if (!color) return;
    TColorDialog dialog;
    // A grid drawn in the background colour starts the choice from white.
    dialog.Color = *color == clBtnFace ? clWhite : *color;
    if (!dialog.Execute()) return;
    *color = dialog.Color;
    // Picking a colour ends "none". The reference line and circle also have to be switched on by
    // their own flags, because their colour does not say whether they are drawn.
    if (shape == Shape5) CheckGrid->setChecked(false);
    if (shape == Shape7) CheckSmith->setChecked(false);
    if (shape == Shape6) {
        CheckRef->setChecked(false);
        Display.RefLineThere = true;
    }
    if (shape == Shape2) {
        CheckCirc->setChecked(false);
        Display.RefCircleThere = true;
    }
    if (shape == Shape8) {
        CheckBack->setChecked(false);
        // The background is kept in two settings. MiscColor covers only DiagramBackColor, so
        // BackColor is set here to keep the two equal.
        Display.BackColor = dialog.Color;
        if (View) View->FormResize();
    }
    if (shape == Shape1) RefreshLabels();
    ShowMiscSettings();
    Redraw();
}

// "None" is stored in two ways. The reference line and circle have flags, so their colour survives
// being switched off and on. The grids and the background have no flag and take clBtnFace as their
// colour, which replaces the old one; unticking does not bring it back, and a new colour is picked
// with the shape.
void TFormMeas::MiscNoneClick(QCheckBox* box) {
    const bool none = box->isChecked();
    if (box == CheckRef) {
        Display.RefLineThere = !none;
    } else if (box == CheckCirc) {
        Display.RefCircleThere = !none;
    } else if (box == CheckBack) {
        if (none) Display.DiagramBackColor = Display.BackColor = clBtnFace;
        if (View) View->FormResize();
    } else if (none) {
        // The grid is drawn in the background colour.
        *(box == CheckGrid ? &Display.GridColor : &Display.SmithGridColor) = clBtnFace;
        box->setToolTip(QStringLiteral("Color will be set to background color!"));
    }
    ShowMiscSettings();
    Redraw();
}

void TFormMeas::CheckFrameClick() {
    Display.ExtendBackColor = CheckFrame->isChecked();
    if (View) View->FormResize();
    Redraw();
}

void TFormMeas::ERCircChange() {
    double value = 0;
    // Text that is not a number leaves RefCircR untouched; the field gets the focus back and a
    // beep sounds.
    if (TryStrToFloat(QStringToAnsi(ERCirc->text()), value)) {
        Display.RefCircR = value;
    } else {
        ERCirc->setFocus();
        ErrorBeep();
    }
    Redraw();
}

void TFormMeas::ComboTraceWidthChange() {
    // The first item, index 0, gives width 1, and the last, index 8, gives width 9.
    Display.TraceLineWidth = ComboTraceWidth->currentIndex() + 1;
    Redraw();
}

void TFormMeas::ComboGridwidthChange() {
    Display.GridLineWidth = ComboGridwidth->currentIndex() + 1;
    Redraw();
}

void TFormMeas::ShowMiscSettings() {
    for (QFrame* shape : {Shape5, Shape7, Shape6, Shape2, Shape8, Shape1}) FillShape(shape, *MiscColor(*this, shape));
}

// ---- Loading ---------------------------------------------------------------------------------

void TFormMeas::FormShow() {
    // Loads the trace and "Miscellaneous" controls from the global state. Qt does not call this by
    // itself, since the class overrides no showEvent: the constructor runs it once, and later
    // loads need an explicit call. The annotation memos are not reloaded here.
    KeepOnScreen(this);
    Updating = true;
    for (int32_t n = 1; n <= 6; ++n) {
        const bool box = Traces.TraceCheckBoxShown[size_t(n)] || Traces.TraceEnabled[size_t(n)];
        GroupT[size_t(n)]->setVisible(box);
        CheckT[size_t(n)]->setChecked(box);
        ComboDB[size_t(n)]->setCurrentIndex(Traces.DisplayType[size_t(n)]);
        // Translates the stored source code to its list position. A negative result means the list
        // has no such item, and the combo box then keeps its previous selection.
        const int32_t item = SourceItemOfCode(Traces.TraceType[size_t(n)]);
        if (item >= 0) ComboT[size_t(n)]->setCurrentIndex(item);
        CM[size_t(n)]->setChecked(Traces.TraceMarkersEnabled[size_t(n)]);
    }
    const TDisplayState& d = Display;
    // clBtnFace doubles as the mark for "none", so these three boxes are derived from the colours,
    // while the two reference boxes below come from their flags.
    CheckBack->setChecked(d.DiagramBackColor == clBtnFace);
    CheckGrid->setChecked(d.GridColor == clBtnFace);
    CheckSmith->setChecked(d.SmithGridColor == clBtnFace);
    CheckRef->setChecked(!d.RefLineThere);
    CheckCirc->setChecked(!d.RefCircleThere);
    CheckFrame->setChecked(d.ExtendBackColor);
    ERCirc->setText(AnsiToQString(FloatToStr(d.RefCircR)));
    // Keeps the index within the nine items: a stored width of 12 shows as 9 and a width of 0 as
    // 1. Only the display is limited; the stored width is not changed.
    ComboTraceWidth->setCurrentIndex(std::clamp(d.TraceLineWidth - 1, 0, 8));
    ComboGridwidth->setCurrentIndex(std::clamp(d.GridLineWidth - 1, 0, 8));
    ShowMiscSettings();
    Updating = false;
    ShowTraceColors();
    RefreshLabels();
}

void TFormMeas::ShowTracesPage() { PageControl->setCurrentIndex(0); }

// An index outside 0 to 6 still opens the page but moves the focus to no memo.
void TFormMeas::ShowAnnotationPage(int32_t i) {
    PageControl->setCurrentIndex(1);
    if (i >= 0 && i <= 6) M[size_t(i)]->setFocus();
}

// ---- Annotations -----------------------------------------------------------------------------

void TFormMeas::HideAnnotation(int32_t i) {
    // Changes the record and its check box together so that they agree; AnnotationCheckClick later
    // copies every box back and would otherwise show the label again.
    if (i < 0 || i > 6) return;
    Updating = true;
    Display.Annotations[size_t(i)].Shown = false;
    C[size_t(i)]->setChecked(false);
    Updating = false;
    RefreshLabels();
}

void TFormMeas::AnnotationCheckClick() {
    if (Updating) return;
    for (int32_t i = 0; i <= 6; ++i) Display.Annotations[size_t(i)].Shown = C[size_t(i)]->isChecked();
    RefreshLabels();
}

// Runs on each edit of any memo. Only the stored caption is cut: of 300 characters the label gets
// the first 255, while the memo still holds them all.
void TFormMeas::AnnotationTextChange() {
    if (Updating) return;
    // A label keeps at most 255 characters: a longer text is cut.
    for (int32_t i = 0; i <= 6; ++i)
        Display.Annotations[size_t(i)].Caption = QStringToAnsi(M[size_t(i)]->toPlainText()).substr(0, MaxAnnotationLength);
    RefreshLabels();
}

void TFormMeas::BPosClick() {
    for (int32_t i = 0; i <= 6; ++i) {
        Display.Annotations[size_t(i)].Left = 30;
        // Puts the labels one under another, 16 apart: the title at 30, trace 1 at 46, and so on
        // down to trace 6 at 126.
        Display.Annotations[size_t(i)].Top = 30 + 16 * i;
    }
    RefreshLabels();
}

void TFormMeas::BResetClick() {
    // Holds off AnnotationTextChange while the memos are refilled one by one; otherwise the first
    // new text would trigger a copy of all seven.
    Updating = true;
    for (int32_t i = 0; i <= 6; ++i) {
        Display.Annotations[size_t(i)].Left = 30;
        Display.Annotations[size_t(i)].Top = 30 + 16 * i;
    }
    TFontSetting plain;
    plain.Name = "MS Sans Serif";
    plain.Charset = 0;
    Display.AnnotationFont = plain;
    // Set after the trace font has been copied, so only the title font takes the diagram's text
    // colour and the trace font keeps the default of TFontSetting.
    plain.Color = Display.TextColor;
    Display.AnnotationTitleFont = plain;
    for (int32_t i = 0; i <= 6; ++i) {
        C[size_t(i)]->setChecked(false);
        Display.Annotations[size_t(i)].Shown = false;
        // Gives "Annotation Title" for 0 and, for example, "Annotation Trace3" for 3, with no
        // space before the number.
        const std::string text = i == 0 ? "Annotation Title" : "Annotation Trace" + IntToStr(i);
        M[size_t(i)]->setPlainText(AnsiToQString(text));
        // Stored directly because the memo's change handler is held off by Updating.
        Display.Annotations[size_t(i)].Caption = text;
    }
    Updating = false;
    RefreshLabels();
}

// Writes boxes and records in one pass and refreshes the labels once at the end, not once per
// annotation.
void TFormMeas::AllAnnotations(bool on) {
    Updating = true;
    for (int32_t i = 0; i <= 6; ++i) {
        C[size_t(i)]->setChecked(on);
        Display.Annotations[size_t(i)].Shown = on;
    }
    Updating = false;
    RefreshLabels();
}

// Escape goes through close(), so closeEvent still stores the window position.
void TFormMeas::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The constructor uses only the left edge of these bounds. Closing merely hides the window, as
// WA_DeleteOnClose is not set here, so FormMeasWindow returns the same object with its controls as
// they were.
void TFormMeas::closeEvent(QCloseEvent* event) {
    Files.WindowBounds[wtFM] = WindowBoundsOf(this);
    Display.RedrawRequested = true;
    QWidget::closeEvent(event);
}

// ActivationChange arrives both when the window gains and when it loses activation, hence the
// isActiveWindow test. Only the trace colours are refreshed here; the "Miscellaneous" shapes wait
// for the next FormShow or a change made in this window.
void TFormMeas::changeEvent(QEvent* event) {
    // Colours chosen elsewhere (grid options, scripts) show when the window comes to the front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) ShowTraceColors();
    QWidget::changeEvent(event);
}

}  // namespace quib
