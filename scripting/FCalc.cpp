// scripting/FCalc.cpp
#include "scripting/FCalc.h"

#include "core/gui/ScreenHelpers.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quib {

TFCalc::TFCalc(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      TCalcSession(this) {
    setWindowTitle(QStringLiteral("Complex Calculator"));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    Tabs = new QTabWidget(splitter);
    Output = new QTextEdit;
    Output->setReadOnly(true);
    QFont bold = Output->font();
    bold.setBold(true);
    Output->setFont(bold);
    Output->setContextMenuPolicy(Qt::CustomContextMenu);
    Output->installEventFilter(this);
    Tabs->addTab(Output, QStringLiteral("History"));
    ListView1 = new QTreeWidget;
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Value")});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    Tabs->addTab(ListView1, QStringLiteral("Workspace"));

    auto* command = new QWidget(splitter);
    auto* commandLayout = new QHBoxLayout(command);
    commandLayout->setContentsMargins(0, 0, 0, 0);
    InputString = new QPlainTextEdit(command);
    InputString->setToolTip(QStringLiteral("Command"));
    QPalette blue = InputString->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    InputString->setPalette(blue);
    InputString->setContextMenuPolicy(Qt::CustomContextMenu);
    InputString->installEventFilter(this);
    EvalButton = new QPushButton(QStringLiteral("Eval"), command);
    commandLayout->addWidget(InputString, 1);
    commandLayout->addWidget(EvalButton);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);

    PopupHist = new QMenu(this);
    PopupHist->addAction(QStringLiteral("Clear"), this, [this] { ClearHistoryWhenActive(); });
    PopupCMD = new QMenu(this);
    PopupCMD->addAction(QStringLiteral("Reset Workspace"), this, [this] { ResetWorkspace(); });
    PopupCMD->addAction(QStringLiteral("Clear History"), this, [this] { ClearHistoryWhenActive(); });
    PopupCMD->addAction(QStringLiteral("Help"), this, [this] { WriteHelp(); });
    PopupCMD->addAction(QStringLiteral("Exit"), this, [this] {
        ClearHistoryWhenActive();
        close();
    });
    PopupWS = new QMenu(this);
    PopupWS->addAction(QStringLiteral("Reset"), this, [this] { ResetWorkspace(); });
    connect(Output, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupHist->popup(Output->mapToGlobal(at)); });
    connect(InputString, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupCMD->popup(InputString->mapToGlobal(at)); });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupWS->popup(ListView1->mapToGlobal(at)); });
    connect(EvalButton, &QPushButton::clicked, this, [this] { EvalButtonClick(); });

    const TWindowBounds& b = Scripting.FCalcBounds;
    if (b.Left >= 0)
        setGeometry(b.Left, b.Top, b.Width, b.Height);
    else
        resize(b.Width, b.Height);
    CalcWindow = this;
}

TFCalc::~TFCalc() {
    if (CalcWindow == this) {
        CalcWindow = nullptr;
        Scripting.CalcWindowActive = false;
    }
}

// ---- History and list ---------------------------------------------------------------------------

void TFCalc::WriteHistory(const std::string& text, THistoryColor color) {
    QColor c = Qt::black;
    switch (color) {
    case THistoryColor::Echo: c = Qt::blue; break;
    case THistoryColor::Example: c = QColor(0, 128, 0); break;
    case THistoryColor::Error: c = Qt::red; break;
    case THistoryColor::Result: break;
    }
    QTextCursor cursor(Output->document());
    cursor.movePosition(QTextCursor::End);
    if (!Output->document()->isEmpty()) cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(c);
    QString q = AnsiToQString(text);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cursor.insertText(q, format);
    Output->setTextCursor(cursor);
    Output->ensureCursorVisible();
}

void TFCalc::ClearHistory() { Output->clear(); }

void TFCalc::CloseCalculator() { close(); }

void TFCalc::AppendRow(const std::string& name, const std::string& value) {
    new QTreeWidgetItem(ListView1, {AnsiToQString(name), AnsiToQString(value)});
}

void TFCalc::SetRowValue(int32_t row, const std::string& value) {
    if (QTreeWidgetItem* item = ListView1->topLevelItem(row)) item->setText(1, AnsiToQString(value));
}

void TFCalc::DeleteRow(int32_t row) { delete ListView1->takeTopLevelItem(row); }

void TFCalc::ClearRows() { ListView1->clear(); }

// ---- Commands and events ------------------------------------------------------------------------

void TFCalc::EvalButtonClick() {
    if (EvaluateBatch(QStringToAnsi(InputString->toPlainText()))) InputString->clear();
}

void TFCalc::InputStringKeyDown(int key) {
    if (key == Qt::Key_Up && InputString->toPlainText().isEmpty()) {
        InputString->setPlainText(AnsiToQString(LastInput));
        InputString->moveCursor(QTextCursor::End);
    } else if (key == Qt::Key_Down) {
        InputString->clear();
    }
}

void TFCalc::FormActivate() { Scripting.CalcWindowActive = true; }

void TFCalc::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    FormActivate();
    InputString->setFocus();
}

void TFCalc::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFCalc::closeEvent(QCloseEvent* event) {
    Scripting.CalcWindowActive = false;
    const QRect g = geometry();
    Scripting.FCalcBounds = {g.left(), g.top(), g.width(), g.height()};
    Display.RedrawRequested = true;
    event->accept();
}

void TFCalc::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFCalc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == InputString) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EvalButtonClick();  // the default button; no line break goes into the box
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const bool empty = InputString->toPlainText().isEmpty();
            InputStringKeyDown(key);
            return key == Qt::Key_Down || empty;
        }
    } else if (watched == Output && key != Qt::Key_Escape) {
        InputString->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quib
