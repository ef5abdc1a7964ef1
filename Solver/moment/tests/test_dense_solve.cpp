// The elimination of the moment equations: accuracy against a plain reference, pivoting,
// singular systems, stop requests and progress.
#include "Solver/moment/DenseSolve.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kv::solver {
namespace {

std::vector<double> randomMatrix(int n, unsigned seed, double diagonal)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (double& v : a)
        v = d(gen);
    for (int i = 0; i < n; ++i)
        a[static_cast<std::size_t>(i) * n + i] += diagonal;
    return a;
}

std::vector<double> multiply(const std::vector<double>& a, const std::vector<double>& x, int n)
{
    std::vector<double> y(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            y[i] += a[static_cast<std::size_t>(i) * n + j] * x[j];
    return y;
}

struct SizeCase {
    int n;
    int block;
    double diagonal; // 0: pivoting has to do real work
};

class GaussJordanSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GaussJordanSizes, SolvesInPlaceToResidualLevel)
{
    const auto [n, block, diagonal] = GetParam();
    const std::vector<double> a0 = randomMatrix(n, 17u + n, diagonal);
    std::vector<double> expected(n);
    for (int i = 0; i < n; ++i)
        expected[i] = std::sin(0.37 * i) + 0.5;
    std::vector<double> v = multiply(a0, expected, n);
    std::vector<double> a = a0;
    RunControl run;
    ASSERT_EQ(GaussJordan(a, v, n, run, block), EliminationResult::Solved);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-9 * n) << "unknown " << i;
}

INSTANTIATE_TEST_SUITE_P(Blocks, GaussJordanSizes,
                         ::testing::Values(SizeCase{1, 0, 1.0}, SizeCase{2, 0, 0.0},
                                           SizeCase{7, 3, 0.0}, SizeCase{64, 16, 0.0},
                                           SizeCase{65, 16, 0.0}, SizeCase{300, 0, 0.0},
                                           SizeCase{300, 0, 10.0}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return "n" + std::to_string(info.param.n) + "_block" +
                                    std::to_string(info.param.block) +
                                    (info.param.diagonal > 0 ? "_dominant" : "_general");
                         });

// The solves of the kept factorisations: the parallel solve against LAPACK's on the same
// double factors, the single-precision factors of a + diag(d) against the exact answer, and
// both independent of the number of threads (every sum has one fixed order). Orders cross
// the solve's block width and the size from which threads are used.
TEST(FactoredSolves, ParallelAndSingleFactorsAgreeWithTheReference)
{
    for (const int n : {1, 5, 513, 1100, 1600}) {
        std::vector<double> a = randomMatrix(n, 5u + n, 0.0);
        std::vector<double> d(n);
        for (int i = 0; i < n; ++i)
            d[i] = 2.0 * std::sqrt(n) * (1.0 + 0.1 * std::cos(i)); // well conditioned for single precision
        std::vector<double> shifted = a;
        for (int i = 0; i < n; ++i)
            shifted[static_cast<std::size_t>(i) * n + i] += d[i];
        std::vector<double> expected(n);
        for (int i = 0; i < n; ++i)
            expected[i] = std::sin(0.37 * i) + 0.5;
        const std::vector<double> v = multiply(shifted, expected, n);

        RunControl run;
        std::vector<double> factors = shifted;
        std::vector<int> pivots(n);
        ASSERT_EQ(FactorMatrix(factors, pivots, n, run, 64), EliminationResult::Solved);
        std::vector<double> byLapack = v, byThreads = v;
        ASSERT_EQ(SolveFactored(factors, pivots, n, byLapack), EliminationResult::Solved);
        ASSERT_EQ(SolveFactoredParallel(factors, pivots, n, byThreads), EliminationResult::Solved);

        SingleFactors single;
        ASSERT_EQ(single.factor(a, d, n, run, 64), EliminationResult::Solved);
        std::vector<double> bySingle = v;
        ASSERT_TRUE(single.solve(bySingle));

        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(byThreads[i], byLapack[i], 1e-12 * (1.0 + std::fabs(byLapack[i]))) << n << " unknown " << i;
            EXPECT_NEAR(bySingle[i], expected[i], 1e-4) << n << " unknown " << i;
        }
        // Which thread forms which sum changes with the count and from solve to solve: never
        // the bits.
        const int threads = omp_get_max_threads();
        for (const int other : {1, 4, 4, 4}) {
            omp_set_num_threads(other);
            std::vector<double> otherCount = v, otherCountSingle = v;
            SolveFactoredParallel(factors, pivots, n, otherCount);
            single.solve(otherCountSingle);
            EXPECT_EQ(otherCount, byThreads) << n << " unknowns, " << other << " threads";
            EXPECT_EQ(otherCountSingle, bySingle) << n << " unknowns, " << other << " threads";
        }
        omp_set_num_threads(threads);
    }
}

// A Newton matrix differs from the factorised one on the diagonal only: the shifted factors
// must be the closer preconditioner for it, and a zero shift must change nothing.
TEST(FactoredSolves, ShiftedSingleFactorsFollowAChangedDiagonal)
{
    const int n = 300;
    const std::vector<double> a = randomMatrix(n, 11u, 0.0);
    std::vector<double> d0(n), change(n, 0.0);
    for (int i = 0; i < n; ++i)
        d0[i] = 3.0 * std::sqrt(n);
    RunControl run;
    SingleFactors single;
    ASSERT_EQ(single.factor(a, d0, n, run), EliminationResult::Solved);
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i)
        b[i] = std::cos(0.21 * i);
    std::vector<double> plain = b, zeroShift = b;
    ASSERT_TRUE(single.solve(plain));
    single.shiftDiagonal(change);
    ASSERT_TRUE(single.solve(zeroShift));
    EXPECT_EQ(zeroShift, plain);

    // The diagonal grows by up to four times its size, unevenly, as saturation makes it.
    std::vector<double> newton = a;
    for (int i = 0; i < n; ++i) {
        change[i] = d0[i] * (1.0 + 3.0 * std::fabs(std::sin(0.7 * i)));
        newton[static_cast<std::size_t>(i) * n + i] += d0[i] + change[i];
    }
    auto residual = [&](std::vector<double> x) {
        EXPECT_TRUE(single.solve(x));
        const std::vector<double> ax = multiply(newton, x, n);
        double s = 0.0;
        for (int i = 0; i < n; ++i)
            s += (ax[i] - b[i]) * (ax[i] - b[i]);
        return std::sqrt(s);
    };
    single.shiftDiagonal(std::vector<double>(n, 0.0));
    const double unshifted = residual(b);
    single.shiftDiagonal(change);
    const double shifted = residual(b);
    EXPECT_LT(shifted, 0.2 * unshifted);

    // A new factorisation forgets the shift.
    ASSERT_EQ(single.factor(a, d0, n, run), EliminationResult::Solved);
    std::vector<double> again = b;
    ASSERT_TRUE(single.solve(again));
    EXPECT_EQ(again, plain);
}

TEST(FactoredSolves, SingleFactorsReportASingularMatrixAndNonFiniteEntries)
{
    RunControl run;
    SingleFactors single;
    const std::vector<double> singular = {1.0, 2.0, 2.0, 4.0};
    EXPECT_EQ(single.factor(singular, {}, 2, run), EliminationResult::ZeroPivot);
    EXPECT_FALSE(single.valid());
    const std::vector<double> broken = {1.0, NAN, 0.0, 1.0};
    EXPECT_EQ(single.factor(broken, {}, 2, run), EliminationResult::ZeroPivot);
    // The diagonal is added before factorising: it can make a singular matrix regular.
    EXPECT_EQ(single.factor(singular, std::vector<double>{1.0, 1.0}, 2, run), EliminationResult::Solved);
    EXPECT_TRUE(single.valid());
}

TEST(GaussJordan, NeedsPivotingWhenTheLeadingEntryIsZero)
{
    // Without row exchanges the first pivot would be zero.
    std::vector<double> a{0, 2, 1, 3, 1, 0, 1, 0, 4};
    const std::vector<double> expected{1, -2, 3};
    std::vector<double> v = multiply(a, expected, 3);
    RunControl run;
    ASSERT_EQ(GaussJordan(a, v, 3, run), EliminationResult::Solved);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-14);
}

TEST(GaussJordan, ReportsASingularSystemInsteadOfWritingInfinities)
{
    struct Case {
        const char* what;
        std::vector<double> a;
    };
    const Case cases[] = {
        {"zero column", {1, 0, 0, 2, 0, 0, 3, 0, 1}},
        {"equal equations", {1, 2, 3, 1, 2, 3, 4, 5, 6}},
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"not a number", {1, 0, 0, 0, NAN, 0, 0, 0, 1}},
        {"one unit in the last place apart", {1, 1, 0, 1, 1 + 2.3e-16, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<double> a = c.a;
        std::vector<double> v{1, 1, 1};
        RunControl run;
        EXPECT_EQ(GaussJordan(a, v, 3, run), EliminationResult::ZeroPivot) << c.what;
    }
}

TEST(GaussJordan, StopsAtTheNextBlockWhenAStopIsRequested)
{
    const int n = 40;
    std::vector<double> a = randomMatrix(n, 3, 5.0);
    std::vector<double> v(n, 1.0);
    RunControl run;
    std::vector<long> steps;
    run.onProgressStep = [&](long k) {
        steps.push_back(k);
        if (k >= 20)
            run.stopRequested = 1;
    };
    EXPECT_THROW(GaussJordan(a, v, n, run, 10), StopRequested);
    EXPECT_EQ(steps, (std::vector<long>{10, 20}));
}

TEST(GaussJordan, ShowsProgressOncePerBlockUpToTheOrder)
{
    const int n = 50;
    std::vector<double> a = randomMatrix(n, 5, 5.0);
    std::vector<double> v(n, 1.0);
    RunControl run;
    std::vector<long> steps;
    run.onProgressStep = [&](long k) { steps.push_back(k); };
    ASSERT_EQ(GaussJordan(a, v, n, run, 16), EliminationResult::Solved);
    EXPECT_EQ(steps, (std::vector<long>{16, 32, 48, 50}));
}

TEST(GaussJordan, OrderZeroDoesNothing)
{
    std::vector<double> a, v;
    RunControl run;
    EXPECT_EQ(GaussJordan(a, v, 0, run), EliminationResult::Solved);
}

} // namespace
} // namespace kv::solver
