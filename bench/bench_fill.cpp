// Speed of the coefficient-matrix fill by element shape: boxes, box-shaped hexahedra (their
// faces taken as rectangles), hexahedra with skewed corners (faces split into triangles),
// tetrahedra, and the compound forms of the hexahedra; one thread and all threads.
//
//   build/bench/bench_fill
#include "Solver/moment/MomentStages.h"
#include "testsupport/FieldModels.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdio>

namespace kv::solver {
namespace {

enum Shape { kBoxes, kHexahedra, kSkewedHexahedra, kTetrahedra, kCompoundHexahedra };

/// About `count` unknown-bearing elements of one magnetic material filling a block of
/// unit-centimetre cells (five tetrahedra per cell for tetrahedra).
ComModul block(Shape shape, int count)
{
    testing::FieldModelBuilder b;
    b.material(1, 3);
    const int cells = shape == kTetrahedra ? (count + 4) / 5 : count;
    const int nx = static_cast<int>(std::ceil(std::cbrt(cells)));
    int made = 0;
    for (int k = 0; made < cells; ++k)
        for (int j = 0; j < nx && made < cells; ++j)
            for (int i = 0; i < nx && made < cells; ++i, ++made) {
                const Vec3 lo{0.01 * i, 0.01 * j, 0.01 * k}, hi = lo + Vec3{0.01, 0.01, 0.01};
                Corners c = testing::BoxCorners(lo, hi);
                switch (shape) {
                case kBoxes: b.box(4, 1, 1, lo, hi); break;
                case kHexahedra: b.box(1, 1, 1, lo, hi); break;
                case kCompoundHexahedra: b.box(5, 1, 1, lo, hi); break;
                case kSkewedHexahedra:
                    // Every cell leans the same way, so no face stays a rectangle.
                    for (int q = 1; q <= 8; ++q)
                        c[q] = c[q] + Vec3{0.002 * (c[q].z - lo.z) / 0.01 + 0.001 * (c[q].y - lo.y) / 0.01, 0, 0};
                    b.element(1, 1, 1, c, 8);
                    break;
                case kTetrahedra: {
                    const int tets[5][4] = {{1, 2, 3, 5}, {2, 4, 3, 8}, {2, 5, 6, 8}, {3, 5, 8, 7}, {2, 3, 5, 8}};
                    for (const auto& t : tets) {
                        Corners tc{};
                        for (int q = 0; q < 4; ++q)
                            tc[q + 1] = c[t[q]];
                        b.element(3, 1, 1, tc, 4);
                    }
                    break;
                }
                }
            }
    return b.build();
}

void BM_Fill(benchmark::State& state)
{
    const ComModul m = block(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    const int threads = state.range(2) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(2));
    omp_set_num_threads(threads);
    MomentSystem sys;
    allocateMomentSystem(sys, numberUnknowns(m));
    RunControl run;
    for (auto _ : state) {
        BuildMatrix(m, sys, run);
        benchmark::DoNotOptimize(sys.a.data());
    }
    state.counters["threads"] = threads;
    state.counters["unknowns"] = sys.n;
}

const char* const kShapeNames[] = {"boxes", "hexahedra", "skewed_hexahedra", "tetrahedra",
                                   "compound_hexahedra"};

void shapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"shape", "elements", "threads"});
    for (int shape = kBoxes; shape <= kCompoundHexahedra; ++shape)
        for (int threads : {1, 0})
            b->Args({shape, 500, threads});
}
BENCHMARK(BM_Fill)->Apply(shapes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kv::solver

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("shapes: 0 %s, 1 %s, 2 %s, 3 %s, 4 %s\n", kv::solver::kShapeNames[0], kv::solver::kShapeNames[1],
                kv::solver::kShapeNames[2], kv::solver::kShapeNames[3], kv::solver::kShapeNames[4]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
