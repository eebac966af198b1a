// Any bytes as one of the power sweep's files, by the first byte: 'm' a memory file, 'l' an
// attenuation list, anything else a measurement file loaded into the level table. A file the
// reader takes gives bounded tables that write and read back the same; a refused one changes
// nothing.
#include "fuzz/FuzzFolder.h"
#include "tools/PowerSweep.h"

#include <cstdint>
#include <string>

using namespace quib;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 'm') {
        TLevelAy memory{{1, 2, 3, 4, 5}};
        float ref = -17, offset = 0;
        if (!ParseMemoryFile(body, memory, ref, offset)) {
            Check(memory.size() == 1 && ref == -17 && offset == 0);
            return 0;
        }
        Check(memory.size() <= size_t(MaxFileLevels));
        TLevelAy again;
        float ref2 = 0, offset2 = 0;
        Check(ParseMemoryFile(FormatMemoryFile(memory, ref, offset), again, ref2, offset2));
        Check(again.size() == memory.size());
    } else if (data[0] == 'l') {
        const std::vector<std::string> targets = ParseAttenuationList(body);
        const TLevelAy levels = GridToLevels(targets, {});
        Check(levels.size() <= targets.size());
        for (const TLevelEntry& e : levels) Check(e.Code >= 0 && e.Code <= FullScaleCode);
    } else {
        TLevelAy levels{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
        double ref = -17;
        int32_t last = 1;
        if (!ParseMeasurementFile(body, levels, ref, last)) {
            Check(levels.size() == 2 && ref == -17 && last == 1);
            return 0;
        }
        Check(levels.size() <= size_t(MaxFileLevels) && last < int32_t(levels.size()) && last >= -1);
        TLevelAy again;
        double ref2 = 0;
        int32_t last2 = 0;
        Check(ParseMeasurementFile(FormatMeasurementFile(TMeasurementFileKind::Dat, levels, last, ref, true), again,
                                   ref2, last2));
        Check(again.size() == levels.size() && last2 == last);
    }
    return 0;
}
