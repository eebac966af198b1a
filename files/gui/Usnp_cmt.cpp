// files/gui/Usnp_cmt.cpp
#include "files/gui/Usnp_cmt.h"

#include "core/StringUtils.h"
#include "core/gui/ScreenHelpers.h"
#include "platform/AnsiText.h"
#include "state/FilesState.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QListWidget>
#include <QMenu>

#include <algorithm>

namespace quib {

namespace {

constexpr const char* Caption = "Touchstone File (.s*p) comments";

}  // namespace

// Only the marker is compared without regard to case; the text keeps its own. "! Comment=Amp 1"
// gives "Amp 1" and "!!Amp 1" gives the same. Empty or short lines give False and leave Text
// alone.
bool UserCommentText(const std::string& line, std::string& text) {
    if (LowerCaseAscii(line.substr(0, 10)) == "! comment=") {
        text = line.substr(10);
        return true;
    }
    if (line.compare(0, 2, "!!") == 0) {
        text = line.substr(2);
        return true;
    }
    return false;
}

// A null Comments gives the heading, file name and closing hint alone.
std::vector<std::string> CommentWindowLines(const std::string& lastFile, const std::vector<std::string>* comments,
                                            bool userOnly) {
    std::vector<std::string> lines{"LAST SNP FILE READ:", "", lastFile, "", "", "COMMENTS:", ""};
    if (comments) {
        for (const std::string& line : *comments) {
            std::string text;
            if (!userOnly)
                lines.push_back(line);
            else if (UserCommentText(line, text))
                lines.push_back(text);
        }
    }
    lines.insert(lines.end(), 6, "");
    lines.push_back("(right-click to disable this info window)");
    return lines;
}

TF_snp::TF_snp(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(Caption);
    resize(640, 480);
    LB = new QListWidget(this);
    LB->setContextMenuPolicy(Qt::CustomContextMenu);
    Cuser = new QCheckBox("Show user comments only", this);
    Cauto = new QCheckBox("Do not show again (can be reactivated in main menu Files-Import)", this);
    Popup_snp = new QMenu(this);
    Close1 = Popup_snp->addAction("Close", this, [this] { Close1Click(); });
    Closeanddisable1 = Popup_snp->addAction("Close and disable", this, [this] { Closeanddisable1Click(); });
    connect(LB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Popup_snp->popup(LB->viewport()->mapToGlobal(at)); });
    connect(Cuser, &QCheckBox::clicked, this, [this] { CuserClick(); });
    connect(Cauto, &QCheckBox::clicked, this, [this] { CautoClick(); });
    // A hidden window gets its resize event only when shown, so the first layout is done here.
    FormResize();
    F_snp = this;
}

TF_snp::~TF_snp() {
    // A newer window may have taken over F_snp, and its pointer must survive this one.
    if (F_snp == this) F_snp = nullptr;
}

void TF_snp::ShowComments() {
    LB->clear();
    const std::vector<std::string>* comments = Files.TouchstoneComments ? &*Files.TouchstoneComments : nullptr;
    for (const std::string& line : CommentWindowLines(Files.LastTouchstoneFile, comments, Files.SnpUser))
        LB->addItem(AnsiToQString(line));
}

void TF_snp::FormActivate() {
    setWindowTitle(Caption);
    Filling = true;
    Cuser->setChecked(Files.SnpUser);
    // The box says "do not show", so it is the inverse of SnpAuto.
    Cauto->setChecked(!Files.SnpAuto);
    Filling = false;
}

// Lays out from the bottom up. At height 480 with boxes 20 high, Cauto is at 454, Cuser at 432 and
// the list gets 427; a very low window gives the list 0, never less.
void TF_snp::FormResize() {
    const int w = width();
    Cauto->adjustSize();
    Cuser->adjustSize();
    Cauto->move(8, height() - Cauto->height() - 6);
    Cuser->move(8, Cauto->y() - Cuser->height() - 2);
    LB->setGeometry(0, 0, w, std::max(0, Cuser->y() - 5));
}

void TF_snp::CautoClick() {
    if (Filling) return;
    Files.SnpAuto = !Cauto->isChecked();
    if (AutoDisplayChanged) AutoDisplayChanged();
}

void TF_snp::CuserClick() {
    if (Filling) return;
    Files.SnpUser = !Files.SnpUser;
    Cuser->setChecked(Files.SnpUser);
    // The filter works while the lines are built, so the list must be filled again.
    ShowComments();
}

void TF_snp::Close1Click() { close(); }

void TF_snp::Closeanddisable1Click() {
    Files.SnpAuto = !Files.SnpAuto;
    if (AutoDisplayChanged) AutoDisplayChanged();
    close();
}

void TF_snp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    FormActivate();
}

void TF_snp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

bool TF_snp::event(QEvent* event) {
    // The settings can change while the window is open, so the boxes are refreshed on each
    // activation; the event still goes to QWidget.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(event);
}

}  // namespace quib
