// platform/uMAPIMail.cpp
#include "platform/uMAPIMail.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QProcess>
#include <QStandardPaths>

namespace quib {

int SendMail(const std::string& subject, const std::string& body, const std::string& attachmentPath,
             const std::string& recipientAddress, const std::string& recipientName,
             const std::string& senderAddress, const std::string& senderName) {
    // xdg-email has no sender: the mail program sends from the user's own account.
    (void)senderAddress;
    (void)senderName;
    const QString program = MailProgram.empty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-email"))
                                                : QString::fromStdString(MailProgram);
    int result = -1;
    if (!program.isEmpty()) {
        QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), AnsiToQString(subject),
                         QStringLiteral("--body"), AnsiToQString(body)};
        if (!attachmentPath.empty())
            args << QStringLiteral("--attach") << QString::fromLocal8Bit(attachmentPath.c_str());
        // The mail program shows the address; the name has no place on its command line.
        (void)recipientName;
        if (!recipientAddress.empty()) args << AnsiToQString(recipientAddress);
        // The arguments go to the program as they are, never through a shell.
        QProcess process;
        process.start(program, args);
        if (process.waitForStarted(10000) && process.waitForFinished(60000))
            result = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
        else
            result = 1;
    }
    if (result != 0)
        MessageBox("Error sending mail (" + std::to_string(result) + ").\r" + MailFallbackText, "Error",
                   MB_OK | MB_ICONERROR);
    return result;
}

}  // namespace quib
