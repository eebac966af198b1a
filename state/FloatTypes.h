// state/FloatTypes.h
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace quib {

// A complex number: real part first, imaginary part second; nothing else, copied by value.
struct TComplex {
    double Re = 0;
    double Im = 0;
};

// Memory for complex arrays from calloc, which takes a large block straight from the system as
// untouched pages that all read as the one shared zero page. Value-initialising an element writes
// only where the memory does not read zero already (memory a shrink left behind): so growing a
// large array takes no memory until something writes its elements, and every element still
// reads as zero. A million-point sweep sizes dozens of arrays of which a load writes a few.
// A large block is mapped in pages of 2 MB where the system has them: reading it untouched then
// maps the one shared zero page 2 MB at a time instead of 4 KB at a time (a million-point sweep
// reads its arrays once when sizing them), and a write takes one fault per 2 MB.
inline void AdviseLargePages(void* p, std::size_t bytes) {
    constexpr std::uintptr_t Large = std::uintptr_t(2) << 20;
    if (bytes < 2 * Large) return;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(p) + Large - 1) & ~(Large - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(Large - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

template <typename T>
struct TZeroedAllocator {
    using value_type = T;
    TZeroedAllocator() = default;
    template <typename U>
    TZeroedAllocator(const TZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        AdviseLargePages(p, n * sizeof(T));
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <typename U>
    void construct(U* p) {
        unsigned char zero[sizeof(U)] = {};
        if (std::memcmp(static_cast<const void*>(p), zero, sizeof(U)) != 0) ::new (static_cast<void*>(p)) U();
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const TZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

// Dynamic arrays, zero-based; elements added by growing are zero.
using TComplexArray = std::vector<TComplex, TZeroedAllocator<TComplex>>;
using TFloatArray = std::vector<double>;
using TIntegerArray = std::vector<int32_t>;

struct TMagPhase {
    double Mag = 0;
    double Phase = 0;
};
using TMagPhaseArray = std::vector<TMagPhase>;

}  // namespace quib
