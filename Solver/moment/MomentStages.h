#pragma once
// The moment-method stages: source field (stage 1), coefficient matrix (stage 2), solution
// (stage 3) and per-element results. They read and write the model and the moment system;
// long loops poll the stop flag (RunControl::pollStop throws StopRequested) and step the
// progress bar that the stage driver started.
#include "Solver/moment/MomentScratch.h"
#include "Solver/moment/MomentSystem.h"
#include "Solver/moment/RunControl.h"

#include <span>

namespace kv::solver {

// Source field: b := applied field at every collocation point.
void StaticField(const ComModul& model, MomentSystem& sys, RunControl& run);
void AddExternalField(const ComModul& model, MomentSystem& sys, RunControl& run);
void StaticFieldImages(const ComModul& model, MomentSystem& sys, RunControl& run);

// Coefficient matrix: geometry only (the material terms are added by the solution).
void BuildMatrix(const ComModul& model, MomentSystem& sys, RunControl& run);
/// Adds the symmetry images; calls StageProgress(3, elementCount) once per image.
void AddImageMatrix(const ComModul& model, MomentSystem& sys, RunControl& run);

// Solution.
void LinearDiagonal(const ComModul& model, MomentSystem& sys);
/// Order from which the linear solve tries GMRES before the elimination: an elimination
/// costs about n/30 products with the matrix, and the iron models need 100-200 iterations.
inline constexpr int kIterativeLinearFrom = 6000;
/// The solve with the coefficients at |M|² = 1; x and b hold the solution after. From
/// `iterativeFrom` unknowns on, restarted GMRES is tried first (the matrix is kept for it);
/// the elimination is the fallback when it does not converge within the work of an
/// elimination.
MomentStatus SolveLinear(const ComModul& model, MomentSystem& sys, RunControl& run,
                         int iterativeFrom = kIterativeLinearFrom);

struct NonlinearOptions {
    bool detailed = false;                   ///< -D: ShowIteration per iteration
    ConvergenceHistoryFile* history = nullptr; ///< -L: the history file the driver opened
    /// Factorise the Newton matrix at every iteration instead of reusing a factorisation as
    /// the preconditioner of GMRES (also taken when a second matrix does not fit in memory).
    bool refactorEveryStep = false;
    /// Order from which the kept factorisation is in single precision: below it the matrix
    /// fits in cache and the double factors cost little more.
    int singleFactorsFrom = 2048;
};
/// The Newton iteration over the material curves. Sets workingConvergenceValue of
/// model.analysis and fills `report` (also when it returns an error).
MomentStatus SolveNonlinear(ComModul& model, MomentSystem& sys, RunControl& run,
                            const NonlinearOptions& options, ConvergenceReport& report);
/// correction := residual, A += Newton diagonal, at the current x.
void NewtonStep(const ComModul& model, MomentSystem& sys);
/// The same without touching A: correction := residual, and `diagonal` (n entries) := what
/// NewtonStep would add to A's diagonal. `product`, when given, holds A·x on entry if
/// `known`, and A·x on return either way.
void NewtonResidual(const ComModul& model, MomentSystem& sys, std::span<double> diagonal,
                    std::span<double> product = {}, bool known = false);
/// |H|² at the centroid of compound element e of the field of its own face charges
/// x[first .. first + faces − 1] (0-based first unknown).
double FaceChargeMoment(const ComModul& model, int e, int firstUnknown, std::span<const double> x);
/// Relative change of the last update over the unknowns with |x| > 1.0e-6; 0 when there are
/// none (nothing left to change counts as converged).
double RelativeChange(std::span<const double> x, std::span<const double> previous);

// Per-element results from the solution.
void PrepareMoments(ComModul& model, const MomentSystem& sys);
void CompoundMoment(ComModul& model, int e);
Vec3 CornerMoment(const ComModul& model, int e, int faceA, int faceB, int faceC);
/// Permeability from the curve at each element's measure (1.0 in linear runs, else its |M|²
/// or FaceChargeMoment); μ0 for elements without unknowns or with a coefficient of 0.
void CalcPermeability(ComModul& model, const MomentSystem& sys);

} // namespace kv::solver
