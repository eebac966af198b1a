// zoca/ZocaShell.cpp
#include "zoca/ZocaShell.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace quib {

TZocaShell& ZocaShell() {
    static TZocaShell shell{QtMessageBox, DesktopOpenUrl};
    return shell;
}

TMsgAnswer ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                          TMsgIcon icon, TMsgButtons buttons) {
    return ZocaShell().MessageBox({parent, text, caption, icon, buttons});
}

QString DisplayText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

TMsgAnswer QtMessageBox(const TMessageBoxRequest& request) {
    QMessageBox::Icon icon = request.Icon == TMsgIcon::Information ? QMessageBox::Information
                             : request.Icon == TMsgIcon::Question  ? QMessageBox::Question
                             : request.Icon == TMsgIcon::Warning   ? QMessageBox::Warning
                                                                   : QMessageBox::Critical;
    QMessageBox box(icon, request.Caption, DisplayText(request.Text),
                    request.Buttons == TMsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                          : QMessageBox::Ok,
                    request.Parent);
    int answer = box.exec();
    if (request.Buttons == TMsgButtons::Ok) return TMsgAnswer::Ok;
    return answer == QMessageBox::Yes ? TMsgAnswer::Yes : TMsgAnswer::No;
}

bool DesktopOpenUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

}  // namespace quib
