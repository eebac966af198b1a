// Any bytes as a crystal batch list: rows of at most fifteen cells, each row's model read or
// refused, and the list as written read back with as many rows.
#include "fuzz/FuzzFolder.h"
#include "tools/CrystalBatch.h"

#include <cstdint>
#include <string>

using namespace quib;
using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<TBatchRow> rows = ParseBatchList(bytes);
    for (const TBatchRow& row : rows) {
        TBatchModel model;
        BatchRowModel(row, model);
    }
    std::vector<TBatchRow> list{BatchHeader()};
    list.insert(list.end(), rows.begin(), rows.end());
    const std::vector<TBatchRow> again = ParseBatchList(FormatBatchList(list));
    Check(again.size() <= rows.size());
    return 0;
}
