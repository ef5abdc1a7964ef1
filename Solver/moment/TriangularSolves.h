#pragma once
// The two triangular solves with LU factors, shared by the thread team block by block.
#include <cstddef>

namespace kv::solver {

/// v := (Bᵀ)⁻¹ v for the factors of a blocked LU of the column-major matrix B (B = P·L·U, as
/// LAPACK's getrf leaves them, `ipiv` 1-based), as getrs with 'T' does: Uᵀ·y = v forwards,
/// Lᵀ·z = y backwards, then the exchanges in reverse. Every sum is formed in one fixed order
/// in double by one thread: the result does not depend on the number of threads. `pivots`,
/// when given, replaces U's stored diagonal. Orders below a thousand or so are solved by the
/// calling thread alone.
void SolveTransposedFactors(const float* lu, const int* ipiv, std::ptrdiff_t n, double* v,
                            const double* pivots = nullptr);
void SolveTransposedFactors(const double* lu, const int* ipiv, std::ptrdiff_t n, double* v,
                            const double* pivots = nullptr);

} // namespace kv::solver
