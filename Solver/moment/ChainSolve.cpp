// The triangular solves as chains of diagonal blocks. Forwards (Uᵀ·y = v), step s solves
// block s of y from the sums of its columns over the rows of the blocks before it;
// backwards (Lᵀ·z = y), from the last block to the first, over the rows after it. The sum
// of column j over the rows of an earlier step p is a "piece" (p, s): one fixed computation,
// so it has the same bits whoever makes it, and the walker adds the pieces of a step in
// chain order. Helpers take pieces in the order they become ready and publish them with a
// flag; the walker takes a published piece, and makes any other itself rather than wait.
// One thread-team join per solve remains, at the end.
#include "Solver/moment/ChainSolve.h"
#include "Solver/moment/DotKernels.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kv::solver {

namespace {

using Index = std::ptrdiff_t;

/// Rows and columns of a diagonal block. The walker's share per step is its triangle and
/// the piece of the step just before (1.5 · kBlock² products); smaller blocks shorten that
/// path but make the pieces shorter runs of memory.
constexpr Index kBlock = 64;

/// Below this order the calling thread solves alone: a team costs more than it brings.
constexpr Index kShareFrom = 1024;

/// Spins of a helper waiting for the walker before it sleeps: a step of the walker takes a
/// few microseconds, so a helper asleep is one whose walker is off its processor, or one with
/// nothing left to do until the backward chain starts.
constexpr int kSpinsBeforeSleep = 2000;

enum PieceState : std::uint8_t { kFree = 0, kTaken = 1, kDone = 2 };

void relax()
{
#if defined(__x86_64__)
    _mm_pause();
#endif
}

/// The pieces' flags and sums of both chains, kept by the walking thread from solve to solve:
/// GMRES solves hundreds of times with the same factors, and fresh storage would cost the
/// memory's first touch every time.
struct ChainStorage {
    std::size_t pieces = 0;
    std::unique_ptr<std::atomic<std::uint8_t>[]> state[2];
    std::unique_ptr<double[]> sums[2]; ///< kBlock per piece

    void prepare(std::size_t count)
    {
        if (count > pieces) {
            for (int c = 0; c < 2; ++c) {
                state[c] = std::make_unique<std::atomic<std::uint8_t>[]>(count);
                sums[c] = std::make_unique_for_overwrite<double[]>(count * static_cast<std::size_t>(kBlock));
            }
            pieces = count;
        }
        for (int c = 0; c < 2; ++c)
            for (std::size_t k = 0; k < count; ++k)
                state[c][k].store(kFree, std::memory_order_relaxed);
    }
};

thread_local ChainStorage tStorage;

template <class T>
class ChainSolver {
public:
    ChainSolver(const T* lu, Index n, const double* pivots)
        : lu_(lu), n_(n), pivots_(pivots), blocks_((n + kBlock - 1) / kBlock),
          pieces_(blocks_ * (blocks_ - 1) / 2), y_(static_cast<std::size_t>(n)), z_(static_cast<std::size_t>(n)),
          own_(static_cast<std::size_t>(blocks_ * kBlock)), ready_(static_cast<std::size_t>(blocks_))
    {
        tStorage.prepare(static_cast<std::size_t>(pieces_));
        for (int c = 0; c < 2; ++c) {
            chains_[c].state = tStorage.state[c].get();
            chains_[c].sums = tStorage.sums[c].get();
        }
    }

    void solve(double* v, bool shared)
    {
        std::copy(v, v + n_, y_.begin());
#pragma omp parallel if (shared)
        {
            if (omp_get_thread_num() == 0) {
                walk(0);
                walk(1);
                finished_.store(true, std::memory_order_release);
            } else {
                help();
            }
        }
        std::copy(z_.begin(), z_.end(), v);
    }

private:
    struct Chain {
        std::atomic<std::uint8_t>* state;
        double* sums; ///< kBlock per piece
    };

    /// The block chain c works on at step s: forwards 0, 1, …; backwards from the last.
    Index blockOf(int c, Index s) const { return c == 0 ? s : blocks_ - 1 - s; }
    Index first(Index b) const { return b * kBlock; }
    Index last(Index b) const { return std::min(n_, (b + 1) * kBlock); }
    static Index pieceIndex(Index p, Index s) { return s * (s - 1) / 2 + p; }
    /// The number of steps finished over both chains once step s of chain c is.
    int finishedAfter(int c, Index s) const { return static_cast<int>(c * blocks_ + s + 1); }

    /// Rows of step p's block: the solution values a piece of chain c multiplies.
    const double* rowsOf(int c, Index p, Index& r0, Index& r1) const
    {
        const Index rows = blockOf(c, p);
        r0 = first(rows);
        r1 = last(rows);
        return (c == 0 ? y_.data() : z_.data()) + r0;
    }

    /// Piece (p, s) of chain c: the sums of the columns of step s's block over the rows of
    /// step p's block, four columns at a time.
    void piece(int c, Index p, Index s, double* out) const
    {
        Index r0, r1;
        const double* x = rowsOf(c, p, r0, r1);
        const Index j0 = first(blockOf(c, s)), j1 = last(blockOf(c, s));
        DotProductsBySegments(lu_ + j0 * n_ + r0, n_, x, r1 - r0, j1 - j0, kBlock, out, kBlock);
    }

    /// Asks for the step's own triangle while its sums are formed: where helpers made the
    /// pieces, the walker has not read the columns before, and would wait on memory at the
    /// start of every one.
    void prefetchTriangle(int c, Index j0, Index j1) const
    {
        constexpr Index kLine = 64 / sizeof(T);
        for (Index j = j0; j < j1; ++j) {
            const Index from = c == 0 ? j0 : j + 1, to = c == 0 ? j + 1 : j1;
            for (Index i = from; i < to; i += kLine)
                __builtin_prefetch(lu_ + j * n_ + i);
        }
    }

    /// Step s of chain c: its sums from the pieces, added in chain order, then its own
    /// triangle. The pieces no helper has published are made here, four columns at a time
    /// down all their rows (one long run of memory per column), each piece's sums exactly as
    /// piece() forms them.
    void step(int c, Index s, double* sums)
    {
        const Index b = blockOf(c, s), j0 = first(b), j1 = last(b), w = j1 - j0;
        Chain& chain = chains_[c];
        prefetchTriangle(c, j0, j1);
        for (Index p = 0; p < s; ++p)
            ready_[p] = chain.state[pieceIndex(p, s)].load(std::memory_order_acquire) == kDone;
        // Runs of consecutive steps' pieces are one run of rows: upwards in the matrix
        // forwards, downwards backwards (the pieces of later steps lie higher up).
        for (Index p = 0; p < s;) {
            if (ready_[p]) {
                ++p;
                continue;
            }
            Index q = p + 1;
            while (q < s && !ready_[q])
                ++q;
            const Index top = c == 0 ? first(blockOf(c, p)) : first(blockOf(c, q - 1));
            const Index bottom = c == 0 ? last(blockOf(c, q - 1)) : last(blockOf(c, p));
            const double* x = (c == 0 ? y_.data() : z_.data()) + top;
            double* out = own_.data() + (c == 0 ? p : q - 1) * kBlock;
            DotProductsBySegments(lu_ + j0 * n_ + top, n_, x, bottom - top, w, kBlock, out, c == 0 ? kBlock : -kBlock);
            p = q;
        }
        std::fill(sums, sums + w, 0.0);
        for (Index p = 0; p < s; ++p) {
            const double* from = ready_[p] ? chain.sums + pieceIndex(p, s) * kBlock : own_.data() + p * kBlock;
            for (Index i = 0; i < w; ++i)
                sums[i] += from[i];
        }
        if (c == 0) {
            for (Index j = j0; j < j1; ++j) {
                const T* col = lu_ + j * n_;
                const double t = DotProduct(col + j0, y_.data() + j0, j - j0);
                y_[j] = (y_[j] - sums[j - j0] - t) / (pivots_ ? pivots_[j] : static_cast<double>(col[j]));
            }
        } else {
            for (Index j = j1 - 1; j >= j0; --j) {
                const T* col = lu_ + j * n_;
                const double t = DotProduct(col + j + 1, z_.data() + j + 1, j1 - j - 1);
                z_[j] = y_[j] - sums[j - j0] - t;
            }
        }
    }

    void walk(int c)
    {
        double sums[kBlock];
        for (Index s = 0; s < blocks_; ++s) {
            step(c, s, sums);
            // The next step's piece from this one is on the walker's own path: helpers would
            // only duplicate it.
            if (s + 1 < blocks_)
                chains_[c].state[pieceIndex(s, s + 1)].store(kTaken, std::memory_order_relaxed);
            done_.store(finishedAfter(c, s), std::memory_order_release);
            done_.notify_all();
        }
    }

    /// Piece k of the helpers' order (chain by chain, by the step that makes it ready, then by
    /// the step that needs it) as chain, p and s; false past the last.
    bool decode(Index k, int& c, Index& p, Index& s) const
    {
        c = static_cast<int>(k / std::max<Index>(1, pieces_));
        if (pieces_ == 0 || c > 1)
            return false;
        k -= c * pieces_;
        for (p = 0; p < blocks_ - 1; ++p) {
            const Index row = blocks_ - 1 - p; // pieces made ready by step p
            if (k < row) {
                s = p + 1 + k;
                return true;
            }
            k -= row;
        }
        return false;
    }

    /// Waits until `steps` steps are finished; false when the walker has finished the solve.
    bool awaitSteps(int steps) const
    {
        for (int spins = 0; spins < kSpinsBeforeSleep; ++spins) {
            if (done_.load(std::memory_order_acquire) >= steps)
                return true;
            if (finished_.load(std::memory_order_relaxed))
                return false;
            relax();
        }
        for (;;) {
            const int seen = done_.load(std::memory_order_acquire);
            if (seen >= steps)
                return true;
            if (finished_.load(std::memory_order_relaxed))
                return false;
            done_.wait(seen, std::memory_order_acquire);
        }
    }

    void help()
    {
        for (;;) {
            int c;
            Index p, s;
            if (!decode(next_.fetch_add(1, std::memory_order_relaxed), c, p, s))
                return;
            // Of no use once the walker has reached the step that needs it.
            if (done_.load(std::memory_order_relaxed) >= finishedAfter(c, s) - 1)
                continue;
            if (!awaitSteps(finishedAfter(c, p)))
                return;
            std::atomic<std::uint8_t>& state = chains_[c].state[pieceIndex(p, s)];
            std::uint8_t expected = kFree;
            if (!state.compare_exchange_strong(expected, kTaken, std::memory_order_relaxed))
                continue;
            piece(c, p, s, chains_[c].sums + pieceIndex(p, s) * kBlock);
            state.store(kDone, std::memory_order_release);
        }
    }

    const T* lu_;
    Index n_;
    const double* pivots_;
    Index blocks_, pieces_;
    std::vector<double> y_, z_;
    std::vector<double> own_; ///< the walker's pieces of one step, kBlock per earlier step
    std::vector<char> ready_; ///< which of them a helper has published
    Chain chains_[2];
    alignas(64) std::atomic<int> done_{0}; ///< steps finished over both chains
    alignas(64) std::atomic<Index> next_{0}; ///< the helpers' next piece
    alignas(64) std::atomic<bool> finished_{false};
};

template <class T>
void solveTransposed(const T* lu, const int* ipiv, Index n, double* v, const double* pivots)
{
    if (n <= 0)
        return;
    ChainSolver<T>(lu, n, pivots).solve(v, n >= kShareFrom && omp_get_max_threads() > 1);
    for (Index k = n - 1; k >= 0; --k) {
        const Index p = ipiv[k] - 1;
        if (p != k)
            std::swap(v[k], v[p]);
    }
}

} // namespace

void SolveTransposedFactors(const float* lu, const int* ipiv, std::ptrdiff_t n, double* v, const double* pivots)
{
    solveTransposed(lu, ipiv, n, v, pivots);
}

void SolveTransposedFactors(const double* lu, const int* ipiv, std::ptrdiff_t n, double* v, const double* pivots)
{
    solveTransposed(lu, ipiv, n, v, pivots);
}

} // namespace kv::solver
