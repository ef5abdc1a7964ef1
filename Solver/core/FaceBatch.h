#pragma once
// Many charged rectangles or triangles seen from one field point at a time. The faces are
// held as structure of arrays and the kernels run over them in loops without calls or
// branches, so that the compiler vectorises them; the loops are built for plain x86-64, AVX2
// and AVX-512 and the widest the processor runs is picked once, at load time. The results
// equal those of RectangleKernel and TriangleKernel to rounding.
#include "Solver/core/ComModul.h"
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

class TriangleBatch {
public:
    /// Adds the triangle V1 V2 V3 with its stored frame and density sigma, as TriangleKernel
    /// takes them. A triangle without area gives zero.
    void add(const Frame3& frame, const Vec3& v1, const Vec3& v2, const Vec3& v3, double sigma);
    std::size_t size() const { return slot_.size(); }

    /// Where the field of the i-th triangle added is written by fieldsAt (the triangles are
    /// kept grouped by their kernel case).
    std::size_t slotOf(std::size_t i) const;

    /// The field in model axes of every triangle at p, triangle i's at slot slotOf(i) of
    /// hx, hy and hz; each output holds size() values.
    void fieldsAt(const Vec3& p, double* hx, double* hy, double* hz) const;

    static constexpr int kColumns = 35;

private:
    struct Slot {
        int group;
        std::size_t index;
    };
    // Per case: V1 (3), u, v, n (9), σ/(4π), the triangle's own quantities (22).
    std::array<std::array<std::vector<double>, kColumns>, 3> group_;
    std::vector<Slot> slot_;
};

} // namespace kv::solver
