// The dot-product kernels. Processors with AVX2 and FMA take a clone that widens and adds
// four at a time; the program picks one clone at start-up, so every sum of a run has one
// order, and the lanes are added in the same order by the one-row and four-row kernels.
#include "Solver/moment/DotKernels.h"

#include <algorithm>

namespace kv::solver {

namespace {

using Index = std::ptrdiff_t;

double addLanes(const double* acc)
{
    return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

template <class T>
[[gnu::always_inline]] inline double dotBody(const T* a, const double* y, Index n)
{
    double acc[8] = {};
    Index i = 0;
    for (; i + 8 <= n; i += 8) {
#pragma omp simd
        for (int k = 0; k < 8; ++k)
            acc[k] += static_cast<double>(a[i + k]) * y[i + k];
    }
    for (int k = 0; i < n; ++i, ++k)
        acc[k] += static_cast<double>(a[i]) * y[i];
    return addLanes(acc);
}

template <class T>
[[gnu::always_inline]] inline void dot4Body(const T* a, Index stride, const double* y, Index n, double* out)
{
    const T* a0 = a;
    const T* a1 = a + stride;
    const T* a2 = a + 2 * stride;
    const T* a3 = a + 3 * stride;
    double acc[4][8] = {};
    Index i = 0;
    for (; i + 8 <= n; i += 8) {
#pragma omp simd
        for (int k = 0; k < 8; ++k) {
            const double yk = y[i + k];
            acc[0][k] += static_cast<double>(a0[i + k]) * yk;
            acc[1][k] += static_cast<double>(a1[i + k]) * yk;
            acc[2][k] += static_cast<double>(a2[i + k]) * yk;
            acc[3][k] += static_cast<double>(a3[i + k]) * yk;
        }
    }
    for (int k = 0; i < n; ++i, ++k) {
        acc[0][k] += static_cast<double>(a0[i]) * y[i];
        acc[1][k] += static_cast<double>(a1[i]) * y[i];
        acc[2][k] += static_cast<double>(a2[i]) * y[i];
        acc[3][k] += static_cast<double>(a3[i]) * y[i];
    }
    for (int c = 0; c < 4; ++c)
        out[c] = addLanes(acc[c]);
}

} // namespace

[[gnu::target_clones("default", "arch=x86-64-v3")]] double DotProduct(const float* a, const double* y, Index n) { return dotBody(a, y, n); }
[[gnu::target_clones("default", "arch=x86-64-v3")]] double DotProduct(const double* a, const double* y, Index n) { return dotBody(a, y, n); }

[[gnu::target_clones("default", "arch=x86-64-v3")]] void DotProducts4(const float* a, Index stride, const double* y, Index n, double* out)
{
    dot4Body(a, stride, y, n, out);
}

[[gnu::target_clones("default", "arch=x86-64-v3")]] void DotProducts4(const double* a, Index stride, const double* y, Index n, double* out)
{
    dot4Body(a, stride, y, n, out);
}

} // namespace kv::solver
