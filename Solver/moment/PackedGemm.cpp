// The operands are packed into panels the kernel reads in order: A in panels of two vectors'
// worth of rows (32 floats or 16 doubles), B in panels of 12 columns, each panel one column
// (row) of the inner dimension after the other, zero-padded at the edges. A block of C of
// that many rows by 12 columns is held in 24 vector registers for the whole inner dimension.
// C is cut into tiles of eight row panels by ten column panels: a tile's A panels stay in
// the level-2 cache and one B panel in the level-1 cache while the kernel sweeps them, and
// the threads take tiles as they come free.
#include "Solver/moment/PackedGemm.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kv::solver {

namespace {

using Index = std::ptrdiff_t;

constexpr int kColumns = 12;       // columns of C per kernel call
constexpr int kTileRowPanels = 8;  // row panels per tile
constexpr int kTileColPanels = 10; // column panels per tile
/// Below this many multiply-adds one thread does the update.
constexpr double kThreadsFrom = 1.0e6;

/// Rows of C per kernel call: two AVX-512 vectors.
template <class T>
constexpr int kRows = 2 * 64 / static_cast<int>(sizeof(T));

template <class T>
void packA(const T* a, Index lda, int m, int k, int panel, T* out)
{
    constexpr int rowsPerPanel = kRows<T>;
    const int i0 = panel * rowsPerPanel;
    const int rows = std::min(rowsPerPanel, m - i0);
    for (int p = 0; p < k; ++p) {
        const T* src = a + i0 + static_cast<Index>(p) * lda;
        T* dst = out + static_cast<Index>(p) * rowsPerPanel;
        int r = 0;
        for (; r < rows; ++r)
            dst[r] = src[r];
        for (; r < rowsPerPanel; ++r)
            dst[r] = T(0);
    }
}

template <class T>
void packB(const T* b, Index ldb, int n, int k, int panel, T* out)
{
    const int j0 = panel * kColumns;
    const int cols = std::min(kColumns, n - j0);
    for (int j = 0; j < kColumns; ++j) {
        const T* src = b + static_cast<Index>(j0 + j) * ldb;
        for (int p = 0; p < k; ++p)
            out[static_cast<Index>(p) * kColumns + j] = j < cols ? src[p] : T(0);
    }
}

#if defined(__x86_64__)

/// The AVX-512 operations of one precision, so one kernel serves both.
template <class T>
struct Simd;

template <>
struct Simd<float> {
    using Vector = __m512;
    using Mask = __mmask16;
    static constexpr int kLanes = 16;
    [[gnu::target("avx512f"), gnu::always_inline]] static Vector zero() { return _mm512_setzero_ps(); }
    [[gnu::target("avx512f"), gnu::always_inline]] static Vector load(const float* p) { return _mm512_loadu_ps(p); }
    [[gnu::target("avx512f"), gnu::always_inline]] static Vector splat(float v) { return _mm512_set1_ps(v); }
    [[gnu::target("avx512f"), gnu::always_inline]] static Vector fma(Vector a, Vector b, Vector c)
    {
        return _mm512_fmadd_ps(a, b, c);
    }
    [[gnu::target("avx512f"), gnu::always_inline]] static void subtractFrom(float* p, Mask m, Vector v)
    {
        _mm512_mask_storeu_ps(p, m, _mm512_sub_ps(_mm512_maskz_loadu_ps(m, p), v));
    }
};

template <>
struct Simd<double> {
    using Vector = __m512d;
    using Mask = __mmask8;
    static constexpr int kLanes = 8;
    [[gnu::target("avx512f"), gnu::always_inline]] static Vector zero() { return _mm512_setzero_pd(); }
    [[gnu::target("avx512f"), gnu::always_inline]] static Vector load(const double* p) { return _mm512_loadu_pd(p); }
    [[gnu::target("avx512f"), gnu::always_inline]] static Vector splat(double v) { return _mm512_set1_pd(v); }
    [[gnu::target("avx512f"), gnu::always_inline]] static Vector fma(Vector a, Vector b, Vector c)
    {
        return _mm512_fmadd_pd(a, b, c);
    }
    [[gnu::target("avx512f"), gnu::always_inline]] static void subtractFrom(double* p, Mask m, Vector v)
    {
        _mm512_mask_storeu_pd(p, m, _mm512_sub_pd(_mm512_maskz_loadu_pd(m, p), v));
    }
};

/// The lanes of a vector that hold the first `rows` rows (none when rows ≤ 0).
template <class Mask, int kLanes>
Mask laneMask(int rows)
{
    return rows >= kLanes ? Mask(~0u) : rows <= 0 ? Mask(0) : Mask((1u << rows) - 1u);
}

/// C[0…rows, 0…cols] −= (packed A panel)·(packed B panel) over the inner dimension k.
template <class T>
[[gnu::target("avx512f")]] void kernel(int k, const T* ap, const T* bp, T* c, Index ldc, int rows, int cols)
{
    using S = Simd<T>;
    constexpr int lanes = S::kLanes;
    typename S::Vector acc[kColumns][2];
#pragma GCC unroll 12
    for (int j = 0; j < kColumns; ++j) {
        acc[j][0] = S::zero();
        acc[j][1] = S::zero();
    }
    for (int p = 0; p < k; ++p) {
        const typename S::Vector a0 = S::load(ap + static_cast<Index>(p) * 2 * lanes);
        const typename S::Vector a1 = S::load(ap + static_cast<Index>(p) * 2 * lanes + lanes);
        const T* bq = bp + static_cast<Index>(p) * kColumns;
#pragma GCC unroll 12
        for (int j = 0; j < kColumns; ++j) {
            const typename S::Vector bj = S::splat(bq[j]);
            acc[j][0] = S::fma(a0, bj, acc[j][0]);
            acc[j][1] = S::fma(a1, bj, acc[j][1]);
        }
    }
    const auto m0 = laneMask<typename S::Mask, lanes>(rows);
    const auto m1 = laneMask<typename S::Mask, lanes>(rows - lanes);
#pragma GCC unroll 12
    for (int j = 0; j < kColumns; ++j) {
        if (j < cols) {
            T* cj = c + static_cast<Index>(j) * ldc;
            S::subtractFrom(cj, m0, acc[j][0]);
            S::subtractFrom(cj + lanes, m1, acc[j][1]);
        }
    }
}

#else

template <class T>
void kernel(int, const T*, const T*, T*, Index, int, int)
{
}

#endif

template <class T>
void packedGemmMinus(int m, int n, int k, const T* a, int lda, const T* b, int ldb, T* c, int ldc,
                     std::vector<T>& packedA, std::vector<T>& packedB, bool threads,
                     const std::function<void()>& aside)
{
    if (m <= 0 || n <= 0 || k <= 0) {
        if (aside)
            aside();
        return;
    }
    constexpr int rowsPerPanel = kRows<T>;
    const int rowPanels = (m + rowsPerPanel - 1) / rowsPerPanel;
    const int colPanels = (n + kColumns - 1) / kColumns;
    const Index aPanel = static_cast<Index>(rowsPerPanel) * k;
    const Index bPanel = static_cast<Index>(kColumns) * k;
    packedA.resize(static_cast<std::size_t>(rowPanels * aPanel));
    packedB.resize(static_cast<std::size_t>(colPanels * bPanel));
    T* pa = packedA.data();
    T* pb = packedB.data();
    const int tileRows = (rowPanels + kTileRowPanels - 1) / kTileRowPanels;
    const int tileCols = (colPanels + kTileColPanels - 1) / kTileColPanels;
    const bool parallel = threads && static_cast<double>(m) * n * k >= kThreadsFrom;
#pragma omp parallel if (parallel)
    {
#pragma omp for schedule(static) nowait
        for (int i = 0; i < rowPanels; ++i)
            packA(a, lda, m, k, i, pa + i * aPanel);
#pragma omp for schedule(static)
        for (int j = 0; j < colPanels; ++j)
            packB(b, ldb, n, k, j, pb + j * bPanel);
        // The other threads take the blocks meanwhile, and this one takes what is left.
#pragma omp master
        if (aside)
            aside();
#pragma omp for collapse(2) schedule(dynamic)
        for (int ti = 0; ti < tileRows; ++ti) {
            for (int tj = 0; tj < tileCols; ++tj) {
                const int i1 = std::min(rowPanels, (ti + 1) * kTileRowPanels);
                const int j1 = std::min(colPanels, (tj + 1) * kTileColPanels);
                for (int j = tj * kTileColPanels; j < j1; ++j) {
                    for (int i = ti * kTileRowPanels; i < i1; ++i) {
                        const int rows = std::min(rowsPerPanel, m - i * rowsPerPanel);
                        const int cols = std::min(kColumns, n - j * kColumns);
                        kernel(k, pa + i * aPanel, pb + j * bPanel,
                               c + static_cast<Index>(i) * rowsPerPanel + static_cast<Index>(j) * kColumns * ldc, ldc,
                               rows, cols);
                    }
                }
            }
        }
    }
}

} // namespace

bool PackedGemmAvailable()
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}

void PackedGemmMinus(int m, int n, int k, const float* a, int lda, const float* b, int ldb, float* c, int ldc,
                     GemmWorkspace& work, bool threads, const std::function<void()>& aside)
{
    packedGemmMinus(m, n, k, a, lda, b, ldb, c, ldc, work.a, work.b, threads, aside);
}

void PackedGemmMinus(int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c, int ldc,
                     GemmWorkspace& work, bool threads, const std::function<void()>& aside)
{
    packedGemmMinus(m, n, k, a, lda, b, ldb, c, ldc, work.da, work.db, threads, aside);
}

} // namespace kv::solver
