// platform/ScreenSaver.h
#pragma once
#include <QDBusConnection>

namespace quib {

// Holding off the desktop's screen saver while the program needs the screen (a long sweep
// watched from a distance). It asks the session's org.freedesktop.ScreenSaver service over the
// D-Bus session bus; where the session has no such service (no bus, a bare X server, a test)
// nothing happens and nothing is reported. GUI thread only.
//
// Held on and off in any order and any number of times, the desktop sees at most one hold of
// ours; the answers of the service are awaited in the background, never on the caller's time.
void HoldOffScreenSaver(bool hold);

// Whether a hold of ours is in force or being asked for.
bool ScreenSaverHeldOff();

// The program's connection to the session bus, made at its first use and made again whenever it
// is not connected: a session bus that was not there when the program first asked, or that
// restarted since, is found at the next use instead of never.
QDBusConnection SessionBusConnection();

}  // namespace quib
