// The data spaces' array takes memory only where something writes, and still reads as zero
// everywhere else, whatever sequence of growing, shrinking and clearing came before.
#include "state/DataSpaceArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

using namespace quib;

namespace {

// The resident memory of this process in bytes.
int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4096;
}

bool AllBits(const TDataSpaceArray& a, size_t from, size_t to, const TComplex& v) {
    for (size_t i = from; i < to; ++i)
        if (std::memcmp(&a[i], &v, sizeof v) != 0) return false;
    return true;
}

}  // namespace

TEST(DataSpaceArray, GrowingTakesNoMemoryUntilWritten) {
    constexpr size_t Elements = size_t(1) << 26;  // 1 GiB
    const int64_t before = ResidentBytes();
    TDataSpaceArray a;
    a.resize(Elements);
    EXPECT_LT(ResidentBytes() - before, int64_t(64) << 20);
    for (size_t i = 0; i < Elements; i += 4096) ASSERT_TRUE(AllBits(a, i, i + 1, TComplex{})) << i;
    // Writing a block takes that block's memory, not more.
    for (size_t i = 0; i < (size_t(1) << 22); ++i) a[i] = {1, 2};
    EXPECT_LT(ResidentBytes() - before, int64_t(64 + 80) << 20);
}

// Each step starts from the elements the one before left; only zero may appear where no value was
// written since the element came (back) into the array.
TEST(DataSpaceArray, ElementsThatComeBackReadZero) {
    TDataSpaceArray a;
    a.resize(1000);
    for (size_t i = 0; i < 1000; ++i) a[i] = {double(i) + 1, -1};
    a.resize(10);  // shrinks, keeps the capacity
    a.resize(1000);
    EXPECT_TRUE(AllBits(a, 0, 1, TComplex{1, -1}));
    EXPECT_TRUE(AllBits(a, 10, 1000, TComplex{}));
    a.resize(5000);  // beyond the capacity: fresh memory
    EXPECT_TRUE(AllBits(a, 10, 5000, TComplex{}));
    a.clear();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.capacity(), 0u);  // the memory went back
    a.resize(3);
    EXPECT_TRUE(AllBits(a, 0, 3, TComplex{}));

    struct TCase {
        const char* Name;
        TComplex Value;
    } cases[] = {{"zero", {0, 0}}, {"negative zeros", {-0.0, -0.0}}, {"value", {0.5, -0.25}},
                 {"not a number", {std::nan(""), 0}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        a.resize(200);
        for (size_t i = 0; i < 200; ++i) a[i] = {7, 7};
        a.assign(100, c.Value);
        ASSERT_EQ(a.size(), 100u);
        EXPECT_TRUE(AllBits(a, 0, 100, c.Value));
    }
}

// The other per-point arrays grow the same way: no memory until written, zeros where an element
// comes back after a shrink.
TEST(ComplexArray, GrowsIntoZeroedMemoryAndZeroesWhatComesBack) {
    constexpr size_t Elements = size_t(1) << 25;  // 512 MiB
    const int64_t before = ResidentBytes();
    TComplexArray a(Elements);
    EXPECT_LT(ResidentBytes() - before, int64_t(64) << 20);
    a.resize(4);
    for (TComplex& v : a) v = {-0.0, 3};
    a.resize(2);
    a.resize(8);
    for (size_t i = 2; i < 8; ++i) EXPECT_EQ(std::memcmp(&a[i], "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0) << i;
    a.clear();
    a.push_back({1, 1});
    a.pop_back();
    a.resize(1);
    EXPECT_EQ(a[0].Re, 0);
    EXPECT_EQ(a[0].Im, 0);
}
