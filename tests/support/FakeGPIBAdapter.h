// tests/support/FakeGPIBAdapter.h
#pragma once
#include <QSocketNotifier>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quib::test {

// A serial GPIB adapter with an instrument behind it, on a pseudo-terminal: the program opens
// Device() as its serial port; every line it writes (CR LF or LF ended) is recorded, and a line
// with a scripted answer is answered with it, each answer line ended by CR LF as an adapter ends
// them. It answers while the thread that made it processes events (the waits of the GPIB tool
// do).
class TFakeGPIBAdapter {
public:
    TFakeGPIBAdapter() {
        char name[128] = {};
        if (openpty(&Master, &Slave, name, nullptr, nullptr) != 0) return;
        DeviceName = name;
        termios t{};
        tcgetattr(Slave, &t);
        cfmakeraw(&t);
        tcsetattr(Slave, TCSANOW, &t);
        Notifier = std::make_unique<QSocketNotifier>(Master, QSocketNotifier::Read);
        QObject::connect(Notifier.get(), &QSocketNotifier::activated, [this] { ReadLines(); });
    }
    ~TFakeGPIBAdapter() {
        Notifier.reset();
        if (Master >= 0) close(Master);
        if (Slave >= 0) close(Slave);
    }
    TFakeGPIBAdapter(const TFakeGPIBAdapter&) = delete;
    TFakeGPIBAdapter& operator=(const TFakeGPIBAdapter&) = delete;

    bool Ready() const { return Master >= 0 && !DeviceName.empty(); }
    const std::string& Device() const { return DeviceName; }

    // The lines sent when Line arrives (without its line end).
    void Answer(const std::string& line, std::vector<std::string> answer) { Answers[line] = std::move(answer); }
    // Every line received, without its line end, and the raw bytes.
    std::vector<std::string> Received;
    std::string RawReceived;

private:
    void ReadLines() {
        char buffer[4096];
        const ssize_t n = read(Master, buffer, sizeof buffer);
        if (n <= 0) return;
        RawReceived.append(buffer, size_t(n));
        Partial.append(buffer, size_t(n));
        for (size_t end; (end = Partial.find('\n')) != std::string::npos;) {
            std::string line = Partial.substr(0, end);
            Partial.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Received.push_back(line);
            const auto it = Answers.find(line);
            if (it == Answers.end()) continue;
            for (const std::string& a : it->second) {
                const std::string out = a + "\r\n";
                [[maybe_unused]] const ssize_t written = write(Master, out.data(), out.size());
            }
        }
    }

    int Master = -1;
    int Slave = -1;
    std::string DeviceName;
    std::string Partial;
    std::map<std::string, std::vector<std::string>> Answers;
    std::unique_ptr<QSocketNotifier> Notifier;
};

}  // namespace quib::test
