// The data server at the end of a 10,000-point sweep: from the sweep-end report of the engine to
// the last byte of the stream (every point and "sweep_complete") at a local client, which reads
// on a thread of its own as another program would.
#include "measure/DataSpaces.h"
#include "scripting/remote/FormRC.h"
#include "scripting/remote/RemoteProtocol.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <QApplication>
#include <QDir>
#include <QTcpServer>

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace quib {
namespace {

constexpr int32_t Points = 10000;

void PrepareSweep() {
    Sweep.SweepType = 1;
    Sweep.NumPoints = Points;
    Sweep.FStart = 1e6;
    Sweep.FStop = 1e9;
    AllocatePointArrays();
    for (int32_t i = 0; i < Points; ++i) {
        Sweep.Frequencies[size_t(i)] = 1e6 + i * 1e5;
        for (int32_t k = 0; k < 4; ++k) Sweep.DataSpaces[size_t(k * Points + i)] = {0.001 * i - 3.3, 1.0 / (i + k + 1)};
    }
}

int FreeBasePort() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0) || probe.serverPort() > 65000) continue;
        const int base = probe.serverPort();
        probe.close();
        return base;
    }
    return 0;
}

// A plain socket client that reads until it has seen Ends messages beginning "sweep_complete".
class TStreamReader {
public:
    explicit TStreamReader(int port) {
        Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Connected = ::connect(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TStreamReader() { ::close(Fd); }
    // Reads until the next "sweep_complete" message has arrived whole.
    void ReadSweep() {
        static const std::string end = "sweep_complete ";
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(Fd, buffer, sizeof buffer);
            if (n <= 0) return;
            Tail.append(buffer, size_t(n));
            const size_t at = Tail.find(end);
            if (at != std::string::npos && Tail.find('\0', at) != std::string::npos) {
                Tail.clear();
                return;
            }
            if (Tail.size() > 64) Tail.erase(0, Tail.size() - 64);
        }
    }
    bool Connected = false;

private:
    int Fd = -1;
    std::string Tail;
};

void BM_StreamSweepEnd(benchmark::State& state) {
    TFormRC form;
    Scripting.TCPBasePort = FreeBasePort();
    if (!form.SetDataServer(true)) {
        state.SkipWithError("no data server");
        return;
    }
    TStreamReader reader(Scripting.TCPBasePort + 1);
    if (!reader.Connected) {
        state.SkipWithError("no connection");
        return;
    }
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    PrepareSweep();
    for (auto _ : state) {
        form.SendSweepData(0, 3);
        std::atomic<bool> done = false;
        const auto start = std::chrono::steady_clock::now();
        std::thread client([&] {
            reader.ReadSweep();
            done = true;
        });
        // Instruments of the built-in family deliver every point at the end.
        form.SendSweepData(2, 0);
        while (!done) QApplication::processEvents(QEventLoop::AllEvents, 1);
        client.join();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
    state.SetLabel("10,000 points to one local client");
}
BENCHMARK(BM_StreamSweepEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The texts alone, without the socket.
void BM_FormatSweepPoints(benchmark::State& state) {
    PrepareSweep();
    std::string out;
    for (auto _ : state) {
        out.clear();
        for (int32_t i = 0; i < Points; ++i) AppendDataPointMessage(out, i);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_FormatSweepPoints)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quib

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
