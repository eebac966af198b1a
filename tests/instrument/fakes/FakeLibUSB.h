// tests/instrument/fakes/FakeLibUSB.h
//
// A stand-in USB library for the tests of quib's USB layer: it exports the libusb-0.1 functions
// the binding takes, lists the devices a test puts on its bus, records every control transfer and
// answers them from a script. The test reaches the library's state through FakeUSBState() on
// the loaded library.
#pragma once
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace fakeusb {

// One control transfer as the library received it.
struct TTransfer {
    int RequestType = 0;
    int Request = 0;
    int Value = 0;
    int Index = 0;
    int Size = 0;
    int Timeout = 0;
    std::vector<uint8_t> Data;  // OUT: the bytes sent
    int Device = -1;            // index of the device the handle belongs to
};

// The answer to one transfer.
struct TReply {
    static constexpr int Auto = INT_MIN;
    std::vector<uint8_t> Bytes;  // IN: the data stage (cut to the size offered)
    int Result = Auto;           // Auto: the bytes moved (IN) or the bytes received (OUT)
    bool Throw = false;          // the library throws instead of answering
};

struct TDevice {
    uint16_t VendorID = 0x20A0;
    uint16_t ProductID = 0x4118;
    std::string Manufacturer = "quib-usb.example.net";
    std::string Product = "QX7MRL-QUIB 3";
    std::string Serial = "0001";
    uint8_t DevNum = 2;
    bool Openable = true;
    // Result of usb_get_string_simple for string index 1..3 (manufacturer, product, serial):
    // TReply::Auto reads the string.
    int StringSimpleResult[4] = {TReply::Auto, TReply::Auto, TReply::Auto, TReply::Auto};
    bool WithConfig = true;  // a configuration descriptor with one interface and one endpoint
};

struct TState {
    std::vector<TDevice> Devices{TDevice{}};
    std::vector<TTransfer> Transfers;
    // Scripted answers by request number, used in order; when a request's queue is empty, Fixed
    // answers it; without either an IN request moves no byte and an OUT request takes all.
    std::map<int, std::deque<TReply>> Queued;
    std::map<int, TReply> Fixed;
    int ClaimResult = 0;
    int OpenHandles = 0;
    int Closes = 0;
    int ShutdownCalls = 0;
    std::vector<std::string> Calls;  // the library functions called, in order

    std::vector<TTransfer> TransfersOf(int request) const {
        std::vector<TTransfer> list;
        for (const TTransfer& t : Transfers)
            if (t.Request == request) list.push_back(t);
        return list;
    }
};

}  // namespace fakeusb

extern "C" fakeusb::TState* FakeUSBState();
