// calibration/gui/FmCom.h
#pragma once
#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace quib {

// "Enter Comment": the modal editor of the comment a saved calibration, master calibration, kit
// or plot file gets. It edits Calibration.CommentText, whose line breaks are stored as "!!"
// (calibration and kit files keep a comment on one line) and shown as real line breaks.
// Modal results: 1 OK or "No Comment", 2 closed (Esc or the close box), 3 Abort; callers take
// the comment only for 1.
class TFmCom : public QDialog {
    Q_OBJECT
public:
    explicit TFmCom(QWidget* parent = nullptr);
    ~TFmCom() override;

    QPlainTextEdit* Edit1;
    QPushButton* BCancel;  // "No Comment   (F11)"
    QPushButton* BOK;      // "OK     (F12)"
    QPushButton* BAbort;

    // Shows the window modally on Calibration.CommentText and returns its modal result. A test's
    // prompt responder answers it as a message box "Enter Comment" with the comment as its
    // text: OK keeps the comment (1), Cancel is 2, Abort 3.
    int Execute();

    // The memo shows the stored comment with its line breaks.
    void FormShow();
    void BOKClick();
    void BCancelClick();
    void BAbortClick();
    void FormResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    void reject() override;
};

// The stored comment ("!!" for each line break) as the editor shows it, and back.
std::string CommentToEditorText(const std::string& comment);
std::string EditorTextToComment(const std::string& text);

inline TFmCom* FmCom = nullptr;

}  // namespace quib
