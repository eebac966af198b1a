// Any bytes as a model file of the model-fitting tool, read from a private folder over the
// default model: the grid arrays keep one length within the page's 2..30, the lists stay within
// their items, the picture stays a bare name, and the file written from the result reads back to
// the very same text.
#include "fuzz/FuzzFolder.h"
#include "state/ToolsState.h"
#include "tools/ModelFile.h"

#include <cstdint>
#include <fstream>
#include <string>

using namespace quib;

namespace {
std::string Folder;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder = fuzz::MakeFuzzFolder("model", false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = Folder + "in.mod";
    std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Tools.Reset();
    fuzz::Check(ReadModelFile(in));  // a regular file always opens
    const TToolsState& t = Tools;
    fuzz::Check(t.OptSF.size() == t.OptSY.size() && t.OptSF.size() == t.OptSZ.size());
    fuzz::Check(t.OptSF.size() >= 2 && t.OptSF.size() <= 30);
    fuzz::Check(t.OptMode >= 0 && t.OptMode <= 2 && t.OptFrom >= 0 && t.OptFrom <= 28 && t.OptTo >= 0 && t.OptTo <= 2);
    fuzz::Check(t.OptSMode >= 0 && t.OptSMode <= 3 && t.OptSplineOrder >= 1 && t.OptSplineOrder <= 3);
    fuzz::Check(t.OptImage.find_first_of("/\\") == std::string::npos);

    const std::string text = ModelFileText(t.OptImage);
    const std::string out = Folder + "out.mod";
    std::ofstream(out, std::ios::binary | std::ios::trunc) << text;
    Tools.Reset();
    fuzz::Check(ReadModelFile(out));
    fuzz::Check(ModelFileText(Tools.OptImage) == text);
    return 0;
}
