// calibration/gui/FmCom.cpp
#include "calibration/gui/FmCom.h"

#include "core/StringUtils.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "platform/WindowPlacement.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace quib {

namespace {

constexpr int ResultOk = 1, ResultClosed = 2, ResultAbort = 3;

// The memo's text, with its line breaks as the stored form's CR LF.
std::string MemoText(const QPlainTextEdit* memo) {
    std::string text = QStringToAnsi(memo->toPlainText());
    std::string crlf;
    crlf.reserve(text.size());
    for (char c : text) {
        if (c == '\n') crlf += "\r\n";
        else if (c != '\r') crlf.push_back(c);
    }
    return crlf;
}

}  // namespace

std::string CommentToEditorText(const std::string& comment) { return DecodeLineBreaks(comment, '!', '!'); }

std::string EditorTextToComment(const std::string& text) { return EncodeLineBreaks(text, '!', '!'); }

TFmCom::TFmCom(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Enter Comment");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(306, 108);
    Edit1 = new QPlainTextEdit(this);
    Edit1->setMinimumSize(285, 28);
    Edit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edit1->installEventFilter(this);
    BCancel = new QPushButton("No Comment   (F11)", this);
    BOK = new QPushButton("             OK     (F12)", this);
    BAbort = new QPushButton("Abort", this);
    // Enter belongs to nobody: it neither ends the window nor breaks the comment's line.
    for (QPushButton* b : {BCancel, BOK, BAbort}) b->setAutoDefault(false);
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { BCancelClick(); });
    connect(BAbort, &QPushButton::clicked, this, [this] { BAbortClick(); });

    const TWindowBounds& r = Calibration.CommentBounds;
    if (WindowBoundsStored(r))
        setGeometry(r.Left, r.Top, std::max(r.Width, 306), std::max(r.Height, 108));
    else
        resize(306, 108);
    FormResize();
}

int TFmCom::Execute() {
    if (PromptsScripted()) {
        TPrompt prompt;
        prompt.Caption = "Enter Comment";
        prompt.Text = Calibration.CommentText;
        prompt.Answers = {mrOk, mrCancel, mrAbort};
        prompt.DefaultAnswer = mrOk;
        prompt.EscapeAnswer = mrCancel;
        const int answer = ShowPrompt(prompt).Answer;
        return answer == mrOk ? ResultOk : answer == mrAbort ? ResultAbort : ResultClosed;
    }
    return exec();
}

void TFmCom::FormShow() {
    KeepOnScreen(this);
    Edit1->setPlainText(AnsiToQString(CommentToEditorText(Calibration.CommentText)).replace("\r\n", "\n"));
    Edit1->setFocus();
    Edit1->moveCursor(QTextCursor::End);
}

void TFmCom::BOKClick() {
    Calibration.CommentText = EditorTextToComment(MemoText(Edit1));
    done(ResultOk);
}

void TFmCom::BCancelClick() {
    Calibration.CommentText.clear();
    done(ResultOk);
}

void TFmCom::BAbortClick() { done(ResultAbort); }

void TFmCom::reject() { done(ResultClosed); }

void TFmCom::done(int result) {
    Calibration.CommentBounds = WindowBoundsOf(this);
    Display.RedrawRequested = true;
    QDialog::done(result);
}

void TFmCom::FormResize() {
    const int w = width(), h = height();
    BOK->adjustSize();
    BCancel->adjustSize();
    BAbort->adjustSize();
    Edit1->setGeometry(8, 8, std::max(0, w - 16), std::max(0, h - BOK->height() - 24));
    const int top = Edit1->geometry().bottom() + 1 + 8;
    BCancel->move(8, top);
    BOK->move(BCancel->geometry().right() + 9, top);
    BAbort->move(std::max(BOK->geometry().right() + 9, w - 8 - BAbort->width()), top);
}

void TFmCom::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TFmCom::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFmCom::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F11: BCancelClick(); return;
        case Qt::Key_F12: BOKClick(); return;
        default: QDialog::keyPressEvent(event);
    }
}

bool TFmCom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        if (key == Qt::Key_F11 || key == Qt::Key_F12 || key == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TFmCom::~TFmCom() {
    if (FmCom == this) FmCom = nullptr;
}

}  // namespace quib
