// app/FormMainExpressions.cpp
// The expression windows on the main window: the editor of the custom traces opened by a custom
// source, the complex calculator of the Tools menu, and the realtime expression label with its
// evaluator, refreshed with the marker readouts. The windows are scripting/'s; they act on this
// window through the views registered here.
#include "app/FormMain.h"

#include "display/diagrams/DiagramCanvas.h"
#include "platform/AnsiText.h"
#include "scripting/ExpressionViews.h"
#include "scripting/FCalc.h"
#include "scripting/FLParser.h"
#include "scripting/FParser.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace quib {

namespace {

// Bridges the scripting windows and the main window: it registers itself as both views, so their
// calls arrive here and are carried out on the form's labels and status bar. The form is its
// QObject parent and so owns it.
class TExpressionWindowViews : public QObject, public TExpressionEditorView, public TRealtimeLabelView {
public:
    explicit TExpressionWindowViews(TFormMain* form) : QObject(form), Form(form) {
        SetExpressionEditorView(this);
        SetRealtimeLabelView(this);
    }
    // Clears a registration only while it still points here, so a view registered later by another
    // object is kept.
    ~TExpressionWindowViews() override {
        if (ExpressionEditorView() == this) SetExpressionEditorView(nullptr);
        if (RealtimeLabelView() == this) SetRealtimeLabelView(nullptr);
    }

    void ShowEditorStatus(const std::string& text) override { Form->StatusBar1->showMessage(AnsiToQString(text)); }
    void SetTraceSourceCaption(int32_t trace, const std::string& text) override {
        // The trace number indexes TraceSourceLabels directly, so anything outside 1 to 6 is
        // dropped; trace 0 or 7 changes no label.
        if (trace < 1 || trace > 6) return;
        QLabel* label = Form->TraceSourceLabels[size_t(trace)];
        label->setText(AnsiToQString(text));
        label->adjustSize();
    }
    void RefreshMainLabels() override { Form->UpdateLabels(); }
    void ActivateMainWindow() override {
        // A disabled window takes no input, so it is enabled before it is raised and activated.
        Form->setEnabled(true);
        Form->raise();
        Form->activateWindow();
    }
    void ShowRealtimeText(const std::string& text) override {
        Form->LParser->setText(AnsiToQString(text));
        // The label must have its new size before KeepRealtimeLabelClear compares its geometry
        // with the marker readouts.
        Form->LParser->adjustSize();
        Form->KeepRealtimeLabelClear();
    }

private:
    TFormMain* Form;
};

}  // namespace

void TFormMain::CreateExpressionControls() {
    LParser = new QLabel(Client);
    LParser->setContextMenuPolicy(Qt::CustomContextMenu);
    LParser->setVisible(Scripting.LParIsOn);

    ComplexCalculator1 = Tools1->addAction(QStringLiteral("Com&plex Calculator"));
    connect(ComplexCalculator1, &QAction::triggered, this, [this] { ComplexCalculator1Click(); });
    RealtimeExpressionEvaluator2 = Tools1->addAction(QStringLiteral("Realtime Expression Evaluator"));
    connect(RealtimeExpressionEvaluator2, &QAction::triggered, this, [this] { RealtimeExpressionEvaluator2Click(); });
    PopupLParser = new QMenu(this);
    // The same action sits in the Tools menu and the label's menu, so one connection serves both.
    PopupLParser->addAction(RealtimeExpressionEvaluator2);
    offLParser = PopupLParser->addAction(QStringLiteral("off"));
    connect(offLParser, &QAction::triggered, this, [this] { offLParserClick(); });
    connect(LParser, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupLParser->popup(LParser->mapToGlobal(at)); });

    // The views come after LParser, because ShowRealtimeText writes to that label without a null
    // test.
    ExpressionViews = new TExpressionWindowViews(this);
    // The pointers are not kept here; the methods below reach both windows through FParser and
    // FLParser and test these for null.
    new TFParser(this);
    new TFLParser(this);
    UpdateRealtimeLabel();
}

void TFormMain::ComplexCalculator1Click() {
    // Made on first use and reused afterwards. The constructor has to set CalcWindow, since the
    // next line already uses it.
    if (!CalcWindow) new TFCalc(this);
    CalcWindow->show();
    CalcWindow->raise();
    CalcWindow->activateWindow();
}

void TFormMain::RealtimeExpressionEvaluator2Click() {
    // The flag and the label are switched on even if the evaluator window does not exist.
    Scripting.LParIsOn = true;
    LParser->show();
    if (!FLParser) return;
    FLParser->show();
    FLParser->raise();
    FLParser->activateWindow();
}

void TFormMain::offLParserClick() {
    Scripting.LParIsOn = false;
    // Hiding the label also stops the evaluation, because RefreshRealtimeLabel returns early for a
    // hidden label.
    LParser->hide();
    if (FLParser) FLParser->hide();
}

void TFormMain::OpenExpressionEditor() {
    if (!FParser) return;
    FParser->show();
    FParser->raise();
    FParser->activateWindow();
}

void TFormMain::CommitExpressionEditor() {
    // Presses the editor's OK only while it is open; a closed editor has nothing to commit.
    if (FParser && FParser->isVisible()) FParser->BOKClick();
}

void TFormMain::RefreshRealtimeLabel() {
    // isHidden tells whether the label itself was switched off. It stays false when only a parent
    // window is not showing, so evaluation goes on then.
    if (!LParser || LParser->isHidden() || !FLParser) return;
    std::string text;
    // The text is dropped here; within these methods only ShowRealtimeText writes the label.
    FLParser->EvaluateToText(text);
}

void TFormMain::KeepRealtimeLabelClear() {
    // The realtime value and the marker readouts both start at the top left of the diagram and
    // both grow with their texts: the value goes below the readouts wherever it would cover them.
    if (!LParser || LParser->isHidden()) return;
    // Starts as a null rectangle, which adds nothing to a union, so the first visible column with
    // text sets it and later ones extend it.
    QRect readouts;
    for (const QLabel* column : CaptionLabels)
        if (column && !column->isHidden() && !column->text().isEmpty()) readouts |= column->geometry();
    // geometry() is relative to the parent, so this test holds only while the caption labels and
    // LParser share one parent.
    if (readouts.isEmpty() || !readouts.intersects(LParser->geometry())) return;
    // The place is stored as well as applied, so UpdateRealtimeLabel puts the label back there.
    // QRect's bottom is top + height - 1: readouts at top 10 with height 20 end at 29, and the
    // label goes to 30.
    Scripting.RealtimePar.Left = readouts.left();
    Scripting.RealtimePar.Top = readouts.bottom() + 1;
    LParser->move(Scripting.RealtimePar.Left, Scripting.RealtimePar.Top);
}

void TFormMain::UpdateRealtimeLabel() {
    if (!LParser) return;
    const int32_t c = Scripting.LParserColor;
    QPalette palette = LParser->palette();
    // Colours 1 to 6 follow that trace, so 3 takes TraceColor[3]; any other value, such as 0,
    // takes the general text colour.
    palette.setColor(QPalette::WindowText, QColorOf(c >= 1 && c <= 6 ? Traces.TraceColor[size_t(c)] : Display.TextColor));
    LParser->setPalette(palette);
    LParser->move(Scripting.RealtimePar.Left, Scripting.RealtimePar.Top);
}

}  // namespace quib
