// app/DesktopSession.h
#pragma once
#include <QDBusConnection>
#include <QObject>

#include <functional>

class QSessionManager;

namespace quib {

// What the desktop tells the program about its session: the session manager's request to save
// before the session ends, and the system's suspend and resume, which logind announces with its
// PrepareForSleep signal on the system bus. Where the system has no such bus, or no logind on it,
// suspend and resume go unnoticed.
class TDesktopSession : public QObject {
    Q_OBJECT
public:
    // Bus: where logind is asked (the system bus; tests give a private one).
    explicit TDesktopSession(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    std::function<void()> OnEndOfSession;
    std::function<void()> OnSuspend;
    std::function<void()> OnResume;

    // True when logind's signal is watched.
    bool WatchingSleep() const { return Watching; }

private slots:
    void PrepareForSleep(bool start);

private:
    bool Watching = false;
};

}  // namespace quib
