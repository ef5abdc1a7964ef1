// Speed of the field kernels and of the field at a point.
//   BM_ChargedTriangle / BM_ChargedRectangle: single kernel evaluations per second.
//   BM_FieldAtPoint/<elements>/<threads>: points per second over a model of a few thousand
//   elements (compound hexahedra and boxes with face charges, magnetised hexahedra, current
//   boxes), one thread and all cores (OpenMP over the points).
// Thread counts are set here explicitly and reported in the labels.
#include "Solver/core/FaceKernels.h"
#include "Solver/core/FieldAtPoint.h"
#include "testsupport/FieldModels.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <vector>

namespace {

using namespace kv::solver;
using kv::solver::testing::FieldModelBuilder;

std::vector<Vec3> scatteredPoints(int n, double scale)
{
    std::vector<Vec3> p;
    p.reserve(n);
    for (int k = 0; k < n; ++k)  // deterministic, spread over a box around the model
        p.push_back({scale * std::sin(1.3 * k + 0.1), scale * std::cos(0.7 * k + 0.4),
                     scale * std::sin(0.37 * k + 1.1)});
    return p;
}

void BM_ChargedTriangle(benchmark::State& state)
{
    const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0.3, 0.8, 0};
    const Frame3 frame = testing::MakeTriangleFrame(a, b, c);
    const std::vector<Vec3> points = scatteredPoints(1024, 2.0);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TriangleKernel(frame, a, b, c, points[k], 1.0));
        k = (k + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChargedTriangle);

void BM_ChargedRectangle(benchmark::State& state)
{
    const std::vector<Vec3> points = scatteredPoints(1024, 2.0);
    std::size_t k = 0;
    for (auto _ : state) {
        const Vec3& p = points[k];
        benchmark::DoNotOptimize(RectangleKernel(p.x, p.y, p.z, 0.5, 0.3, 1.0));
        k = (k + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChargedRectangle);

/// A block of n³-ish cells of 1 cm: a quarter compound hexahedra, a quarter compound boxes,
/// a quarter magnetised hexahedra and a quarter current-carrying boxes.
ComModul blockModel(int elements)
{
    FieldModelBuilder b;
    b.material(1, 3);
    b.material(2, 1);
    b.current(2, {1e6, 0, 0});
    const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(elements))));
    int made = 0;
    for (int i = 0; i < side && made < elements; ++i)
        for (int j = 0; j < side && made < elements; ++j)
            for (int k = 0; k < side && made < elements; ++k, ++made) {
                const Vec3 lo{0.01 * i, 0.01 * j, 0.01 * k}, hi = lo + Vec3{0.01, 0.01, 0.01};
                switch (made % 4) {
                case 0: {
                    const int e = b.box(5, 1, 1, lo, hi);
                    for (int f = 1; f <= 6; ++f)
                        b.faceCharge(e, f, 0.1 * f - 0.35);
                    break;
                }
                case 1: {
                    const int e = b.box(8, 1, 1, lo, hi);
                    for (int f = 1; f <= 6; ++f)
                        b.faceCharge(e, f, 0.35 - 0.1 * f);
                    break;
                }
                case 2: b.moment(b.box(1, 1, 1, lo, hi), {0.2, 0.5, -0.3}); break;
                default: b.box(4, 2, 2, lo, hi); break;
                }
            }
    return b.build();
}

void BM_FieldAtPoint(benchmark::State& state)
{
    const ComModul model = blockModel(static_cast<int>(state.range(0)));
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : omp_get_num_procs();
    omp_set_num_threads(threads);
    const std::vector<Vec3> points = scatteredPoints(4 * threads, 0.3);
    std::vector<Vec3> out(points.size());
    for (auto _ : state) {
        FieldAtPoints(model, points, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
    state.SetLabel(std::to_string(model.elements.elementCount) + " elements, " +
                   std::to_string(threads) + " threads");
}
// Second argument: threads (0 = all cores).
BENCHMARK(BM_FieldAtPoint)->Args({1000, 1})->Args({4096, 1})->Args({4096, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
