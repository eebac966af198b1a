/*
 * Checks, through tables of sample strings, which texts count as alias identifiers and when a list
 * of aliases holds a clash.
 */
#include "calibration/SplineAliases.h"

#include <gtest/gtest.h>

using namespace quib;

namespace {

TEST(SplineAliases, Identifiers) {
    struct Case {
        const char* alias;
        bool ok;
    } cases[] = {{"", true}, {"load", true}, {"LOAD", true}, {"sp_open2", true}, {"x", true},
                 {"1abc", false}, {" x", false}, {"_a", false}, {"a-b", false}, {"a b", false}};
    for (const Case& c : cases) EXPECT_EQ(IsAliasIdentifier(c.alias), c.ok) << "'" << c.alias << "'";
}

TEST(SplineAliases, ClashesIgnoreBlanksButNotCase) {
    EXPECT_TRUE(SplineAliasesDistinct({"load", "LOAD"}));
    EXPECT_FALSE(SplineAliasesDistinct({" x", "x"}));
    // The tab behind the last "a" is dropped before comparing, so it clashes with the first entry,
    // though "b" stands between them.
    EXPECT_FALSE(SplineAliasesDistinct({"a", "b", "a\t"}));
    EXPECT_TRUE(SplineAliasesDistinct({"", "", " "})) << "empty ones never clash";
}

}  // namespace
