// platform/EmulatedParallelPort.cpp
#include "platform/EmulatedParallelPort.h"

#include "platform/EmulatedParallelPortInterface.h"

#include <dlfcn.h>

#include <mutex>
#include <set>

namespace quib {

namespace {

struct TEmulatedPortTable {
    quib_lpt_base_fn Base = nullptr;
    quib_lpt_write_fn Write = nullptr;
    quib_lpt_read_fn Read = nullptr;
};

std::mutex RegistryLock;
std::shared_ptr<const TEmulatedPortTable> Registered;
std::set<uint16_t> Attached;  // base addresses of the ports made from the registration

// The port's registers through the library's functions.
class TEmulatedPort final : public TParallelPort {
public:
    explicit TEmulatedPort(std::shared_ptr<const TEmulatedPortTable> table) : Table(std::move(table)) {}
    void WriteData(uint8_t value) override { Table->Write(LPTDataRegister, value); }
    uint8_t ReadData() override { return uint8_t(Table->Read(LPTDataRegister)); }
    uint8_t ReadStatus() override { return uint8_t(Table->Read(LPTStatusRegister)); }
    void WriteControl(uint8_t value) override { Table->Write(LPTControlRegister, value); }
    uint8_t ReadControl() override { return uint8_t(Table->Read(LPTControlRegister)); }

private:
    std::shared_ptr<const TEmulatedPortTable> Table;
};

template <class T>
bool Bind(void* library, const char* name, T& function) {
    function = reinterpret_cast<T>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

bool RegisterEmulatedParallelPort(void* library) {
    auto table = std::make_shared<TEmulatedPortTable>();
    const bool complete = library && Bind(library, QUIB_LPT_BASE, table->Base) &&
                          Bind(library, QUIB_LPT_WRITE, table->Write) && Bind(library, QUIB_LPT_READ, table->Read);
    std::lock_guard guard(RegistryLock);
    Registered = complete ? std::move(table) : nullptr;
    return complete;
}

void UnregisterEmulatedParallelPort() {
    std::set<uint16_t> bases;
    {
        std::lock_guard guard(RegistryLock);
        Registered = nullptr;
        bases.swap(Attached);
    }
    // The ports call into the library: they go with it.
    for (uint16_t base : bases) AttachParallelPort(base, nullptr);
}

std::unique_ptr<TParallelPort> OpenEmulatedParallelPort(uint16_t baseAddress) {
    std::lock_guard guard(RegistryLock);
    if (!Registered || Registered->Base() != int(baseAddress)) return nullptr;
    Attached.insert(baseAddress);
    return std::make_unique<TEmulatedPort>(Registered);
}

}  // namespace quib
