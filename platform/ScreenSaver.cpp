// platform/ScreenSaver.cpp
#include "platform/ScreenSaver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QObject>

#include <cstdint>

namespace quib {

namespace {

const char* const Service = "org.freedesktop.ScreenSaver";
const char* const Path = "/org/freedesktop/ScreenSaver";
const char* const Interface = "org.freedesktop.ScreenSaver";

// The hold as the desktop knows it. Wanted is what the program asked for last; Cookie the
// desktop's receipt while a hold is in force; Pending while an Inhibit call awaits its answer
// (its answer decides whether the hold is released at once because the program no longer
// wants it).
struct THold {
    bool Wanted = false;
    bool Pending = false;
    bool Active = false;
    uint32_t Cookie = 0;
};

THold& Hold() {
    static THold hold;
    return hold;
}

// The session bus when the session has one. Without an address in the environment and without
// the usual socket in the runtime folder the bus library would try to start a bus of its own
// for an X display; a program holding off a screen saver must not leave such a bus behind.
bool SessionBusKnown() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void Release() {
    THold& hold = Hold();
    if (!hold.Active) return;
    hold.Active = false;
    if (!SessionBusKnown()) return;
    QDBusConnection bus = SessionBusConnection();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                       QString::fromLatin1(Interface), QStringLiteral("UnInhibit"));
    call << hold.Cookie;
    bus.asyncCall(call);  // fire and forget: a desktop that went away has released it anyway
}

void Request() {
    THold& hold = Hold();
    if (hold.Active || hold.Pending) return;
    if (!SessionBusKnown()) return;
    QDBusConnection bus = SessionBusConnection();
    // A session without the service answers the call with an error: then nothing is held.
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                       QString::fromLatin1(Interface), QStringLiteral("Inhibit"));
    call << QStringLiteral("quib") << QStringLiteral("A sweep is running");
    hold.Pending = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        THold& h = Hold();
        h.Pending = false;
        QDBusPendingReply<uint32_t> reply = *w;
        if (reply.isError()) return;  // the desktop declined: nothing is held
        h.Cookie = reply.value();
        h.Active = true;
        // The program may have changed its mind while the desktop was answering.
        if (!h.Wanted) Release();
    });
}

}  // namespace

QDBusConnection SessionBusConnection() {
    const QString name = QStringLiteral("quib-session");
    // The bus the connection was made to: a bus that went away is not always noticed before the
    // next call, a new address in the environment names another bus at once.
    static QByteArray connectedAddress;
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    {
        QDBusConnection bus(name);
        if (bus.isConnected() && address == connectedAddress) return bus;
    }
    QDBusConnection::disconnectFromBus(name);
    connectedAddress = address;
    // The bus library reads the address from the environment once per process: it is handed
    // over each time instead.
    if (address.isEmpty()) return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    return QDBusConnection::connectToBus(QString::fromLocal8Bit(address), name);
}

void HoldOffScreenSaver(bool hold) {
    Hold().Wanted = hold;
    if (hold)
        Request();
    else
        Release();
}

bool ScreenSaverHeldOff() { return Hold().Active || Hold().Pending; }

}  // namespace quib
