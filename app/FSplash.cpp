// app/FSplash.cpp
#include "app/FSplash.h"

#include "core/DebugLog.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CoreState.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace quib {

namespace {

constexpr int TickMs = 500;
constexpr int64_t ShownAtLeastMs = 1999;

}  // namespace

Tfsplash::Tfsplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The debug log's times count from the splash.
    InitDebugTimeBase();
    CreatedAt = Core.DebugTimeBase;

    Image1 = new QLabel(this);
    Image2 = new QLabel(this);
    LInfo = new QLabel(AnsiToQString("Starting QUIB software\r\nVersion " + App.ProgramVersion), this);
    QFont font(QStringLiteral("Tahoma"), 10);
    LInfo->setFont(font);
    QPalette palette = LInfo->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    LInfo->setPalette(palette);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(Image1);
    pictures->addWidget(Image2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pictures);
    layout->addWidget(LInfo);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer = new QTimer(this);
    Timer->setInterval(TickMs);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    Timer->start();
    fsplash = this;
}

Tfsplash::~Tfsplash() {
    if (fsplash == this) fsplash = nullptr;
}

void Tfsplash::TimerTimer() {
    const int64_t elapsedMs = (ReadPerfCounter() - CreatedAt) * 1000 / std::max<int64_t>(1, Core.PerfFrequency);
    if (elapsedMs > ShownAtLeastMs && CloseAllowed) close();
}

}  // namespace quib
