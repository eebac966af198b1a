// calibration/gui/FormCalStd.cpp
#include "calibration/gui/FormCalStd.h"

#include "core/ProgramFolder.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <array>

namespace quib {

namespace {

constexpr int PanelHeight = 41;
constexpr int ButtonTop = 8;

}  // namespace

std::string CalStdPictureName(int32_t picture) {
    static constexpr std::array<const char*, 4> Names{"CalKit_Open.jpg", "CalKit_Short.jpg", "CalKit_Load.jpg",
                                                      "CalKit_Thru.jpg"};
    if (picture < 0 || picture > 3) return {};
    return Names[static_cast<size_t>(picture)];
}

QPoint CalStdPromptPosition(const QPoint& mouse, const QRect& okButton, int panelTop, int frameHeight,
                            const QRect& desktop) {
    int left = mouse.x() - okButton.left() - okButton.width() / 2;
    int top = mouse.y() - panelTop - okButton.top() - okButton.height() / 2 - frameHeight;
    if (top <= desktop.top() || top >= desktop.top() + desktop.height() - 1) top = 0;
    if (left <= desktop.left() || left >= desktop.left() + desktop.width() - 1) left = 0;
    return {left, top};
}

TFormCalStd::TFormCalStd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Calibration");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    I = new QLabel(this);
    I->setAlignment(Qt::AlignCenter);
    L = new QLabel(this);
    L->setAlignment(Qt::AlignCenter);
    L->setWordWrap(true);
    P = new QWidget(this);
    BOK = new QPushButton("OK", P);
    BAbort = new QPushButton("Abort", P);
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BAbort, &QPushButton::clicked, this, [this] { BAbortClick(); });

    ApplyWindowBounds(this, Calibration.CalStdBounds);
    FormResize();
}

void TFormCalStd::PreparePrompt(const std::string& text, const std::string& caption, int32_t picture) {
    L->setText(AnsiToQString(text));
    setWindowTitle(AnsiToQString(caption));
    MousePos = QCursor::pos();
    I->clear();
    Picture = QPixmap();
    const std::string name = CalStdPictureName(picture);
    if (!name.empty()) {
        // A kit without a picture of the standard leaves the prompt without one.
        const QString path = QFile::decodeName(QByteArray::fromStdString(ProgramFolder() + name));
        if (QFile::exists(path) && !Picture.load(path)) Picture = QPixmap();
    }
    FormResize();
}

int TFormCalStd::Prompt(const std::string& text, const std::string& caption, int32_t picture) {
    PreparePrompt(text, caption, picture);
    if (PromptsScripted()) {
        TPrompt prompt;
        prompt.Caption = caption;
        prompt.Text = text;
        prompt.Answers = {mrOk, mrAbort};
        prompt.DefaultAnswer = mrOk;
        prompt.EscapeAnswer = mrAbort;
        return ShowPrompt(prompt).Answer == mrOk ? 1 : 2;
    }
    return exec() == 1 ? 1 : 2;
}

void TFormCalStd::BOKClick() { done(1); }
void TFormCalStd::BAbortClick() { done(2); }

void TFormCalStd::done(int result) {
    // Closing the window any other way is an abort.
    Calibration.CalStdBounds = WindowBoundsOf(this);
    QDialog::done(result == 1 ? 1 : 2);
}

void TFormCalStd::FormResize() {
    const int w = width(), h = height();
    L->setGeometry(0, 2, w, L->heightForWidth(w) > 0 ? L->heightForWidth(w) : L->sizeHint().height());
    P->setGeometry(0, h - PanelHeight, w, PanelHeight);
    BAbort->adjustSize();
    BOK->resize(BAbort->size());
    BAbort->move(w - BAbort->width() - ButtonTop, ButtonTop);
    BOK->move(BAbort->x() - ButtonTop - BOK->width(), ButtonTop);
    const int imageTop = 2 * L->y() + L->height();
    I->setGeometry(0, imageTop, w, std::max(0, P->y() - imageTop));
    if (!Picture.isNull()) {
        if (I->width() > 0 && I->height() > 0)
            I->setPixmap(Picture.scaled(I->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        L->move(0, imageTop + std::max(0, I->height() - L->height()) / 2);
    }
}

void TFormCalStd::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TFormCalStd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormResize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    move(CalStdPromptPosition(MousePos, BOK->geometry(), P->y(), frameGeometry().height() - height(), desktop));
}

TFormCalStd::~TFormCalStd() {
    if (FormCalStd == this) FormCalStd = nullptr;
}

}  // namespace quib
