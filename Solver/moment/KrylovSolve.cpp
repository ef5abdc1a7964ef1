// GMRES with modified Gram-Schmidt and Givens rotations; the solution is updated at every
// restart and at the end, and convergence is judged on the recomputed true residual.
#include "Solver/moment/KrylovSolve.h"
#include "Solver/moment/DotKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::solver {

namespace {

/// Iterations after which giveUpWhenSlow judges the rate of decrease.
constexpr int kJudgeRateAfter = 3;

double dot(std::span<const double> u, std::span<const double> v)
{
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(u.size());
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (std::ptrdiff_t i = 0; i < n; ++i)
        s += u[i] * v[i];
    return s;
}

void axpy(double alpha, std::span<const double> x, std::span<double> y)
{
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(x.size());
#pragma omp simd
    for (std::ptrdiff_t i = 0; i < n; ++i)
        y[i] += alpha * x[i];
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
    std::vector<std::vector<double>> v(static_cast<std::size_t>(restart) + 1, std::vector<double>(n));
    const bool keep = options.keepPreconditioned && m && !am;
    std::vector<std::vector<double>> z; // made as the basis grows: most solves stop early
    std::vector<double> h(static_cast<std::size_t>(restart + 1) * restart);
    std::vector<double> cs(restart), sn(restart), g(restart + 1), y(restart);
    auto H = [&](int i, int j) -> double& { return h[static_cast<std::size_t>(j) * (restart + 1) + i]; };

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
        std::fill(g.begin(), g.end(), 0.0);
        g[0] = rNorm;
        for (std::size_t i = 0; i < n; ++i)
            v[0][i] = r[i] / rNorm;
        int k = 0; // basis vectors used in this cycle
        while (k < restart && result.iterations < options.maxIterations) {
            run.pollStop();
            if (am) {
                am(v[k], r); // r as scratch: A·M⁻¹·v_k
            } else {
                if (keep && z.size() <= static_cast<std::size_t>(k))
                    z.emplace_back(n);
                std::vector<double>& mv = keep ? z[k] : w;
                mv = v[k];
                if (m && !m(mv))
                    return result;
                a(mv, r);
            }
            for (int i = 0; i <= k; ++i) {
                H(i, k) = dot(r, v[i]);
                axpy(-H(i, k), v[i], r);
            }
            const double next = norm(r);
            H(k + 1, k) = next;
            if (next > 0.0)
                for (std::size_t i = 0; i < n; ++i)
                    v[k + 1][i] = r[i] / next;
            for (int i = 0; i < k; ++i) {
                const double t = cs[i] * H(i, k) + sn[i] * H(i + 1, k);
                H(i + 1, k) = -sn[i] * H(i, k) + cs[i] * H(i + 1, k);
                H(i, k) = t;
            }
            const double rho = std::hypot(H(k, k), H(k + 1, k));
            cs[k] = rho > 0.0 ? H(k, k) / rho : 1.0;
            sn[k] = rho > 0.0 ? H(k + 1, k) / rho : 0.0;
            H(k, k) = rho;
            H(k + 1, k) = 0.0;
            g[k + 1] = -sn[k] * g[k];
            g[k] = cs[k] * g[k];
            ++k;
            ++result.iterations;
            if (std::fabs(g[k]) <= 0.5 * target || next == 0.0 || !std::isfinite(g[k]))
                break;
            if (options.giveUpWhenSlow && result.iterations == kJudgeRateAfter && k == kJudgeRateAfter &&
                std::fabs(g[k]) < rNorm &&
                kJudgeRateAfter * std::log(target / rNorm) / std::log(std::fabs(g[k]) / rNorm) >
                    options.maxIterations) {
                result.relativeResidual = std::fabs(g[k]) / bNorm;
                return result;
            }
        }
        // x += M⁻¹ V y with H y = g.
        for (int i = k - 1; i >= 0; --i) {
            double s = g[i];
            for (int j = i + 1; j < k; ++j)
                s -= H(i, j) * y[j];
            y[i] = H(i, i) != 0.0 ? s / H(i, i) : 0.0;
        }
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
