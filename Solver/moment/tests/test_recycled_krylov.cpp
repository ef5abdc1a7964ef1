// GMRES with kept directions over a sequence of matrices that differ on the diagonal: every
// answer against the elimination's, fewer iterations than plain GMRES once directions are
// kept, an answer already in the kept span, a full store, and giving up.
#include "Solver/moment/DenseSolve.h"
#include "Solver/moment/KrylovSolve.h"
#include "Solver/moment/RecycledKrylov.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace kv::solver {
namespace {

constexpr int kOrder = 240;

/// A dense non-symmetric matrix with slowly decaying coupling: plain GMRES needs dozens of
/// iterations, as on the moment equations.
std::vector<double> coupling()
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> a(static_cast<std::size_t>(kOrder) * kOrder);
    for (int i = 0; i < kOrder; ++i)
        for (int j = 0; j < kOrder; ++j)
            a[static_cast<std::size_t>(i) * kOrder + j] = (0.6 * u(gen) + 0.3) / (1.0 + 0.05 * std::abs(i - j));
    return a;
}

/// The diagonal of step k: it moves less and less, as a converging Newton iteration's does.
std::vector<double> diagonalOfStep(int k)
{
    std::vector<double> d(kOrder);
    for (int i = 0; i < kOrder; ++i)
        d[i] = 8.0 + 3.0 * std::sin(0.1 * i) + std::pow(0.5, k) * std::cos(0.37 * i * (k + 1));
    return d;
}

/// Right-hand sides alike in part, as successive Newton residuals are.
std::vector<double> rightHandSide(int k)
{
    std::vector<double> b(kOrder);
    for (int i = 0; i < kOrder; ++i)
        b[i] = std::sin(0.2 * i) + 0.3 * std::sin(0.5 * i + k);
    return b;
}

std::vector<double> eliminated(const std::vector<double>& a, const std::vector<double>& d, std::vector<double> b)
{
    std::vector<double> m = a;
    for (int i = 0; i < kOrder; ++i)
        m[static_cast<std::size_t>(i) * kOrder + i] += d[i];
    RunControl run;
    EXPECT_EQ(GaussJordan(m, b, kOrder, run), EliminationResult::Solved);
    return b;
}

struct Sequence {
    std::vector<double> a = coupling();
    LinearOperator product = [this](std::span<const double> in, std::span<double> out) {
        MultiplyDense(a, {}, in, out);
    };
    KrylovOptions options;
    RunControl run;
    Sequence()
    {
        options.tolerance = 1e-12;
        options.maxIterations = 200;
        options.restart = 200;
    }
};

void expectNear(const std::vector<double>& x, const std::vector<double>& expected)
{
    for (int i = 0; i < kOrder; ++i)
        ASSERT_NEAR(x[i], expected[i], 1e-9 * (1.0 + std::fabs(expected[i]))) << "unknown " << i;
}

TEST(RecycledKrylov, SequenceReachesTheEliminationsAnswersInFewerIterations)
{
    Sequence s;
    RecycledSpace kept(kOrder, 256);
    int recycledLater = 0, plainLater = 0;
    for (int k = 0; k < 6; ++k) {
        const std::vector<double> d = diagonalOfStep(k), b = rightHandSide(k);
        std::vector<double> x(kOrder, 1.0); // the solver starts from zero whatever x holds
        const KrylovResult r = GmresRecycled(s.product, d, {}, b, x, s.options, s.run, kept);
        ASSERT_TRUE(r.converged) << "step " << k;
        EXPECT_LE(r.relativeResidual, 1e-12);
        expectNear(x, eliminated(s.a, d, b));

        std::vector<double> plain(kOrder, 0.0);
        const KrylovResult p = Gmres([&](std::span<const double> in,
                                         std::span<double> out) { MultiplyDense(s.a, d, in, out); },
                                     {}, b, plain, s.options, s.run);
        ASSERT_TRUE(p.converged);
        if (k >= 2) {
            recycledLater += r.iterations;
            plainLater += p.iterations;
        }
    }
    EXPECT_LT(recycledLater, plainLater * 4 / 5) << recycledLater << " against " << plainLater;
}

// A right-hand side whose answer lies in the kept span (the same system again) needs no
// iteration: the kept images are exact for the diagonal.
TEST(RecycledKrylov, AnswerInTheKeptSpanTakesNoIteration)
{
    Sequence s;
    RecycledSpace kept(kOrder, 256);
    const std::vector<double> d = diagonalOfStep(1), b = rightHandSide(1);
    std::vector<double> x(kOrder);
    ASSERT_TRUE(GmresRecycled(s.product, d, {}, b, x, s.options, s.run, kept).converged);
    const int count = kept.count();
    const KrylovResult again = GmresRecycled(s.product, d, {}, b, x, s.options, s.run, kept);
    ASSERT_TRUE(again.converged);
    EXPECT_EQ(again.iterations, 0);
    EXPECT_LE(kept.count(), count);
    expectNear(x, eliminated(s.a, d, b));
}

// A store that fills up drops its oldest directions, and the answers stay right.
TEST(RecycledKrylov, FullStoreDropsDirectionsAndStaysRight)
{
    Sequence s;
    RecycledSpace kept(kOrder, 7);
    for (int k = 0; k < 4; ++k) {
        const std::vector<double> d = diagonalOfStep(k), b = rightHandSide(k);
        std::vector<double> x(kOrder);
        ASSERT_TRUE(GmresRecycled(s.product, d, {}, b, x, s.options, s.run, kept).converged) << "step " << k;
        EXPECT_LE(kept.count(), 7);
        expectNear(x, eliminated(s.a, d, b));
    }
}

// Giving up keeps the directions searched, for the next solve.
TEST(RecycledKrylov, GivingUpKeepsTheDirectionsSearched)
{
    Sequence s;
    s.options.maxIterations = 4;
    s.options.giveUpWhenSlow = true;
    RecycledSpace kept(kOrder, 256);
    std::vector<double> x(kOrder);
    const KrylovResult r = GmresRecycled(s.product, diagonalOfStep(0), {}, rightHandSide(0), x, s.options, s.run, kept);
    EXPECT_FALSE(r.converged);
    EXPECT_EQ(r.iterations, 3);
    EXPECT_EQ(kept.count(), 3);
}

} // namespace
} // namespace kv::solver
