// The operands are packed into panels the kernel reads in order: A in panels of 32 rows,
// B in panels of 12 columns, each panel one column (row) of the inner dimension after the
// other, zero-padded at the edges. A 32 × 12 block of C is held in 24 vector registers for
// the whole inner dimension. C is cut into tiles of 256 rows by 120 columns: a tile's A
// panels stay in the level-2 cache and one B panel in the level-1 cache while the kernel
// sweeps them, and the threads take tiles as they come free.
#include "Solver/moment/PackedGemm.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kv::solver {

namespace {

using Index = std::ptrdiff_t;

constexpr int kRows = 32;          // rows of C per kernel call: two vectors of 16
constexpr int kColumns = 12;       // columns of C per kernel call
constexpr int kTileRowPanels = 8;  // 256 rows per tile
constexpr int kTileColPanels = 10; // 120 columns per tile
/// Below this many multiply-adds one thread does the update.
constexpr double kParallelFrom = 1.0e6;

void packA(const float* a, Index lda, int m, int k, int panel, float* out)
{
    const int i0 = panel * kRows;
    const int rows = std::min(kRows, m - i0);
    for (int p = 0; p < k; ++p) {
        const float* src = a + i0 + static_cast<Index>(p) * lda;
        float* dst = out + static_cast<Index>(p) * kRows;
        int r = 0;
        for (; r < rows; ++r)
            dst[r] = src[r];
        for (; r < kRows; ++r)
            dst[r] = 0.0f;
    }
}

void packB(const float* b, Index ldb, int n, int k, int panel, float* out)
{
    const int j0 = panel * kColumns;
    const int cols = std::min(kColumns, n - j0);
    for (int j = 0; j < kColumns; ++j) {
        const float* src = b + static_cast<Index>(j0 + j) * ldb;
        for (int p = 0; p < k; ++p)
            out[static_cast<Index>(p) * kColumns + j] = j < cols ? src[p] : 0.0f;
    }
}

#if defined(__x86_64__)

/// C[0…rows, 0…cols] −= (packed A panel)·(packed B panel) over the inner dimension k.
[[gnu::target("avx512f")]] void kernel(int k, const float* ap, const float* bp, float* c, Index ldc, int rows, int cols)
{
    __m512 acc[kColumns][2];
#pragma GCC unroll 12
    for (int j = 0; j < kColumns; ++j) {
        acc[j][0] = _mm512_setzero_ps();
        acc[j][1] = _mm512_setzero_ps();
    }
    for (int p = 0; p < k; ++p) {
        const __m512 a0 = _mm512_loadu_ps(ap + static_cast<Index>(p) * kRows);
        const __m512 a1 = _mm512_loadu_ps(ap + static_cast<Index>(p) * kRows + 16);
        const float* bq = bp + static_cast<Index>(p) * kColumns;
#pragma GCC unroll 12
        for (int j = 0; j < kColumns; ++j) {
            const __m512 bj = _mm512_set1_ps(bq[j]);
            acc[j][0] = _mm512_fmadd_ps(a0, bj, acc[j][0]);
            acc[j][1] = _mm512_fmadd_ps(a1, bj, acc[j][1]);
        }
    }
    const __mmask16 m0 = rows >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << rows) - 1u);
    const __mmask16 m1 = rows >= 32 ? __mmask16(0xFFFF) : rows <= 16 ? __mmask16(0) : __mmask16((1u << (rows - 16)) - 1u);
#pragma GCC unroll 12
    for (int j = 0; j < kColumns; ++j) {
        if (j < cols) {
            float* cj = c + static_cast<Index>(j) * ldc;
            _mm512_mask_storeu_ps(cj, m0, _mm512_sub_ps(_mm512_maskz_loadu_ps(m0, cj), acc[j][0]));
            _mm512_mask_storeu_ps(cj + 16, m1, _mm512_sub_ps(_mm512_maskz_loadu_ps(m1, cj + 16), acc[j][1]));
        }
    }
}

#else

void kernel(int, const float*, const float*, float*, Index, int, int) {}

#endif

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
                     GemmWorkspace& work)
{
    if (m <= 0 || n <= 0 || k <= 0)
        return;
    const int rowPanels = (m + kRows - 1) / kRows;
    const int colPanels = (n + kColumns - 1) / kColumns;
    const Index aPanel = static_cast<Index>(kRows) * k;
    const Index bPanel = static_cast<Index>(kColumns) * k;
    work.a.resize(static_cast<std::size_t>(rowPanels * aPanel));
    work.b.resize(static_cast<std::size_t>(colPanels * bPanel));
    float* pa = work.a.data();
    float* pb = work.b.data();
    const int tileRows = (rowPanels + kTileRowPanels - 1) / kTileRowPanels;
    const int tileCols = (colPanels + kTileColPanels - 1) / kTileColPanels;
    const bool parallel = static_cast<double>(m) * n * k >= kParallelFrom;
#pragma omp parallel if (parallel)
    {
#pragma omp for schedule(static) nowait
        for (int i = 0; i < rowPanels; ++i)
            packA(a, lda, m, k, i, pa + i * aPanel);
#pragma omp for schedule(static)
        for (int j = 0; j < colPanels; ++j)
            packB(b, ldb, n, k, j, pb + j * bPanel);
#pragma omp for collapse(2) schedule(dynamic)
        for (int ti = 0; ti < tileRows; ++ti) {
            for (int tj = 0; tj < tileCols; ++tj) {
                const int i1 = std::min(rowPanels, (ti + 1) * kTileRowPanels);
                const int j1 = std::min(colPanels, (tj + 1) * kTileColPanels);
                for (int j = tj * kTileColPanels; j < j1; ++j) {
                    for (int i = ti * kTileRowPanels; i < i1; ++i) {
                        const int rows = std::min(kRows, m - i * kRows);
                        const int cols = std::min(kColumns, n - j * kColumns);
                        kernel(k, pa + i * aPanel, pb + j * bPanel,
                               c + static_cast<Index>(i) * kRows + static_cast<Index>(j) * kColumns * ldc, ldc, rows,
                               cols);
                    }
                }
            }
        }
    }
}

} // namespace kv::solver
