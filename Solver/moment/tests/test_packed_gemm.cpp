// The packed update C −= A·B in both precisions against a plain triple loop in double, over
// shapes that leave partial row and column panels, sub-matrices of larger storage, and a
// workspace reused by calls of different shapes.
#include "Solver/moment/PackedGemm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace kv::solver {
namespace {

struct Shape {
    int m, n, k;
};

template <class T>
class PackedGemmTest : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PackedGemmTest, Precisions);

TYPED_TEST(PackedGemmTest, MatchesPlainLoopsOnEveryEdgeShape)
{
    using T = TypeParam;
    if (!PackedGemmAvailable())
        GTEST_SKIP() << "processor without AVX-512";
    std::mt19937 gen(3);
    std::uniform_real_distribution<T> u(-1, 1);
    const double tolerance = sizeof(T) == 4 ? 1e-5 : 1e-13;
    GemmWorkspace work;
    // Full panels, partial ones on each side, a single row and column, 8, 9, 16 and 17 rows
    // (across the halves of a row panel), and one large enough for the thread team.
    for (const Shape s : {Shape{64, 24, 8}, Shape{33, 13, 5}, Shape{1, 1, 1}, Shape{8, 12, 4}, Shape{9, 5, 2},
                          Shape{16, 12, 3}, Shape{17, 11, 7}, Shape{300, 250, 64}, Shape{31, 200, 2}}) {
        const int lda = s.m + 3, ldb = s.k + 2, ldc = s.m + 5;
        std::vector<T> a(static_cast<std::size_t>(lda) * s.k), b(static_cast<std::size_t>(ldb) * s.n),
            c(static_cast<std::size_t>(ldc) * s.n);
        for (T& x : a)
            x = u(gen);
        for (T& x : b)
            x = u(gen);
        for (T& x : c)
            x = u(gen);
        const std::vector<T> before = c;
        PackedGemmMinus(s.m, s.n, s.k, a.data(), lda, b.data(), ldb, c.data(), ldc, work);
        for (int j = 0; j < s.n; ++j) {
            for (int i = 0; i < ldc; ++i) {
                const std::size_t at = static_cast<std::size_t>(j) * ldc + i;
                if (i >= s.m) {
                    ASSERT_EQ(c[at], before[at]) << "outside C changed at " << i << ", " << j;
                    continue;
                }
                double expected = before[at];
                for (int p = 0; p < s.k; ++p)
                    expected -= static_cast<double>(a[static_cast<std::size_t>(p) * lda + i]) *
                                b[static_cast<std::size_t>(j) * ldb + p];
                ASSERT_NEAR(c[at], expected, tolerance * (1.0 + s.k))
                    << s.m << "x" << s.n << "x" << s.k << " at " << i << ", " << j;
            }
        }
    }
}

// The work set aside for the calling thread (the factorisation's next panel) runs once, on
// that thread, whether the team shares the update or not, and changes none of its numbers.
TYPED_TEST(PackedGemmTest, WorkAsideRunsOnceOnTheCallingThread)
{
    using T = TypeParam;
    if (!PackedGemmAvailable())
        GTEST_SKIP() << "processor without AVX-512";
    GemmWorkspace work;
    for (const Shape s : {Shape{300, 250, 64}, Shape{9, 5, 2}, Shape{0, 4, 4}}) {
        std::vector<T> a(static_cast<std::size_t>(std::max(1, s.m)) * s.k, T(0.5)),
            b(static_cast<std::size_t>(s.k) * s.n, T(0.25)), c(static_cast<std::size_t>(std::max(1, s.m)) * s.n, T(1));
        std::vector<T> plain = c;
        PackedGemmMinus(s.m, s.n, s.k, a.data(), std::max(1, s.m), b.data(), s.k, plain.data(), std::max(1, s.m), work);
        int runs = 0;
        const std::thread::id caller = std::this_thread::get_id();
        bool onCaller = false;
        PackedGemmMinus(s.m, s.n, s.k, a.data(), std::max(1, s.m), b.data(), s.k, c.data(), std::max(1, s.m), work,
                        true, [&] {
                            ++runs;
                            onCaller = std::this_thread::get_id() == caller;
                        });
        EXPECT_EQ(runs, 1) << s.m << "x" << s.n;
        EXPECT_TRUE(onCaller) << s.m << "x" << s.n;
        EXPECT_EQ(c, plain) << s.m << "x" << s.n;
    }
}

} // namespace
} // namespace kv::solver
