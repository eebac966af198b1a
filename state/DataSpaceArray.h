// state/DataSpaceArray.h
#pragma once
// The array behind the 99 data spaces. At a million points it spans about 1.6 GB, of which a
// load or a sweep writes a few blocks. Its memory comes zeroed from calloc, which takes a large
// block straight from the system as untouched pages that all read as the one shared zero page:
// a page takes memory only when something first writes to it, and reads as zero until then. So
// growing the array writes nothing, and every element still reads as zero, as in any array.
#include "state/FloatTypes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace quib {

namespace detail {

// Hands out zeroed memory and leaves the value-initialisation of an element to it. Only sound
// for memory fresh from allocate: TDataSpaceArray never value-initialises any other.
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
    void construct(U*) noexcept {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const TZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace detail

// A vector of TComplex whose growth costs no memory until written (see above). Growing within
// the capacity left by a shrink zeroes the new elements explicitly; clear gives the memory back.
class TDataSpaceArray : private std::vector<TComplex, detail::TZeroedAllocator<TComplex>> {
    using Base = std::vector<TComplex, detail::TZeroedAllocator<TComplex>>;

public:
    using Base::const_iterator;
    using Base::iterator;
    using Base::size_type;
    using Base::value_type;

    TDataSpaceArray() = default;
    explicit TDataSpaceArray(size_t n) { resize(n); }
    TDataSpaceArray(size_t n, const TComplex& value) { assign(n, value); }

    using Base::back;
    using Base::begin;
    using Base::capacity;
    using Base::cbegin;
    using Base::cend;
    using Base::data;
    using Base::empty;
    using Base::end;
    using Base::front;
    using Base::size;
    using Base::operator[];

    void resize(size_t n) {
        const size_t old = size();
        const bool fresh = n > capacity();
        Base::resize(n);
        if (!fresh && n > old) std::fill(begin() + std::ptrdiff_t(old), end(), TComplex{});
    }
    void clear() noexcept { Base().swap(*this); }
    void assign(size_t n, const TComplex& value) {
        clear();
        resize(n);
        // A zero value with both signs positive is what fresh memory holds already.
        if (value.Re != 0 || value.Im != 0 || std::signbit(value.Re) || std::signbit(value.Im)) std::fill(begin(), end(), value);
    }
    // A copy as a plain array (for comparisons and snapshots; at a million points it takes the
    // full 1.6 GB).
    TComplexArray Copy() const { return {begin(), end()}; }
    template <typename It>
    void assign(It first, It last) {
        clear();
        Base::assign(first, last);
    }
};

}  // namespace quib
