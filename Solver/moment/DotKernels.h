#pragma once
// Dot products of stored rows with one vector, summed in double: the memory-bound inner
// loops of the dense product and of the triangular solves of the moment equations.
#include <cstddef>

namespace kv::solver {

/// Σ a[i]·y[i] for i < n over eight interleaved partial sums, added in a fixed order at
/// the end: one running sum would wait on the latency of every addition.
double DotProduct(const float* a, const double* y, std::ptrdiff_t n);
double DotProduct(const double* a, const double* y, std::ptrdiff_t n);

/// out[c] := DotProduct(a + c·stride, y, n) for c = 0…3, bit for bit. Four rows read side
/// by side share the loads of y and keep enough sums in flight for the memory's full speed,
/// which one row at a time reaches only to about two thirds.
void DotProducts4(const float* a, std::ptrdiff_t stride, const double* y, std::ptrdiff_t n, double* out);
void DotProducts4(const double* a, std::ptrdiff_t stride, const double* y, std::ptrdiff_t n, double* out);

/// out[r] := DotProduct(a + r·stride, y, n) for r < rows, four rows at a time.
template <class T>
void DotProducts(const T* a, std::ptrdiff_t stride, const double* y, std::ptrdiff_t n, std::ptrdiff_t rows,
                 double* out)
{
    std::ptrdiff_t r = 0;
    for (; r + 4 <= rows; r += 4)
        DotProducts4(a + r * stride, stride, y, n, out + r);
    for (; r < rows; ++r)
        out[r] = DotProduct(a + r * stride, y, n);
}

} // namespace kv::solver
