// files/gui/Usnp_cmt.h
#pragma once
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QListWidget;
class QMenu;

namespace quib {

// "Touchstone File (.s*p) comments": the name of the last Touchstone file read and its "!"
// header lines (Files.TouchstoneComments), all of them or only the user comments. Created once
// with the main window and hidden; the loads show it when "snp_auto=" asks for it.
class TF_snp : public QWidget {
    Q_OBJECT
public:
    explicit TF_snp(QWidget* parent = nullptr);
    ~TF_snp() override;

    QListWidget* LB;
    QCheckBox* Cuser;  // "Show user comments only"
    QCheckBox* Cauto;  // "Do not show again (can be reactivated in main menu Files-Import)"
    QMenu* Popup_snp;
    QAction* Close1;             // "Close"
    QAction* Closeanddisable1;   // "Close and disable"

    // Called after the window changed Files.SnpAuto, so the main menu's check mark follows.
    std::function<void()> AutoDisplayChanged;

    // Refills the list from the comments of the last file read.
    void ShowComments();
    void FormActivate();
    void FormResize();
    void CautoClick();
    void CuserClick();
    void Close1Click();
    void Closeanddisable1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool Filling = false;  // FormActivate sets the check boxes: their handlers stay out
};

// The lines the list shows for these comments: the whole lines, or with UserOnly the text of
// the user comments alone ("!!" and "! comment=" lines, the marker taken off).
std::vector<std::string> CommentWindowLines(const std::string& lastFile, const std::vector<std::string>* comments,
                                            bool userOnly);

// A user comment line ("!!" or, in any case, "! comment=") gives Text, the line without its
// marker; False for any other line.
bool UserCommentText(const std::string& line, std::string& text);

inline TF_snp* F_snp = nullptr;

}  // namespace quib
