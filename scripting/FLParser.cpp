// scripting/FLParser.cpp
#include "scripting/FLParser.h"

#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "scripting/ExpressionViews.h"
#include "scripting/FCalc.h"
#include "scripting/calc/RealtimeText.h"
#include "state/CoreState.h"
#include "state/ScriptingState.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

#include <algorithm>

namespace quib {

namespace {

constexpr int FieldLeft = 90;
constexpr int RightGap = 8;

}  // namespace

TFLParser::TFLParser(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Complex Realtime Expression Evaluator"));
    auto label = [this](const char* text, int top) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setGeometry(8, top + 3, FieldLeft - 12, 18);
    };
    label("Expression", 8);
    EExpr = new QLineEdit(this);
    EExpr->setGeometry(FieldLeft, 8, 300, 22);
    auto* note = new QLabel(QStringLiteral("Press CR to check expression"), this);
    note->setGeometry(FieldLeft, 32, 300, 16);
    label("Pre", 52);
    EPre = new QLineEdit(this);
    EPre->setGeometry(FieldLeft, 52, 140, 22);
    label("Post", 80);
    EPost = new QLineEdit(this);
    EPost->setGeometry(FieldLeft, 80, 140, 22);
    CMode = new QComboBox(this);
    CMode->addItems({QStringLiteral("Real(Result)"), QStringLiteral("Imag(Result)"), QStringLiteral("Complex Result")});
    CMode->setGeometry(FieldLeft + 150, 52, 130, 22);
    label("# digits", 108);
    CDigs = new QComboBox(this);
    for (int d = 1; d <= 9; ++d) CDigs->addItem(QString::number(d));
    CDigs->setGeometry(FieldLeft, 108, 140, 22);
    label("Color = ", 136);
    ComboColor = new QComboBox(this);
    ComboColor->addItem(QStringLiteral("Text Color"));
    for (int t = 1; t <= 6; ++t) ComboColor->addItem(QStringLiteral("Trace %1 Color").arg(t));
    ComboColor->setGeometry(FieldLeft, 136, 140, 22);
    LErr = new QLabel(this);
    LErr->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    LErr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LErr->setGeometry(8, 164, 380, 60);
    StatusBar1 = new QStatusBar(this);

    connect(EExpr, &QLineEdit::textChanged, this, [this] { EExprChange(); });
    connect(EExpr, &QLineEdit::editingFinished, this, [this] { EExprChange(); });
    connect(EExpr, &QLineEdit::returnPressed, this, [this] { EExprEnter(); });
    connect(EPre, &QLineEdit::textChanged, this, [this] { EPreChange(); });
    connect(EPost, &QLineEdit::textChanged, this, [this] { EPostChange(); });
    connect(CMode, &QComboBox::currentIndexChanged, this, [this] { CModeChange(); });
    connect(CDigs, &QComboBox::currentIndexChanged, this, [this] { CDigsChange(); });
    connect(ComboColor, &QComboBox::currentIndexChanged, this, [this] { ComboColorChange(); });

    const TWindowBounds& b = Scripting.FLParserBounds;
    if (b.Left >= 0)
        setGeometry(b.Left, b.Top, b.Width, b.Height);
    else
        resize(400, 250);
    FLParser = this;
}

TFLParser::~TFLParser() {
    DetachControls(this);
    if (FLParser == this) FLParser = nullptr;
}

void TFLParser::EvaluateToText(std::string& text) {
    // The calculator stays hidden: it is never active, so it writes no history for the label.
    if (!CalcWindow) new TFCalc(parentWidget());
    QElapsedTimer clock;
    clock.start();
    std::string error;
    EvaluateRealtimeExpression(*CalcWindow, text, error);
    LErr->setText(AnsiToQString(error));
    if (TRealtimeLabelView* view = RealtimeLabelView()) view->ShowRealtimeText(text);
    if (Core.DebugLevel == 21)
        WriteDebugLog(">>>>>>>>>>>>>>Parser Eval " + FloatToStrFixed(double(clock.nsecsElapsed()) / 1e6, 2) + " ms");
}

void TFLParser::Evaluate() {
    std::string text;
    EvaluateToText(text);
}

// ---- Events -------------------------------------------------------------------------------------

void TFLParser::FormActivate() {
    Filling = true;
    const TLPar& p = Scripting.RealtimePar;
    EExpr->setText(AnsiToQString(p.Expr));
    EPre->setText(AnsiToQString(p.Pre));
    EPost->setText(AnsiToQString(p.Post));
    CMode->setCurrentIndex(std::clamp(p.Mode, 0, 2));
    CDigs->setCurrentIndex(std::clamp(p.Digits, 1, 9) - 1);
    ComboColor->setCurrentIndex(std::clamp(Scripting.LParserColor, 0, 6));
    Filling = false;
}

void TFLParser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    FormActivate();
    LErr->clear();
    Evaluate();
}

void TFLParser::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFLParser::closeEvent(QCloseEvent* event) {
    Evaluate();
    const QRect g = geometry();
    Scripting.FLParserBounds = {g.left(), g.top(), g.width(), g.height()};
    event->accept();
}

void TFLParser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFLParser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int right = width() - RightGap;
    for (QWidget* w : {static_cast<QWidget*>(EExpr), static_cast<QWidget*>(ComboColor), static_cast<QWidget*>(CDigs)})
        w->resize(std::max(40, right - w->x()), w->height());
    LErr->resize(std::max(40, right - LErr->x()), LErr->height());
    StatusBar1->setGeometry(0, height() - 20, width(), 20);
}

void TFLParser::EExprChange() {
    if (!Filling) Scripting.RealtimePar.Expr = QStringToAnsi(EExpr->text());
}

void TFLParser::EExprEnter() {
    EExprChange();
    std::string text;
    EvaluateToText(text);
    StatusBar1->showMessage(AnsiToQString(text));
}

void TFLParser::EPreChange() {
    if (Filling) return;
    Scripting.RealtimePar.Pre = QStringToAnsi(EPre->text());
    Evaluate();
}

void TFLParser::EPostChange() {
    if (Filling) return;
    Scripting.RealtimePar.Post = QStringToAnsi(EPost->text());
    Evaluate();
}

void TFLParser::CModeChange() {
    if (Filling) return;
    Scripting.RealtimePar.Mode = CMode->currentIndex();
    Evaluate();
}

void TFLParser::CDigsChange() {
    if (Filling) return;
    Scripting.RealtimePar.Digits = CDigs->currentIndex() + 1;
    Evaluate();
}

void TFLParser::ComboColorChange() {
    if (Filling) return;
    Scripting.LParserColor = ComboColor->currentIndex();
    if (TRealtimeLabelView* view = RealtimeLabelView()) view->RefreshMainLabels();
}

}  // namespace quib
