// emulator/model/AudioFifoWriter.cpp
#include "emulator/model/AudioFifoWriter.h"

#include "emulator/model/EmulatedAudio.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quib {

namespace {

// A FIFO that takes nothing for this long drops the chunk: the codec keeps real time.
constexpr int WriteTimeoutMs = 100;

int BitsOf(TFifoFormat format) {
    switch (format) {
        case TFifoFormat::U8: return 8;
        case TFifoFormat::S16LE: return 16;
        case TFifoFormat::S24In32LE: return 24;
    }
    return 16;
}

// Opens the FIFO for writing without blocking; -1 while it has no reader or is no FIFO (a
// regular file of that name would grow without end).
int OpenFifo(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Writes all bytes; false when the reader went away or nothing could be written in time.
// A chunk is never left half written once begun, so the reader stays aligned to frames.
bool WriteAll(int fd, const std::string& bytes, const std::atomic<bool>& stopping) {
    size_t done = 0;
    while (done < bytes.size() && !stopping.load()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, WriteTimeoutMs) <= 0 && done == 0) return true;  // dropped
        if (p.revents & (POLLERR | POLLHUP)) return false;
    }
    return true;
}

}  // namespace

std::string FifoBytes(const uint8_t* codecBytes, size_t size, int bits) {
    if (bits != 24) return std::string(reinterpret_cast<const char*>(codecBytes), size);
    std::string out;
    out.reserve(size / 3 * 4);
    for (size_t i = 0; i + 2 < size; i += 3) {
        out.append(reinterpret_cast<const char*>(codecBytes + i), 3);
        out.push_back((codecBytes[i + 2] & 0x80) ? '\xFF' : '\0');
    }
    return out;
}

TAudioFifoWriter::TAudioFifoWriter(TEmulatedAudio& audio, std::string path, TFifoFormat format, int rate,
                                   TEmulatorSpeed speed)
    : Audio(audio), FifoPath(std::move(path)), FifoFormat(format), SampleRate(rate), Pace(speed) {
    Thread = std::thread([this] { Run(); });
}

TAudioFifoWriter::~TAudioFifoWriter() {
    Stopping.store(true);
    Thread.join();
}

void TAudioFifoWriter::Run() {
    // A reader that closes the FIFO must give this thread EPIPE, not end the program.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    const int bits = BitsOf(FifoFormat);
    TCodecStream* stream = nullptr;
    {
        std::lock_guard guard(Audio.Lock);
        stream = Audio.OpenLocked(0, TCodecFormat{SampleRate, bits, 2}, Pace, true);
    }
    const int piece = std::max(1, SampleRate / 100);
    std::vector<uint8_t> buffer(size_t(piece) * 2 * size_t(bits / 8));
    int fd = -1;
    while (!Stopping.load()) {
        const int n = Audio.Read(stream, buffer.data(), piece);
        if (n < 0) break;
        if (n == 0) continue;
        if (fd < 0) fd = OpenFifo(FifoPath);
        if (fd < 0) continue;  // nobody reads: the frames are lost
        if (!WriteAll(fd, FifoBytes(buffer.data(), size_t(n) * 2 * size_t(bits / 8), bits), Stopping)) {
            close(fd);
            fd = -1;
            const timespec none{0, 0};
            sigtimedwait(&pipeSignal, nullptr, &none);  // consume the SIGPIPE of the failed write
        }
    }
    if (fd >= 0) close(fd);
    Audio.Close(stream);
}

}  // namespace quib
