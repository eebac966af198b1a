// files/ComPorts.cpp
#include "files/ComPorts.h"

#include "core/StringUtils.h"
#include "platform/AnsiText.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <cctype>
#include <utility>

namespace quib {

namespace {

TComPortSource& Source() {
    static TComPortSource source;
    return source;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

TCOMS SystemPorts() {
    TCOMS ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        TCOM port;
        port.PortName = QStringToAnsi(info.systemLocation());
        QString friendly = info.description();
        if (!info.manufacturer().isEmpty() && !friendly.contains(info.manufacturer()))
            friendly = friendly.isEmpty() ? info.manufacturer() : friendly + " (" + info.manufacturer() + ")";
        // A Bluetooth link's device has no description of its own.
        if (StartsWith(port.PortName, "/dev/rfcomm") && friendly.isEmpty())
            friendly = QStringLiteral("Bluetooth link");
        port.FriendlyName = QStringToAnsi(friendly.isEmpty() ? info.portName() : friendly);
        port.DeviceId = port.PortName;
        ports.push_back(std::move(port));
    }
    return ports;
}

}  // namespace

TCOMS ReadPorts() {
    return Source() ? Source()() : SystemPorts();
}

TComPortSource SetComPortSource(TComPortSource source) {
    return std::exchange(Source(), std::move(source));
}

void ClassifyPorts(TCOMS& ports) {
    for (TCOM& port : ports) {
        const std::string name = Lower(port.FriendlyName);
        if (name.find("com0com") != std::string::npos) port.Kind = 4;
        if (name.find("bluetooth") != std::string::npos) port.Kind = 2;
        if (name.find("usb") != std::string::npos) port.Kind = 1;
        if (StartsWith(port.PortName, "/dev/pts/") || StartsWith(port.PortName, "/dev/tnt")) port.Kind = 4;
    }
}

std::string ExtractBluetoothId(const std::string& devicePath) {
    if (devicePath.find("BTHENUM") == std::string::npos) return {};
    const size_t underscore = devicePath.rfind('_');
    if (underscore == std::string::npos || underscore == 0) return {};
    const size_t amp = devicePath.rfind('&', underscore - 1);
    if (amp == std::string::npos) return {};
    return "Dev_" + Upper(devicePath.substr(amp + 1, underscore - amp - 1));
}

void ExtractBluetoothIds(TCOMS& ports) {
    for (TCOM& port : ports) port.DeviceId = ExtractBluetoothId(port.DeviceId);
}

void ResolveBluetoothNames(TCOMS& ports) {
    for (TCOM& port : ports) {
        if (port.Kind != 2) continue;
        if (port.DeviceId.find("000000000000") != std::string::npos) {
            port.DeviceId.clear();
            port.Kind = 3;
        }
    }
}

void SortPorts(TCOMS& ports) {
    std::stable_sort(ports.begin(), ports.end(), [](const TCOM& a, const TCOM& b) {
        if (a.PortName.size() != b.PortName.size()) return a.PortName.size() < b.PortName.size();
        return a.PortName < b.PortName;
    });
}

const char* ComPortKindText(uint8_t kind) {
    switch (kind) {
        case 1:
            return "USB      ";
        case 2:
        case 3:
            return "Bluetooth";
        case 4:
            return "COM0COM  ";
        default:
            return "generic  ";
    }
}

std::string ComPortItemText(const TCOM& port, uint8_t filterShow) {
    std::string text;
    if (filterShow & 1) {
        std::string name = port.PortName;
        if (name.size() < 6) name.append(6 - name.size(), ' ');
        text += name + "  ";
    }
    if (filterShow & 2) text += std::string(ComPortKindText(port.Kind)) + "  ";
    if (filterShow & 4) text += port.FriendlyName + "  ";
    if (filterShow & 8) text += port.DeviceId;
    return text;
}

TCOMS FilterPorts(const TCOMS& ports, uint8_t filterType) {
    TCOMS shown;
    for (const TCOM& port : ports)
        if (port.Kind < 8 && (filterType >> port.Kind) & 1) shown.push_back(port);
    return shown;
}

int SelectedPortIndex(const TCOMS& shown, const std::string& port) {
    int selected = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        if (Lower(shown[i].PortName) == Lower(port)) selected = int(i);
    return selected;
}

TCOMS ScanPorts() {
    TCOMS ports = ReadPorts();
    ClassifyPorts(ports);
    ExtractBluetoothIds(ports);
    ResolveBluetoothNames(ports);
    SortPorts(ports);
    return ports;
}

}  // namespace quib
