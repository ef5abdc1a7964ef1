// GMRES on small dense systems: the answer against the elimination's, with and without a
// preconditioner, through restarts, with the preconditioned vectors kept, and giving up.
#include "Solver/moment/DenseSolve.h"
#include "Solver/moment/KrylovSolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kv::solver {
namespace {

constexpr int kOrder = 200;

/// A non-symmetric matrix with an uneven diagonal: a diagonal preconditioner helps a lot.
std::vector<double> testMatrix()
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> a(static_cast<std::size_t>(kOrder) * kOrder);
    for (double& v : a)
        v = d(gen) / std::sqrt(kOrder);
    for (int i = 0; i < kOrder; ++i)
        a[static_cast<std::size_t>(i) * kOrder + i] += 2.0 + 50.0 * (i % 7);
    return a;
}

struct GmresCase {
    std::string name;
    bool preconditioned;
    bool keep;
    int restart;
};

class GmresCases : public ::testing::TestWithParam<GmresCase> {};

TEST_P(GmresCases, ReachesTheEliminationsAnswer)
{
    const GmresCase& c = GetParam();
    const std::vector<double> a = testMatrix();
    std::vector<double> b(kOrder);
    for (int i = 0; i < kOrder; ++i)
        b[i] = std::sin(0.3 * i) + 0.1;
    std::vector<double> direct = b, factors = a;
    RunControl run;
    ASSERT_EQ(GaussJordan(factors, direct, kOrder, run), EliminationResult::Solved);

    KrylovOptions options;
    options.tolerance = 1e-13;
    options.maxIterations = 400;
    options.restart = c.restart;
    options.keepPreconditioned = c.keep;
    Preconditioner diagonal;
    if (c.preconditioned)
        diagonal = [&](std::span<double> v) {
            for (int i = 0; i < kOrder; ++i)
                v[i] /= a[static_cast<std::size_t>(i) * kOrder + i];
            return true;
        };
    std::vector<double> x(kOrder, 0.0);
    const KrylovResult r = Gmres(
        [&](std::span<const double> in, std::span<double> out) { MultiplyDense(a, {}, in, out); }, diagonal, b, x,
        options, run);
    ASSERT_TRUE(r.converged) << r.iterations << " iterations, residual " << r.relativeResidual;
    EXPECT_LE(r.relativeResidual, 1e-13);
    for (int i = 0; i < kOrder; ++i)
        EXPECT_NEAR(x[i], direct[i], 1e-11 * (1.0 + std::fabs(direct[i]))) << "unknown " << i;
}

INSTANTIATE_TEST_SUITE_P(Krylov, GmresCases,
                         ::testing::Values(GmresCase{"plain", false, false, 100},
                                           GmresCase{"preconditioned", true, false, 100},
                                           GmresCase{"preconditionedKeepingTheSolves", true, true, 100},
                                           GmresCase{"restartedEveryFiveKeepingTheSolves", true, true, 5},
                                           GmresCase{"restartedEveryFive", true, false, 5}),
                         [](const ::testing::TestParamInfo<GmresCase>& info) { return info.param.name; });

// A solve that, by the rate of its first iterations, would need more than it may take gives
// up after three iterations instead of running to its limit.
TEST(Krylov, GivesUpEarlyWhenTooSlowForItsBudget)
{
    const std::vector<double> a = testMatrix();
    const std::vector<double> b(kOrder, 1.0);
    KrylovOptions options;
    options.tolerance = 1e-14;
    options.maxIterations = 4;
    options.restart = 4;
    options.giveUpWhenSlow = true;
    std::vector<double> x(kOrder, 0.0);
    RunControl run;
    const KrylovResult r = Gmres(
        [&](std::span<const double> in, std::span<double> out) { MultiplyDense(a, {}, in, out); }, {}, b, x, options,
        run);
    EXPECT_FALSE(r.converged);
    EXPECT_EQ(r.iterations, 3);
}

} // namespace
} // namespace kv::solver
