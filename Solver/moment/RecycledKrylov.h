#pragma once
// GMRES for a sequence of systems (A + D₁)·x = b₁, (A + D₂)·x = b₂, … whose matrices differ
// only on the diagonal, as the Newton corrections of the moment equations do. The directions
// every solve searched are kept together with their products by A, so their images under
// the next matrix, A·w + D·w, cost no product with the dense matrix. Each solve starts from
// the best answer in their span and keeps its own Krylov space orthogonal to their images
// (GCRO with a recycled space updated exactly for each diagonal): the slow directions, which
// plain GMRES has to find again in every solve, are found once.
#include "Solver/moment/KrylovSolve.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace kv::solver {

/// The kept directions W and their products A·W (n × count each, column after column).
/// Beyond `capacity` columns the oldest are dropped. Storage is taken as it is used.
class RecycledSpace {
public:
    RecycledSpace(std::size_t n, int capacity);
    int count() const { return count_; }
    const double* w(int j) const { return w_.get() + static_cast<std::size_t>(j) * n_; }
    /// The images C = (A + D)·W of the last rebase, orthonormal.
    const double* images() const { return c_.get(); }
    /// Appends the first `count` columns of w and aw.
    void append(const std::vector<std::vector<double>>& w, const std::vector<std::vector<double>>& aw, int count);
    /// Re-bases the directions for the diagonal d: W := W·T with C = (A + D)·W orthonormal,
    /// dependent directions dropped. Returns the count left.
    int rebase(std::span<const double> d);

    /// Columns of the Krylov basis (v), its preconditioned vectors (z) and their products by
    /// A (az) for GmresRecycled, kept from solve to solve so that their storage is taken once.
    struct Workspace {
        std::vector<std::vector<double>> v, z, az;
    };
    Workspace& workspace() { return work_; }

private:
    Workspace work_;
    std::size_t n_;
    int capacity_;
    int count_ = 0;
    std::unique_ptr<double[]> w_, aw_, c_, spare_;
};

/// Solves (A + diag(d))·x = b from x = 0 with right preconditioning by `m`; `a` applies A
/// alone. The kept directions are first re-based for this diagonal (dependent ones dropped)
/// and this solve's directions are added to them. Tolerances, the iteration limit,
/// giveUpWhenSlow and the stop polling are those of Gmres; the answer is judged on the true
/// residual. `product`, when given, receives A·x of the answer (the one the true residual
/// used; valid when the solve converged).
KrylovResult GmresRecycled(const LinearOperator& a, std::span<const double> d, const Preconditioner& m,
                           std::span<const double> b, std::span<double> x, const KrylovOptions& options,
                           RunControl& run, RecycledSpace& kept, std::span<double> product = {});

} // namespace kv::solver
