// Any bytes as the electronic calibrator's memory image (padded or cut to its 512 bytes): every
// layout decodes it or refuses it, and a decoded model keeps its splines within the layout's
// points; the layout the image names installs into the kit exactly when it decodes, and a
// refused image leaves the kit reset, never half filled.
#include "calibration/ZentrimModels.h"
#include "fuzz/FuzzFolder.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/ProgramState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

using namespace quib;
using quib::fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The kit's pictures are looked up in the program folder: one of our own.
    fuzz::MakeFuzzFolder("zentrim", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TZentrimImage image{};
    std::memcpy(image.data(), data, std::min(size, image.size()));

    bool decodes[4] = {};
    for (int32_t layout = -1; layout <= 4; ++layout) {
        TZentrimModel model;
        std::string error;
        const bool ok = DecodeZentrimImage(image, layout, model, error);
        if (layout < 0 || layout > 3) {
            Check(!ok);
            continue;
        }
        decodes[layout] = ok;
        Check(ok == error.empty());
        if (!ok) continue;
        for (size_t s = 0; s < model.Splines.size(); ++s) {
            const TSPL& spline = model.Splines[s];
            Check(spline.Count >= 2 && spline.Count <= 9);
            Check(spline.Points1.size() == size_t(spline.Count) && spline.Points2.size() == size_t(spline.Count));
            Check(spline.Alias == ZentrimSplineAliases[s]);
            Check(spline.Mode == 2 || spline.Mode == 3);
        }
    }

    const int32_t layout = ZentrimImageLayout(image);
    if (layout > 3) return 0;
    test::ResetProgramState();
    Sweep.NumPoints = 1;  // the recalculation after an install stays small
    using TReader = bool (*)(const TZentrimImage&, std::string&, std::string&, std::string&);
    const TReader readers[4] = {ReadZentrimLayout0, ReadZentrimLayout1, ReadZentrimLayout2, ReadZentrimLayout3};
    std::string kitType, nameLabel, status;
    const bool installed = readers[layout](image, kitType, nameLabel, status);
    Check(installed == decodes[layout]);
    if (installed) {
        Check(Calibration.CalStandardModel == 2 && Calibration.CalExtModelExpr[1] == "spline0");
        Check(kitType.rfind("Zentrim", 0) == 0);
    } else {
        Check(status == "Error: Corrupted model data in Zentrim device");
        Check(Calibration.CalExtModelExpr[1] != "spline0");
    }
    return 0;
}
