// calibration/gui/FCalImag.cpp
#include "calibration/gui/FCalImag.h"

#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"

#include <QFile>
#include <QLabel>

namespace quib {

TFCalImag::TFCalImag(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    Image = new QLabel(this);
    Image->setAlignment(Qt::AlignCenter);
}

void TFCalImag::Execute() {
    if (PromptsScripted()) {
        FormShow();
        return;
    }
    exec();
}

void TFCalImag::FormShow() {
    ApplyWindowBounds(this, Calibration.CalImageBounds);
    KeepOnScreen(this);
    setWindowTitle(AnsiToQString(PictureFile));
    Picture = QPixmap();
    Image->clear();
    if (!Picture.load(QFile::decodeName(QByteArray::fromStdString(PictureFile)))) {
        Picture = QPixmap();
        MessageDlg("Cannot load the picture " + PictureFile, mtError, {mbOK});
        return;
    }
    ShowScaledPicture();
}

void TFCalImag::ShowScaledPicture() {
    Image->setGeometry(rect());
    if (!Picture.isNull() && width() > 0 && height() > 0)
        Image->setPixmap(Picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFCalImag::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFCalImag::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ShowScaledPicture();
}

void TFCalImag::done(int result) {
    Calibration.CalImageBounds = WindowBoundsOf(this);
    QDialog::done(result);
}

TFCalImag::~TFCalImag() {
    if (FCalImag == this) FCalImag = nullptr;
}

}  // namespace quib
