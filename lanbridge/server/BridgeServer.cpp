// lanbridge/server/BridgeServer.cpp
#include "lanbridge/server/BridgeServer.h"

#include "core/NumberFormat.h"
#include "core/StringUtils.h"

#include <cstring>
#include <usb.h>

namespace quib {

namespace {

const std::string NotOpenError = " error, device not open";

// The next word of rest as a number; what names it in the error.
int TakeNumber(std::string& rest, const char* what) {
    std::string word;
    TakeToken(rest, word);
    if (word.empty()) throw TBadRequest(std::string("missing ") + what);
    int value = 0;
    if (!TryStrToInt(word, value)) throw TBadRequest("bad " + std::string(what) + " \"" + word + "\"");
    return value;
}

// " ret" and, for each of the first ret bytes of the buffer, a blank and the byte.
std::string ResultWithBytes(int result, const unsigned char* buffer) {
    std::string answer;
    answer.append(" ").append(IntToStr(result));
    for (int i = 0; i < result && i < TransferBufferSize; ++i) answer.append(" ").append(IntToStr(buffer[i]));
    return answer;
}

}  // namespace

TBridgeServer::TBridgeServer(TLog log) : Log(std::move(log)) {
    if (!Log) Log = [](const std::string&) {};
}

TBridgeServer::~TBridgeServer() { CloseHandle(); }

void TBridgeServer::CloseHandle() {
    if (Handle) usb_close(Handle);
    Handle = nullptr;
}

bool TBridgeServer::FindDevice(uint16_t vendorID, uint16_t productID, const std::string& productPrefix) {
    CloseHandle();
    Device = nullptr;
    Bus = nullptr;
    usb_init();
    usb_find_busses();
    usb_find_devices();
    for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next) {
        for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
            if (dev->descriptor.idVendor != vendorID || dev->descriptor.idProduct != productID) continue;
            usb_dev_handle* probe = usb_open(dev);
            if (!probe) continue;
            char text[TransferBufferSize] = {};
            // The manufacturer is read as the instrument expects it, but not used.
            if (dev->descriptor.iManufacturer) usb_get_string_simple(probe, dev->descriptor.iManufacturer, text, sizeof text);
            if (dev->descriptor.iProduct) {
                std::memset(text, 0, sizeof text);
                int n = usb_get_string_simple(probe, dev->descriptor.iProduct, text, sizeof text);
                std::string product(text, strnlen(text, sizeof text - 1));
                if (n > 0 && product.starts_with(productPrefix)) {
                    Device = dev;
                    Bus = bus;
                }
            }
            usb_close(probe);
        }
    }
    return Device != nullptr;
}

std::string TBridgeServer::ControlMessage(const std::string& id, std::string& rest) {
    if (!Handle) return id + NotOpenError;
    int requestType = TakeNumber(rest, "requesttype");
    int request = TakeNumber(rest, "request");
    int value = TakeNumber(rest, "value");
    int index = TakeNumber(rest, "index");
    int timeout = TakeNumber(rest, "timeout");
    int size = TakeNumber(rest, "size");
    if (size < 0 || size > TransferBufferSize) return id + " error, size out of range";
    unsigned char buffer[TransferBufferSize] = {};
    for (int i = 0; i < size; ++i) buffer[i] = uint8_t(TakeNumber(rest, "byte value"));
    int result = usb_control_msg(Handle, requestType, request, value, index, reinterpret_cast<char*>(buffer), size,
                                 timeout);
    return id + ResultWithBytes(result, buffer);
}

std::string TBridgeServer::GetStringSimple(const std::string& id, std::string& rest) {
    if (!Handle) return id + NotOpenError;
    int index = TakeNumber(rest, "index");
    int length = TakeNumber(rest, "length");
    if (length < 0 || length > TransferBufferSize) return id + " error, length out of range";
    unsigned char buffer[TransferBufferSize] = {};
    int result = usb_get_string_simple(Handle, index, reinterpret_cast<char*>(buffer), size_t(length));
    return id + ResultWithBytes(result, buffer);
}

std::string TBridgeServer::ProcessCommand(const std::string& request) {
    std::string rest = request, id, command;
    TakeToken(rest, id);
    TakeToken(rest, command);
    if (command == "ctrlmsg") return ControlMessage(id, rest);
    if (command == "getstrsmp") return GetStringSimple(id, rest);
    if (command == "init") {
        FindDevice(BridgeVendorID, BridgeProductID, BridgeProductPrefix);
        usb_init();
        if (!Device) return id + " 0 0 0 0 ";
        const usb_device_descriptor& d = Device->descriptor;
        return id + " 1 " + IntToStr(d.iManufacturer) + " " + IntToStr(d.iProduct) + " " + IntToStr(Device->devnum) + " ";
    }
    if (command == "open") {
        if (!Device) return id + NotOpenError;
        CloseHandle();  // a second "open" replaces the handle without leaking the first
        Handle = usb_open(Device);
        return Handle ? id : id + NotOpenError;
    }
    if (command == "close") {
        if (!Handle) return id + " 0";
        int result = usb_close(Handle);
        Handle = nullptr;
        return id + " " + IntToStr(result);
    }
    if (command == "strerr") {
        const char* text = usb_strerror();
        return id + " " + (text ? text : "");
    }
    if (command == "hellolinux") return id + " imhere";
    if (command == "quit") return "quit";
    return id;
}

TBridgeServer::TArrival TBridgeServer::Receive(TMessageBuffer& buffer, std::string_view data) {
    buffer.Append(data);
    return Serve(buffer);
}

TBridgeServer::TArrival TBridgeServer::Serve(TMessageBuffer& buffer, size_t answerBudget) {
    TArrival arrival;
    size_t answered = 0;
    std::string message;
    while (answered < answerBudget) {
        int discarded = buffer.Discarded();
        bool complete = buffer.Next(message);
        if (buffer.Discarded() != discarded) Log("Request too long, discarded");
        if (!complete) return arrival;
        Log("Received: " + message);
        std::string answer;
        try {
            answer = ProcessCommand(message);
        } catch (const TBadRequest& error) {
            Log(std::string("Request skipped: ") + error.what());
            continue;
        }
        if (answer == "quit") {
            answer = message;
            arrival.Quit = true;
        }
        Log("Answer: " + answer);
        answered += answer.size() + 1;
        arrival.Answers.push_back(std::move(answer));
    }
    arrival.Held = true;
    return arrival;
}

}  // namespace quib
