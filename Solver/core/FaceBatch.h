#pragma once
// Many charged rectangles seen from one field point at a time. The rectangles are held as
// structure of arrays and the kernel runs over them in one loop without calls or branches, so
// that the compiler vectorises it; the loop is built for plain x86-64, AVX2 and AVX-512 and
// the widest the processor runs is picked once, at load time. The results equal those of
// RectangleKernel to rounding.
#include "Solver/core/Vec3.h"

#include <array>
#include <cstddef>
#include <vector>

namespace kv::solver {

/// One charged rectangle: centre, in-plane axes u and v, normal n (field points are taken
/// into these axes), half sides a and b along u and v, density sigma as for RectangleKernel,
/// and the rows of the matrix that takes the kernel's result from (u, v, n) to model axes.
struct BatchRectangle {
    Vec3 centre, u, v, n;
    double a = 0.0, b = 0.0, sigma = 0.0;
    std::array<Vec3, 3> toModel{};
};

class RectangleBatch {
public:
    void add(const BatchRectangle& r);
    std::size_t size() const { return column_[0].size(); }

    /// The field in model axes of every rectangle at p: rectangle j's in (hx[j], hy[j], hz[j]);
    /// each output holds size() values.
    void fieldsAt(const Vec3& p, double* hx, double* hy, double* hz) const;

private:
    // centre (3), u, v, n (9), a, b, σ/(4π) (3), toModel (9)
    std::array<std::vector<double>, 24> column_;
};

} // namespace kv::solver
