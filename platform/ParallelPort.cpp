// platform/ParallelPort.cpp
#include "platform/ParallelPort.h"

#include "platform/EmulatedParallelPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <map>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quib {

std::unique_ptr<TPpdevPort> TPpdevPort::Open(const std::string& device, std::string& error) {
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = device + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::ioctl(fd, PPCLAIM) != 0) {
        error = device + ": cannot claim the port: " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    int forward = 0;  // data lines as outputs
    ::ioctl(fd, PPDATADIR, &forward);
    return std::unique_ptr<TPpdevPort>(new TPpdevPort(fd));
}

TPpdevPort::~TPpdevPort() {
    ::ioctl(Fd, PPRELEASE);
    ::close(Fd);
}

// A failed ioctl on a claimed port means the device went away; like a write to an I/O address
// without hardware, the byte is simply lost.
void TPpdevPort::WriteData(uint8_t value) { ::ioctl(Fd, PPWDATA, &value); }

uint8_t TPpdevPort::ReadData() {
    uint8_t value = 0xFF;
    ::ioctl(Fd, PPRDATA, &value);
    return value;
}

uint8_t TPpdevPort::ReadStatus() {
    uint8_t value = 0xFF;
    ::ioctl(Fd, PPRSTATUS, &value);
    return value;
}

void TPpdevPort::WriteControl(uint8_t value) { ::ioctl(Fd, PPWCONTROL, &value); }

uint8_t TPpdevPort::ReadControl() {
    uint8_t value = 0xFF;
    ::ioctl(Fd, PPRCONTROL, &value);
    return value;
}

std::string FindParportDevice(uint16_t baseAddress, const std::string& procRoot) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with("parport")) continue;
        const std::string number = name.substr(7);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(it->path() / "base-addr");
        unsigned long base = 0;
        if (file >> base && base == baseAddress) return "/dev/parport" + number;
    }
    return {};
}

namespace {

std::mutex PortsLock;
std::map<uint16_t, std::unique_ptr<TParallelPort>>& Ports() {
    static std::map<uint16_t, std::unique_ptr<TParallelPort>> ports;
    return ports;
}

// The port whose three registers include address, and the register's offset. Called with
// PortsLock held.
TParallelPort* PortOf(uint16_t address, uint16_t& offset) {
    auto& ports = Ports();
    auto it = ports.upper_bound(address);
    if (it == ports.begin()) return nullptr;
    --it;
    offset = static_cast<uint16_t>(address - it->first);
    return offset <= LPTControlRegister ? it->second.get() : nullptr;
}

}  // namespace

bool EnableDirectPortAccess(uint16_t baseAddress) {
    std::lock_guard lock(PortsLock);
    if (Ports().count(baseAddress)) return true;
    // The emulated instrument's port, where its library is the program's USB library.
    if (auto emulated = OpenEmulatedParallelPort(baseAddress)) {
        Ports()[baseAddress] = std::move(emulated);
        return true;
    }
    const std::string device = FindParportDevice(baseAddress);
    if (device.empty()) return false;
    std::string error;
    auto port = TPpdevPort::Open(device, error);
    if (!port) return false;
    Ports()[baseAddress] = std::move(port);
    return true;
}

bool ParallelPortAvailable(uint16_t baseAddress) {
    std::lock_guard lock(PortsLock);
    return Ports().count(baseAddress) != 0;
}

void AttachParallelPort(uint16_t baseAddress, std::unique_ptr<TParallelPort> port) {
    std::lock_guard lock(PortsLock);
    if (port)
        Ports()[baseAddress] = std::move(port);
    else
        Ports().erase(baseAddress);
}

void DetachParallelPorts() {
    std::lock_guard lock(PortsLock);
    Ports().clear();
}

void PortWriteB(uint16_t address, uint8_t value) {
    std::lock_guard lock(PortsLock);
    uint16_t offset = 0;
    TParallelPort* port = PortOf(address, offset);
    if (!port) return;
    if (offset == LPTDataRegister)
        port->WriteData(value);
    else if (offset == LPTControlRegister)
        port->WriteControl(value);
    // The status register is read-only.
}

uint8_t PortReadB(uint16_t address) {
    std::lock_guard lock(PortsLock);
    uint16_t offset = 0;
    TParallelPort* port = PortOf(address, offset);
    if (!port) return 0xFF;
    switch (offset) {
    case LPTDataRegister: return port->ReadData();
    case LPTStatusRegister: return port->ReadStatus();
    default: return port->ReadControl();
    }
}

}  // namespace quib
