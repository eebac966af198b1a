// files/PliFile.cpp
#include "files/PliFile.h"

#include "core/ComplexMatrix.h"
#include "core/InstrumentLevels.h"
#include "files/FileBytes.h"
#include "state/FilesState.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace quib {

namespace {

constexpr size_t TextOffset = 20;
constexpr size_t TextLength = 55;
constexpr size_t IntegersOffset = 75;
constexpr size_t DoublesOffset = 155;
constexpr size_t HeadSize = 315;
constexpr size_t TrailerSize = 4;
constexpr int32_t BufferPoints = 65000;  // the reader's point buffer

uint64_t BigEndian64(const char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | uint8_t(p[i]);
    return v;
}

int32_t BigEndianInt32(const char* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | uint8_t(p[i]);
    return int32_t(v);
}

double BigEndianDouble(const char* p) { return std::bit_cast<double>(BigEndian64(p)); }

struct TPLIBlock {
    int32_t Points = 0;
    double Start = 0, Stop = 0;  // MHz
    std::string Text;
    std::vector<TComplex> Values;
};

// The block at Offset; False when it is incomplete or its count is out of range. The trailing
// bytes of the last block may be missing.
bool ReadBlock(std::string_view bytes, size_t& offset, int32_t limit, bool last, TPLIBlock& block) {
    if (bytes.size() < offset + HeadSize) return false;
    const char* head = bytes.data() + offset;
    block.Text.assign(head + TextOffset, TextLength);
    block.Points = BigEndianInt32(head + IntegersOffset);
    block.Start = BigEndianDouble(head + DoublesOffset);
    block.Stop = BigEndianDouble(head + DoublesOffset + 8);
    if (block.Points < 1 || block.Points > limit) return false;
    const size_t pointBytes = 16 * size_t(block.Points);
    const size_t end = offset + HeadSize + pointBytes + (last ? 0 : TrailerSize);
    if (bytes.size() < end) return false;
    block.Values.resize(size_t(block.Points));
    const char* p = head + HeadSize;
    for (auto& v : block.Values) {
        v = TComplex{BigEndianDouble(p), BigEndianDouble(p + 8)};
        p += 16;
    }
    offset = offset + HeadSize + pointBytes + TrailerSize;
    return true;
}

}  // namespace

int32_t CheckPLIFile(const std::string& fileName) {
    std::string bytes;
    if (!ReadFileHead(fileName, DoublesOffset, bytes) || bytes.size() < DoublesOffset) return -1;
    if (bytes.compare(4, 3, "PLI") != 0) return -1;
    Files.FileReadStatus = bytes.substr(TextOffset, TextLength);
    return bytes[65] == 'S' ? 0 : 1;
}

int32_t ParsePLIFile(std::string_view bytes, int32_t limit, double& startFreq, double& stopFreq,
                     TComplexArray& forward, TComplexArray& reverse, std::string& lastText) {
    if (bytes.size() < 7 || bytes.substr(4, 3) != "PLI") return -1;
    TPLIBlock y11, y21, y22;
    size_t offset = 0;
    // Blocks of different counts or a truncated block would mix values of different points.
    if (!ReadBlock(bytes, offset, limit, false, y11)) return -1;
    lastText = y11.Text;
    if (!ReadBlock(bytes, offset, limit, false, y21)) return -1;
    lastText = y21.Text;
    if (!ReadBlock(bytes, offset, limit, true, y22)) return -1;
    lastText = y22.Text;
    const int32_t n = y11.Points;
    if (y21.Points != n || y22.Points != n || !std::isfinite(y22.Start) || !std::isfinite(y22.Stop)) return -1;

    const size_t count = size_t(n);
    forward.assign(2 * count, TComplex{});
    reverse.assign(2 * count, TComplex{});
    for (size_t i = 0; i < count; ++i) {
        // S = (I + M)^-1 (I - M) with M the admittance matrix normalised to 50 ohms.
        const TComplexMatrix2 m{TComplex{50 * y11.Values[i].Re, 50 * y11.Values[i].Im},
                                TComplex{50 * y21.Values[i].Re, 50 * y21.Values[i].Im},
                                TComplex{50 * y21.Values[i].Re, 50 * y21.Values[i].Im},
                                TComplex{50 * y22.Values[i].Re, 50 * y22.Values[i].Im}};
        TComplexMatrix2 s{};
        ConvertSY2x2(m, s);
        forward[count + i] = s[0];  // S11
        forward[i] = s[2];          // S21
        reverse[i] = s[1];          // S12
        reverse[count + i] = s[3];  // S22
    }
    startFreq = y22.Start;
    stopFreq = y22.Stop;
    return n;
}

int32_t ReadPLIFile(const std::string& fileName, double& startFreq, double& stopFreq, TComplexArray& forward,
                    TComplexArray& reverse) {
    const int32_t limit = std::min(BufferPoints, GetMaxDataPoints());
    std::string bytes;
    if (!ReadFileHead(fileName, 3 * (HeadSize + 16 * size_t(limit) + TrailerSize), bytes)) return -1;
    std::string text;
    const int32_t n = ParsePLIFile(bytes, limit, startFreq, stopFreq, forward, reverse, text);
    if (!text.empty()) Files.FileReadStatus = text;
    return n;
}

}  // namespace quib
