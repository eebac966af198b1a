// platform/Desktop.cpp
#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>
#include <mutex>

namespace quib {

namespace {

// Hands a file path or an address to an installed opener, or to the desktop through Qt when none
// is set. OpenerLock guards Opener, which SetDesktopOpener swaps and OpenWithDesktop copies, so
// the two may run on different threads.
std::mutex OpenerLock;
TDesktopOpener Opener;

bool DesktopOpen(const std::string& target) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || !qobject_cast<QGuiApplication*>(qApp)) {
        std::fprintf(stderr, "quib: no desktop to open \"%s\"\n", target.c_str());
        return false;
    }
    const QString text = QString::fromStdString(target);
    // "scheme:..." is an address; anything else a file of this machine.
    static const QRegularExpression addressPattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // The pattern needs at least two characters before the colon, so "C:x" is taken as a file and
    // "mailto:x" as an address.
    const QUrl url = addressPattern.match(text).hasMatch() ? QUrl(text, QUrl::StrictMode)
                                                           : QUrl::fromLocalFile(QFile::decodeName(target.c_str()));
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace

bool OpenWithDesktop(const std::string& target) {
    TDesktopOpener opener;
    {
        std::lock_guard guard(OpenerLock);
        // Copied so that the opener runs without the lock: it may then call SetDesktopOpener
        // itself, which would deadlock on a held mutex.
        opener = Opener;
    }
    if (target.empty()) return false;
    return opener ? opener(target) : DesktopOpen(target);
}

TDesktopOpener SetDesktopOpener(TDesktopOpener opener) {
    std::lock_guard guard(OpenerLock);
    std::swap(Opener, opener);
    return opener;
}

}  // namespace quib
