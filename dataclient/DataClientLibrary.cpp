// The data-client instrument library "QUIB_client.so": an instrument that measures nothing
// itself but takes the sweeps of another running copy of the program from that copy's TCP data
// server. Its settings are "QUIB_client.ini" in the program folder (the parent of "dll_devices"):
// "Host=" (default 127.0.0.1) and "Port=" (default 55556). A reader thread keeps the connection
// and parses the stream into a staging area; the program's buffer is only written during the
// program's own calls, on its thread.
#define QUIB_INSTRUMENT_DLL_SOURCE
#include "dataclient/DataStream.h"
#include "plugins/InstrumentDLL.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using quib::TDataStream;
using quib::TStreamHeader;

TInstrumentDLLRecord Record;
std::string Host = "127.0.0.1";
int Port = 55556;

std::mutex Lock;  // guards everything below up to the thread
TDataStream Stream;
bool Connected = false;
bool Armed = false;
uint32_t ArmedSweep = 0;  // the stream's sweep count the armed sweep waits for or takes
TPluginComplex* Buffer = nullptr;
int32_t BufferPoints = 0;
int32_t BufferType = 0;
double BufferStart = 0, BufferStop = 0;

std::thread Reader;
int WakeFd = -1;
std::atomic<bool> StopReader{false};
std::atomic<bool> DropConnection{false};
// The program's callback, taken over on its thread after _Init filled it in.
std::atomic<TDLLPostMessage> PostFn{nullptr};
std::atomic<void*> PostContext{nullptr};

std::string ProgramFolder() {
    Dl_info info{};
    std::string path;
    if (dladdr(reinterpret_cast<void*>(&ProgramFolder), &info) && info.dli_fname) path = info.dli_fname;
    for (int up = 0; up < 2; ++up) {
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return path + "/";
}

void ReadSettings() {
    std::ifstream in(ProgramFolder() + "QUIB_client.ini");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Host=", 0) == 0) Host = line.substr(5);
        if (line.rfind("Port=", 0) == 0) {
            const int p = std::atoi(line.c_str() + 5);
            if (p > 0 && p < 65536) Port = p;
        }
    }
}

void FillRecord() {
    const TInstrumentDLLRecord program = Record;
    std::memset(&Record, 0, sizeof Record);
    Record.StructSize = sizeof Record;
    Record.Version = InstrumentDLLVersion;
    std::snprintf(Record.Name, sizeof Record.Name, "%s", "QUIB Data Client");
    std::snprintf(Record.Title, sizeof Record.Title, "%s", "data client");
    // Any range: the grid is the one the other copy sweeps.
    Record.FreqMin = 0;
    Record.FreqMax = 1e12;
    Record.SweepControl = 1;
    Record.HasTransmission = Record.HasReflection = Record.PairedReadings = Record.AutoDirection = 1;
    Record.DataMode = 9;  // the stream's values are corrected already
    Record.Points = 201;
    Record.DLLID = DLLIDDataClient;
    Record.PostMessage = program.PostMessage;
    Record.PostContext = program.PostContext;
    Record.SweepDoneMessage = program.SweepDoneMessage;
    Record.StatusMessage = program.StatusMessage;
    Record.GridCallback = program.GridCallback;
    Record.GridContext = program.GridContext;
}

bool Initialized = false;
void ReadStream();

// Called at the start of every call from the program after _Init: its callback as it filled it
// in, and the reader started once the callback is there to report through.
void TakeOverCallbacks() {
    PostFn.store(Record.PostMessage);
    PostContext.store(Record.PostContext);
    if (Initialized && !Reader.joinable()) {
        StopReader.store(false);
        WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        Reader = std::thread(ReadStream);
    }
}

void Post(int32_t message, int32_t lParam) {
    if (const TDLLPostMessage post = PostFn.load()) post(PostContext.load(), message, 0, lParam);
}

void PostStatus(const std::string& text) {
    std::snprintf(Record.StatusText, sizeof Record.StatusText, "%s", text.c_str());
    Post(DLLStatusMessage, 0);
}

bool Wait(int fd, int timeoutMs) {
    pollfd fds[2] = {{WakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
    poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
    if (fds[0].revents & POLLIN) {
        uint64_t v = 0;
        if (read(WakeFd, &v, sizeof v) < 0) v = 0;
    }
    return fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR));
}

int Connect() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(Port));
    if (inet_pton(AF_INET, Host.c_str(), &address.sin_addr) != 1) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void ReadStream() {
    while (!StopReader.load()) {
        const int fd = Connect();
        if (fd < 0) {
            Wait(-1, 1000);
            continue;
        }
        {
            std::lock_guard guard(Lock);
            Connected = true;
            Stream.Reset();
        }
        PostStatus("Connected to " + Host + ":" + std::to_string(Port));
        char bytes[65536];
        while (!StopReader.load() && !DropConnection.load()) {
            if (!Wait(fd, -1)) continue;
            const ssize_t n = read(fd, bytes, sizeof bytes);
            if (n <= 0) break;
            bool done = false, ok = true;
            {
                std::lock_guard guard(Lock);
                const uint32_t before = Stream.Completions;
                ok = Stream.Feed(bytes, size_t(n));
                done = Armed && Stream.Completions != before && Stream.Sweeps == ArmedSweep;
            }
            if (done) Post(DLLSweepDoneMessage, 0);
            if (!ok) break;
        }
        close(fd);
        DropConnection.store(false);
        bool wasArmed = false;
        {
            std::lock_guard guard(Lock);
            Connected = false;
            wasArmed = Armed;
            Armed = false;
        }
        if (StopReader.load()) break;
        if (wasArmed) Post(DLLSweepDoneMessage, DLLSweepFailed);
        PostStatus("Data server connection lost");
    }
}

// The stream's grid differs from the one the program's buffer was made for.
bool GridDiffers(const TStreamHeader& h) {
    auto far = [](double a, double b) { return std::abs(a - b) > 1e-6 * std::max(std::abs(a), std::abs(b)); };
    return h.Points != BufferPoints || h.SweepType != BufferType || far(h.Start, BufferStart) || far(h.Stop, BufferStop);
}

// Asks the program for the stream's grid (GUI thread, inside a call from it); False when refused.
bool TakeGrid(const TStreamHeader& h) {
    if (!Record.GridCallback) return false;
    std::vector<TDLLFSegment> segments;
    for (const quib::TStreamSegment& s : h.Segments) segments.push_back({s.Start, s.Stop, s.Count, 0});
    TDLLFGrid grid{};
    grid.StructSize = sizeof grid;
    grid.GridType = h.SweepType;
    grid.Count = h.Points;
    grid.Start = h.Start;
    grid.Stop = h.Stop;
    grid.Segments = segments.empty() ? nullptr : segments.data();
    grid.SegmentCount = int32_t(segments.size());
    TPluginComplex* data = Record.GridCallback(Record.GridContext, &grid, 0);
    std::lock_guard guard(Lock);
    Buffer = data;
    if (!data) return false;
    BufferPoints = h.Points;
    BufferType = h.SweepType;
    BufferStart = h.Start;
    BufferStop = h.Stop;
    return true;
}

}  // namespace

extern "C" {

TInstrumentDLLRecord* _Init(void) {
    ReadSettings();
    FillRecord();
    Initialized = true;
    return &Record;
}

void _Close(void) {
    Initialized = false;
    StopReader.store(true);
    const uint64_t one = 1;
    if (WakeFd >= 0 && write(WakeFd, &one, sizeof one) < 0) {
        // The reader still sees the flag at its next wake-up.
    }
    if (Reader.joinable()) Reader.join();
    if (WakeFd >= 0) close(WakeFd);
    WakeFd = -1;
    PostFn.store(nullptr);
}

void _SaveState(void) { TakeOverCallbacks(); }

int32_t _Sweep(int32_t sweepMask, int32_t numPoints, const double* frequencies, TPluginComplex* data, int32_t sweepType,
               const int32_t* /*segmentEnds*/, int32_t /*segmentCount*/) {
    TakeOverCallbacks();
    TStreamHeader header;
    bool haveHeader = false;
    {
        std::lock_guard guard(Lock);
        if (!Connected || numPoints < 1 || !frequencies || !data) return 0;
        Buffer = data;
        BufferPoints = numPoints;
        BufferType = sweepType;
        BufferStart = frequencies[0];
        BufferStop = frequencies[numPoints - 1];
        haveHeader = Stream.HaveHeader;
        if (haveHeader) header = Stream.Header;
    }
    if (haveHeader && GridDiffers(header) && !TakeGrid(header)) return 0;
    std::lock_guard guard(Lock);
    Armed = true;
    // A sweep of the other copy in progress is joined; otherwise the next one is taken.
    const bool running = Stream.HaveHeader && !Stream.Values.empty() && !Stream.Complete && !Stream.Stopped;
    ArmedSweep = running ? Stream.Sweeps : Stream.Sweeps + 1;
    const int32_t mask = sweepMask & 15;
    return mask != 0 ? mask : 15;
}

void _StopSweep(void) {
    TakeOverCallbacks();
    std::lock_guard guard(Lock);
    Armed = false;
}

uint8_t _CanStopSweep(void) { return 1; }

int32_t _SweepProgress(void) {
    TStreamHeader header;
    {
        std::lock_guard guard(Lock);
        if (!Armed || Stream.Sweeps < ArmedSweep || !Buffer) return -1;
        if (Stream.Sweeps > ArmedSweep) ArmedSweep = Stream.Sweeps;  // a newer sweep replaced it
        if (Stream.Stopped) {
            ArmedSweep = Stream.Sweeps + 1;
            return -1;
        }
        if (!GridDiffers(Stream.Header)) {
            const int32_t n = BufferPoints;
            const size_t N = size_t(n);
            for (int32_t k = 0; k <= Stream.Contiguous && k < n; ++k) {
                const auto& v = Stream.Values[size_t(k)];
                // Blocks 0 S11, 1 S21, 2 S22, 3 S12; the stream holds S11, S21, S12, S22.
                Buffer[0 * N + size_t(k)] = {v[0], v[1]};
                Buffer[1 * N + size_t(k)] = {v[2], v[3]};
                Buffer[2 * N + size_t(k)] = {v[6], v[7]};
                Buffer[3 * N + size_t(k)] = {v[4], v[5]};
            }
            if (Stream.Complete) {
                Armed = false;
                return n - 1;
            }
            return std::min(Stream.Contiguous, n - 1);
        }
        header = Stream.Header;
    }
    // The other copy sweeps another grid now: the program takes it, and this sweep starts over.
    TakeGrid(header);
    return -1;
}

void _SweepDir(int32_t /*direction*/) {}

TDLLSettingsRecord* _Settings(void) { return nullptr; }

void _SetUp(void) {
    TakeOverCallbacks();
    ReadSettings();
    DropConnection.store(true);
    const uint64_t one = 1;
    if (WakeFd >= 0 && write(WakeFd, &one, sizeof one) < 0) {
        // Nothing to wake.
    }
}

uint8_t _DeviceOnline(void) {
    TakeOverCallbacks();
    std::lock_guard guard(Lock);
    return Connected ? 1 : 0;
}

TInstrumentDLLRecord* _QX7MRL_QUIB_Interface_Info(int32_t /*arg*/) {
    ReadSettings();
    FillRecord();
    TakeOverCallbacks();
    return &Record;
}

}  // extern "C"
