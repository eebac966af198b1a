// emulator/tool/EmulatorTool.cpp
#include "emulator/tool/EmulatorTool.h"

#include "emulator/model/DeviceUnderTest.h"
#include "emulator/model/EmulatorConfig.h"
#include "emulator/model/FirmwareImage.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace quib {

namespace {

const char* const Usage =
    "usage: quib-emulator COMMAND\n"
    "Changes the emulated analyzer's settings (emulator.ini in quib's program folder).\n"
    "The analyzer reads them at every bus scan, device opening and sweep start.\n"
    "\n"
    "  show                      the settings in force\n"
    "  dut open|short|load|thru  connect a calibration standard\n"
    "  dut FILE.s1p|FILE.s2p     connect a device described by a Touchstone file\n"
    "  dut demo                  connect the built-in demo two-port\n"
    "  errorbox typical|none     the analyzer's own errors, or an ideal analyzer\n"
    "  noisedb DB|off            noise level in dB relative to full scale\n"
    "  speed realtime|fast       audio in real time, or as fast as it is read\n"
    "  samplerate HZ             the codec's sample rate\n"
    "  devices N                 analyzers on the bus (0..8)\n"
    "  disconnect | connect      unplug the analyzers, plug them back in\n"
    "  KEY VALUE                 any other setting (DropSync, ForceOverload, AuxCodec,\n"
    "                            AudioFifo, AudioFifoFormat, FailRequest, EchoFault, FlashFault)\n"
    "  unset KEY                 back to the default\n"
    "  reset                     every setting back to its default\n"
    "  firmware MAJOR.MINOR [FILE]  write a firmware image that fits the emulated analyzer\n"
    "                            (default FILE: firmwares/QUIB_USB_Vx.y.hex in the program folder)\n";

// The canonical key a command word names, or empty.
std::string KeyOfWord(const std::string& word) {
    for (const std::string& key : EmulatorConfigKeys())
        if (LowerCaseAscii(key) == LowerCaseAscii(word)) return key;
    return {};
}

int WriteSetting(const std::string& key, const std::string& value, std::string& out, std::string& err) {
    const std::string file = EmulatorConfigFileName();
    if (!value.empty()) {
        TEmulatorConfig check;
        if (!ApplyEmulatorSetting(check, key, value, ProgramFolder())) {
            err += "quib-emulator: \"" + value + "\" is not a value for " + key + "\n";
            return 2;
        }
        if (key == "DUT" && check.Dut == TDutKind::File && !CheckFileExists(check.DutFile)) {
            err += "quib-emulator: no such file: " + check.DutFile + "\n";
            return 2;
        }
        // The analyzer would quietly take an unreadable file for open ports: say so now.
        TTouchstone data;
        std::string problem;
        if (key == "DUT" && check.Dut == TDutKind::File && !ReadTouchstoneFile(check.DutFile, data, problem)) {
            err += "quib-emulator: " + check.DutFile + ": " + problem + "\n";
            return 2;
        }
    }
    if (!WriteEmulatorSetting(file, key, value)) {
        err += "quib-emulator: cannot write " + file + "\n";
        return 1;
    }
    out += value.empty() ? key + " is back to its default\n" : key + "=" + value + "\n";
    return 0;
}

int Show(std::string& out) {
    const std::string file = EmulatorConfigFileName();
    const TEmulatorConfig config = ReadEmulatorConfig(file);
    const TEmulatorConfig defaults;
    out += "Settings of the emulated analyzer (" + file + (CheckFileExists(file) ? "" : ", not written yet") + "):\n";
    for (const std::string& key : EmulatorConfigKeys()) {
        const std::string value = EmulatorSettingText(config, key);
        out += key + "=" + value + (value == EmulatorSettingText(defaults, key) ? "   (default)" : "") + "\n";
    }
    return 0;
}

int WriteFirmware(const std::vector<std::string>& args, std::string& out, std::string& err) {
    const std::string version = args.size() > 1 ? args[1] : "";
    const size_t dot = version.find('.');
    int32_t major = -1, minor = -1;
    if (dot == std::string::npos || !TryStrToInt(version.substr(0, dot), major) ||
        !TryStrToInt(version.substr(dot + 1), minor) || major < 0 || major > 255 || minor < 0 || minor > 255 ||
        args.size() > 3) {
        err += "quib-emulator: firmware needs a version MAJOR.MINOR, for example 5.22\n";
        return 2;
    }
    std::string file = args.size() > 2 ? args[2] : "";
    if (file.empty()) {
        file = ProgramFolder() + "firmwares/QUIB_USB_V" + FormatVersionWord(uint16_t(major | minor << 8)) + ".hex";
        QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(ExtractFilePath(file))));
    }
    const std::string text = IntelHexOfImage(FirmwareImage(major, minor));
    QSaveFile f(QFile::decodeName(QByteArray::fromStdString(file)));
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !f.commit()) {
        err += "quib-emulator: cannot write " + file + "\n";
        return 1;
    }
    out += "Firmware " + FormatVersionWord(uint16_t(major | minor << 8)) + " written to " + file + "\n";
    return 0;
}

}  // namespace

int RunEmulatorTool(const std::vector<std::string>& args, std::string& out, std::string& err) {
    if (args.empty() || args[0] == "help" || args[0] == "-h" || args[0] == "--help") {
        (args.empty() ? err : out) += Usage;
        return args.empty() ? 2 : 0;
    }
    const std::string command = LowerCaseAscii(args[0]);
    if (command == "show" && args.size() == 1) return Show(out);
    if (command == "connect" && args.size() == 1) return WriteSetting("Connected", "1", out, err);
    if (command == "disconnect" && args.size() == 1) return WriteSetting("Connected", "0", out, err);
    if (command == "firmware") return WriteFirmware(args, out, err);
    if (command == "reset" && args.size() == 1) {
        const std::string file = EmulatorConfigFileName();
        if (CheckFileExists(file) && std::remove(file.c_str()) != 0) {
            err += "quib-emulator: cannot remove " + file + "\n";
            return 1;
        }
        out += "Every setting is back to its default\n";
        return 0;
    }
    if (command == "unset" && args.size() == 2 && !KeyOfWord(args[1]).empty())
        return WriteSetting(KeyOfWord(args[1]), "", out, err);
    if (command == "set" && args.size() == 3 && !KeyOfWord(args[1]).empty())
        return WriteSetting(KeyOfWord(args[1]), args[2], out, err);
    if (args.size() == 2 && !KeyOfWord(command).empty()) return WriteSetting(KeyOfWord(command), args[1], out, err);
    err += "quib-emulator: unknown command \"" + args[0] + "\"\n\n";
    err += Usage;
    return 2;
}

}  // namespace quib
