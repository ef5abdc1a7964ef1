// Speed of the 3-D view on the Qt raster surface: the wire frame of a 20 × 20 × 20 block
// (8,000 hexahedra) and of a 50 × 50 × 20 block (50,000), the extent, and picking one node by
// click and a rectangle of nodes. Single-threaded; build with `cmake --build build --target
// benchmarks`, run build/bench/prepost_view_bench.
#include "prepost/view/MeshWireframe.h"
#include "prepost/view/ModelExtent.h"
#include "prepost/view/Picking.h"

#include "../tests/BlockModel.h"

#include "platform/qt/QtSurfaces.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <map>

using namespace kv;
using namespace kv::prepost;

namespace {

constexpr int kWidthPx = 1200, kHeightPx = 900;

ModelStore& block(int nx, int ny, int nz)
{
    static std::map<std::array<int, 3>, ModelStore> cache;
    auto [it, fresh] = cache.try_emplace({nx, ny, nz});
    if (fresh) {
        it->second = test::freshStore();
        test::buildBlock(it->second, nx, ny, nz, 0.01, 10);
        test::fitView(it->second, 30, 30, 0, kWidthPx * 15.0, kHeightPx * 15.0);
    }
    return it->second;
}

void args(benchmark::internal::Benchmark* b)
{
    b->Args({20, 20, 20})->Args({50, 50, 20})->Unit(benchmark::kMillisecond);
}

/// Times the wire frame of `s` on a cleared raster surface; a picture that reports a failure
/// ends the benchmark with an error.
void timeWireframe(benchmark::State& state, const ModelStore& s)
{
    qt::RasterSurface surface(kWidthPx, kHeightPx);
    RecordingMessageSink messages;
    const Canvas canvas{surface, DrawTarget::Window, messages};
    for (auto _ : state) {
        surface.cls();
        drawMeshWireframe(s, canvas);
    }
    if (!messages.messages.empty())
        state.SkipWithError("the picture reported a failure");
}

void BM_DrawMeshWireframe(benchmark::State& state)
{
    ModelStore& s = block(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    timeWireframe(state, s);
    state.counters["elements"] = s.elements.count;
}
BENCHMARK(BM_DrawMeshWireframe)->Apply(args);

// What each layer of the standard picture costs: range(3) 0 lines only, 1 lines and node
// points, 2 lines and centre dots; range(4) the DrawMethod (0 standard, 1 shrunk).
void BM_DrawMeshWireframeLayers(benchmark::State& state)
{
    ModelStore s = block(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    s.draw.showNodes = state.range(3) == 1;
    s.draw.showCentres = state.range(3) == 2;
    s.draw.drawMethod = static_cast<std::int16_t>(state.range(4));
    timeWireframe(state, s);
}
BENCHMARK(BM_DrawMeshWireframeLayers)
    ->Args({20, 20, 20, 0, 0})
    ->Args({20, 20, 20, 1, 0})
    ->Args({20, 20, 20, 2, 0})
    ->Args({20, 20, 20, 0, 1})
    ->Args({50, 50, 20, 0, 0})
    ->Unit(benchmark::kMillisecond);

void BM_ComputeModelExtent(benchmark::State& state)
{
    ModelStore& s = block(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        computeModelExtent(s);
        benchmark::DoNotOptimize(s.view.projectedExtent);
    }
}
BENCHMARK(BM_ComputeModelExtent)->Apply(args);

void BM_PickOneNodeByClick(benchmark::State& state)
{
    ModelStore s = block(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    qt::RasterSurface surface(kWidthPx, kHeightPx);
    const std::int32_t target = s.nodes.count / 2;
    const auto k = static_cast<std::size_t>(target);
    const double x = s.view.zoom * projectX(s.view, s.nodes.x[k], s.nodes.y[k], s.nodes.z[k]) + s.view.offsetX;
    const double y = -s.view.zoom * projectY(s.view, s.nodes.x[k], s.nodes.y[k], s.nodes.z[k]) + s.view.offsetY;
    s.selection.pickRadiusSquared = 1; // one node, not its neighbours
    std::int32_t picked = 0;
    for (auto _ : state) {
        s.selection.pickedNodeCount = 0;
        picked = pickNodes(s, surface, x, y);
    }
    if (picked != 1)
        state.SkipWithError("the click did not pick exactly one node");
}
BENCHMARK(BM_PickOneNodeByClick)->Apply(args);

void BM_BoxSelectNodes(benchmark::State& state)
{
    ModelStore s = block(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    qt::RasterSurface surface(kWidthPx, kHeightPx);
    // The middle half of the drawing area in each direction.
    s.selection.rubberBand = {kWidthPx * 15.0 * 0.25, kHeightPx * 15.0 * 0.25, kWidthPx * 15.0 * 0.75,
                              kHeightPx * 15.0 * 0.75};
    std::int32_t added = 0;
    for (auto _ : state) {
        s.selection.pickedNodeCount = 0;
        added = boxSelectNodes(s, surface);
    }
    state.counters["nodes_selected"] = added;
}
BENCHMARK(BM_BoxSelectNodes)->Apply(args);

void BM_BoxSelectElementsOverExistingPicks(benchmark::State& state)
{
    // Half the elements picked already: each candidate is looked up among them.
    ModelStore s = block(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    qt::RasterSurface surface(kWidthPx, kHeightPx);
    const std::int32_t half = s.elements.count / 2;
    s.selection.pickedElements.assign(static_cast<std::size_t>(half) + 1, 0);
    for (std::int32_t i = 1; i <= half; ++i)
        s.selection.pickedElements[static_cast<std::size_t>(i)] = 2 * i;
    s.selection.rubberBand = {0, 0, kWidthPx * 15.0, kHeightPx * 15.0};
    for (auto _ : state) {
        s.selection.pickedElementCount = half;
        benchmark::DoNotOptimize(boxSelectElements(s, surface));
    }
}
BENCHMARK(BM_BoxSelectElementsOverExistingPicks)->Apply(args);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
