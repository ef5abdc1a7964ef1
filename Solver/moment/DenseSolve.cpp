// Blocked right-looking LU with partial pivoting on LAPACK/BLAS. The row-major matrix is
// handed to LAPACK as it stands, read column-major, that is as its transpose B = Aᵀ: B is
// factorised with row exchanges (exchanges of unknowns of A), and A·x = v is solved as
// Bᵀ·x = v. No copy and no transposition pass are needed. Per block of columns the panel
// is factorised by LAPACK, the exchanges are applied to the other columns, and the trailing
// matrix is updated by one triangular solve and matrix products in column slabs, polling the
// stop flag between slabs so that a stop is seen quickly even on large matrices.
#include "Solver/moment/DenseSolve.h"

#include <cblas.h>
#include <lapacke.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace kv::solver {

BlasThreads::BlasThreads(int threads) : previous_(openblas_get_num_threads())
{
    openblas_set_num_threads(threads > 0 ? threads : omp_get_max_threads());
}

BlasThreads::~BlasThreads() { openblas_set_num_threads(previous_); }

namespace {

using Index = std::ptrdiff_t;

/// Columns of the trailing update done between two stop polls: one slab of the widest
/// block takes about a tenth of a second at 12,000 unknowns on 8 quiet cores.
constexpr Index kSlabColumns = 2048;

double largestMagnitude(const double* a, Index count)
{
    double largest = 0.0;
#pragma omp parallel for reduction(max : largest) schedule(static) if (count > 65536)
    for (Index i = 0; i < count; ++i)
        largest = std::max(largest, std::fabs(a[i]));
    return largest;
}

/// Wide blocks keep the number of thread-team synchronisations low, which matters most when
/// the machine is shared; LAPACK factorises each panel with its own recursive blocking. At
/// 8,000-12,000 unknowns 512 columns make the serial panel too large a share of the time.
Index defaultBlockSize(Index n) { return n < 256 ? 32 : n < 2048 ? 128 : n < 16384 ? 256 : 512; }

} // namespace

EliminationResult FactorMatrix(std::span<double> matrix, std::span<int> pivots, int order,
                               RunControl& run, int blockSize)
{
    const Index n = order;
    if (n <= 0)
        return EliminationResult::Solved;
    double* b = matrix.data(); // column-major view: b[i + j*n] = a[j][i]
    int* ipiv = pivots.data();
    const Index nb = blockSize > 0 ? blockSize : defaultBlockSize(n);

    // A pivot this small is zero to working precision: the solution would be rounding noise
    // of enormous size, so the system counts as singular. A NaN anywhere makes the largest
    // coefficient NaN, and the comparison below then fails as it should.
    const double largest = largestMagnitude(b, n * n);
    if (!std::isfinite(largest))
        return EliminationResult::ZeroPivot;
    const double tiny = static_cast<double>(n) * std::numeric_limits<double>::epsilon() * largest;

    // Below a few hundred unknowns a team of threads costs more than it brings.
    BlasThreads blas(n < 512 ? 1 : 0);
    for (Index k0 = 0; k0 < n; k0 += nb) {
        run.pollStop();
        const Index w = std::min(nb, n - k0);
        const Index m = n - k0;
        double* panel = b + k0 * n + k0;
        LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, static_cast<int>(m), static_cast<int>(w), panel,
                            static_cast<int>(n), ipiv + k0);
        for (Index j = k0; j < k0 + w; ++j) {
            const double pivot = b[j * n + j];
            if (!(std::fabs(pivot) > tiny) || !std::isfinite(pivot))
                return EliminationResult::ZeroPivot;
            ipiv[j] += static_cast<int>(k0); // panel-relative to global, 1-based
        }
        const int first = static_cast<int>(k0) + 1;
        const int last = static_cast<int>(k0 + w);
        if (k0 > 0)
            LAPACKE_dlaswp_work(LAPACK_COL_MAJOR, static_cast<int>(k0), b, static_cast<int>(n),
                                first, last, ipiv, 1);
        const Index rest = n - k0 - w;
        for (Index c0 = k0 + w; c0 < n; c0 += kSlabColumns) {
            if (c0 > k0 + w)
                run.pollStop();
            const Index cw = std::min(kSlabColumns, n - c0);
            double* top = b + c0 * n + k0; // rows k0.., columns c0..c0+cw
            LAPACKE_dlaswp_work(LAPACK_COL_MAJOR, static_cast<int>(cw), b + c0 * n,
                                static_cast<int>(n), first, last, ipiv, 1);
            // U12 := L11⁻¹ B12, then B22 -= L21 · U12.
            cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit,
                        static_cast<int>(w), static_cast<int>(cw), 1.0, panel, static_cast<int>(n),
                        top, static_cast<int>(n));
            if (rest > 0 && m > w)
                cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(m - w),
                            static_cast<int>(cw), static_cast<int>(w), -1.0, panel + w,
                            static_cast<int>(n), top, static_cast<int>(n), 1.0, top + w,
                            static_cast<int>(n));
        }
        run.progressStep(k0 + w);
    }
    return EliminationResult::Solved;
}

EliminationResult SolveFactored(std::span<const double> factors, std::span<const int> pivots,
                                int order, std::span<double> v)
{
    if (order <= 0)
        return EliminationResult::Solved;
    // Two triangular solves read the factors once each: memory-bound, and below a few
    // thousand unknowns a thread team costs more than it brings (GMRES calls this often).
    BlasThreads blas(order < 2048 ? 1 : 0);
    LAPACKE_dgetrs_work(LAPACK_COL_MAJOR, 'T', order, 1, factors.data(), order, pivots.data(),
                        v.data(), order);
    for (const double x : v.first(static_cast<std::size_t>(order)))
        if (!std::isfinite(x))
            return EliminationResult::ZeroPivot;
    return EliminationResult::Solved;
}

EliminationResult GaussJordan(std::span<double> matrix, std::span<double> vector, int order,
                              RunControl& run, int blockSize)
{
    if (order <= 0)
        return EliminationResult::Solved;
    std::vector<int> pivots(static_cast<std::size_t>(order));
    const EliminationResult r = FactorMatrix(matrix, pivots, order, run, blockSize);
    if (r != EliminationResult::Solved)
        return r;
    return SolveFactored(matrix, pivots, order, vector);
}

} // namespace kv::solver
