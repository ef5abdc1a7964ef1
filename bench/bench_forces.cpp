// Force-stage time against the surface division count n: a magnet meshed into boxes and one
// into hexahedra (every face charged: 6·n² field evaluations per element), in the field of a
// ring coil and a second magnet. The cost grows with n²; the thread count is swept too, and
// the results are the same for every thread count. On a machine shared with other work, run
// with OMP_WAIT_POLICY=passive: spinning threads otherwise starve the ones computing.
#include "Solver/moment/Forces.h"
#include "Solver/moment/MomentSystem.h"
#include "Solver/moment/Stages.h"
#include "testsupport/ForceModels.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>

namespace kv::solver {
namespace {

using namespace testing;

/// Magnet A (group 100, 4 × 4 × 2 elements of `type`) above a coil (groups 1..16) and below
/// magnet B (group 101). All magnetised obliquely so that every face carries charge.
ComModul scene(int type)
{
    FieldModelBuilder b;
    addForceMaterials(b);
    addRingCoil(b, 16, 2, 1, 0.04, 0.05, -0.005, 0.005, 5e6, 1);
    addBlock(b, {-0.02, -0.02, 0.01}, {0.02, 0.02, 0.03}, 4, 4, 2, 100, kMagnetMaterial, type);
    addBlock(b, {-0.02, -0.02, 0.04}, {0.02, 0.02, 0.06}, 2, 2, 1, 101, kMagnetMaterial, 4);
    ComModul m = b.build();
    for (int e = 1; e <= m.elements.elementCount; ++e)
        if (m.elements.element[e].material == kMagnetMaterial)
            magnetise(m, e, {0.3, 0.2, 1.1});
    ForceSetting& s = m.analysis.magnetic;
    s.mode = 1;
    s.targetIds = {100};
    s.sourceMode = 1;
    s.sourceIds = {101}; // the other magnet: no source shares a face with a target
    for (int g = 1; g <= 16; ++g)
        s.sourceIds.push_back(g);
    m.sourceMask.assign(m.elements.elementCount + 1, 0);
    for (int e = 1; e <= m.elements.elementCount; ++e)
        m.sourceMask[e] = m.elements.element[e].group != 100;
    return m;
}

void BM_MagneticForce(benchmark::State& state, int type)
{
    ComModul m = scene(type);
    m.analysis.surfaceDivisionCount = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    MomentSystem sys;
    RunControl run;
    for (auto _ : state) {
        CalcMagneticForce(m, sys, run);
        benchmark::DoNotOptimize(m.results.magneticForce.data());
    }
    omp_set_num_threads(saved);
    const double n = static_cast<double>(state.range(0));
    state.counters["n"] = n;
    state.counters["threads"] = threads;
    state.counters["fieldPoints"] = 32 * 6 * n * n;
    state.counters["pointsPerSecond"] =
        benchmark::Counter(32 * 6 * n * n, benchmark::Counter::kIsIterationInvariantRate);
}

void divisionsAndThreads(benchmark::internal::Benchmark* b)
{
    const int all = omp_get_num_procs();
    for (int threads : {1, all})
        for (int n : {1, 2, 4, 8, 16})
            b->Args({n, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_MagneticForce, boxes, 4)->Apply(divisionsAndThreads);
BENCHMARK_CAPTURE(BM_MagneticForce, hexahedra, 1)->Apply(divisionsAndThreads);

/// A 12 × 12 × 12 mesh of `type` (boxes or hexahedra), magnetised with a direction that varies
/// from element to element; the top layer (group 2) is the target, every element a source:
/// the structured mesh whose shared corners carry the source field.
ComModul gridScene(int type)
{
    constexpr int n = 12;
    FieldModelBuilder b;
    addForceMaterials(b);
    addBlock(b, {0, 0, 0}, {0.1, 0.1, 0.1}, n, n, n, 1, kIronMaterial, type);
    ComModul m = b.build();
    for (int e = 1; e <= m.elements.elementCount; ++e) {
        magnetise(m, e, {0.1 * std::sin(e), 0.1 * std::cos(e), 1.0 + 0.01 * e / n});
        if (e > n * n * (n - 1))
            m.elements.element[e].group = 2;
    }
    ForceSetting& s = m.analysis.magnetic;
    s.mode = 1;
    s.targetIds = {2};
    m.analysis.surfaceDivisionCount = 4;
    m.sourceMask.assign(m.elements.elementCount + 1, 1);
    return m;
}

/// The force stage on the grid against the element rule it replaces (every target point
/// summed element by element), one thread and all.
void BM_GridForce(benchmark::State& state, int type, bool elementRule)
{
    ComModul m = gridScene(type);
    const int threads = static_cast<int>(state.range(0));
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    MomentSystem sys;
    RunControl run;
    const std::vector<int> targets = ForceTargets(m, m.analysis.magnetic);
    std::vector<Vec3> out;
    for (auto _ : state) {
        if (elementRule)
            RunInBatches(m, run, targets,
                         [&](int e, FieldProbe& probe) { return ElementMagneticForce(m, 4, e, probe); }, out);
        else
            CalcMagneticForce(m, sys, run);
        benchmark::DoNotOptimize(m.results.magneticForce.data());
        benchmark::DoNotOptimize(out.data());
    }
    omp_set_num_threads(saved);
    state.counters["threads"] = threads;
}

void gridThreads(benchmark::internal::Benchmark* b)
{
    for (int threads : {1, omp_get_num_procs()})
        b->Arg(threads);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_GridForce, boxesCornerSums, 4, false)->Apply(gridThreads);
BENCHMARK_CAPTURE(BM_GridForce, boxesElementRule, 4, true)->Apply(gridThreads);
BENCHMARK_CAPTURE(BM_GridForce, hexahedraCornerSums, 1, false)->Apply(gridThreads);
BENCHMARK_CAPTURE(BM_GridForce, hexahedraElementRule, 1, true)->Apply(gridThreads);

/// The electromagnetic force of the coil (one field evaluation per element) for comparison.
void BM_EmForce(benchmark::State& state)
{
    ComModul m = scene(4);
    ForceSetting& s = m.analysis.em;
    s.mode = 1;
    for (int g = 1; g <= 16; ++g)
        s.targetIds.push_back(g);
    MomentSystem sys;
    RunControl run;
    for (auto _ : state) {
        CalcEmForce(m, sys, run);
        benchmark::DoNotOptimize(m.results.emForce.data());
    }
}
BENCHMARK(BM_EmForce)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kv::solver

BENCHMARK_MAIN();
