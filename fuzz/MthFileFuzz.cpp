// Any bytes as a formula file of the expression editor, read from a private folder over an
// editor that already holds texts: whatever the reader takes from it, the file written from the
// result reads back to the very same contents.
#include "scripting/parser/MthFile.h"
#include "fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace quib;

namespace {

std::string Folder;

TExpressionSet Filled() {
    TExpressionSet s;
    s.Formula = "S21";
    s.Caption = "before";
    for (size_t m = 0; m < s.Aliases.size(); ++m) s.Aliases[m] = "a" + std::to_string(m);
    s.SubExpressions.fill("1");
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder = fuzz::MakeFuzzFolder("mth", false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = Folder + "in.mth";
    std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    TExpressionSet set = Filled();
    if (!ReadMthFile(in, 3, set)) std::abort();  // a regular file always opens
    if (set.Caption.empty()) std::abort();
    const std::string text = MthFileText(set);

    const std::string out = Folder + "out.mth";
    if (!WriteMthFile(out, set)) std::abort();
    TExpressionSet back;
    if (!ReadMthFile(out, 3, back)) std::abort();
    if (MthFileText(back) != text) std::abort();
    return 0;
}
