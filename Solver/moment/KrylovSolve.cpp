// GMRES with modified Gram-Schmidt and Givens rotations; the solution is updated at every
// restart and at the end, and convergence is judged on the recomputed true residual.
#include "Solver/moment/KrylovSolve.h"
#include "Solver/moment/DotKernels.h"
#include "Solver/moment/KrylovSteps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::solver {

double Dot(const double* u, const double* v, std::ptrdiff_t n)
{
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (std::ptrdiff_t i = 0; i < n; ++i)
        s += u[i] * v[i];
    return s;
}

void Axpy(double alpha, const double* x, double* y, std::ptrdiff_t n)
{
#pragma omp simd
    for (std::ptrdiff_t i = 0; i < n; ++i)
        y[i] += alpha * x[i];
}

namespace {

double dot(std::span<const double> u, std::span<const double> v)
{
    return Dot(u.data(), v.data(), static_cast<std::ptrdiff_t>(u.size()));
}

void axpy(double alpha, std::span<const double> x, std::span<double> y)
{
    Axpy(alpha, x.data(), y.data(), static_cast<std::ptrdiff_t>(x.size()));
}

} // namespace

double norm(std::span<const double> v) { return std::sqrt(dot(v, v)); }

void MultiplyDense(std::span<const double> a, std::span<const double> d, std::span<const double> in,
                   std::span<double> out)
{
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(in.size());
    const double* x = in.data();
    const std::ptrdiff_t groups = (n + 3) / 4;
    // Small products are done by one thread: GMRES calls this often, and a thread team
    // woken for a millisecond of work costs more than it brings on a shared machine.
#pragma omp parallel for schedule(static) if (n >= 1024)
    for (std::ptrdiff_t g = 0; g < groups; ++g) {
        const std::ptrdiff_t r = 4 * g;
        const std::ptrdiff_t rows = std::min<std::ptrdiff_t>(4, n - r);
        DotProducts(a.data() + r * n, n, x, n, rows, &out[r]);
        if (!d.empty())
            for (std::ptrdiff_t k = r; k < r + rows; ++k)
                out[k] += d[k] * x[k];
    }
}

KrylovResult Gmres(const LinearOperator& a, const Preconditioner& m, std::span<const double> b,
                   std::span<double> x, const KrylovOptions& options, RunControl& run)
{
    return Gmres(a, m, LinearOperator{}, b, x, options, run);
}

KrylovResult Gmres(const LinearOperator& a, const Preconditioner& m, const LinearOperator& am,
                   std::span<const double> b, std::span<double> x, const KrylovOptions& options,
                   RunControl& run)
{
    const std::size_t n = b.size();
    KrylovResult result;
    const double bNorm = norm(b);
    if (n == 0 || bNorm == 0.0) {
        std::fill(x.begin(), x.end(), 0.0);
        result.converged = true;
        return result;
    }
    const int restart = std::max(1, options.restart);
    const double target = options.absoluteTolerance > 0.0
                              ? std::min(options.tolerance * bNorm, options.absoluteTolerance)
                              : options.tolerance * bNorm;
    std::vector<double> r(n), w(n);
    // The basis and the kept solves are made as they are needed: most solves stop early.
    std::vector<std::vector<double>> v, z;
    auto grow = [n](std::vector<std::vector<double>>& columns, int count) {
        while (columns.size() < static_cast<std::size_t>(count))
            columns.emplace_back(n);
    };
    const bool keep = options.keepPreconditioned && m && !am;
    HessenbergLeastSquares ls(restart);
    std::vector<double> y(restart);

    auto residual = [&] {
        a(x, r);
        for (std::size_t i = 0; i < n; ++i)
            r[i] = b[i] - r[i];
        return norm(r);
    };

    // From a zero start the residual is b itself: no product with the matrix is needed.
    double rNorm;
    if (std::all_of(x.begin(), x.end(), [](double xi) { return xi == 0.0; })) {
        std::copy(b.begin(), b.end(), r.begin());
        rNorm = bNorm;
    } else {
        rNorm = residual();
    }
    while (true) {
        if (!std::isfinite(rNorm))
            break;
        if (rNorm <= target) {
            result.converged = true;
            break;
        }
        if (result.iterations >= options.maxIterations)
            break;
        ls.start(rNorm);
        grow(v, 1);
        for (std::size_t i = 0; i < n; ++i)
            v[0][i] = r[i] / rNorm;
        int k = 0; // basis vectors used in this cycle
        while (k < restart && result.iterations < options.maxIterations) {
            run.pollStop();
            grow(v, k + 2);
            if (am) {
                am(v[k], r); // r as scratch: A·M⁻¹·v_k
            } else {
                if (keep)
                    grow(z, k + 1);
                std::vector<double>& mv = keep ? z[k] : w;
                mv = v[k];
                if (m && !m(mv))
                    return result;
                a(mv, r);
            }
            for (int i = 0; i <= k; ++i) {
                ls.h(i, k) = dot(r, v[i]);
                axpy(-ls.h(i, k), v[i], r);
            }
            const double next = norm(r);
            ls.h(k + 1, k) = next;
            if (next > 0.0)
                for (std::size_t i = 0; i < n; ++i)
                    v[k + 1][i] = r[i] / next;
            const double estimate = ls.reduce(k);
            ++k;
            ++result.iterations;
            if (estimate <= 0.5 * target || next == 0.0 || !std::isfinite(estimate))
                break;
            if (options.giveUpWhenSlow && result.iterations == kJudgeRateAfter && k == kJudgeRateAfter &&
                TooSlowForBudget(rNorm, estimate, target, options.maxIterations)) {
                result.relativeResidual = estimate / bNorm;
                return result;
            }
        }
        // x += M⁻¹ V y with H y = g.
        ls.solve(k, y);
        std::fill(w.begin(), w.end(), 0.0);
        if (keep) {
            for (int j = 0; j < k; ++j)
                axpy(y[j], z[j], w);
        } else {
            for (int j = 0; j < k; ++j)
                axpy(y[j], v[j], w);
            if (m && !m(w))
                return result;
        }
        for (std::size_t i = 0; i < n; ++i)
            x[i] += w[i];
        rNorm = residual();
    }
    result.relativeResidual = rNorm / bNorm;
    return result;
}

} // namespace kv::solver
