#include "instrument/USBFirmware.h"

#include "core/BusyWait.h"
#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "instrument/IntelHex.h"
#include "instrument/UUSB.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/InstrumentState.h"

#include <algorithm>
#include <vector>

namespace quib {

namespace {

constexpr int32_t PageSize = 64;
constexpr int32_t BootCheckSize = 8192;
constexpr int32_t MaxBlockSize = 128;
constexpr int32_t FlashWaitMs = 100;
constexpr std::array<uint8_t, 5> Model2Releases{0, 3, 5, 7, 15};
constexpr std::array<uint8_t, 5> Model3Releases{0, 11, 15, 21, 22};

void Report(const TFlashStatus& status, const std::string& text) {
    if (status) status(text);
}

std::string Hex4(int64_t value) { return IntToHex(static_cast<uint64_t>(value) & 0xFFFF, 4); }

bool IsSerialByte(int32_t address) {
    const int32_t offset = address - Instrument.SerialStringAddress;
    return offset >= 0 && offset <= 6 && offset % 2 == 0;
}

// Reads pages 0 .. pages - 1 into flash. False when a transfer failed (the device is closed
// then); short pages set shortPage.
bool ReadPages(std::vector<uint8_t>& flash, int32_t pages, const TFlashStatus& status, bool& shortPage) {
    flash.assign(static_cast<size_t>(pages) * PageSize, 0xFF);
    shortPage = false;
    for (int32_t page = 0; page < pages; ++page) {
        if (status) Report(status, "Reading flash address " + Hex4(page * PageSize) + " hex");
        const int32_t count = ReadUSBFlashPage(page * PageSize, flash.data() + page * PageSize);
        if (!Instrument.USBDeviceOpen) return false;
        if (count != PageSize) shortPage = true;
    }
    return true;
}

}  // namespace

std::string FirmwareFileName(const std::array<uint8_t, 2>& version) {
    return "QUIB_USB_V" + FormatVersionWord(static_cast<uint16_t>(version[0] | (version[1] << 8))) + ".hex";
}

bool GetUSBBlockedInfo(uint16_t& word) {
    LogUSB("Getting USB blocked info");
    RequireUSBDevice();
    int32_t start = 0, end = 0, blockSize = 0;
    GetUSBFlashLayout(start, end, blockSize);
    if (!Instrument.USBDeviceOpen || end <= 0) return false;
    uint8_t page[PageSize];
    if (ReadUSBFlashPage((end - 1) & ~(PageSize - 1), page) != PageSize) return false;
    word = static_cast<uint16_t>(page[62] + 256 * page[63]);
    return true;
}

bool CheckUSBFirmwareVersion(const std::string& fileName, const TFlashStatus& status) {
    LogUSB("Checking USB Version");
    RequireUSBDevice();
    std::vector<uint8_t> flash;
    bool shortPage = false;
    if (!ReadPages(flash, BootCheckSize / PageSize, status, shortPage) || shortPage) return false;
    int32_t start = 0, end = 0, blockSize = 0;
    GetUSBFlashLayout(start, end, blockSize);
    if (!Instrument.USBDeviceOpen) return false;
    Report(status, "");
    tbuffer image;
    const int32_t result = LoadIntelHexImage(fileName, image);
    Report(status, IntelHexLoadingText(result));
    if (result != HexEndRecord) return false;
    image.resize(BootCheckSize);
    const auto differs = [&](int32_t from, int32_t to) {
        for (int32_t a = std::max(from, 0); a < std::min(to, BootCheckSize); ++a)
            if (!IsSerialByte(a) && image[static_cast<size_t>(a)] != flash[static_cast<size_t>(a)]) return true;
        return false;
    };
    if (differs(0, start) || differs(end, BootCheckSize)) return false;
    Report(status, "Version Check successful!");
    return true;
}

void FlashUSBFirmware(const std::string& fileName, const TFlashStatus& status) {
    if (!Instrument.USBTrafficBlocked) StopUSBSweep();
    int32_t start = 0, end = 0, blockSize = 0;
    GetUSBFlashLayout(start, end, blockSize);
    Report(status, "");
    tbuffer image;
    const int32_t result = LoadIntelHexImage(fileName, image);
    Report(status, IntelHexLoadingText(result));
    if (result != HexEndRecord) return;
    while (!image.empty() && image.back() == 0xFF) image.pop_back();
    if (static_cast<int64_t>(image.size()) > end) image.resize(static_cast<size_t>(std::max(end, 0)));
    Instrument.FlashImage = std::move(image);
    WriteUSBFlash(start, blockSize, status);
}

void WriteUSBFlash(int32_t start, int32_t blockSize, const TFlashStatus& status) {
    LogUSB("Flashing USB Device");
    const tbuffer& image = Instrument.FlashImage;
    const int64_t length = static_cast<int64_t>(image.size());
    if (start < 0 || start >= length) return;
    RequireUSBDevice(true);
    // A block size the instrument cannot have would write nothing sensible (or never end).
    if (blockSize < 1 || blockSize > MaxBlockSize) return;
    std::vector<uint8_t> block(static_cast<size_t>(blockSize));
    for (int64_t address = start; address < length; address += blockSize) {
        std::fill(block.begin(), block.end(), 0xFF);
        const int64_t inside = std::min<int64_t>(blockSize, length - address);
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(address), inside, block.begin());
        Report(status, "Flashing address " + Hex4(address) + "..." + Hex4(address + blockSize - 1) + " hex of " +
                           Hex4(length - 1) + " hex");
        WaitMs(FlashWaitMs);
        USBVendorTransfer(USBVendorRequestOut, 238, 255, static_cast<int32_t>(address), block.data(), blockSize,
                          true);
        if (!Instrument.USBDeviceOpen) return;
        WaitMs(FlashWaitMs);
        // The read-back is part of the instrument's write protocol; its bytes are not compared.
        USBVendorTransfer(USBVendorRequestIn, 238, 238, static_cast<int32_t>(address), block.data(), blockSize,
                          true);
        if (!Instrument.USBDeviceOpen) return;
    }
}

bool VerifyUSBFlash(const std::string& fileName) {
    LogUSB("Verifying USB Flash");
    RequireUSBDevice();
    int32_t start = 0, end = 0, blockSize = 0;
    GetUSBFlashLayout(start, end, blockSize);
    if (!Instrument.USBDeviceOpen) return false;
    const int32_t top = end < 8193 ? 8191 : 32767;
    if (Core.DebugLevel == 5)
        WriteDebugLog("Checking Flash Address Range " + Hex4(start) + "hex - " + Hex4(top) + "hex");
    std::vector<uint8_t> flash;
    bool shortPage = false;
    if (!ReadPages(flash, top / PageSize + 1, nullptr, shortPage)) return false;
    tbuffer image;
    if (LoadIntelHexImage(fileName, image) != HexEndRecord) return false;
    image.resize(static_cast<size_t>(top) + 1);
    bool same = true;
    for (int32_t a = 0; a <= top; ++a) {
        const uint8_t is = flash[static_cast<size_t>(a)];
        const uint8_t should = image[static_cast<size_t>(a)];
        if (IsSerialByte(a) || is == should) continue;
        same = false;
        if (Core.DebugLevel == 5)
            WriteDebugLog("Flash error at " + Hex4(a) + "hex (2*" + Hex4(a / 2) + "hex), is " + IntToHex(is, 2) +
                          "hex, should be " + IntToHex(should, 2) + "hex");
    }
    return same;
}

bool CheckFirmwareOutdated(const std::array<uint8_t, 2>& version, std::array<uint8_t, 2>& recommended) {
    const uint8_t major = version[0];
    const uint8_t minor = version[1];
    if ((App.InstrumentType == BuiltInModel2 && major != 4) ||
        (App.InstrumentType == BuiltInModel3 && major != 5))
        return false;
    if (major == 4 || major == 5) {
        const auto& releases = major == 4 ? Model2Releases : Model3Releases;
        if (minor >= releases.back()) return false;
        size_t i = releases.size() - 1;
        while (i > 0 && minor < releases[i]) --i;
        recommended = {major, releases[i + 1]};
        return true;
    }
    if (major == 6) recommended = version;
    return false;
}

}  // namespace quib
