// Any bytes as a custom-plot setup file: whatever the reader takes from it, the settings written
// from the result read back to the very same file, and the formulas it brings compile (or are
// refused) and evaluate over a small sweep without a fault.
#include "fuzz/FuzzFolder.h"
#include "measure/DataSpaces.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tools/CustomPlotEngine.h"
#include "tools/CustomPlotFile.h"

#include <cstdint>
#include <fstream>
#include <string>

using namespace quib;
using quib::fuzz::Check;

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder = fuzz::MakeFuzzFolder("cps", true);
    Sweep.NumPoints = 5;
    AllocatePointArrays();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tools.Reset();
    const std::string in = Folder + "in.cps";
    std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Check(ReadCustomPlotSettings(in));  // a regular file always opens
    const std::string text = CustomPlotSettingsText();

    // The writer's text, written plainly: the writer's own file syncs to the disk every time.
    const std::string out = Folder + "out.cps";
    std::ofstream(out, std::ios::binary | std::ios::trunc) << text;
    Tools.Reset();
    Check(ReadCustomPlotSettings(out));
    Check(CustomPlotSettingsText() == text);

    static TCustomPlotEngine engine;
    engine.Compile(CustomPlotSlotX, Tools.CPExprX);
    engine.Compile(CustomPlotSlotY, Tools.CPExprY);
    engine.Compile(CustomPlotSlotGuide, Tools.CPGuideExpr);
    engine.EvaluatePoints();
    engine.ComputeRanges();
    return 0;
}
