// Blocked right-looking LU with partial pivoting on LAPACK/BLAS. The row-major matrix is
// handed to LAPACK as it stands, read column-major, that is as its transpose B = Aᵀ: B is
// factorised with row exchanges (exchanges of unknowns of A), and A·x = v is solved as
// Bᵀ·x = v. No copy and no transposition pass are needed. Per block of columns the panel
// is factorised by LAPACK, the exchanges are applied to the other columns, and the trailing
// matrix is updated by one triangular solve and matrix products in column slabs (the packed
// kernel where the processor has AVX-512, BLAS elsewhere), polling the stop flag between
// slabs so that a stop is seen quickly even on large matrices.
#include "Solver/moment/DenseSolve.h"
#include "Solver/moment/TriangularSolves.h"
#include "Solver/moment/PackedGemm.h"

#include <cblas.h>
#include <lapacke.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

template <class T>
double largestMagnitude(const T* a, Index count)
{
    double largest = 0.0;
#pragma omp parallel for reduction(max : largest) schedule(static) if (count > 65536)
    for (Index i = 0; i < count; ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(a[i])));
    return largest;
}

/// Wide blocks keep the number of thread-team synchronisations low, which matters most when
/// the machine is shared; LAPACK factorises each panel with its own recursive blocking. At
/// 8,000-12,000 unknowns 512 columns make the serial panel too large a share of the time.
Index defaultBlockSize(Index n) { return n < 256 ? 32 : n < 2048 ? 128 : n < 16384 ? 256 : 512; }

// The LAPACK/BLAS routines of one precision, so one blocked factorisation serves both.
void getrf(int m, int n, double* a, int lda, int* ipiv) { LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, m, n, a, lda, ipiv); }
void getrf(int m, int n, float* a, int lda, int* ipiv) { LAPACKE_sgetrf_work(LAPACK_COL_MAJOR, m, n, a, lda, ipiv); }
void laswp(int n, double* a, int lda, int k1, int k2, const int* ipiv)
{
    LAPACKE_dlaswp_work(LAPACK_COL_MAJOR, n, a, lda, k1, k2, ipiv, 1);
}
void laswp(int n, float* a, int lda, int k1, int k2, const int* ipiv)
{
    LAPACKE_slaswp_work(LAPACK_COL_MAJOR, n, a, lda, k1, k2, ipiv, 1);
}
void trsmLowerUnit(int m, int n, const double* a, int lda, double* b, int ldb)
{
    cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, m, n, 1.0, a, lda, b, ldb);
}
void trsmLowerUnit(int m, int n, const float* a, int lda, float* b, int ldb)
{
    cblas_strsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, m, n, 1.0f, a, lda, b, ldb);
}
void blasGemmMinus(int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c, int ldc)
{
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, k, -1.0, a, lda, b, ldb, 1.0, c, ldc);
}
void blasGemmMinus(int m, int n, int k, const float* a, int lda, const float* b, int ldb, float* c, int ldc)
{
    cblas_sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, k, -1.0f, a, lda, b, ldb, 1.0f, c, ldc);
}

/// C −= A·B on the packed kernel where the processor has it, by BLAS elsewhere; `aside` as
/// PackedGemmMinus takes it (with BLAS, first).
template <class T>
void gemmMinus(int m, int n, int k, const T* a, int lda, const T* b, int ldb, T* c, int ldc, GemmWorkspace& work,
               bool threads, const std::function<void()>& aside)
{
    static const bool packed = PackedGemmAvailable();
    if (packed) {
        PackedGemmMinus(m, n, k, a, lda, b, ldb, c, ldc, work, threads, aside);
    } else {
        if (aside)
            aside();
        blasGemmMinus(m, n, k, a, lda, b, ldb, c, ldc);
    }
}

/// LAPACK's factorisation of the panel of columns k0…k0+w (rows k0…n) on the calling thread
/// alone: its threads on a tall, narrow panel synchronise more than they share (a fifth to a
/// third slower from 3,000 to 5,000 unknowns, no faster at 8,000). Inside a parallel region
/// BLAS runs on the calling thread anyway.
template <class T>
void factorPanel(T* b, int* ipiv, Index n, Index k0, Index w)
{
    const auto panel = [&] {
        getrf(static_cast<int>(n - k0), static_cast<int>(w), b + k0 * n + k0, static_cast<int>(n), ipiv + k0);
    };
    if (omp_in_parallel()) {
        panel();
    } else {
        BlasThreads one(1);
        panel();
    }
}

/// The exchanges, the triangular solve and the product of step k0 (panel width w) on the
/// columns c0…c0+cw: U12 := L11⁻¹ B12, then B22 −= L21 · U12.
template <class T>
void updateColumns(T* b, const int* ipiv, Index n, Index k0, Index w, Index c0, Index cw, GemmWorkspace& work,
                   bool threads, const std::function<void()>& aside = {})
{
    const T* panel = b + k0 * n + k0;
    T* top = b + c0 * n + k0; // rows k0.., columns c0..c0+cw
    laswp(static_cast<int>(cw), b + c0 * n, static_cast<int>(n), static_cast<int>(k0) + 1, static_cast<int>(k0 + w),
          ipiv);
    trsmLowerUnit(static_cast<int>(w), static_cast<int>(cw), panel, static_cast<int>(n), top, static_cast<int>(n));
    gemmMinus(static_cast<int>(n - k0 - w), static_cast<int>(cw), static_cast<int>(w), panel + w, static_cast<int>(n),
              top, static_cast<int>(n), top + w, static_cast<int>(n), work, threads, aside);
}

/// The blocked factorisation, looking one panel ahead: once a step has updated the next
/// panel's columns, the calling thread factorises that panel while the other threads update
/// the rest, so the panels (one thread's work) no longer stand between the updates.
template <class T>
EliminationResult factorBlocked(T* b, int* ipiv, Index n, RunControl& run, int blockSize)
{
    const Index nb = blockSize > 0 ? blockSize : defaultBlockSize(n);

    // A pivot this small is zero to working precision: the solution would be rounding noise
    // of enormous size, so the system counts as singular. A NaN anywhere makes the largest
    // coefficient NaN, and the comparison below then fails as it should.
    const double largest = largestMagnitude(b, n * n);
    if (!std::isfinite(largest))
        return EliminationResult::ZeroPivot;
    const double tiny = static_cast<double>(n) * std::numeric_limits<T>::epsilon() * largest;

    // Below a few hundred unknowns a team of threads costs more than it brings.
    const bool threads = n >= 512;
    BlasThreads blas(threads ? 0 : 1);
    GemmWorkspace gemmWork;
    factorPanel(b, ipiv, n, 0, std::min(nb, n));
    for (Index k0 = 0; k0 < n; k0 += nb) {
        run.pollStop();
        const Index w = std::min(nb, n - k0);
        for (Index j = k0; j < k0 + w; ++j) {
            const double pivot = b[j * n + j];
            if (!(std::fabs(pivot) > tiny) || !std::isfinite(pivot))
                return EliminationResult::ZeroPivot;
            ipiv[j] += static_cast<int>(k0); // panel-relative to global, 1-based
        }
        if (k0 > 0)
            laswp(static_cast<int>(k0), b, static_cast<int>(n), static_cast<int>(k0) + 1, static_cast<int>(k0 + w),
                  ipiv);
        const Index next = k0 + w, nextWidth = std::min(nb, n - next);
        if (nextWidth > 0) {
            updateColumns(b, ipiv, n, k0, w, next, nextWidth, gemmWork, threads);
            bool factored = false;
            const auto factorNext = [&] {
                factorPanel(b, ipiv, n, next, nextWidth);
                factored = true;
            };
            for (Index c0 = next + nextWidth; c0 < n; c0 += kSlabColumns) {
                if (factored)
                    run.pollStop();
                updateColumns(b, ipiv, n, k0, w, c0, std::min(kSlabColumns, n - c0), gemmWork, threads,
                              factored ? std::function<void()>{} : std::function<void()>(factorNext));
            }
            if (!factored)
                factorPanel(b, ipiv, n, next, nextWidth);
        }
        run.progressStep(k0 + w);
    }
    return EliminationResult::Solved;
}

bool allFinite(std::span<const double> v)
{
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

/// From this order the copy is shared by the team (below, a team costs more than it saves).
constexpr Index kCopyInParallel = 256;

/// out := a + diag(diagonal), rounded to T. The copy is made in parallel, so the pages are
/// touched first by the threads that use them, and in pieces, so a stop is seen quickly.
template <class T>
void copyWithDiagonal(std::span<const double> a, std::span<const double> diagonal, Index n, T* out,
                      RunControl& run)
{
    constexpr Index kRowsPerPoll = 1024;
    for (Index r0 = 0; r0 < n; r0 += kRowsPerPoll) {
        run.pollStop();
        const Index r1 = std::min(n, r0 + kRowsPerPoll);
#pragma omp parallel for schedule(static) if (n >= kCopyInParallel)
        for (Index r = r0; r < r1; ++r) {
            const double* from = a.data() + r * n;
            T* to = out + r * n;
            for (Index c = 0; c < n; ++c)
                to[c] = static_cast<T>(from[c]);
            if (!diagonal.empty())
                to[r] = static_cast<T>(from[r] + diagonal[r]);
        }
    }
}

} // namespace

void CopyWithDiagonal(std::span<const double> a, std::span<const double> diagonal, int n, double* out,
                      RunControl& run)
{
    copyWithDiagonal(a, diagonal, n, out, run);
}

void CopyWithDiagonal(std::span<const double> a, std::span<const double> diagonal, int n, float* out,
                      RunControl& run)
{
    copyWithDiagonal(a, diagonal, n, out, run);
}

EliminationResult FactorMatrix(std::span<double> matrix, std::span<int> pivots, int order,
                               RunControl& run, int blockSize)
{
    if (order <= 0)
        return EliminationResult::Solved;
    // Column-major view: b[i + j*n] = a[j][i].
    return factorBlocked(matrix.data(), pivots.data(), order, run, blockSize);
}

EliminationResult SingleFactors::factor(std::span<const double> a, std::span<const double> diagonal,
                                        int order, RunControl& run, int blockSize)
{
    n_ = 0;
    shiftedPivots_.clear();
    if (order <= 0)
        return EliminationResult::Solved;
    const Index n = order;
    lu_.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    pivots_.resize(static_cast<std::size_t>(n));
    CopyWithDiagonal(a, diagonal, order, lu_.data(), run);
    const EliminationResult result = factorBlocked(lu_.data(), pivots_.data(), n, run, blockSize);
    if (result == EliminationResult::Solved)
        n_ = order;
    return result;
}

void SingleFactors::shiftDiagonal(std::span<const double> change)
{
    const Index n = n_;
    // Where the exchanges took each equation: the row of the factors it ended in.
    std::vector<int> row(static_cast<std::size_t>(n));
    for (Index i = 0; i < n; ++i)
        row[i] = static_cast<int>(i);
    for (Index k = 0; k < n; ++k)
        std::swap(row[k], row[pivots_[k] - 1]);
    shiftedPivots_.resize(static_cast<std::size_t>(n));
    for (Index i = 0; i < n; ++i)
        shiftedPivots_[i] = static_cast<double>(lu_[i * n + i]) + (row[i] == i ? change[i] : 0.0);
}

bool SingleFactors::solve(std::span<double> v) const
{
    SolveTransposedFactors(lu_.data(), pivots_.data(), n_, v.data(),
                           shiftedPivots_.empty() ? nullptr : shiftedPivots_.data());
    return allFinite(v.first(static_cast<std::size_t>(n_)));
}

EliminationResult SolveFactoredParallel(std::span<const double> factors, std::span<const int> pivots,
                                        int order, std::span<double> v)
{
    if (order <= 0)
        return EliminationResult::Solved;
    SolveTransposedFactors(factors.data(), pivots.data(), order, v.data());
    return allFinite(v.first(static_cast<std::size_t>(order))) ? EliminationResult::Solved
                                                                : EliminationResult::ZeroPivot;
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
