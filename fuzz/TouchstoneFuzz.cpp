// Any bytes as a Touchstone file of one or two ports (the first byte chooses): a file that
// reads has rising, finite frequencies and finite parameters; one that does not leaves nothing
// behind and says why.
#include "emulator/model/DeviceUnderTest.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int ports = 1 + (data[0] & 1);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    TTouchstone t;
    std::string error;
    if (!ParseTouchstone(text, ports, t, error)) {
        if (error.empty() || !t.Points.empty()) std::abort();
        return 0;
    }
    if (t.Points.empty() || t.Points.size() != t.Frequencies.size() || t.Ports != ports) std::abort();
    for (size_t i = 0; i < t.Points.size(); ++i) {
        if (!std::isfinite(t.Frequencies[i]) || (i > 0 && t.Frequencies[i] <= t.Frequencies[i - 1])) std::abort();
        for (const TPhasor& p : {t.Points[i].S11, t.Points[i].S21, t.Points[i].S12, t.Points[i].S22})
            if (!std::isfinite(p.real()) || !std::isfinite(p.imag())) std::abort();
    }
    const TSParameters between = InterpolateTouchstone(t, (t.Frequencies.front() + t.Frequencies.back()) / 2);
    if (!std::isfinite(std::abs(between.S11))) std::abort();
    return 0;
}
