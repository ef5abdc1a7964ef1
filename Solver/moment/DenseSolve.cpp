// Blocked right-looking LU with partial pivoting. Panels are factorised column by column
// (pivot search, row exchange, rank-1 update of the panel); the rest of the matrix is
// updated with one triangular solve and one matrix product per panel, which is where the
// time goes and where BLAS threads help.
#include "Solver/moment/DenseSolve.h"

#include <cblas.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kv::solver {

BlasThreads::BlasThreads(int threads) : previous_(openblas_get_num_threads())
{
    openblas_set_num_threads(threads > 0 ? threads : omp_get_max_threads());
}

BlasThreads::~BlasThreads() { openblas_set_num_threads(previous_); }

namespace {

using Index = std::ptrdiff_t;

/// The equation from `from` on with the largest |a[i][col]|; a later equation wins only when
/// strictly larger.
Index pivotRow(const double* a, Index n, Index col, Index from)
{
    Index best = from;
    double bestMagnitude = std::fabs(a[from * n + col]);
    for (Index i = from + 1; i < n; ++i) {
        const double m = std::fabs(a[i * n + col]);
        if (m > bestMagnitude) {
            bestMagnitude = m;
            best = i;
        }
    }
    return best;
}

void exchangeRows(double* a, double* v, Index n, Index r1, Index r2)
{
    if (r1 == r2)
        return;
    std::swap_ranges(a + r1 * n, a + r1 * n + n, a + r2 * n);
    std::swap(v[r1], v[r2]);
}

/// The ordering pass: pivot search on the matrix as it is, exchanging whole equations.
void orderEquations(double* a, double* v, Index n, RunControl& run, Index pollEvery)
{
    for (Index k = 0; k + 1 < n; ++k) {
        if (k % pollEvery == 0)
            run.pollStop();
        exchangeRows(a, v, n, k, pivotRow(a, n, k, k));
    }
}

/// Factorises columns [k0, k0 + width) over equations k0..n-1. Returns false on a pivot at
/// or below `tiny` (zero to working precision) or a non-finite one.
bool factorPanel(double* a, double* v, Index n, Index k0, Index width, double tiny)
{
    const Index end = k0 + width;
    for (Index j = k0; j < end; ++j) {
        exchangeRows(a, v, n, j, pivotRow(a, n, j, j));
        const double pivot = a[j * n + j];
        if (!(std::fabs(pivot) > tiny) || !std::isfinite(pivot))
            return false;
        const double f = 1.0 / pivot;
        const double* pivotRowData = a + j * n;
        // Serial on purpose: the panel is narrow, and an OpenMP team here would compete
        // with the BLAS threads between the matrix products.
        for (Index i = j + 1; i < n; ++i) {
            double* row = a + i * n;
            const double g = row[j] * f;
            row[j] = g;
            for (Index c = j + 1; c < end; ++c)
                row[c] -= g * pivotRowData[c];
        }
    }
    return true;
}

} // namespace

EliminationResult GaussJordan(std::span<double> matrix, std::span<double> vector, int order,
                              RunControl& run, int blockSize)
{
    const Index n = order;
    if (n <= 0)
        return EliminationResult::Solved;
    double* a = matrix.data();
    double* v = vector.data();
    const Index nb = blockSize > 0 ? blockSize : (n < 256 ? 32 : 128);

    orderEquations(a, v, n, run, nb);

    // A pivot this small is zero to working precision: the solution would be rounding noise
    // of enormous size, so the system counts as singular.
    double largest = 0.0;
    for (Index i = 0; i < n * n; ++i)
        largest = std::max(largest, std::fabs(a[i]));
    const double tiny = static_cast<double>(n) * std::numeric_limits<double>::epsilon() * largest;

    BlasThreads blas;
    for (Index k0 = 0; k0 < n; k0 += nb) {
        run.pollStop();
        const Index width = std::min(nb, n - k0);
        if (!factorPanel(a, v, n, k0, width, tiny))
            return EliminationResult::ZeroPivot;
        const Index rest = n - k0 - width;
        if (rest > 0) {
            // U12 := L11⁻¹ A12, then A22 -= L21 · U12.
            cblas_dtrsm(CblasRowMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit,
                        static_cast<int>(width), static_cast<int>(rest), 1.0, a + k0 * n + k0,
                        static_cast<int>(n), a + k0 * n + k0 + width, static_cast<int>(n));
            cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(rest),
                        static_cast<int>(rest), static_cast<int>(width), -1.0,
                        a + (k0 + width) * n + k0, static_cast<int>(n), a + k0 * n + k0 + width,
                        static_cast<int>(n), 1.0, a + (k0 + width) * n + k0 + width,
                        static_cast<int>(n));
        }
        run.progressStep(k0 + width);
    }
    cblas_dtrsv(CblasRowMajor, CblasLower, CblasNoTrans, CblasUnit, static_cast<int>(n), a,
                static_cast<int>(n), v, 1);
    cblas_dtrsv(CblasRowMajor, CblasUpper, CblasNoTrans, CblasNonUnit, static_cast<int>(n), a,
                static_cast<int>(n), v, 1);
    for (Index i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return EliminationResult::ZeroPivot;
    return EliminationResult::Solved;
}

} // namespace kv::solver
