#include "Solver/core/FaceBatch.h"

#include "Solver/core/RectangleCore.h"

// The vector forms of the logarithm and arctangent of the C library's vector maths, so that
// the loop below can call them a vector at a time (their results differ from the scalar ones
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

void RectangleBatch::fieldsAt(const Vec3& p, double* hx, double* hy, double* hz) const
{
    const double* col[24];
    for (int k = 0; k < 24; ++k)
        col[k] = column_[k].data();
    detail::rectangleBatchFields(col, size(), p.x, p.y, p.z, hx, hy, hz);
}

} // namespace kv::solver
