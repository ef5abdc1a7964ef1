// The triangular solves with the kept factors, by blocks of columns. Per block the team
// shares the long sums (the block's columns over the rows already solved), then, after the
// one synchronisation of the block, every thread solves the block's small triangle into its
// own copy of the solution, so no second synchronisation is needed. These solves read the
// whole of the factors each time: memory sets their pace, and every thread's share of the
// reading counts. (A variant that let the calling thread walk the blocks alone while the
// others computed sums ahead was measured against this one: no faster with one processor
// busy, and up to a fifth slower on a quiet machine from 5,000 unknowns, once waiting
// threads spin only briefly before they sleep.)
#include "Solver/moment/TriangularSolves.h"
#include "Solver/moment/DotKernels.h"

#include <algorithm>
#include <vector>

namespace kv::solver {

namespace {

using Index = std::ptrdiff_t;

/// Columns per block. Each block costs one thread-team synchronisation, and every thread
/// solves the block's own triangle (kBlock² / 2 products); at 8,000 unknowns 128 columns
/// balance the two best.
constexpr Index kBlock = 128;

/// Below this order the calling thread solves alone: a team costs more than it brings.
constexpr Index kShareFrom = 1024;

/// Asks for a block's own triangle (column j from row `from(j)` to `to(j)`) while the threads
/// share the long sums: each thread solves it alone afterwards, one column after the other,
/// and would otherwise wait on memory at the start of every column.
template <class T, class From, class To>
void prefetchTriangle(const T* lu, Index n, Index j0, Index j1, From from, To to)
{
    constexpr Index kLine = 64 / sizeof(T);
    for (Index j = j0; j < j1; ++j)
        for (Index i = from(j); i < to(j); i += kLine)
            __builtin_prefetch(lu + j * n + i);
}

/// s[j − j0] := column j (rows `first` to `first + length`) · y[first…] for the block's
/// columns j0…j1, shared by the thread team in groups of four columns.
template <class T>
void shareBlockSums(const T* lu, Index n, Index j0, Index j1, Index first, Index length, const double* y,
                    double* s)
{
    const Index groups = (j1 - j0 + 3) / 4;
#pragma omp for schedule(static)
    for (Index g = 0; g < groups; ++g) {
        const Index j = j0 + 4 * g;
        DotProducts(lu + j * n + first, n, y + first, length, std::min<Index>(4, j1 - j), s + (j - j0));
    }
}

template <class T>
void solveTransposed(const T* lu, const int* ipiv, Index n, double* v, const double* pivots)
{
    if (n <= 0)
        return;
    // Two buffers of block sums: a thread may start writing the next block's sums while
    // another still reads this block's; the one before was read before the last barrier.
    std::vector<double> sums[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
#pragma omp parallel if (n >= kShareFrom)
    {
        std::vector<double> y(v, v + n);
        int buffer = 0;
        for (Index j0 = 0; j0 < n; j0 += kBlock, buffer ^= 1) {
            const Index j1 = std::min(n, j0 + kBlock);
            double* s = sums[buffer].data();
            prefetchTriangle(lu, n, j0, j1, [j0](Index) { return j0; }, [](Index j) { return j + 1; });
            shareBlockSums(lu, n, j0, j1, 0, j0, y.data(), s);
            for (Index j = j0; j < j1; ++j) {
                const T* col = lu + j * n;
                const double t = DotProduct(col + j0, y.data() + j0, j - j0);
                y[j] = (y[j] - s[j - j0] - t) / (pivots ? pivots[j] : static_cast<double>(col[j]));
            }
        }
        for (Index j1 = n; j1 > 0; buffer ^= 1) {
            const Index j0 = j1 - std::min(j1, kBlock);
            double* s = sums[buffer].data();
            prefetchTriangle(lu, n, j0, j1, [](Index j) { return j + 1; }, [j1](Index) { return j1; });
            shareBlockSums(lu, n, j0, j1, j1, n - j1, y.data(), s);
            for (Index j = j1 - 1; j >= j0; --j) {
                const T* col = lu + j * n;
                const double t = DotProduct(col + j + 1, y.data() + j + 1, j1 - j - 1);
                y[j] = y[j] - s[j - j0] - t;
            }
            j1 = j0;
        }
#pragma omp master
        std::copy(y.begin(), y.end(), v);
    }
    for (Index k = n - 1; k >= 0; --k) {
        const Index p = ipiv[k] - 1;
        if (p != k)
            std::swap(v[k], v[p]);
    }
}

} // namespace

void SolveTransposedFactors(const float* lu, const int* ipiv, std::ptrdiff_t n, double* v, const double* pivots)
{
    solveTransposed(lu, ipiv, n, v, pivots);
}

void SolveTransposedFactors(const double* lu, const int* ipiv, std::ptrdiff_t n, double* v, const double* pivots)
{
    solveTransposed(lu, ipiv, n, v, pivots);
}

} // namespace kv::solver
