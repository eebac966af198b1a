// Any bytes as a formula: compile it, check where a refusal points, and evaluate whatever
// compiled over arguments that include the awkward values (zero, huge, tiny, infinite, not a
// number) with and without an angular frequency.
#include "scripting/parser/ComplexParser.h"

#include "state/ScriptingState.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

using namespace quib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TComplexParser parser;
    for (const char* name : {"x", "y", "S21", "w"}) parser.AddVariable(name);
    parser.SetAlias("S21", "thru");
    parser.Expression.assign(reinterpret_cast<const char*>(data), size);
    if (!parser.Compile(0)) {
        // A refusal points into the text (or just before it, for an empty one).
        const int position = parser.GetErrorPosition();
        if (position < -1 || position >= int(size)) std::abort();
        std::string message;
        parser.GetErrorMessage(message);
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
            try {
                TComplex result;
                parser.Evaluate(0, args, result);
            } catch (const EParserError&) {
                // A refused point is a result, not a finding.
            }
        }
    }
    return 0;
}
