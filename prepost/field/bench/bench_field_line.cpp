// The field along a line as the condition dialog's Ok computes it: 10,000 points on a
// 2,000-element solved model (a 20 × 10 × 10 mesh of magnetised hexahedra with a current
// coil of 100 boxes beside it), packed from the store and evaluated through libHestor40.so.
//   BM_FieldAlongLine/<threads>: 1 = one library call on one core; 0 = one call per core
//   running side by side (each over its own slice of the points).
// Reported: points per second (items_per_second).
#include "testsupport/ModelBuilder.h"
#include "prepost/field/FieldAlongLine.h"
#include "prepost/field/FieldLibrary.h"
#include "prepost/model/MaterialList.h"
#include "prepost/model/ModelFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

namespace {

using namespace kv::prepost;

ModelStore& solvedStore()
{
    static ModelStore store = [] {
        kv::solver::testing::ModelBuilder b;
        b.material(1, "IRON-1000").material(2, "COPPER");
        b.boxMesh({0, 0, 0}, {0.2, 0.1, 0.1}, 20, 10, 10, 1, 1, 1);   // 2,000 magnetic elements
        for (int e = 1; e <= 2000; ++e)
            b.moment(e, {1e4 * (e % 7), 2e4, 5e5 + 10.0 * e});
        b.boxMesh({0, 0.15, 0}, {0.2, 0.2, 0.05}, 10, 5, 2, 4, 2, 2);  // 100 current boxes
        b.current(2, {1e6, 0, 0});
        ModelStore s;
        RecordingMessageSink sink;
        const ProgramEnvironment env{KV_BIN_DIR};
        initialiseApplication(s, env);
        loadStartupMaterialList(s, env, sink);
        const ModelFileContext ctx{sink, env, nullptr, [] { return std::string("2026/01/02 03:04:05"); }};
        if (!readModelBytes(s, b.bytes(), ctx))
            std::abort();
        setFieldLibraryFolder(KV_BIN_DIR);
        return s;
    }();
    return store;
}

void BM_FieldAlongLine(benchmark::State& state)
{
    ModelStore& store = solvedStore();
    GraphLineInputs in;
    in.startX = "-0.1", in.startY = "0.05", in.startZ = "0.125";
    in.stopX = "0.3", in.stopY = "0.05", in.stopZ = "0.125";
    in.pointNumb = "9999";
    in.vectZ = "1";
    FieldRequest request;
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const LineGraphResult r = computeFieldAlongLine(store, request, in, {}, threads);
        if (!r.computed)
            state.SkipWithError("the graph was not computed");
        benchmark::DoNotOptimize(store.graph.dataY.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["threads"] = threads == 0 ? std::thread::hardware_concurrency() : threads;
}
BENCHMARK(BM_FieldAlongLine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
