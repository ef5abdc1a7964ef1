#include "Solver/core/FaceBatch.h"

#include "Solver/core/RectangleCore.h"
#include "Solver/core/TriangleCore.h"

// The vector forms of the logarithm and arctangent of the C library's vector maths, so that
// the loops below can call them a vector at a time (their results differ from the scalar ones
// by a few units in the last place).
extern "C" {
#pragma omp declare simd notinbranch
double log(double) noexcept;
#pragma omp declare simd notinbranch
double atan(double) noexcept;
}

namespace kv::solver {

namespace {

enum Column { kCx, kCy, kCz, kUx, kUy, kUz, kVx, kVy, kVz, kNx, kNy, kNz, kA, kB, kC, kT };

} // namespace

void RectangleBatch::add(const BatchRectangle& r)
{
    const double values[24] = {r.centre.x, r.centre.y, r.centre.z, r.u.x, r.u.y, r.u.z, r.v.x, r.v.y,
                               r.v.z, r.n.x, r.n.y, r.n.z, r.a, r.b, r.sigma * kInvFourPiSingle,
                               r.toModel[0].x, r.toModel[0].y, r.toModel[0].z,
                               r.toModel[1].x, r.toModel[1].y, r.toModel[1].z,
                               r.toModel[2].x, r.toModel[2].y, r.toModel[2].z};
    for (int k = 0; k < 24; ++k)
        column_[k].push_back(values[k]);
}

namespace detail {

__attribute__((target_clones("default", "avx2", "avx512f")))
void rectangleBatchFields(const double* const* col, std::size_t count, double px, double py,
                          double pz, double* __restrict hx, double* __restrict hy,
                          double* __restrict hz)
{
    const double* __restrict cx = col[kCx];
    const double* __restrict cy = col[kCy];
    const double* __restrict cz = col[kCz];
    const double* __restrict ux = col[kUx];
    const double* __restrict uy = col[kUy];
    const double* __restrict uz = col[kUz];
    const double* __restrict vx = col[kVx];
    const double* __restrict vy = col[kVy];
    const double* __restrict vz = col[kVz];
    const double* __restrict nx = col[kNx];
    const double* __restrict ny = col[kNy];
    const double* __restrict nz = col[kNz];
    const double* __restrict ha = col[kA];
    const double* __restrict hb = col[kB];
    const double* __restrict hc = col[kC];
    const double* __restrict t0 = col[kT + 0];
    const double* __restrict t1 = col[kT + 1];
    const double* __restrict t2 = col[kT + 2];
    const double* __restrict t3 = col[kT + 3];
    const double* __restrict t4 = col[kT + 4];
    const double* __restrict t5 = col[kT + 5];
    const double* __restrict t6 = col[kT + 6];
    const double* __restrict t7 = col[kT + 7];
    const double* __restrict t8 = col[kT + 8];
#pragma omp simd
    for (std::size_t j = 0; j < count; ++j) {
        const double rx = px - cx[j], ry = py - cy[j], rz = pz - cz[j];
        const double x = rx * ux[j] + ry * uy[j] + rz * uz[j];
        const double y = rx * vx[j] + ry * vy[j] + rz * vz[j];
        const double z = rx * nx[j] + ry * ny[j] + rz * nz[j];
        double kx, ky, kz;
        rectangleField(x, y, z, ha[j], hb[j], hc[j], kx, ky, kz);
        hx[j] = t0[j] * kx + t1[j] * ky + t2[j] * kz;
        hy[j] = t3[j] * kx + t4[j] * ky + t5[j] * kz;
        hz[j] = t6[j] * kx + t7[j] * ky + t8[j] * kz;
    }
}

} // namespace detail

namespace {

enum TriangleColumn {
    kV1x, kV1y, kV1z, kTux, kTuy, kTuz, kTvx, kTvy, kTvz, kTnx, kTny, kTnz, kTc,
    kX2, kY2, kX3, kY3, kM1, kQ1, kRho1, kM2, kQ2, kRho2, kLen1, kLen2, kLenB,
    kNx2, kNx3, kNy3, kTax, kTay, kTbx, kTby, kTcx, kTcy, kTriangleColumns
};
static_assert(kTriangleColumns == TriangleBatch::kColumns);

/// The loop over the triangles of one case; `col` holds the columns above.
template <int Case>
[[gnu::always_inline]] inline void triangleLoop(const double* const* col, std::size_t count, double px,
                                                double py, double pz, double* __restrict hx,
                                                double* __restrict hy, double* __restrict hz)
{
    const double* __restrict q[kTriangleColumns];
    for (int k = 0; k < kTriangleColumns; ++k)
        q[k] = col[k];
#pragma omp simd
    for (std::size_t j = 0; j < count; ++j) {
        const double dx = px - q[kV1x][j], dy = py - q[kV1y][j], dz = pz - q[kV1z][j];
        const double ux = q[kTux][j], uy = q[kTuy][j], uz = q[kTuz][j];
        const double vx = q[kTvx][j], vy = q[kTvy][j], vz = q[kTvz][j];
        const double nx = q[kTnx][j], ny = q[kTny][j], nz = q[kTnz][j];
        const double x = ux * dx + uy * dy + uz * dz;
        const double y = vx * dx + vy * dy + vz * dz;
        const double z = nx * dx + ny * dy + nz * dz;
        detail::TriangleShape t;
        t.X2 = q[kX2][j];
        t.Y2 = q[kY2][j];
        t.X3 = q[kX3][j];
        t.Y3 = q[kY3][j];
        t.m1 = q[kM1][j];
        t.q1 = q[kQ1][j];
        t.rho1 = q[kRho1][j];
        t.m2 = q[kM2][j];
        t.q2 = q[kQ2][j];
        t.rho2 = q[kRho2][j];
        t.len1 = q[kLen1][j];
        t.len2 = q[kLen2][j];
        t.lenB = q[kLenB][j];
        t.nx2 = q[kNx2][j];
        t.nx3 = q[kNx3][j];
        t.ny3 = q[kNy3][j];
        t.ta_x = q[kTax][j];
        t.ta_y = q[kTay][j];
        t.tb_x = q[kTbx][j];
        t.tb_y = q[kTby][j];
        t.tc_x = q[kTcx][j];
        t.tc_y = q[kTcy][j];
        double gx, gy, gz;
        if constexpr (Case == detail::kRightAtV1)
            detail::triangleRightAtV1(t, x, y, z, q[kTc][j], gx, gy, gz);
        else if constexpr (Case == detail::kRightAtV2)
            detail::triangleRightAtV2(t, x, y, z, q[kTc][j], gx, gy, gz);
        else
            detail::triangleGeneral(t, x, y, z, q[kTc][j], gx, gy, gz);
        hx[j] = ux * gx + vx * gy + nx * gz;
        hy[j] = uy * gx + vy * gy + ny * gz;
        hz[j] = uz * gx + vz * gy + nz * gz;
    }
}

} // namespace

namespace detail {

__attribute__((target_clones("default", "avx2", "avx512f")))
void triangleBatchGeneral(const double* const* col, std::size_t count, double px, double py, double pz,
                          double* hx, double* hy, double* hz)
{
    triangleLoop<kGeneral>(col, count, px, py, pz, hx, hy, hz);
}

__attribute__((target_clones("default", "avx2", "avx512f")))
void triangleBatchRightAtV1(const double* const* col, std::size_t count, double px, double py, double pz,
                            double* hx, double* hy, double* hz)
{
    triangleLoop<kRightAtV1>(col, count, px, py, pz, hx, hy, hz);
}

__attribute__((target_clones("default", "avx2", "avx512f")))
void triangleBatchRightAtV2(const double* const* col, std::size_t count, double px, double py, double pz,
                            double* hx, double* hy, double* hz)
{
    triangleLoop<kRightAtV2>(col, count, px, py, pz, hx, hy, hz);
}

} // namespace detail

void TriangleBatch::add(const Frame3& frame, const Vec3& v1, const Vec3& v2, const Vec3& v3, double sigma)
{
    const Vec3& u = frame[0];
    const Vec3& v = frame[1];
    const Vec3& n = frame[2];
    const Vec3 d21 = v2 - v1, d31 = v3 - v1;
    double X2 = dot(u, d21), Y2 = dot(v, d21);
    double X3 = dot(u, d31), Y3 = dot(v, d31);
    detail::TriangleCase kind = detail::kGeneral;
    double c = sigma * kInvFourPi;
    Vec3 origin = v1, fu = u, fv = v, fn = n;
    if (!(X2 > 0.0) || !(Y3 > 0.0)) {
        // No area: a stand-in triangle without charge keeps the loop's arithmetic finite.
        X2 = 1.0, Y2 = 0.0, X3 = 0.5, Y3 = 1.0;
        c = 0.0;
        origin = {};
        fu = {1, 0, 0}, fv = {0, 1, 0}, fn = {0, 0, 1};
    } else {
        kind = detail::TriangleCaseOf(v1, v2, v3, X2, X3);
    }
    const detail::TriangleShape t = detail::triangleShape(X2, Y2, X3, Y3, kind);
    const double values[kTriangleColumns] = {
        origin.x, origin.y, origin.z, fu.x, fu.y, fu.z, fv.x, fv.y, fv.z, fn.x, fn.y, fn.z, c,
        t.X2, t.Y2, t.X3, t.Y3, t.m1, t.q1, t.rho1, t.m2, t.q2, t.rho2, t.len1, t.len2, t.lenB,
        t.nx2, t.nx3, t.ny3, t.ta_x, t.ta_y, t.tb_x, t.tb_y, t.tc_x, t.tc_y};
    auto& g = group_[kind];
    slot_.push_back({kind, g[0].size()});
    for (int k = 0; k < kTriangleColumns; ++k)
        g[k].push_back(values[k]);
}

std::size_t TriangleBatch::slotOf(std::size_t i) const
{
    const Slot& s = slot_[i];
    std::size_t offset = 0;
    for (int g = 0; g < s.group; ++g)
        offset += group_[g][0].size();
    return offset + s.index;
}

void TriangleBatch::fieldsAt(const Vec3& p, double* hx, double* hy, double* hz) const
{
    using Loop = void (*)(const double* const*, std::size_t, double, double, double, double*, double*, double*);
    const Loop loops[3] = {detail::triangleBatchGeneral, detail::triangleBatchRightAtV1,
                           detail::triangleBatchRightAtV2};
    std::size_t offset = 0;
    for (int g = 0; g < 3; ++g) {
        const std::size_t count = group_[g][0].size();
        if (count == 0)
            continue;
        const double* col[kTriangleColumns];
        for (int k = 0; k < kTriangleColumns; ++k)
            col[k] = group_[g][k].data();
        loops[g](col, count, p.x, p.y, p.z, hx + offset, hy + offset, hz + offset);
        offset += count;
    }
}

void RectangleBatch::fieldsAt(const Vec3& p, double* hx, double* hy, double* hz) const
{
    const double* col[24];
    for (int k = 0; k < 24; ++k)
        col[k] = column_[k].data();
    detail::rectangleBatchFields(col, size(), p.x, p.y, p.z, hx, hy, hz);
}

} // namespace kv::solver
