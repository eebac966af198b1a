// app/FSplash.h
#pragma once
#include <QWidget>

#include <cstdint>

class QLabel;
class QTimer;

namespace quib {

// The start-up window: borderless, above the others, centred on the desktop, with the program's
// version. Its creation starts the debug log's time base, so every time the log writes counts
// from here. Once the program may let it go (CloseAllowed) it closes itself, but not before it
// has been seen for two seconds, and is freed when it closes.
class Tfsplash : public QWidget {
    Q_OBJECT
public:
    explicit Tfsplash(QWidget* parent = nullptr);
    ~Tfsplash() override;

    QLabel* Image1;  // the two pictures of the window
    QLabel* Image2;
    QLabel* LInfo;   // "Starting QUIB software" and the version
    QTimer* Timer;   // 500 ms
    bool CloseAllowed = false;

    void TimerTimer();

private:
    int64_t CreatedAt = 0;  // performance counter at creation
};

// The splash while it exists.
inline Tfsplash* fsplash = nullptr;

}  // namespace quib
