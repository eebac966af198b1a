#include "files/DataLoadCommands.h"

#include <gtest/gtest.h>

using namespace quib;

TEST(DataLoadCommands, DroppedFilesByExtension) {
    using K = TDroppedFileKind;
    const std::pair<const char*, K> cases[] = {
        {"/d/a.s1p", K::OnePort},          {"/d/a.V1B", K::OnePort},         {"/d/Exeter.csv", K::OnePort},
        {"/d/filter.S2P", K::TwoPort},     {"/d/a.v2b", K::TwoPort},         {"/d/y.pli", K::TwoPort},
        {"/d/c.s3p", K::ThreePort},        {"/d/state.ZIS", K::InstrumentState},
        {"/d/notes.txt", K::Other},        {"/d/a.s1p.bak", K::Other},       {"/d/s1p", K::Other},
        // The first occurrence of the extension must end the name: a name that holds it twice
        // is passed over.
        {"/d/x.s1p.s1p", K::Other},        {"/d/x.s2p/y.s2p", K::Other},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(ClassifyDroppedFile(name), kind) << name;
}

TEST(DataLoadCommands, TraceSourcesThatLoadFromFiles) {
    const std::pair<int32_t, std::optional<int32_t>> cases[] = {
        {0, 0},   {3, 3},   {4, 4},   {7, 7},   {8, std::nullopt},  {22, std::nullopt}, {23, -23},
        {25, -25}, {32, -32}, {33, std::nullopt}, {38, std::nullopt}, {82, std::nullopt}, {87, std::nullopt},
        {98, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& [source, target] : cases) EXPECT_EQ(TraceImportTarget(source), target) << source;
}

TEST(DataLoadCommands, DroppedFileStatusTexts) {
    EXPECT_EQ(DroppedFileLoadedText("/d/a.s2p"), "   File \"/d/a.s2p\" loaded.");
    EXPECT_EQ(DroppedFileLoadedText("/d/a.s1p", "Plot 3"), "   File \"/d/a.s1p\" loaded to Plot 3.");
}
