// zoca/ZocaShell.cpp
#include "zoca/ZocaShell.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>

#include <algorithm>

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
    // Fingerprint lines are read byte by byte against another source: they keep to one line
    // rather than wrap, as long as the screen allows.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        int widest = 0;
        for (const QString& line : box.text().split(QLatin1Char('\n')))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        label->setMinimumWidth(std::min(widest + 4, 1000));
    }
    int answer = box.exec();
    if (request.Buttons == TMsgButtons::Ok) return TMsgAnswer::Ok;
    return answer == QMessageBox::Yes ? TMsgAnswer::Yes : TMsgAnswer::No;
}

bool DesktopOpenUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

}  // namespace quib
