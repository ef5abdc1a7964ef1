#pragma once
// The pieces both GMRES solvers share: vector kernels, the small least-squares problem of
// the Arnoldi process and its orthogonalisation step, the basis storage, the target residual,
// and the rule for giving up on a slow preconditioner.
#include "Solver/moment/KrylovSolve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace kv::solver {

double Dot(const double* u, const double* v, std::ptrdiff_t n);
/// y := y + alpha·x.
void Axpy(double alpha, const double* x, double* y, std::ptrdiff_t n);

/// The Hessenberg matrix of the Arnoldi process, reduced by Givens rotations as its columns
/// come, and the rotated right-hand side, whose last entry is the residual of the least-
/// squares problem.
class HessenbergLeastSquares {
public:
    explicit HessenbergLeastSquares(int columns)
        : size_(columns), h_(static_cast<std::size_t>(columns + 1) * columns), cs_(columns), sn_(columns),
          g_(columns + 1)
    {
    }

    /// A new cycle from a residual of this norm.
    void start(double residualNorm)
    {
        std::fill(g_.begin(), g_.end(), 0.0);
        g_[0] = residualNorm;
    }

    /// Entry (i, j), filled by the caller for rows 0…j+1 of column j before reduce(j).
    double& h(int i, int j) { return h_[static_cast<std::size_t>(j) * (size_ + 1) + i]; }

    /// Applies the earlier rotations to column k, makes and applies its own, and returns the
    /// magnitude of the least-squares residual with k + 1 columns.
    double reduce(int k)
    {
        for (int i = 0; i < k; ++i) {
            const double t = cs_[i] * h(i, k) + sn_[i] * h(i + 1, k);
            h(i + 1, k) = -sn_[i] * h(i, k) + cs_[i] * h(i + 1, k);
            h(i, k) = t;
        }
        const double rho = std::hypot(h(k, k), h(k + 1, k));
        cs_[k] = rho > 0.0 ? h(k, k) / rho : 1.0;
        sn_[k] = rho > 0.0 ? h(k + 1, k) / rho : 0.0;
        h(k, k) = rho;
        h(k + 1, k) = 0.0;
        g_[k + 1] = -sn_[k] * g_[k];
        g_[k] = cs_[k] * g_[k];
        return std::fabs(g_[k + 1]);
    }

    /// y := the least-squares solution with the first k columns.
    void solve(int k, std::span<double> y)
    {
        for (int i = k - 1; i >= 0; --i) {
            double s = g_[i];
            for (int j = i + 1; j < k; ++j)
                s -= h(i, j) * y[j];
            y[i] = h(i, i) != 0.0 ? s / h(i, i) : 0.0;
        }
    }

private:
    int size_;
    std::vector<double> h_, cs_, sn_, g_;
};

/// The residual norm a solve must reach: the relative tolerance of ‖b‖, and the absolute one
/// too when it is set.
inline double ResidualTarget(const KrylovOptions& options, double bNorm)
{
    return options.absoluteTolerance > 0.0 ? std::min(options.tolerance * bNorm, options.absoluteTolerance)
                                           : options.tolerance * bNorm;
}

/// Grows `columns` to at least `count` vectors of n zeros: the Krylov bases are made as they
/// are needed, since most solves stop early.
inline void GrowColumns(std::vector<std::vector<double>>& columns, int count, std::size_t n)
{
    while (columns.size() < static_cast<std::size_t>(count))
        columns.emplace_back(n);
}

/// One Arnoldi step by modified Gram–Schmidt: w (the operator applied to basis vector k) is
/// made orthogonal to basis vectors 0…k, its coefficients going into column k of `ls`, and
/// is then normalised in place unless it vanished. Returns its norm before normalising.
inline double OrthonormaliseAgainst(double* w, const std::vector<std::vector<double>>& basis, int k,
                                    std::ptrdiff_t n, HessenbergLeastSquares& ls)
{
    for (int i = 0; i <= k; ++i) {
        ls.h(i, k) = Dot(w, basis[i].data(), n);
        Axpy(-ls.h(i, k), basis[i].data(), w, n);
    }
    const double norm = std::sqrt(Dot(w, w, n));
    ls.h(k + 1, k) = norm;
    if (norm > 0.0)
        for (std::ptrdiff_t i = 0; i < n; ++i)
            w[i] /= norm;
    return norm;
}

/// Iterations after which a GMRES told to give up when slow judges the rate of decrease
/// (the first iteration alone often decreases the residual least).
constexpr int kJudgeRateAfter = 3;

/// True when the residual, going from `start` to `now` in kJudgeRateAfter iterations at
/// that rate, would need more than `budget` iterations to reach `target`.
inline bool TooSlowForBudget(double start, double now, double target, int budget)
{
    return now < start && kJudgeRateAfter * std::log(target / start) / std::log(now / start) > budget;
}

} // namespace kv::solver
