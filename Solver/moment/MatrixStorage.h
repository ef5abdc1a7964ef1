#pragma once
// Storage for the N × N moment matrix: allocated without a zeroing pass (the fill writes
// every entry, and the thread that fills a row is the first to touch its pages, so the page
// faults are spread over the fill's threads), in transparent huge pages where the kernel
// offers them.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace kv::solver {

namespace detail {
void* allocateMatrixBytes(std::size_t bytes);
void releaseMatrixBytes(void* p, std::size_t bytes) noexcept;
} // namespace detail

/// Allocator whose value-initialisation leaves the elements as they come from the system.
template <class T>
struct UninitialisedAllocator {
    using value_type = T;

    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(detail::allocateMatrixBytes(count * sizeof(T)));
    }
    void deallocate(T* p, std::size_t count) noexcept
    {
        detail::releaseMatrixBytes(p, count * sizeof(T));
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const UninitialisedAllocator<U>&) const noexcept { return true; }
};

/// The matrix of the moment system: `MatrixStorage(n * n)` holds unset entries.
using MatrixStorage = std::vector<double, UninitialisedAllocator<double>>;

} // namespace kv::solver
