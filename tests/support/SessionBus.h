// tests/support/SessionBus.h
#pragma once
#include "platform/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace quib::test {

// A private D-Bus session bus for one test process; the program's side finds it through the
// environment as it finds the desktop's. The environment is restored when it goes.
class TPrivateSessionBus {
public:
    TPrivateSessionBus() {
        Daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!Daemon.waitForStarted(5000) || !Daemon.waitForReadyRead(5000)) return;
        Address = QString::fromUtf8(Daemon.readLine()).trimmed();
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) OldAddress = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8().constData(), 1);
    }
    ~TPrivateSessionBus() {
        QDBusConnection::disconnectFromBus("desktop");
        Daemon.kill();
        Daemon.waitForFinished(5000);
        if (OldAddress.empty())
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            setenv("DBUS_SESSION_BUS_ADDRESS", OldAddress.c_str(), 1);
    }
    bool Running() const { return !Address.isEmpty(); }
    // A connection of the desktop's own, for the services it offers.
    QDBusConnection Desktop() const { return QDBusConnection::connectToBus(Address, "desktop"); }

    QString Address;

private:
    QProcess Daemon;
    std::string OldAddress;
};

// Lets calls and answers travel until Done holds (or a generous limit passes).
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QDeadlineTimer limit(timeoutMs);
    while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The desktop's screen saver service, recording what it was asked.
class TFakeScreenSaver : public QDBusVirtualObject {
public:
    // Joins Bus with the service; False when the bus refused.
    bool Offer(const TPrivateSessionBus& bus) {
        QDBusConnection desktop = bus.Desktop();
        return desktop.isConnected() &&
               desktop.registerVirtualObject("/org/freedesktop/ScreenSaver", this) &&
               desktop.registerService("org.freedesktop.ScreenSaver");
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.ScreenSaver") return false;
        if (message.member() == "Inhibit" && message.arguments().size() == 2) {
            EXPECT_FALSE(message.arguments()[0].toString().isEmpty());
            EXPECT_FALSE(message.arguments()[1].toString().isEmpty());
            Inhibits.push_back(uint(100 + Inhibits.size()));
            connection.send(message.createReply(QVariant::fromValue(Inhibits.back())));
            return true;
        }
        if (message.member() == "Ping") {
            ++Pings;
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == "UnInhibit" && message.arguments().size() == 1) {
            UnInhibits.push_back(message.arguments()[0].toUInt());
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    // Waits until everything the program's side has sent before now has arrived: the bus keeps
    // the order of one connection's messages, so a call sent last on the program's connection
    // arrives last.
    bool AllArrived() {
        const int expected = Pings + 1;
        SessionBusConnection().asyncCall(QDBusMessage::createMethodCall(
            "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "Ping"));
        return ProcessEventsUntil([&] { return Pings == expected; });
    }

    std::vector<uint> Inhibits;    // cookies handed out
    std::vector<uint> UnInhibits;  // cookies given back
    int Pings = 0;
};

}  // namespace quib::test
