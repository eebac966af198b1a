// Any bytes as a firmware file: the image is replaced only when the end record was reached, and
// the result is one of the loader's codes.
#include "instrument/IntelHex.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tbuffer image(3, 7);
    const int32_t result = ParseIntelHexText(text, image);
    if (result == HexEndRecord) {
        if (image.size() != static_cast<size_t>(IntelHexImageSize)) std::abort();
    } else {
        if (result < HexNoEndRecord || result > HexDataRecord) std::abort();
        if (image != tbuffer(3, 7)) std::abort();
    }
    return 0;
}
