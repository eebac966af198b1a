// scripting/parser/CustomParser.cpp
#include "scripting/parser/CustomParser.h"

#include "core/StringUtils.h"
#include "state/ScriptingState.h"

namespace quib {

void InitCustomParser() {
    if (!CustomParser) {
        CustomParser = std::make_unique<TComplexParser>();
        for (std::string_view name : CustomVariableTable) CustomParser->AddVariable(name);
        Scripting.CustomArgs.assign(CustomVariableTable.size(), TComplex{});
        CustomParser->SetNumberOfFunctions(CustomSlotCount);
    }
    TComplexParser& parser = *CustomParser;
    // A refused alias (a reserved word, another variable's name) is simply not there; the
    // expression editor tells the user when the alias is entered.
    for (size_t i = 0; i < AliasableNames.size(); ++i) parser.SetAlias(AliasableNames[i], Scripting.CustomAliases[i]);
    parser.SetAlias("Gated1", "Gated");

    // Sub-expressions first: they are evaluated before the traces at every point.
    auto compile = [&parser](int slot) {
        parser.Expression = RemoveControlChars(Scripting.CustomExpressions[static_cast<size_t>(slot)]);
        parser.Compile(slot);
    };
    for (int sub = 1; sub <= 10; ++sub) compile(CustomSubSlot(sub));
    for (int trace = 1; trace <= 6; ++trace) compile(CustomTraceSlot(trace));
}

}  // namespace quib
