// zoca/ZocaShell.h
#pragma once
#include <QString>

#include <functional>

class QWidget;

namespace quib {

// Everything of zoca that waits for the user or leaves the program goes through here: the
// message boxes and opening a web page. Tests replace the functions with scripted responders,
// so nothing blocks and every prompt is checked.

enum class TMsgIcon { Information, Question, Warning, Error };
enum class TMsgButtons { Ok, YesNo };
enum class TMsgAnswer { Ok, Yes, No };

struct TMessageBoxRequest {
    QWidget* Parent = nullptr;
    QString Text, Caption;  // the text may hold CR and CR LF line breaks
    TMsgIcon Icon = TMsgIcon::Information;
    TMsgButtons Buttons = TMsgButtons::Ok;
};

struct TZocaShell {
    std::function<TMsgAnswer(const TMessageBoxRequest&)> MessageBox;
    std::function<bool(const QString& url)> OpenUrl;
};

// The program-wide instance; starts with the real message box and the desktop's browser.
TZocaShell& ZocaShell();

TMsgAnswer ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                          TMsgIcon icon, TMsgButtons buttons = TMsgButtons::Ok);

// The real implementations.
TMsgAnswer QtMessageBox(const TMessageBoxRequest& request);
bool DesktopOpenUrl(const QString& url);

// CR LF and lone CR as the line breaks Qt draws.
QString DisplayText(QString text);

}  // namespace quib
