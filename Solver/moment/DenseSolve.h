#pragma once
// Dense elimination of the moment equations: a blocked LU factorisation with partial
// pivoting on BLAS, solving in place.
#include "Solver/moment/RunControl.h"

#include <span>

namespace kv::solver {

enum class EliminationResult { Solved, ZeroPivot };

/// Solves a · solution = v for the row-major n × n matrix a. v is replaced by the solution
/// and a is destroyed. Pivoting is partial, by rows: the pivot of a column is the equation
/// with the largest magnitude, ties keeping the lower equation; equations are first put in
/// the order of a pivot search on the unreduced matrix. Exchanging equations does not
/// permute the unknowns.
///
/// The stop flag is polled and the progress bar advanced (to the last column done) once per
/// block of columns. A pivot that is zero to working precision (at most n·ε times the
/// largest coefficient) or not finite, or a non-finite solution, returns ZeroPivot and
/// leaves v undefined.
EliminationResult GaussJordan(std::span<double> a, std::span<double> v, int n, RunControl& run,
                              int blockSize = 0);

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
