// lanbridge/server/BridgeServer.h
#pragma once
#include "lanbridge/server/BridgeWire.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct usb_bus;
struct usb_device;
struct usb_dev_handle;

namespace quib {

// The analyzer lanserver lends out.
constexpr uint16_t BridgeVendorID = 0x20A0;
constexpr uint16_t BridgeProductID = 0x4118;
inline const std::string BridgeProductPrefix = "QX7MRL-QUIB";
constexpr int TransferBufferSize = 256;  // the largest size or length a request may ask for

// A request whose numbers are missing or do not convert.
class TBadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bridge: the program-wide device record (found device, its bus, the handle of "open")
// and the interpretation of requests. It calls libusb-0.1 but knows no socket.
class TBridgeServer {
public:
    using TLog = std::function<void(const std::string&)>;

    explicit TBridgeServer(TLog log = {});
    ~TBridgeServer();
    TBridgeServer(const TBridgeServer&) = delete;
    TBridgeServer& operator=(const TBridgeServer&) = delete;

    // One request without its NUL -> the answer. A "quit" request answers "quit". Throws
    // TBadRequest when a number is missing or does not convert.
    std::string ProcessCommand(const std::string& request);

    // Scans the buses for the last device with these ids whose product string begins with
    // productPrefix; it stays unopened. Any open handle is closed first.
    bool FindDevice(uint16_t vendorID, uint16_t productID, const std::string& productPrefix);

    // What serving a connection's buffer brought: the answers of its complete requests, in
    // order, and whether one of them asked the server to end.
    struct TArrival {
        std::vector<std::string> Answers;
        bool Quit = false;
        bool Held = false;  // stopped at the answer budget; complete requests may still wait
    };
    // Answers the complete requests of buffer in order until their answers (NULs included)
    // reach answerBudget bytes; the rest stay in the buffer for the next call.
    TArrival Serve(TMessageBuffer& buffer, size_t answerBudget = SIZE_MAX);
    // One arrival of data, every complete request answered.
    TArrival Receive(TMessageBuffer& buffer, std::string_view data);

    bool DeviceFound() const { return Device != nullptr; }
    bool DeviceOpen() const { return Handle != nullptr; }

private:
    void CloseHandle();
    std::string ControlMessage(const std::string& id, std::string& rest);
    std::string GetStringSimple(const std::string& id, std::string& rest);

    TLog Log;
    struct usb_device* Device = nullptr;
    struct usb_bus* Bus = nullptr;
    usb_dev_handle* Handle = nullptr;
};

}  // namespace quib
