// Any bytes as a formula: compile it, check where a refusal points, and evaluate whatever
// compiled over arguments that include the awkward values (zero, huge, tiny, infinite, not a
// number) with and without an angular frequency. The compiler fuses pushes into the operations
// that consume them; a second compiler with fusion off must agree on every refusal, result and
// failure (a part that is not a number counts only as that).
#include "scripting/parser/ComplexParser.h"

#include "state/ScriptingState.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace quib {
struct TComplexParserProbe {
    static void SetFusion(TComplexParser& p, bool on) { p.Fusion = on; }
};
}  // namespace quib

using namespace quib;

namespace {

// The bits of a result, or the text the evaluation failed with.
std::string Outcome(TComplexParser& parser, const TComplexArray& args) {
    try {
        TComplex result;
        parser.Evaluate(0, args, result);
        std::string bits(16, '\0');
        const double parts[2] = {std::isnan(result.Re) ? 0.5 : result.Re, std::isnan(result.Im) ? 0.5 : result.Im};
        std::memcpy(bits.data(), parts, sizeof parts);
        return bits;
    } catch (const EParserError& e) {
        return e.what();  // a refused point is a result, not a finding
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TComplexParser parser, plain;
    for (TComplexParser* p : {&parser, &plain}) {
        for (const char* name : {"x", "y", "S21", "w"}) p->AddVariable(name);
        p->SetAlias("S21", "thru");
        p->Expression.assign(reinterpret_cast<const char*>(data), size);
    }
    TComplexParserProbe::SetFusion(plain, false);
    const bool compiled = parser.Compile(0);
    std::string message, plainMessage;
    const bool plainCompiled = plain.Compile(0);
    parser.GetErrorMessage(message);
    plain.GetErrorMessage(plainMessage);
    if (plainCompiled != compiled || plain.GetErrorPosition() != parser.GetErrorPosition() || plainMessage != message)
        std::abort();
    if (!compiled) {
        // A refusal points into the text (or just before it, for an empty one).
        const int position = parser.GetErrorPosition();
        if (position < -1 || position >= int(size)) std::abort();
        if (message.empty()) std::abort();
        return 0;
    }
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const TComplex values[] = {{0, 0}, {1, 0}, {-1, 0.5}, {0, 1}, {1e300, -1e-300}, {Inf, 0}, {NaN, 1}};
    for (double omega : {0.0, 6.283185307179586e6}) {
        Scripting.CurrentOmega = omega;
        for (const TComplex& v : values) {
            const TComplexArray args{v, {0.5, -0.25}, {v.Im, v.Re}, {omega, 0}};
            if (Outcome(parser, args) != Outcome(plain, args)) std::abort();
        }
    }
    return 0;
}
