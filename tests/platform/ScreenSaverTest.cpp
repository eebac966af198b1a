#include "platform/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The desktop's screen saver service as a session offers it, recording what it was asked.
class TFakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::vector<uint> Inhibits;    // cookies handed out
    std::vector<uint> UnInhibits;  // cookies given back
public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        EXPECT_FALSE(application.isEmpty());
        EXPECT_FALSE(reason.isEmpty());
        Inhibits.push_back(uint(100 + Inhibits.size()));
        return Inhibits.back();
    }
    void UnInhibit(uint cookie) { UnInhibits.push_back(cookie); }
};

// A private session bus for one test process; the program's side finds it through the
// environment as it would find the desktop's.
class ScreenSaver : public ::testing::Test {
protected:
    void SetUp() override {
        Daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        ASSERT_TRUE(Daemon.waitForStarted(5000));
        ASSERT_TRUE(Daemon.waitForReadyRead(5000));
        Address = QString::fromUtf8(Daemon.readLine()).trimmed();
        ASSERT_FALSE(Address.isEmpty());
        setenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8().constData(), 1);
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("desktop");
        Daemon.kill();
        Daemon.waitForFinished(5000);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // The desktop joins the bus with its service.
    void OfferService() {
        QDBusConnection desktop = QDBusConnection::connectToBus(Address, "desktop");
        ASSERT_TRUE(desktop.isConnected());
        ASSERT_TRUE(desktop.registerObject("/org/freedesktop/ScreenSaver", &Service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop.registerService("org.freedesktop.ScreenSaver"));
    }

    // Lets the calls and answers travel until Done holds (or a generous limit passes).
    static bool ProcessUntil(const std::function<bool()>& done) {
        QDeadlineTimer limit(5000);
        while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    QProcess Daemon;
    QString Address;
    TFakeScreenSaver Service;
};

TEST_F(ScreenSaver, OneHoldWhileWantedReleasedWithItsCookie) {
    OfferService();
    quib::HoldOffScreenSaver(true);
    quib::HoldOffScreenSaver(true);  // a second sweep start while holding asks nothing more
    ASSERT_TRUE(ProcessUntil([&] { return !Service.Inhibits.empty(); }));
    EXPECT_TRUE(quib::ScreenSaverHeldOff());
    quib::HoldOffScreenSaver(false);
    ASSERT_TRUE(ProcessUntil([&] { return !Service.UnInhibits.empty(); }));
    EXPECT_EQ(Service.Inhibits, std::vector<uint>{100});
    EXPECT_EQ(Service.UnInhibits, std::vector<uint>{100});
    EXPECT_FALSE(quib::ScreenSaverHeldOff());

    // Held again: a new hold with the desktop's new cookie.
    quib::HoldOffScreenSaver(true);
    ASSERT_TRUE(ProcessUntil([&] { return Service.Inhibits.size() == 2; }));
    quib::HoldOffScreenSaver(false);
    ASSERT_TRUE(ProcessUntil([&] { return Service.UnInhibits.size() == 2; }));
    EXPECT_EQ(Service.UnInhibits[1], 101u);
}

TEST_F(ScreenSaver, ReleasedBeforeTheDesktopAnsweredIsReleasedWhenItAnswers) {
    OfferService();
    quib::HoldOffScreenSaver(true);
    quib::HoldOffScreenSaver(false);  // a sweep that ended at once
    ASSERT_TRUE(ProcessUntil([&] { return !Service.UnInhibits.empty(); }));
    EXPECT_EQ(Service.Inhibits, std::vector<uint>{100});
    EXPECT_EQ(Service.UnInhibits, std::vector<uint>{100});
    EXPECT_FALSE(quib::ScreenSaverHeldOff());
}

TEST_F(ScreenSaver, SessionWithoutTheServiceHoldsNothing) {
    quib::HoldOffScreenSaver(true);
    EXPECT_TRUE(ProcessUntil([] { return !quib::ScreenSaverHeldOff(); }));
    quib::HoldOffScreenSaver(false);
    EXPECT_FALSE(quib::ScreenSaverHeldOff());
}

TEST(ScreenSaverWithoutBus, NothingHappens) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir runtime;  // a runtime folder without the session's bus socket
    setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
    quib::HoldOffScreenSaver(true);
    EXPECT_FALSE(quib::ScreenSaverHeldOff());
    quib::HoldOffScreenSaver(false);
    EXPECT_FALSE(quib::ScreenSaverHeldOff());
}

}  // namespace

#include "ScreenSaverTest.moc"
