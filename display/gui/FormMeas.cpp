// display/gui/FormMeas.cpp
#include "display/gui/FormMeas.h"

#include "core/NumberFormat.h"
#include "core/TraceLabels.h"
#include "core/gui/ScreenHelpers.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/gui/DisplayWindowsView.h"
#include "display/gui/FGrid.h"
#include "display/traces/TraceModel.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace quib {

namespace {

TDisplayWindowsView* View = nullptr;
std::unique_ptr<TFormMeas> Window;

constexpr int32_t SourceItems = 87;
constexpr size_t MaxAnnotationLength = 255;

void FillShape(QFrame* shape, TColor color) {
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, QColorOf(color));
    shape->setPalette(palette);
}

void SetTextColor(QWidget* widget, TColor color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColorOf(color));
    widget->setPalette(palette);
}

void RefreshLabels() {
    if (View) View->UpdateLabels();
}

}  // namespace

void SetDisplayWindowsView(TDisplayWindowsView* view) { View = view; }
TDisplayWindowsView* DisplayWindowsView() { return View; }

TFormMeas* FormMeasWindow() {
    if (!Window) Window = std::make_unique<TFormMeas>();
    return Window.get();
}
TFormMeas* FormMeasIfCreated() { return Window.get(); }
void DestroyFormMeas() { Window.reset(); }

TFormMeas::TFormMeas(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Display Settings"));
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);

    auto* traces = new QWidget;
    auto* grid = new QGridLayout(traces);
    auto* enable = new QGroupBox(QStringLiteral("Enable Traces"));
    auto* enableRow = new QHBoxLayout(enable);
    auto* markers = new QGroupBox(QStringLiteral("Enable Trace Markers"));
    auto* markersRow = new QHBoxLayout(markers);
    for (int32_t n = 1; n <= 6; ++n) {
        CheckT[size_t(n)] = new QCheckBox(QStringLiteral("Trace %1").arg(n));
        enableRow->addWidget(CheckT[size_t(n)]);
        connect(CheckT[size_t(n)], &QCheckBox::clicked, this, [this, n] { CheckTClick(n); });
        CM[size_t(n)] = new QCheckBox(QString::number(n));
        markersRow->addWidget(CM[size_t(n)]);
        connect(CM[size_t(n)], &QCheckBox::clicked, this, [this, n] { CMClick(n); });
    }
    grid->addWidget(enable, 0, 0, 1, 2);
    grid->addWidget(markers, 1, 0, 1, 2);
    for (int32_t n = 1; n <= 6; ++n) {
        // Two columns, three rows: trace n = column + 2 row.
        auto* group = new QGroupBox(QStringLiteral("Trace %1").arg(n));
        GroupT[size_t(n)] = group;
        auto* g = new QGridLayout(group);
        ComboDB[size_t(n)] = new QComboBox(group);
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
        grid->addWidget(group, 2 + (n - 1) / 2, (n - 1) % 2);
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
    for (int32_t i = 0; i <= 6; ++i) {
        M[size_t(i)]->setPlainText(AnsiToQString(Display.Annotations[size_t(i)].Caption));
        C[size_t(i)]->setChecked(Display.Annotations[size_t(i)].Shown);
    }
    Updating = false;
    FormShow();
    setMinimumSize(sizeHint());
}

// ---- Source and format -----------------------------------------------------------------------

void TFormMeas::ComboTChange(int32_t n) {
    if (n < 1 || n > 6) return;
    Display.RedrawRequested = true;
    const int32_t item = ComboT[size_t(n)]->currentIndex();
    if (item >= 33 && item <= 38 && View) View->CommitExpressionEditor();
    const TSourceChange change = ChangeTraceSource(n, item);
    SetTraceHint(n);
    // The LCR readout reads the source of the last trace shown as an LCR meter.
    for (int32_t k = 1; k <= 6; ++k)
        if (Traces.DisplayType[size_t(k)] == 27) Traces.LCRDataSpace = Traces.TraceType[size_t(k)];
    if (View) {
        View->ShowStatus(change.Status);
        View->UpdateLabels();
        if (change.OpenExpressionWindow) View->OpenExpressionEditor();
    }
    if (change.OpenExpressionWindow) hide();
    Display.RedrawRequested = true;
}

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

void TFormMeas::ShowTraceColors() {
    for (int32_t n = 1; n <= 6; ++n) {
        SetTextColor(L[size_t(n)], Traces.TraceColor[size_t(n)]);
        FillShape(ColorShape[size_t(n)], Traces.TraceColor[size_t(n)]);
    }
}

bool TFormMeas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        for (int32_t n = 1; n <= 6; ++n)
            if (watched == ColorShape[size_t(n)] || watched == L[size_t(n)]) {
                ColShapeMouseDown(n);
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

// ---- Loading ---------------------------------------------------------------------------------

void TFormMeas::FormShow() {
    KeepOnScreen(this);
    Updating = true;
    for (int32_t n = 1; n <= 6; ++n) {
        const bool box = Traces.TraceCheckBoxShown[size_t(n)] || Traces.TraceEnabled[size_t(n)];
        GroupT[size_t(n)]->setVisible(box);
        CheckT[size_t(n)]->setChecked(box);
        ComboDB[size_t(n)]->setCurrentIndex(Traces.DisplayType[size_t(n)]);
        const int32_t item = SourceItemOfCode(Traces.TraceType[size_t(n)]);
        if (item >= 0) ComboT[size_t(n)]->setCurrentIndex(item);
        CM[size_t(n)]->setChecked(Traces.TraceMarkersEnabled[size_t(n)]);
    }
    Updating = false;
    ShowTraceColors();
    RefreshLabels();
}

void TFormMeas::ShowTracesPage() { PageControl->setCurrentIndex(0); }

void TFormMeas::ShowAnnotationPage(int32_t i) {
    PageControl->setCurrentIndex(1);
    if (i >= 0 && i <= 6) M[size_t(i)]->setFocus();
}

// ---- Annotations -----------------------------------------------------------------------------

void TFormMeas::HideAnnotation(int32_t i) {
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
        Display.Annotations[size_t(i)].Top = 30 + 16 * i;
    }
    RefreshLabels();
}

void TFormMeas::BResetClick() {
    Updating = true;
    for (int32_t i = 0; i <= 6; ++i) {
        Display.Annotations[size_t(i)].Left = 30;
        Display.Annotations[size_t(i)].Top = 30 + 16 * i;
    }
    TFontSetting plain;
    plain.Name = "MS Sans Serif";
    Display.AnnotationFont = plain;
    plain.Color = Display.TextColor;
    Display.AnnotationTitleFont = plain;
    for (int32_t i = 0; i <= 6; ++i) {
        C[size_t(i)]->setChecked(false);
        Display.Annotations[size_t(i)].Shown = false;
        const std::string text = i == 0 ? "Annotation Title" : "Annotation Trace" + IntToStr(i);
        M[size_t(i)]->setPlainText(AnsiToQString(text));
        Display.Annotations[size_t(i)].Caption = text;
    }
    Updating = false;
    RefreshLabels();
}

void TFormMeas::AllAnnotations(bool on) {
    Updating = true;
    for (int32_t i = 0; i <= 6; ++i) {
        C[size_t(i)]->setChecked(on);
        Display.Annotations[size_t(i)].Shown = on;
    }
    Updating = false;
    RefreshLabels();
}

void TFormMeas::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormMeas::closeEvent(QCloseEvent* event) {
    Display.RedrawRequested = true;
    QWidget::closeEvent(event);
}

}  // namespace quib
