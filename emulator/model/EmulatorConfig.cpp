// emulator/model/EmulatorConfig.cpp
#include "emulator/model/EmulatorConfig.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace quib {

namespace {

// The rates the instrument's codec runs at.
constexpr std::array<int, 13> CodecRates{300, 900, 3000, 6000, 9000, 11025, 16000, 22050, 32000, 44100, 48000, 96000, 192000};

// Both bounds are inclusive, and value is untouched on failure, so callers can pass a config field
// directly.
bool ReadInteger(const std::string& text, int lowest, int highest, int& value) {
    int32_t v = 0;
    if (!TryStrToInt(text, v) || v < lowest || v > highest) return false;
    value = v;
    return true;
}

// Only the numbers 0 and 1 are flags: "2" or "true" is refused and leaves value as it was.
bool ReadFlag(const std::string& text, bool& value) {
    int v = 0;
    if (!ReadInteger(text, 0, 1, v)) return false;
    value = v == 1;
    return true;
}

// "x" or "x@n" with n >= 1: the head and the count (0 without "@").
bool SplitCount(const std::string& text, std::string& head, int& nth) {
    // "value@3" gives head "value" and nth 3. Without "@" the position is npos, so substr takes
    // the whole text as the head.
    const size_t at = text.find('@');
    head = Trim(text.substr(0, at));
    nth = 0;
    // A written count starts at 1, so "both@0" is refused and 0 stays free to mean that no count
    // was given.
    return at == std::string::npos || ReadInteger(Trim(text.substr(at + 1)), 1, 1 << 30, nth);
}

// The canonical spelling of a key, or empty when it is not one of ours.
std::string CanonicalKey(const std::string& key) {
    const std::string lower = LowerCaseAscii(key);
    for (const std::string& k : EmulatorConfigKeys())
        if (LowerCaseAscii(k) == lower) return k;
    // The empty result is the mark for an unknown key: no branch of ApplyEmulatorSetting matches
    // it, and WriteEmulatorSetting refuses it.
    return {};
}

// Only a leading "/" makes a path absolute. The slash is added when folder lacks one, so
// "/opt/quib" and "a.s1p" give "/opt/quib/a.s1p"; an empty folder leaves the path as it is.
std::string InFolder(const std::string& path, const std::string& folder) {
    if (!path.empty() && path[0] == '/') return path;
    return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + path;
}

// A word of a small set; false when Text is none of them.
template <class T, size_t N>
bool ReadChoice(const std::array<std::pair<const char*, T>, N>& choices, const std::string& text, T& value) {
    const std::string lower = LowerCaseAscii(text);
    for (const auto& [name, choice] : choices)
        if (LowerCaseAscii(name) == lower) {
            value = choice;
            return true;
        }
    return false;
}

// The way back from ReadChoice over the same table. A value without a row yields an empty text, so
// a new enum value needs a row in its table.
template <class T, size_t N>
std::string ChoiceText(const std::array<std::pair<const char*, T>, N>& choices, T value) {
    for (const auto& [name, choice] : choices)
        if (choice == value) return name;
    return {};
}

// This table and the ones for the DDS type, the box and the USB state serve both reading and
// showing. The spelling here is what EmulatorSettingText prints, while ReadChoice accepts it in
// any case.
constexpr std::array<std::pair<const char*, TLptDeviceKind>, 3> LptDevices{
    {{"builtin", TLptDeviceKind::BuiltIn}, {"qf6t", TLptDeviceKind::QF6T}, {"none", TLptDeviceKind::None}}};
constexpr std::array<std::pair<const char*, TLptDdsType>, 3> LptDdsTypes{
    {{"AD9850", TLptDdsType::AD9850}, {"AD9851", TLptDdsType::AD9851}, {"AD9951", TLptDdsType::AD9951}}};
constexpr std::array<std::pair<const char*, TQF6TBoxKind>, 2> QF6TBoxes{
    {{"sparam", TQF6TBoxKind::SParameter}, {"rfiv", TQF6TBoxKind::RFIV}}};
constexpr std::array<std::pair<const char*, TQF6TUsbState>, 4> QF6TUsbStates{
    {{"ready", TQF6TUsbState::Ready}, {"noinstance", TQF6TUsbState::NoInstance},
     {"nofirmware", TQF6TUsbState::NoFirmware}, {"off", TQF6TUsbState::Off}}};

// These names must stay in lower case: ApplyEmulatorSetting compares them with the lowered value
// directly, not through ReadChoice, which lowers both sides.
constexpr std::array<std::pair<const char*, TFifoFormat>, 3> FifoFormats{
    {{"u8", TFifoFormat::U8}, {"s16le", TFifoFormat::S16LE}, {"s24-32le", TFifoFormat::S24In32LE}}};

// Sets Dut and DutFile together, so a file name never outlives a change to a standard. The file
// itself is not opened here; only its extension is checked.
bool ReadDut(TEmulatorConfig& c, const std::string& value, const std::string& folder) {
    static const std::array<std::pair<const char*, TDutKind>, 5> standards{
        {{"open", TDutKind::Open}, {"short", TDutKind::Short}, {"load", TDutKind::Load}, {"thru", TDutKind::Thru},
         {"demo", TDutKind::Demo}}};
    // The standard names are tried first, so a plain "open" is never taken for a file name.
    for (const auto& [name, kind] : standards) {
        if (LowerCaseAscii(value) == name) {
            c.Dut = kind;
            c.DutFile.clear();
            return true;
        }
    }
    std::string path = value;
    // Backslashes become slashes before the extension and the folder are looked at:
    // "parts\ant.S2P" with folder "/opt/quib/" ends as "/opt/quib/parts/ant.S2P".
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string ext = LowerCaseAscii(ExtractFileExt(path));
    if (ext != ".s1p" && ext != ".s2p") return false;
    c.Dut = TDutKind::File;
    c.DutFile = InFolder(path, folder);
    return true;
}

}  // namespace

// A key has to be listed here to exist at all, because CanonicalKey searches this list: a branch
// in ApplyEmulatorSetting for an unlisted key would never run. The spelling must equal the
// literals compared there and in EmulatorSettingText, and it is also the one written to the file.
const std::vector<std::string>& EmulatorConfigKeys() {
    static const std::vector<std::string> keys{"DUT",       "ErrorBox",      "NoiseDb",   "Speed",
                                               "SampleRate", "DropSync",     "ForceOverload", "Connected",
                                               "Devices",   "AuxCodec",      "AudioFifo", "AudioFifoFormat",
                                               "FailRequest", "EchoFault",   "FlashFault", "CodecFormat",
                                               "LPTDelay",  "LPTClock",      "LPTDevice", "LPTAddress",
                                               "LPTAccessUs", "LPTDDS",      "QF6TClock", "QF6TDetectors",
                                               "QF6TBox",   "QF6THarmonics", "QF6TUSB",   "QF6TFault"};
    return keys;
}

bool ApplyEmulatorSetting(TEmulatorConfig& config, const std::string& rawKey, const std::string& rawValue,
                          const std::string& folder) {
    const std::string key = CanonicalKey(Trim(rawKey));
    const std::string value = Trim(rawValue);
    const std::string lower = LowerCaseAscii(value);
    if (value.empty()) return false;
    // The branches work on a copy, which replaces config only at the end when ok is set. They may
    // therefore store a value before knowing that it is valid: "SampleRate=44000" puts 44000 into
    // the copy, fails the rate list and leaves config alone.
    TEmulatorConfig c = config;
    bool ok = false;
    if (key == "DUT") {
        ok = ReadDut(c, value, folder);
    } else if (key == "ErrorBox") {
        ok = lower == "typical" || lower == "none";
        c.ErrorBox = lower == "none" ? TErrorBoxKind::None : TErrorBoxKind::Typical;
    } else if (key == "NoiseDb") {
        double db = 0;
        // "off" sets only the flag and keeps the level; a number has to clear the flag again, or
        // an earlier "off" would still win.
        if (lower == "off") {
            c.NoiseOff = ok = true;
        } else if (TryStrToFloat(value, db) && std::isfinite(db) && db >= -300 && db <= 0) {
            c.NoiseOff = false;
            c.NoiseDb = db;
            ok = true;
        }
    } else if (key == "Speed") {
        ok = lower == "realtime" || lower == "fast";
        c.Speed = lower == "fast" ? TEmulatorSpeed::Fast : TEmulatorSpeed::Realtime;
    } else if (key == "SampleRate") {
        int rate = 0;
        // The range only screens the number; the list decides, so 44100 passes and 44000 does not.
        ok = ReadInteger(value, 1, 1000000, rate) &&
             std::find(CodecRates.begin(), CodecRates.end(), rate) != CodecRates.end();
        c.SampleRate = rate;
    } else if (key == "DropSync") {
        // The word is the only way to the DropSyncAlways value: a written -1 falls below the lower
        // bound and is refused.
        if (lower == "always") {
            c.DropSync = DropSyncAlways;
            ok = true;
        } else {
            ok = ReadInteger(value, 0, 1 << 30, c.DropSync);
        }
    } else if (key == "ForceOverload") {
        ok = ReadFlag(value, c.ForceOverload);
    } else if (key == "Connected") {
        ok = ReadFlag(value, c.Connected);
    } else if (key == "Devices") {
        ok = ReadInteger(value, 0, MaxEmulatedDevices, c.Devices);
    } else if (key == "AuxCodec") {
        ok = ReadFlag(value, c.AuxCodec);
    } else if (key == "LPTDelay") {
        double ms = 0;
        // NaN fails the comparison with 0 and infinity the one with 20, so the range check also
        // keeps non-finite values out.
        ok = TryStrToFloat(value, ms) && ms >= 0 && ms <= 20;
        if (ok) c.LPTDelayMs = ms;
    } else if (key == "LPTClock") {
        double hz = 0;
        ok = TryStrToFloat(value, hz) && hz >= 1e6 && hz <= 1e9;
        if (ok) c.LPTClock = hz;
    } else if (key == "LPTDevice") {
        ok = ReadChoice(LptDevices, value, c.LPTDevice);
    } else if (key == "LPTAddress") {
        int32_t address = 0;
        ok = TryTextToInt(value, 0, address) && address > 0 && address <= 0xFFFC;
        if (ok) c.LPTAddress = address;
    } else if (key == "LPTAccessUs") {
        ok = ReadInteger(value, 0, 10, c.LPTAccessUs);
    } else if (key == "LPTDDS") {
        ok = ReadChoice(LptDdsTypes, value, c.LPTDDS);
    } else if (key == "QF6TClock") {
        double hz = 0;
        ok = TryStrToFloat(value, hz) && hz >= 1e6 && hz <= 1e9;
        if (ok) c.QF6TClock = hz;
    } else if (key == "QF6TDetectors") {
        ok = ReadInteger(value, 0, 3, c.QF6TDetectors);
    } else if (key == "QF6TBox") {
        ok = ReadChoice(QF6TBoxes, value, c.QF6TBox);
    } else if (key == "QF6THarmonics") {
        ok = lower == "none" || lower == "all";
        c.QF6THarmonics = lower == "all";
    } else if (key == "QF6TUSB") {
        ok = ReadChoice(QF6TUsbStates, value, c.QF6TUSB);
    } else if (key == "QF6TFault") {
        std::string head;
        // The lowered text is split so that the words match in any case, while QF6TFaultText below
        // keeps the value as written.
        ok = SplitCount(lower, head, c.QF6TFaultNth);
        // These two faults need a count: "silent@2" is the second conversion, but "silent" alone
        // leaves the count at 0 and ends in the refusal below. The "none" branch does not touch
        // ok, so a malformed count after it still fails.
        if (head == "silent" && c.QF6TFaultNth > 0) c.QF6TFault = TQF6TFaultKind::Silent;
        else if (head == "error" && c.QF6TFaultNth > 0) c.QF6TFault = TQF6TFaultKind::Error;
        else if (head == "none") c.QF6TFault = TQF6TFaultKind::None;
        else ok = false;
        c.QF6TFaultText = value;
    } else if (key == "AudioFifo") {
        // "none" switches the FIFO off again.
        std::string path = value;
        std::replace(path.begin(), path.end(), '\\', '/');
        c.AudioFifo = lower == "none" ? std::string() : InFolder(path, folder);
        ok = true;
    } else if (key == "AudioFifoFormat") {
        for (const auto& [name, format] : FifoFormats) {
            if (lower != name) continue;
            c.AudioFifoFormat = format;
            ok = true;
        }
    } else if (key == "FailRequest") {
        std::string head;
        // "12@3" gives request 12 and count 3, plain "12" gives count 0 for every transfer. Both
        // parts must read, or neither reaches config.
        ok = SplitCount(value, head, c.FailRequestNth) && ReadInteger(head, 0, 255, c.FailRequest);
        c.FailRequestText = value;
    } else if (key == "EchoFault") {
        std::string head;
        // The count is optional here, unlike for QF6TFault: "both" passes with 0, meaning every
        // echo.
        ok = SplitCount(lower, head, c.EchoFaultNth);
        if (head == "value") c.EchoFault = TEchoFaultKind::Value;
        else if (head == "index") c.EchoFault = TEchoFaultKind::Index;
        else if (head == "both") c.EchoFault = TEchoFaultKind::Both;
        else if (head == "none") c.EchoFault = TEchoFaultKind::None;
        else ok = false;
        c.EchoFaultText = value;
    } else if (key == "FlashFault") {
        ok = ReadInteger(value, 0, 1 << 30, c.FlashFault);
        c.FlashFaultText = value;
    } else if (key == "CodecFormat") {
        // Starts out accepted, and only a word outside the three choices takes that back.
        ok = true;
        if (lower == "stereo") c.CodecFormat = TCodecFormatKind::Stereo;
        else if (lower == "mono") c.CodecFormat = TCodecFormatKind::Mono;
        else if (lower == "silent") c.CodecFormat = TCodecFormatKind::Silent;
        else ok = false;
    }
    // The single point where config changes. An unknown key has matched no branch, so ok is still
    // false here.
    if (ok) config = c;
    return ok;
}

// Lines are applied in file order on top of the defaults, so the last readable line of a repeated
// key wins.
TEmulatorConfig ReadEmulatorConfig(const std::string& fileName) {
    TEmulatorConfig config;
    TTextFile file;
    if (!file.Open(fileName)) return config;
    const std::string folder = ExtractFilePath(fileName);
    while (!file.Eof()) {
        const std::string line = Trim(file.ReadLine());
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // Only the first "=" separates, so "DUT=a=b.s1p" names the file "a=b.s1p".
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // The result is ignored on purpose of the format: a refused line leaves whatever the key
        // had before, and reading goes on.
        ApplyEmulatorSetting(config, line.substr(0, equals), line.substr(equals + 1), folder);
    }
    return config;
}

std::string EmulatorConfigFileName() { return ProgramFolder() + "emulator.ini"; }

// Reads config back into text, with defaults shown like set values. An unknown key gives an empty
// text; rawKey is not trimmed here, so blanks around it make it unknown.
std::string EmulatorSettingText(const TEmulatorConfig& c, const std::string& rawKey) {
    const std::string key = CanonicalKey(rawKey);
    if (key == "DUT") {
        switch (c.Dut) {
            case TDutKind::Demo: return "demo";
            case TDutKind::Open: return "open";
            case TDutKind::Short: return "short";
            case TDutKind::Load: return "load";
            case TDutKind::Thru: return "thru";
            case TDutKind::File: return c.DutFile;
        }
    }
    if (key == "ErrorBox") return c.ErrorBox == TErrorBoxKind::None ? "none" : "typical";
    if (key == "NoiseDb") return c.NoiseOff ? "off" : FloatToStr(c.NoiseDb);
    if (key == "Speed") return c.Speed == TEmulatorSpeed::Fast ? "fast" : "realtime";
    if (key == "SampleRate") return IntToStr(c.SampleRate);
    // The inverse of the reading side: -1 has to appear as "always", since the number would not be
    // accepted again.
    if (key == "DropSync") return c.DropSync == DropSyncAlways ? "always" : IntToStr(c.DropSync);
    if (key == "ForceOverload") return c.ForceOverload ? "1" : "0";
    if (key == "Connected") return c.Connected ? "1" : "0";
    if (key == "Devices") return IntToStr(c.Devices);
    if (key == "AuxCodec") return c.AuxCodec ? "1" : "0";
    if (key == "LPTDelay") return FloatToStr(c.LPTDelayMs);
    if (key == "LPTClock") return FloatToStr(c.LPTClock);
    if (key == "LPTDevice") return ChoiceText(LptDevices, c.LPTDevice);
    if (key == "LPTAddress") return IntToHex(uint32_t(c.LPTAddress), 3);
    if (key == "LPTAccessUs") return IntToStr(c.LPTAccessUs);
    if (key == "LPTDDS") return ChoiceText(LptDdsTypes, c.LPTDDS);
    if (key == "QF6TClock") return FloatToStr(c.QF6TClock);
    if (key == "QF6TDetectors") return IntToStr(c.QF6TDetectors);
    if (key == "QF6TBox") return ChoiceText(QF6TBoxes, c.QF6TBox);
    if (key == "QF6THarmonics") return c.QF6THarmonics ? "all" : "none";
    if (key == "QF6TUSB") return ChoiceText(QF6TUsbStates, c.QF6TUSB);
    // The stored text carries the count, as in "error@4". With no fault it may be empty or hold
    // something like "none@2", so the plain word is returned instead.
    if (key == "QF6TFault") return c.QF6TFault == TQF6TFaultKind::None ? "none" : c.QF6TFaultText;
    if (key == "AudioFifo") return c.AudioFifo.empty() ? "none" : c.AudioFifo;
    if (key == "AudioFifoFormat") {
        for (const auto& [name, format] : FifoFormats)
            if (c.AudioFifoFormat == format) return name;
    }
    if (key == "FailRequest") return c.FailRequest < 0 ? "none" : c.FailRequestText;
    if (key == "EchoFault") return c.EchoFault == TEchoFaultKind::None ? "none" : c.EchoFaultText;
    if (key == "FlashFault") return IntToStr(c.FlashFault);
    if (key == "CodecFormat")
        return c.CodecFormat == TCodecFormatKind::Mono ? "mono" : c.CodecFormat == TCodecFormatKind::Silent ? "silent" : "stereo";
    return {};
}

// The value is not checked: one that ApplyEmulatorSetting refuses is stored all the same and
// ignored at the next read.
bool WriteEmulatorSetting(const std::string& fileName, const std::string& rawKey, const std::string& value) {
    const std::string key = CanonicalKey(rawKey);
    if (key.empty()) return false;
    std::vector<std::string> lines;
    TTextFile in;
    if (in.Open(fileName))
        while (!in.Eof()) lines.push_back(in.ReadLine());
    // Closed before the new file takes the old one's place at commit.
    in.Close();

    std::string text;
    // An empty value counts as already written, so the loop drops every line of the key and
    // nothing is appended.
    bool written = value.empty();
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        // A commented line such as ";DUT=open" has the key ";DUT", which is unknown, so it is kept
        // as it stands.
        const bool isKey = equals != std::string::npos && CanonicalKey(Trim(line.substr(0, equals))) == key;
        if (isKey && written) continue;  // later lines of the same key would override it
        // The first line of the key is replaced where it stands and takes the canonical spelling:
        // "dut = open" becomes "DUT=short". Other lines keep their text but all get LineEnd,
        // including a last line that had none.
        text += (isKey ? key + "=" + value : line) + LineEnd;
        written = written || isKey;
    }
    if (!written) text += key + "=" + value + LineEnd;

    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(fileName)));
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A short write must not be committed: cancelling leaves the existing file untouched.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        file.cancelWriting();
        return false;
    }
    // Only here does the new content replace the old file, so a failure at this step also has to
    // reach the caller.
    return file.commit();
}

}  // namespace quib
