// platform/ParallelPort.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace quib {

// Byte access to PC parallel ports, addressed as the instrument code speaks of them: by I/O
// address, the data register at the port's base address, the status register at base + 1 and
// the control register at base + 2. On Linux a port is reached through the kernel's ppdev
// driver (/dev/parportN, which a user in the "lp" group may open); nothing needs root or
// direct I/O privileges.

constexpr uint16_t LPTDataRegister = 0;
constexpr uint16_t LPTStatusRegister = 1;
constexpr uint16_t LPTControlRegister = 2;

// One port and its three registers.
class TParallelPort {
public:
    virtual ~TParallelPort() = default;
    virtual void WriteData(uint8_t value) = 0;
    virtual uint8_t ReadData() = 0;
    virtual uint8_t ReadStatus() = 0;
    virtual void WriteControl(uint8_t value) = 0;
    virtual uint8_t ReadControl() = 0;
};

// A port of the ppdev driver, claimed for as long as the object lives, data lines driven as
// outputs.
class TPpdevPort final : public TParallelPort {
public:
    // Opens and claims the device; null when that fails, with the reason in error.
    static std::unique_ptr<TPpdevPort> Open(const std::string& device, std::string& error);
    ~TPpdevPort() override;
    TPpdevPort(const TPpdevPort&) = delete;
    TPpdevPort& operator=(const TPpdevPort&) = delete;

    void WriteData(uint8_t value) override;
    uint8_t ReadData() override;
    uint8_t ReadStatus() override;
    void WriteControl(uint8_t value) override;
    uint8_t ReadControl() override;

private:
    explicit TPpdevPort(int fd) : Fd(fd) {}
    int Fd;
};

// The ppdev device ("/dev/parportN") of the port whose I/O base address is baseAddress, from the
// kernel's table under procRoot (each "parportN/base-addr" holds the base address in decimal);
// empty when no port has that address.
std::string FindParportDevice(uint16_t baseAddress,
                              const std::string& procRoot = "/proc/sys/dev/parport");

// The ports in use, by base address. Every routine below may be called from any thread.

// Makes the port at baseAddress ready for byte access: opens and claims its ppdev device unless
// a port is already attached there (or the emulated instrument's port answers at that address,
// platform/EmulatedParallelPort.h). False when no port is available at that address.
bool EnableDirectPortAccess(uint16_t baseAddress);
// True when a port is attached at baseAddress.
bool ParallelPortAvailable(uint16_t baseAddress);
// Puts a port at baseAddress in place of whatever was there (tests attach recording fakes).
void AttachParallelPort(uint16_t baseAddress, std::unique_ptr<TParallelPort> port);
// Releases every port.
void DetachParallelPorts();

// Writes one byte to the register at an I/O address; without a port there the byte is lost.
void PortWriteB(uint16_t address, uint8_t value);
// Reads one byte from the register at an I/O address; 0xFF (a floating bus) without a port.
uint8_t PortReadB(uint16_t address);

}  // namespace quib
