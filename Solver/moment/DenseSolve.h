#pragma once
// Dense elimination of the moment equations: a blocked LU factorisation with partial
// pivoting on BLAS, solving in place.
#include "Solver/moment/RunControl.h"

#include "Solver/moment/MatrixStorage.h"

#include <span>
#include <vector>

namespace kv::solver {

enum class EliminationResult { Solved, ZeroPivot };

/// Solves a · solution = v for the row-major n × n matrix a. v is replaced by the solution
/// and a is destroyed (it holds the factors after). Pivoting is partial: LAPACK factorises
/// the storage read column-major (aᵀ), so the exchanges are of unknowns, chosen per
/// equation by the largest magnitude; the solution is the same to rounding.
///
/// The stop flag is polled and the progress bar advanced (to the last column done) once per
/// block of columns. A pivot that is zero to working precision (at most n·ε times the
/// largest coefficient) or not finite, or a non-finite solution, returns ZeroPivot and
/// leaves v undefined.
EliminationResult GaussJordan(std::span<double> a, std::span<double> v, int n, RunControl& run,
                              int blockSize = 0);

/// The factorisation of GaussJordan alone: a (row-major, n × n) is replaced by its LU
/// factors and `pivots` (n entries) by the exchanges, for later SolveFactored calls. Same
/// stop polling, progress and ZeroPivot rule as GaussJordan.
EliminationResult FactorMatrix(std::span<double> a, std::span<int> pivots, int n, RunControl& run,
                               int blockSize = 0);

/// Solves with the factors of FactorMatrix: v := a⁻¹ v. ZeroPivot when the solution is not
/// finite.
EliminationResult SolveFactored(std::span<const double> factors, std::span<const int> pivots,
                                int n, std::span<double> v);

/// out := a + diag(diagonal) for the row-major n × n matrix a (diagonal empty or n entries),
/// rounded to the precision of out: the matrix a factorisation starts from. Copied in
/// parallel (first touch by the threads that use the pages) and in pieces between stop polls.
void CopyWithDiagonal(std::span<const double> a, std::span<const double> diagonal, int n, double* out,
                      RunControl& run);
void CopyWithDiagonal(std::span<const double> a, std::span<const double> diagonal, int n, float* out,
                      RunControl& run);

/// As SolveFactored, with the threads sharing the two triangular solves: a solve with the
/// factors reads them once and is bound by memory, which one thread cannot saturate.
EliminationResult SolveFactoredParallel(std::span<const double> factors, std::span<const int> pivots,
                                        int n, std::span<double> v);

/// LU factors in single precision, for a preconditioner: half the memory, half the memory
/// traffic per solve, and about half the time to factorise. The answer must still be judged
/// on the double-precision matrix (GMRES around it does).
class SingleFactors {
public:
    /// Factorises a + diag(diagonal) (a row-major n × n; diagonal empty or n entries); a is
    /// left as it was. The stop polling, progress and ZeroPivot rule of FactorMatrix, with
    /// the single-precision ε.
    EliminationResult factor(std::span<const double> a, std::span<const double> diagonal, int n,
                             RunControl& run, int blockSize = 0);
    /// v := (a + diag)⁻¹ v to single precision (sums in double); false when the result is not
    /// finite.
    bool solve(std::span<double> v) const;
    bool valid() const { return n_ > 0; }
    /// Moves the diagonal of the factorised matrix by `change` (n entries) to first order:
    /// each change is added to the pivot of its own equation where pivoting left that
    /// equation in place, L·(U + E) for L·U + E. The Newton matrices differ from the
    /// factorised one only on the diagonal, and this keeps the factors closer to them at no
    /// cost per solve. Each call replaces the last; factor() clears it.
    void shiftDiagonal(std::span<const double> change);

private:
    int n_ = 0;
    std::vector<float, UninitialisedAllocator<float>> lu_;
    std::vector<int> pivots_;
    std::vector<double> shiftedPivots_; ///< empty: the stored ones
};

/// Runs BLAS with `threads` threads for the lifetime of the guard (0: as many as OpenMP
/// would use), and restores the previous count after.
class BlasThreads {
public:
    explicit BlasThreads(int threads = 0);
    ~BlasThreads();
    BlasThreads(const BlasThreads&) = delete;
    BlasThreads& operator=(const BlasThreads&) = delete;

private:
    int previous_;
};

} // namespace kv::solver
