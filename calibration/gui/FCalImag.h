// calibration/gui/FCalImag.h
#pragma once
#include <QDialog>
#include <QPixmap>

#include <string>

class QLabel;

namespace quib {

// The modal viewer of a kit picture: the caller sets PictureFile and shows the window, which
// shows the picture as large as it fits, in its proportions.
class TFCalImag : public QDialog {
    Q_OBJECT
public:
    explicit TFCalImag(QWidget* parent = nullptr);
    ~TFCalImag() override;

    QLabel* Image;
    std::string PictureFile;

    // Shows the window modally on PictureFile. Where no window can be answered (a test, a
    // headless run) it is only made ready as on showing.
    void Execute();
    // Caption and picture from PictureFile; a file that cannot be loaded is reported and the
    // window stays without picture.
    void FormShow();
    bool HasPicture() const { return !Picture.isNull(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void ShowScaledPicture();
    QPixmap Picture;
};

inline TFCalImag* FCalImag = nullptr;

}  // namespace quib
