#include "Solver/moment/MatrixStorage.h"

#include <sys/mman.h>

#include <cstdlib>

namespace kv::solver::detail {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

void* allocateMatrixBytes(std::size_t bytes)
{
    if (bytes < kHugePage) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // Large blocks come straight from fresh pages: nothing is written here, and aligning to
    // the huge-page size lets the kernel back them with huge pages on first touch.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p)
        throw std::bad_alloc();
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void releaseMatrixBytes(void* p, std::size_t) noexcept { std::free(p); }

} // namespace kv::solver::detail
