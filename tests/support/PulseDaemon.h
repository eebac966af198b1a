// tests/support/PulseDaemon.h
#pragma once
#include "platform/PulseConnection.h"

#include <pulse/introspect.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace quib::test {

// A private PulseAudio daemon for one test process: no hardware, no session, a socket in a
// temporary folder that this process's clients reach through $PULSE_SERVER. Capture sources
// are FIFOs (module-pipe-source) that a test fills with a known signal; the daemon delivers
// them unchanged when the recording's format equals the pipe's.
class TPulseDaemon {
public:
    TPulseDaemon() {
        const QString dir = Dir.path();
        QDir().mkpath(dir + "/home");
        QDir().mkpath(dir + "/run");
        QFile::setPermissions(dir + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Socket = (dir + "/native").toStdString();
        QFile script(dir + "/test.pa");
        script.open(QIODevice::WriteOnly);
        script.write(("load-module module-native-protocol-unix auth-anonymous=1 socket=" + Socket + "\n" +
                      "load-module module-null-sink sink_name=vsink rate=48000 channels=2 format=s16le\n" +
                      "set-default-sink vsink\n")
                         .c_str());
        script.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir + "/home");
        env.insert("XDG_RUNTIME_DIR", dir + "/run");
        Daemon.setProcessEnvironment(env);
        Daemon.setProgram("pulseaudio");
        Daemon.setArguments({"-n", "-F", dir + "/test.pa", "--daemonize=no", "--exit-idle-time=-1",
                             "--disallow-exit", "--log-target=file:" + dir + "/pa.log"});
        Daemon.start();
        if (!Daemon.waitForStarted(5000)) return;
        setenv("PULSE_SERVER", ("unix:" + Socket).c_str(), 1);
        for (int attempt = 0; attempt < 100 && !Ready; ++attempt) {
            TPulseConnection probe;
            Ready = probe.Connect(200);
            if (!Ready) QThread::msleep(20);
        }
    }

    ~TPulseDaemon() {
        Stop();
        unsetenv("PULSE_SERVER");
    }

    bool Running() const { return Ready; }
    std::string Folder() const { return Dir.path().toStdString(); }

    // Loads a FIFO source; returns its module index (PA_INVALID_INDEX on failure) and the FIFO.
    // Description, when given, is what device lists show (without quotes or apostrophes).
    uint32_t LoadPipeSource(const std::string& name, const std::string& format, int rate, std::string& fifo,
                            const std::string& description = "") {
        fifo = Folder() + "/" + name + ".fifo";
        std::string args = "source_name=" + name + " file=" + fifo + " format=" + format +
                           " rate=" + std::to_string(rate) + " channels=2";
        if (!description.empty()) args += " source_properties=\"device.description='" + description + "'\"";
        TPulseConnection c;
        uint32_t index = PA_INVALID_INDEX;
        if (!c.Connect()) return index;
        auto done = [](pa_context*, uint32_t idx, void* user) { *static_cast<uint32_t*>(user) = idx; };
        c.Wait(pa_context_load_module(c.Context(), "module-pipe-source", args.c_str(), done, &index));
        return index;
    }

    bool UnloadModule(uint32_t index) {
        TPulseConnection c;
        if (!c.Connect()) return false;
        int ok = 0;
        auto done = [](pa_context*, int success, void* user) { *static_cast<int*>(user) = success; };
        return c.Wait(pa_context_unload_module(c.Context(), index, done, &ok)) && ok;
    }

    // Ends the daemon (our own child, by its process id).
    void Stop() {
        if (Daemon.state() == QProcess::NotRunning) return;
        Daemon.terminate();
        if (!Daemon.waitForFinished(3000)) {
            Daemon.kill();
            Daemon.waitForFinished(3000);
        }
        Ready = false;
    }

private:
    QTemporaryDir Dir{QDir::tempPath() + "/quib-pulse-XXXXXX"};
    QProcess Daemon;
    std::string Socket;
    bool Ready = false;
};

// The FIFO source's format for a recording of Bits per sample. 24-bit samples go into the FIFO
// in 32-bit containers: with packed 3-byte samples the pipe source aborts the daemon as soon as
// one read of the FIFO ends inside a frame. The server repacks them for the recording exactly.
inline std::string PipeFormat(int bits) { return bits == 8 ? "u8" : bits == 16 ? "s16le" : "s24-32le"; }

// Device bytes (KnownSignal.h) as the FIFO of PipeFormat(Bits) takes them.
inline std::string PipeBytes(const std::string& deviceBytes, int bits) {
    if (bits != 24) return deviceBytes;
    std::string out;
    for (size_t i = 0; i + 2 < deviceBytes.size(); i += 3) {
        out.append(deviceBytes, i, 3);
        out.push_back((deviceBytes[i + 2] & 0x80) ? '\xFF' : '\0');
    }
    return out;
}

// Writes Bytes into a FIFO source, giving up after TimeoutMs without progress (a recorder
// that stopped reading must not hang the test).
inline bool WriteToFifo(const std::string& fifo, const std::string& bytes, int timeoutMs = 5000) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN) break;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, timeoutMs) <= 0) break;
    }
    close(fd);
    return done == bytes.size();
}

}  // namespace quib::test
