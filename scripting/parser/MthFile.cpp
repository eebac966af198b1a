// scripting/parser/MthFile.cpp
#include "scripting/parser/MthFile.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "scripting/parser/CustomParser.h"

namespace quib {

namespace {

std::string AliasKey(int m) { return std::string(AliasableNames[size_t(m)]) + ":="; }
std::string SubKey(int k) { return "Sub" + IntToStr(k) + "="; }

}  // namespace

std::string MthFileText(const TExpressionSet& set) {
    std::string text = set.Formula + LineEnd + set.Caption + LineEnd;
    for (int m = 0; m < EditorAliasCount; ++m) text += AliasKey(m) + set.Aliases[size_t(m)] + LineEnd;
    for (int k = 1; k <= 10; ++k) text += SubKey(k) + set.SubExpressions[size_t(k - 1)] + LineEnd;
    return text;
}

bool WriteMthFile(const std::string& fileName, const TExpressionSet& set, std::string* error) {
    return WriteFileAtomically(fileName, MthFileText(set), error);
}

bool ReadMthFile(const std::string& fileName, int32_t traceNumber, TExpressionSet& set) {
    TTextFile f;
    if (!f.Open(fileName)) return false;
    set.Formula = f.ReadLine();
    set.Caption = f.ReadLine();
    if (set.Caption.empty()) set.Caption = "Cus" + IntToStr(traceNumber);
    for (int m = 0; m < EditorAliasCount; ++m) ReadKeyString(f, AliasKey(m), set.Aliases[size_t(m)]);
    for (int k = 1; k <= 10; ++k) ReadKeyString(f, SubKey(k), set.SubExpressions[size_t(k - 1)]);
    return true;
}

}  // namespace quib
