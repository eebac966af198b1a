// instrument/IntelHex.h
#pragma once
#include "state/InstrumentState.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

// Firmware images come as Intel-HEX text: records ":" count(2) address(4) type(2) data checksum,
// in hexadecimal pairs. Only data (0) and end-of-file (1) records occur in the analyzer's files.

constexpr int32_t IntelHexImageSize = 65536;
// A firmware file is a few hundred kilobytes at most; anything larger is not one.
constexpr int64_t MaxIntelHexFileSize = 1024 * 1024;

// Results of ParseIntelHexFile and LoadIntelHexImage.
constexpr int32_t HexDataRecord = 0;
constexpr int32_t HexEndRecord = 1;
constexpr int32_t HexNoRecordMark = -1;    // the line does not start with ":"
constexpr int32_t HexUnknownType = -2;     // a record type other than 0 and 1
constexpr int32_t HexBadChecksum = -3;
constexpr int32_t HexMalformed = -4;       // a character that is no hex digit, or the record is cut short
constexpr int32_t HexOutsideImage = -5;    // the data would lie beyond the end of the image
constexpr int32_t HexFileTooLarge = -6;
constexpr int32_t HexFileUnreadable = -7;
constexpr int32_t HexNoEndRecord = -8;     // the file ends without its end-of-file record

// Parses one record into image: a data record writes its bytes at their address (0), the end
// record gives 1, anything else a negative code above; a refused record writes nothing.
// Characters after the checksum (a CR, blanks) are ignored.
int32_t ParseIntelHexFile(const std::string& line, tbuffer& image);

// Parses the lines of a whole file (CR LF or LF) into a 64 KB image of 0xFF, up to the end
// record: 1 when it was reached, else a negative code. Image is replaced only on success.
int32_t ParseIntelHexText(std::string_view text, tbuffer& image);
// The same for the file fileName, which must not be larger than MaxIntelHexFileSize.
int32_t LoadIntelHexImage(const std::string& fileName, tbuffer& image);

// The status text of a loading result: "File loading successful", or "File loading failed.
// Error code =" with the code (and what it means for the codes the parser adds to the classic ones).
std::string IntelHexLoadingText(int32_t result);

}  // namespace quib
