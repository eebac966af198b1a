// scripting/FParser.cpp
#include "scripting/FParser.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "core/TraceLabels.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "instrument/InstrumentStartup.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "scripting/ExpressionViews.h"
#include "scripting/parser/CustomParser.h"
#include "state/ScriptingState.h"
#include "state/TraceState.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace quib {

namespace {

constexpr int RowHeight = 24;
constexpr int Margin = 5;
constexpr int SubLabelWidth = 50;
constexpr int SubAliasWidth = 70;
constexpr int ErrorHeight = 34;  // the two error labels below the formula

bool IsEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TFParser::TFParser(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Enter Expression"));

    auto* captionLabel = new QLabel(QStringLiteral("Caption:"), this);
    captionLabel->adjustSize();
    captionLabel->move(Margin, Margin + 3);
    ECaption = new QLineEdit(this);
    ECaption->setGeometry(captionLabel->geometry().right() + 3, Margin, 90, 22);
    BOK = new QPushButton(QStringLiteral("ok"), this);
    BOK->setGeometry(ECaption->geometry().right() + 12, Margin, 50, 24);
    BSave = new QPushButton(QStringLiteral("Save"), this);
    BSave->setGeometry(BOK->geometry().right() + 6, Margin, 50, 24);
    BLoad = new QPushButton(QStringLiteral("Load"), this);
    BLoad->setGeometry(BSave->geometry().right() + 6, Margin, 50, 24);
    setMinimumWidth(std::max(ECaption->geometry().right() + 1 + 22, BLoad->geometry().right() + 1 + Margin));

    EExpr = new QPlainTextEdit(this);
    EExpr->installEventFilter(this);
    EExpr->setContextMenuPolicy(Qt::CustomContextMenu);
    LErr1 = new QLabel(this);
    LErr2 = new QLabel(this);

    PSub = new QWidget(this);
    PopupSub = new QMenu(this);
    PopupSub->addAction(QStringLiteral("insert"), this, [this] { InsertClick(); });
    PopupSub->addAction(QStringLiteral("delete"), this, [this] { DeleteClick(); });
    PopupSub->addAction(QStringLiteral("cut..."), this, [this] { CutClick(); });
    PopupSub->addAction(QStringLiteral("...paste"), this, [this] { PasteClick(); });
    PopupSub->addAction(QStringLiteral("...swap"), this, [this] { SwapClick(); });
    PopupSub->addSeparator();
    PopupSub->addAction(QStringLiteral("clear THIS expression and subexpressions"), this, [this] { ClearThisClick(); });
    PopupSub->addAction(QStringLiteral("clear ALL expressions and subexpressions"), this, [this] { ClearAllClick(); });
    for (int k = 1; k <= 10; ++k) {
        S[k] = new QLabel(QString::fromLatin1(k < 10 ? "Sub%1 =" : "Sub%1=").arg(k), PSub);
        S[k]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(S[k], &QWidget::customContextMenuRequested, this, [this, k](const QPoint& at) {
            PopupRow = k;
            PopupSub->popup(S[k]->mapToGlobal(at));
        });
        ESA[k] = new QLineEdit(PSub);
        ESub[k] = new QLineEdit(PSub);
        connect(ESub[k], &QLineEdit::returnPressed, this, [this] { ESubEnter(); });
    }

    Panel = new QWidget(this);
    const char* dataNames[14] = {"S21", "S11", "S12", "S22", "Mem1", "Mem2", "Mem3", "Mem4",
                                 "Mem5", "Mem6", "Mem7", "Mem8", "Mem9", "Mem10"};
    std::array<QLineEdit*, 14> dataEdits{};
    std::array<QLabel*, 14> dataLabels{};
    // Each column as wide as the longest name needs.
    int nameWidth = 0;
    for (int i = 0; i < 14; ++i) {
        dataLabels[size_t(i)] = new QLabel(QString::fromLatin1(dataNames[i]), Panel);
        dataLabels[size_t(i)]->adjustSize();
        nameWidth = std::max(nameWidth, dataLabels[size_t(i)]->width());
    }
    for (int i = 0; i < 14; ++i) {
        dataEdits[size_t(i)] = new QLineEdit(Panel);
        const int column = i % 7, row = i / 7;
        const int left = Margin + column * (nameWidth + 2 + 52 + 4);
        dataLabels[size_t(i)]->setGeometry(left, Margin + row * RowHeight + 3, nameWidth, dataLabels[size_t(i)]->height());
        dataEdits[size_t(i)]->setGeometry(left + nameWidth + 2, Margin + row * RowHeight, 52, 22);
    }
    // The panel stretches across the window: the window is at least as wide as its seven columns.
    setMinimumWidth(std::max(minimumWidth(), dataEdits[6]->geometry().right() + 1 + Margin));
    A1 = dataEdits[0];
    A2 = dataEdits[1];
    A1B = dataEdits[2];
    A2B = dataEdits[3];
    for (int n = 3; n <= 12; ++n) A[size_t(n)] = dataEdits[size_t(n + 1)];
    AliasEdits = {A1, A2, A1B, A2B, A[3], A[4], A[5], A[6]};
    for (int k = 1; k <= 10; ++k) AliasEdits[size_t(SubAliasEntry(k))] = ESA[k];
    for (int n = 7; n <= 12; ++n) AliasEdits[size_t(n + 11)] = A[size_t(n)];
    for (QLineEdit* edit : AliasEdits) {
        connect(edit, &QLineEdit::textChanged, this, [this] { AliasChange(); });
        connect(edit, &QLineEdit::returnPressed, this, [this] { AliasEnter(); });
    }

    PopupExpr = new QMenu(this);
    for (int32_t i = 0; i < int32_t(ExpressionTemplates.size()); ++i)
        PopupExpr->addAction(AnsiToQString(ExpressionTemplates[size_t(i)].Item), this, [this, i] { TemplateClick(i); });
    connect(EExpr, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupExpr->popup(EExpr->mapToGlobal(at)); });

    connect(ECaption, &QLineEdit::textChanged, this, [this] { ECaptionChange(); });
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
    connect(BLoad, &QPushButton::clicked, this, [this] { BLoadClick(); });

    const TWindowBounds& b = Scripting.FParserBounds;
    if (b.Left >= 0)
        setGeometry(b.Left, b.Top, std::max(b.Width, minimumWidth()), std::max(b.Height, 200));
    else
        resize(std::max(660, minimumWidth()), 470);
    FParser = this;
}

TFParser::~TFParser() {
    if (FParser == this) FParser = nullptr;
}

// ---- Controls and editor ------------------------------------------------------------------------

void TFParser::ReadFields() {
    TExpressionSet& f = Editor.Fields;
    f.Formula = QStringToAnsi(EExpr->toPlainText());
    f.Caption = QStringToAnsi(ECaption->text());
    for (size_t m = 0; m < AliasEdits.size(); ++m) f.Aliases[m] = QStringToAnsi(AliasEdits[m]->text());
    for (int k = 1; k <= 10; ++k) f.SubExpressions[size_t(k - 1)] = QStringToAnsi(ESub[k]->text());
}

void TFParser::ShowEditor() {
    Filling = true;
    const TExpressionSet& f = Editor.Fields;
    // Only texts that differ are written, so an edit being typed in keeps its cursor.
    auto setLine = [](QLineEdit* edit, const std::string& text) {
        const QString q = AnsiToQString(text);
        if (edit->text() != q) edit->setText(q);
    };
    const QString formula = AnsiToQString(f.Formula);
    if (EExpr->toPlainText() != formula) EExpr->setPlainText(formula);
    setLine(ECaption, f.Caption);
    for (size_t m = 0; m < AliasEdits.size(); ++m) {
        setLine(AliasEdits[m], f.Aliases[m]);
        SetEditHighlight(AliasEdits[m], Editor.AliasHighlighted[m]);
    }
    for (int k = 1; k <= 10; ++k) {
        setLine(ESub[k], f.SubExpressions[size_t(k - 1)]);
        SetEditHighlight(ESub[k], Editor.SubHighlighted[size_t(k - 1)]);
    }
    SetMemoHighlight(EExpr, Editor.FormulaHighlighted);
    LErr1->setText(AnsiToQString(Editor.Error1));
    LErr2->setText(AnsiToQString(Editor.Error2));
    switch (Editor.Focus.Control) {
    case TEditorControl::Formula: EExpr->setFocus(); break;
    case TEditorControl::Alias: AliasEdits[size_t(std::clamp(Editor.Focus.Index, 0, EditorAliasCount - 1))]->setFocus(); break;
    case TEditorControl::Sub: ESub[std::clamp(Editor.Focus.Index, 0, 9) + 1]->setFocus(); break;
    case TEditorControl::None: break;
    }
    Editor.Focus = {};
    Filling = false;
}

void TFParser::RememberBounds() {
    const QRect g = geometry();
    Scripting.FParserBounds = {g.left(), g.top(), g.width(), g.height()};
}

void TFParser::HandBackToMainWindow() {
    if (TExpressionEditorView* view = ExpressionEditorView()) {
        view->RefreshMainLabels();
        view->ActivateMainWindow();
        view->ShowEditorStatus(Editor.StatusText());
    }
}

void TFParser::ShowCaptionOnMainWindow() {
    TExpressionEditorView* view = ExpressionEditorView();
    const int32_t n = Traces.CustomTraceNumber;
    if (!view || Traces.CustomTraceOwner == 0) return;
    const std::string& caption = Editor.Fields.Caption;
    view->SetTraceSourceCaption(Traces.CustomTraceOwner, caption.empty() ? "Cus" + IntToStr(n) : caption);
}

// ---- Window events ------------------------------------------------------------------------------

void TFParser::FormActivate() {
    // The main window's start-up builds the parser; a window shown before it (or without it)
    // builds it here.
    if (!CustomParser) InitCustomParser();
    if (!Editor.Activate()) return;
    setWindowTitle(AnsiToQString(Editor.WindowCaption()));
    ShowEditor();
}

void TFParser::FormDeactivate() {
    if (Editor.Tag == 0) return;  // nothing loaded yet, or already handed back
    ReadFields();
    Editor.StoreAll();
    ShowEditor();
}

void TFParser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    FormActivate();
}

void TFParser::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        FormActivate();
    else if (isVisible())
        FormDeactivate();
}

void TFParser::closeEvent(QCloseEvent* event) {
    ReadFields();
    if (!Editor.ValidateAliases()) {
        ShowEditor();
        event->ignore();
        return;
    }
    Editor.CloseProcessing();
    ShowEditor();
    RememberBounds();
    HandBackToMainWindow();
    event->accept();
}

void TFParser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

bool TFParser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EExpr && IsEnter(event)) {
        EExprEnter();
        return true;  // the formula stays one line
    }
    return QWidget::eventFilter(watched, event);
}

void TFParser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The alias panel lies at the bottom; sub-expression rows are shown only where they fit above
// it; the formula takes what remains (at least 28 pixels), the rows 7 pixels below it.
void TFParser::FormResize() {
    const int w = width(), h = height();
    const int panelHeight = 2 * RowHeight + 2 * Margin;
    Panel->setGeometry(0, h - panelHeight, w, panelHeight);
    const int memoTop = Margin + 30;
    const int free = Panel->y() - memoTop - 28 - ErrorHeight - 7;
    const int rows = std::clamp(free / RowHeight, 0, 10);
    const int memoHeight = std::max(28, Panel->y() - memoTop - ErrorHeight - 7 - rows * RowHeight);
    EExpr->setGeometry(Margin, memoTop, w - 2 * Margin, memoHeight);
    LErr1->setGeometry(Margin, memoTop + memoHeight + 1, w - 2 * Margin, 16);
    LErr2->setGeometry(Margin, memoTop + memoHeight + 17, w - 2 * Margin, 16);
    PSub->setGeometry(0, memoTop + memoHeight + ErrorHeight + 7, w, rows * RowHeight);
    for (int k = 1; k <= 10; ++k) {
        const bool shown = k <= rows;
        S[k]->setVisible(shown);
        ESA[k]->setVisible(shown);
        ESub[k]->setVisible(shown);
        const int top = (k - 1) * RowHeight;
        S[k]->setGeometry(Margin, top + 3, SubLabelWidth, 18);
        ESA[k]->setGeometry(Margin + SubLabelWidth, top, SubAliasWidth, 22);
        ESub[k]->setGeometry(Margin + SubLabelWidth + SubAliasWidth + 4, top, w - Margin - (Margin + SubLabelWidth + SubAliasWidth + 4), 22);
    }
}

// ---- Commands -----------------------------------------------------------------------------------

void TFParser::BOKClick() {
    ReadFields();
    if (!Editor.Commit()) {
        ShowEditor();
        return;
    }
    ShowEditor();
    RememberBounds();
    hide();
    HandBackToMainWindow();
}

void TFParser::EExprEnter() {
    ReadFields();
    Editor.CompileAll();
    Editor.StoreAll();
    SetTraceHint(0);
    ShowEditor();
}

void TFParser::ESubEnter() { EExprEnter(); }

void TFParser::AliasEnter() {
    ReadFields();
    Editor.ValidateAliases();
    ShowEditor();
}

void TFParser::AliasChange() {
    if (Filling) return;
    ReadFields();
    Editor.AliasChanged();
    ShowEditor();
}

void TFParser::ECaptionChange() {
    if (Filling) return;
    ReadFields();
    if (Editor.CaptionChanged()) ShowCaptionOnMainWindow();
}

void TFParser::BSaveClick() {
    ReadFields();
    const bool valid = Editor.ValidateAliases();
    ShowEditor();
    if (!valid) return;
    TSaveDialog save;
    save.DefaultExt = "mth";
    save.Filter = "derive files|*.mth|text files|*.txt";
    if (!save.Execute()) return;
    // The file asked about is the file written: always with the extension ".mth".
    const std::string name = ReplaceFileExt(save.FileName, ".mth");
    if (CheckFileExists(name) &&
        MessageBox("File " + name + " exists.\n\rOk to overwrite?", "Warning", MB_OKCANCEL) != IDOK)
        return;
    std::string error;
    if (!WriteMthFile(name, Editor.Fields, &error)) MessageBox("Could not write " + name + ": " + error, "Error", MB_OK | MB_ICONERROR);
}

void TFParser::BLoadClick() {
    TOpenDialog open;
    open.DefaultExt = "mth";
    open.Filter = "derive files|*.mth|text files|*.txt";
    if (!open.Execute()) return;
    ReadFields();
    if (!Editor.LoadFile(open.FileName)) return;
    ShowEditor();
    if (TExpressionEditorView* view = ExpressionEditorView()) view->RefreshMainLabels();
}

void TFParser::InsertClick() {
    ReadFields();
    Editor.InsertRow(PopupRow);
    ShowEditor();
}

void TFParser::DeleteClick() {
    ReadFields();
    Editor.DeleteRow(PopupRow);
    ShowEditor();
}

void TFParser::CutClick() {
    ReadFields();
    Editor.CutRow(PopupRow);
    ShowEditor();
}

void TFParser::PasteClick() {
    ReadFields();
    Editor.PasteRow(PopupRow);
    ShowEditor();
}

void TFParser::SwapClick() {
    ReadFields();
    Editor.SwapRow(PopupRow);
    ShowEditor();
}

void TFParser::ClearThisClick() {
    if (MessageBox("This command will delete this custom expression and all sub-expressions!!!\r\r"
                   "Do you really want to clear the complete form?",
                   "Clear Command", MB_OKCANCEL) != IDOK)
        return;
    ReadFields();
    Editor.ClearThis();
    ShowEditor();
    if (TExpressionEditorView* view = ExpressionEditorView()) view->RefreshMainLabels();
}

void TFParser::ClearAllClick() {
    if (MessageBox("This command will delete all custom expressions and all sub-expressions!!!\r\r"
                   "Do you really want to clear the complete form?",
                   "Clear Command", MB_OKCANCEL) != IDOK)
        return;
    ReadFields();
    Editor.ClearAll();
    ShowEditor();
    if (TExpressionEditorView* view = ExpressionEditorView()) view->RefreshMainLabels();
}

void TFParser::TemplateClick(int32_t index) {
    ReadFields();
    const bool copy = Editor.ApplyTemplate(index);
    ShowEditor();
    if (copy) QGuiApplication::clipboard()->setText(AnsiToQString(Editor.Fields.Formula));
    ShowCaptionOnMainWindow();
}

bool TFParser::CompileAndStore() {
    // An editor that was never opened first loads the stored aliases, sub-expressions and caption:
    // its empty controls would otherwise replace them. The formula given stays.
    const QString formula = EExpr->toPlainText();
    FormActivate();
    EExpr->setPlainText(formula);
    ReadFields();
    const bool compiled = Editor.CompileAndStore();
    ShowEditor();
    return compiled;
}

}  // namespace quib
