// Solution of the moment equations: the linear solve with the material coefficients at
// |M|² = 1, and the Newton iteration over the material curves.
#include "Solver/moment/DenseSolve.h"
#include "Solver/moment/MomentSeam.h"
#include "Solver/moment/MomentStages.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace kv::solver {

namespace {

constexpr double kDefaultConvergence = 1.0e-5;
constexpr double kSignificant = 1.0e-6;

/// The coefficient c and slope dc of every unknown's element at the current solution.
struct MaterialTerms {
    std::vector<double> c, dc;
};

MaterialTerms newtonTerms(const ComModul& model, const MomentSystem& sys)
{
    MaterialTerms t{std::vector<double>(sys.x.size()), std::vector<double>(sys.x.size())};
    for (const UnknownBlock& blk : sys.layout.blocks) {
        const Element& el = model.elements.element[blk.element];
        double m2;
        if (blk.compound) {
            m2 = FaceChargeMoment(model, blk.element, blk.first, sys.x);
        } else {
            const double* v = &sys.x[blk.first];
            m2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        }
        double c = 0.0, dc = 0.0;
        seam::materialCurve(model, el.material, m2, c, dc);
        for (int k = 0; k < blk.count; ++k) {
            t.c[blk.first + k] = c;
            t.dc[blk.first + k] = dc;
        }
    }
    return t;
}

std::vector<char> faceUnknowns(const MomentSystem& sys)
{
    std::vector<char> face(sys.x.size(), 0);
    for (const UnknownBlock& blk : sys.layout.blocks)
        if (blk.compound)
            for (int k = 0; k < blk.count; ++k)
                face[blk.first + k] = 1;
    return face;
}

} // namespace

double FaceChargeMoment(const ComModul& model, int e, int firstUnknown, std::span<const double> x)
{
    const Element& el = model.elements.element[e];
    const Vec3 p = el.centroid;
    Vec3 h;
    const int faces = faceCountOf(el.type);
    for (int f = 1; f <= faces; ++f)
        h += seam::faceChargeField(model, e, f, p, x[firstUnknown + f - 1]);
    return h.x * h.x + h.y * h.y + h.z * h.z;
}

void LinearDiagonal(const ComModul& model, MomentSystem& sys)
{
    for (const UnknownBlock& blk : sys.layout.blocks) {
        double c = 0.0, dc = 0.0;
        seam::materialCurve(model, model.elements.element[blk.element].material, 1.0, c, dc);
        const double term = blk.compound ? c + 0.5 : c;
        for (int k = 0; k < blk.count; ++k)
            sys.at(blk.first + k, blk.first + k) += term;
    }
}

MomentStatus SolveLinear(const ComModul& model, MomentSystem& sys, RunControl& run)
{
    if (sys.n == 0)
        return MomentStatus::Ok;
    LinearDiagonal(model, sys);
    if (GaussJordan(sys.a, sys.b, sys.n, run) != EliminationResult::Solved)
        return MomentStatus::SingularMatrix;
    sys.x = sys.b;
    return MomentStatus::Ok;
}

void NewtonStep(const ComModul& model, MomentSystem& sys)
{
    const MaterialTerms t = newtonTerms(model, sys);
    const std::vector<char> face = faceUnknowns(sys);
    const std::ptrdiff_t n = sys.n;
    const double* x = sys.x.data();
    // Each residual is formed from its equation before that equation's diagonal changes;
    // rows are independent, so they run in parallel, each summed in unknown order.
#pragma omp parallel for schedule(static) if (n > 64)
    for (std::ptrdiff_t q = 0; q < n; ++q) {
        const double* row = &sys.a[static_cast<std::size_t>(q) * n];
        double s = 0.0;
        for (std::ptrdiff_t p = 0; p < n; ++p)
            s += row[p] * x[p];
        const double c = t.c[q], dc = t.dc[q], xq = x[q];
        double& diag = sys.a[static_cast<std::size_t>(q) * n + q];
        if (face[q]) {
            sys.correction[q] = sys.b[q] - (c + 0.5) * xq - s;
            diag = 2.0 * dc * xq * xq + diag + c + 0.5;
        } else {
            sys.correction[q] = (sys.b[q] - c * xq) - s;
            diag = 2.0 * dc * xq * xq + diag + c;
        }
    }
}

double RelativeChange(std::span<const double> x, std::span<const double> previous)
{
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > kSignificant) {
            s1 += std::fabs(x[i] - previous[i]);
            s2 += std::fabs(x[i]);
        }
    }
    return s2 > 0.0 ? s1 / s2 : 0.0;
}

MomentStatus SolveNonlinear(ComModul& model, MomentSystem& sys, RunControl& run,
                            const NonlinearOptions& options, ConvergenceReport& report)
{
    report = ConvergenceReport{};
    if (sys.n == 0)
        return MomentStatus::Ok;
    const int n = sys.n;
    std::vector<double> previous(sys.x.size());
    auto scratch = MatrixScratchFile::create(run);
    if (!scratch)
        return MomentStatus::ScratchFileFailed;
    report.ran = true;
    run.stageProgress(4, n);
    if (!scratch->store(sys.a))
        return MomentStatus::ScratchFileFailed;
    std::fill(sys.x.begin(), sys.x.end(), 0.0);

    AnalysisSettings& settings = model.analysis;
    const bool userGiven = settings.convergenceValue > 0.0;
    settings.workingConvergenceValue = userGiven ? settings.convergenceValue : kDefaultConvergence;
    report.defaultValue = !userGiven;
    report.iterationLimit = settings.maxIterations;

    double relError = settings.workingConvergenceValue + 1.0;
    int iteration = 0;
    while (iteration < settings.maxIterations) {
        if (relError < settings.workingConvergenceValue)
            break;
        ++iteration;
        if (iteration != 1 && !scratch->restore(sys.a)) {
            report.iterations = iteration - 1;
            report.workingConvergenceValue = settings.workingConvergenceValue;
            return MomentStatus::ScratchFileFailed;
        }
        NewtonStep(model, sys);
        run.stageProgress(4, n);
        if (GaussJordan(sys.a, sys.correction, n, run) != EliminationResult::Solved) {
            report.iterations = iteration - 1;
            report.workingConvergenceValue = settings.workingConvergenceValue;
            return MomentStatus::SingularMatrix;
        }
        previous = sys.x;
        for (int i = 0; i < n; ++i)
            sys.x[i] += sys.correction[i];
        relError = RelativeChange(sys.x, previous);
        report.relativeErrors.push_back(relError);
        if (options.detailed)
            run.showIteration(iteration, relError);
        if (options.history)
            options.history->record(iteration, relError);
        if (iteration >= 11 && !userGiven) {
            settings.workingConvergenceValue *= 2.0;
            report.toleranceDoubled = true;
        }
    }
    report.iterations = iteration;
    report.workingConvergenceValue = settings.workingConvergenceValue;
    report.converged = iteration > 0 && relError < settings.workingConvergenceValue;
    // Only an iteration that ran up to its limit was cut short; a limit of 0 runs none.
    report.hitIterationLimit = !report.converged && iteration > 0 && iteration >= settings.maxIterations;
    run.stageProgress(0, n);
    scratch->remove();
    return MomentStatus::Ok;
}

} // namespace kv::solver
