// platform/Fft.cpp
#include "platform/Fft.h"

#include <fftw3.h>

#include <climits>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace quib {

namespace {

// Plans of the whole run, one per size and kind. FFTW's planner keeps global state, so every
// call into it (plan creation and destruction) happens under the lock.
class TPlanCache {
public:
    ~TPlanCache() {
        std::lock_guard<std::mutex> lock(Mutex);
        for (auto& entry : Plans) fftw_destroy_plan(entry.second);
        Plans.clear();
    }

    // The plan of this size and kind, made on the given buffers when it does not exist yet.
    // A plan made on other buffers runs on these: all come from fftw_malloc, so they share the
    // alignment, and each kind is always in place or always out of place.
    fftw_plan Get(int n, TFft::TKind kind, fftw_complex* c, double* r) {
        std::lock_guard<std::mutex> lock(Mutex);
        auto key = std::make_pair(n, static_cast<int>(kind));
        auto it = Plans.find(key);
        if (it != Plans.end()) return it->second;
        fftw_plan plan = nullptr;
        switch (kind) {
        case TFft::TKind::Forward:
            plan = fftw_plan_dft_1d(n, c, c, FFTW_FORWARD, FFTW_ESTIMATE);
            break;
        case TFft::TKind::Inverse:
            plan = fftw_plan_dft_1d(n, c, c, FFTW_BACKWARD, FFTW_ESTIMATE);
            break;
        case TFft::TKind::RealForward:
            plan = fftw_plan_dft_r2c_1d(n, r, c, FFTW_ESTIMATE);
            break;
        case TFft::TKind::RealInverse:
            plan = fftw_plan_dft_c2r_1d(n, c, r, FFTW_ESTIMATE);
            break;
        }
        if (!plan) throw std::bad_alloc();
        Plans.emplace(key, plan);
        return plan;
    }

private:
    std::mutex Mutex;
    std::map<std::pair<int, int>, fftw_plan> Plans;
};

TPlanCache& PlanCache() {
    static TPlanCache cache;
    return cache;
}

bool IsRealKind(TFft::TKind kind) {
    return kind == TFft::TKind::RealForward || kind == TFft::TKind::RealInverse;
}

}  // namespace

TFft::TFft(int size, TKind kind) : N(size < 1 ? 1 : size), Which(kind) {
    const int complexLength = ComplexLength();
    ComplexData = reinterpret_cast<std::complex<double>*>(
        fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(complexLength)));
    if (IsRealKind(kind)) RealData = fftw_alloc_real(static_cast<size_t>(N));
    if (!ComplexData || (IsRealKind(kind) && !RealData)) {
        fftw_free(ComplexData);
        fftw_free(RealData);
        throw std::bad_alloc();
    }
    for (int i = 0; i < complexLength; ++i) ComplexData[i] = 0;
    for (int i = 0; RealData && i < N; ++i) RealData[i] = 0;
    Plan = PlanCache().Get(N, kind, reinterpret_cast<fftw_complex*>(ComplexData), RealData);
}

TFft::~TFft() {
    fftw_free(ComplexData);
    fftw_free(RealData);
}

int TFft::ComplexLength() const { return IsRealKind(Which) ? N / 2 + 1 : N; }

void TFft::Execute() {
    auto plan = static_cast<fftw_plan>(Plan);
    auto* c = reinterpret_cast<fftw_complex*>(ComplexData);
    switch (Which) {
    case TKind::Forward:
    case TKind::Inverse:
        fftw_execute_dft(plan, c, c);
        break;
    case TKind::RealForward:
        fftw_execute_dft_r2c(plan, RealData, c);
        break;
    case TKind::RealInverse:
        fftw_execute_dft_c2r(plan, c, RealData);
        break;
    }
}

int GoodFftSize(int minSize) {
    if (minSize <= 1) return 1;
    // Walk the numbers 2^a 3^b 5^c 7^d and keep the smallest one that is large enough.
    long long best = 1;
    while (best < minSize) best *= 2;
    for (long long p7 = 1; p7 < best; p7 *= 7)
        for (long long p5 = p7; p5 < best; p5 *= 5)
            for (long long p3 = p5; p3 < best; p3 *= 3) {
                long long v = p3;
                while (v < minSize) v *= 2;
                if (v < best) best = v;
            }
    return best > INT_MAX ? INT_MAX : static_cast<int>(best);
}

}  // namespace quib
