// app/DesktopSession.cpp
#include "app/DesktopSession.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace quib {

TDesktopSession::TDesktopSession(QDBusConnection bus, QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            if (OnEndOfSession) OnEndOfSession();
        });
    }
    if (bus.isConnected())
        Watching = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                               QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                               SLOT(PrepareForSleep(bool)));
}

void TDesktopSession::PrepareForSleep(bool start) {
    const std::function<void()>& handler = start ? OnSuspend : OnResume;
    if (handler) handler();
}

}  // namespace quib

#include "moc_DesktopSession.cpp"
