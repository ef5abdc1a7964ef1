#pragma once
// Restarted GMRES with right preconditioning, for the dense moment equations: the linear
// solve of large systems (no preconditioner) and the Newton corrections of the non-linear
// iteration (an earlier factorisation as the preconditioner).
#include "Solver/moment/RunControl.h"

#include <cstddef>
#include <functional>
#include <span>

namespace kv::solver {

/// out := operator applied to in (both of the system's order).
using LinearOperator = std::function<void(std::span<const double> in, std::span<double> out)>;
/// v := M⁻¹ v in place; false when the preconditioner failed (non-finite result).
using Preconditioner = std::function<bool(std::span<double> v)>;

struct KrylovOptions {
    double tolerance = 1e-12; ///< on ‖b − A·x‖ / ‖b‖
    int maxIterations = 200;  ///< matrix products in all, over every restart
    int restart = 100;        ///< Krylov basis size before a restart
    /// When positive, the residual must also be below this: for a caller whose right-hand
    /// sides shrink while the accuracy it needs of the answer does not.
    double absoluteTolerance = 0.0;
    /// Give up after the third iteration when the decrease of the residual so far, were it
    /// kept up, would need more than maxIterations: for a caller with a cheaper way out.
    /// (The first iteration alone often decreases it least.)
    bool giveUpWhenSlow = false;
    /// Keep M⁻¹·v of every basis vector (n more numbers each), so the answer is assembled
    /// without one more preconditioner solve: worth it when a solve costs about as much as a
    /// product with the matrix. Not used with a given A·M⁻¹.
    bool keepPreconditioned = false;
};

struct KrylovResult {
    bool converged = false;
    int iterations = 0;              ///< operator applications after the initial residual
    double relativeResidual = 0.0;   ///< the true one, recomputed at the end
};

/// Solves A·x = b from the start value in x. Polls the stop flag once per iteration. A
/// preconditioner may be empty (identity).
KrylovResult Gmres(const LinearOperator& a, const Preconditioner& m, std::span<const double> b,
                   std::span<double> x, const KrylovOptions& options, RunControl& run);

/// As above, with the product A·M⁻¹ given directly (`am`), for a caller that can form it
/// more cheaply than a preconditioner solve followed by a product with A. A alone is still
/// used for the true residual at every restart and at the end, so the answer is judged on
/// A itself. A non-finite product ends the solve unconverged.
KrylovResult Gmres(const LinearOperator& a, const Preconditioner& m, const LinearOperator& am,
                   std::span<const double> b, std::span<double> x, const KrylovOptions& options,
                   RunControl& run);

/// The Euclidean norm of v.
double norm(std::span<const double> v);

/// out := (A + diag(d))·in for the row-major n × n matrix A, rows in parallel four at a
/// time, each summed by DotProduct (d may be empty).
void MultiplyDense(std::span<const double> a, std::span<const double> d, std::span<const double> in,
                   std::span<double> out);

} // namespace kv::solver
