// calibration/gui/FormCalStd.h
#pragma once
#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

namespace quib {

// The modal prompt "Calibration" of every calibration step: connect a standard, with the kit's
// picture of it, OK or Abort. It opens with its OK button under the mouse pointer, so that the
// user who clicked a step's button only has to click again.
class TFormCalStd : public QDialog {
    Q_OBJECT
public:
    explicit TFormCalStd(QWidget* parent = nullptr);
    ~TFormCalStd() override;

    QLabel* I;       // the standard's picture, centred, proportional
    QLabel* L;       // the text, centred
    QWidget* P;      // the button panel at the bottom
    QPushButton* BOK;
    QPushButton* BAbort;

    // Shows Text under Caption with picture Picture (0 "CalKit_Open.jpg", 1 "CalKit_Short.jpg",
    // 2 "CalKit_Load.jpg", 3 "CalKit_Thru.jpg" of the program folder, 4 none) and waits: 1 OK,
    // 2 Abort (or closed). A test's prompt responder answers it as a message box with the
    // answers OK and Abort.
    int Prompt(const std::string& text, const std::string& caption, int32_t picture);
    // The window made ready for a prompt without showing it: text, caption, the picture when its
    // file exists, the mouse position remembered.
    void PreparePrompt(const std::string& text, const std::string& caption, int32_t picture);
    bool HasPicture() const { return !Picture.isNull(); }

    void BOKClick();
    void BAbortClick();
    // Places the controls for the window's size.
    void FormResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QPoint MousePos;  // screen position of the pointer when the prompt began
    QPixmap Picture;  // the standard's picture as loaded; the image shows it scaled
};

// The picture file of code Picture (0..3), empty for none.
std::string CalStdPictureName(int32_t picture);

// Where the prompt window goes: its OK button's centre under the mouse, but moved to 0 on an
// axis where it would begin at or before the desktop's first pixel or at or after its last one.
// OkButton lies in the coordinates of the button panel, PanelTop is the panel's top in the
// client area and FrameHeight the window's height less its client height.
QPoint CalStdPromptPosition(const QPoint& mouse, const QRect& okButton, int panelTop, int frameHeight,
                            const QRect& desktop);

// The one prompt window of the run.
inline TFormCalStd* FormCalStd = nullptr;

}  // namespace quib
