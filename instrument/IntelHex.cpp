// instrument/IntelHex.cpp
#include "instrument/IntelHex.h"

#include "core/NumberFormat.h"

#include <fstream>

namespace quib {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The pair of hex digits at position pos (0-based), or -1.
int Pair(const std::string& line, size_t pos) {
    if (pos + 1 >= line.size()) return -1;
    const int high = HexDigit(line[pos]);
    const int low = HexDigit(line[pos + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

int32_t ParseIntelHexFile(const std::string& line, tbuffer& image) {
    if (line.empty() || line[0] != ':') return HexNoRecordMark;
    const int count = Pair(line, 1);
    const int addressHigh = Pair(line, 3);
    const int addressLow = Pair(line, 5);
    const int type = Pair(line, 7);
    if (count < 0 || addressHigh < 0 || addressLow < 0 || type < 0) return HexMalformed;
    unsigned sum = static_cast<unsigned>(count + addressHigh + addressLow + type);

    if (type == 1) {
        const int checksum = Pair(line, 9);
        if (checksum < 0) return HexMalformed;
        return ((static_cast<unsigned>(checksum) + sum) & 0xFF) == 0 ? HexEndRecord : HexBadChecksum;
    }
    if (type != 0) return HexUnknownType;

    std::vector<uint8_t> data(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int b = Pair(line, 9 + 2 * static_cast<size_t>(i));
        if (b < 0) return HexMalformed;
        data[static_cast<size_t>(i)] = static_cast<uint8_t>(b);
        sum += static_cast<unsigned>(b);
    }
    const int checksum = Pair(line, 9 + 2 * static_cast<size_t>(count));
    if (checksum < 0) return HexMalformed;
    if (((static_cast<unsigned>(checksum) + sum) & 0xFF) != 0) return HexBadChecksum;
    const size_t address = static_cast<size_t>(addressHigh * 256 + addressLow);
    if (address + data.size() > image.size()) return HexOutsideImage;
    std::copy(data.begin(), data.end(), image.begin() + static_cast<std::ptrdiff_t>(address));
    return HexDataRecord;
}

int32_t ParseIntelHexText(std::string_view text, tbuffer& image) {
    tbuffer loaded(IntelHexImageSize, 0xFF);
    std::string line;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        line.assign(text.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const int32_t result = ParseIntelHexFile(line, loaded);
        if (result < 0) return result;
        if (result == HexEndRecord) {
            image = std::move(loaded);
            return HexEndRecord;
        }
    }
    return HexNoEndRecord;
}

int32_t LoadIntelHexImage(const std::string& fileName, tbuffer& image) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return HexFileUnreadable;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) return HexFileUnreadable;
    if (size > MaxIntelHexFileSize) return HexFileTooLarge;
    file.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    if (!file.read(text.data(), size)) return HexFileUnreadable;
    return ParseIntelHexText(text, image);
}

std::string IntelHexLoadingText(int32_t result) {
    if (result == HexEndRecord) return "File loading successful";
    std::string text = "File loading failed. Error code =" + IntToStr(result);
    switch (result) {
        case HexMalformed: return text + ": a record is not a line of hexadecimal digits";
        case HexOutsideImage: return text + ": a record lies outside the firmware image";
        case HexFileTooLarge: return text + ": the file is too large for a firmware image";
        case HexFileUnreadable: return text + ": the file cannot be read";
        case HexNoEndRecord: return text + ": the file has no end record";
        default: return text;
    }
}

}  // namespace quib
