// Time of each step of the hidden-line and filled pictures on blocks of hexahedra: a cube of
// n × n × n (n = 10, 14, 20) and plates of n × n × 1 (n = 50, 100), seen obliquely. Every
// step is timed alone, with the steps before it built once outside the timed loop. Growth
// from one size to the next shows whether a step is linear in the element count (×8 from
// 10³ to 20³, ×4 from 50² to 100²). Single-threaded code: no thread counts to fix.
#include "platform/draw/RecordingSurface.h"
#include "prepost/hiddenline/bench/BlockModel.h"
#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/EdgeClasses.h"
#include "prepost/hiddenline/EdgeList.h"
#include "prepost/hiddenline/FilledDisplay.h"
#include "prepost/hiddenline/HiddenLines.h"
#include "prepost/hiddenline/PaintOrder.h"
#include "prepost/hiddenline/Pictures.h"
#include "prepost/hiddenline/PolygonList.h"
#include "prepost/hiddenline/ViewTransform.h"
#include "prepost/model/Defaults.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace kv;
using namespace kv::prepost;

namespace {

// nx × ny × nz unit cubes of 1 cm with ten group colours, seen obliquely.
std::unique_ptr<ModelStore> block(int nx, int ny, int nz)
{
    auto s = bench::cellBlock(nx, ny, nz, 1);
    s->colours.groupPalette = {0, rgb(0, 0, 128), rgb(0, 128, 0), rgb(0, 128, 128), rgb(128, 0, 0),
                               rgb(128, 0, 128), rgb(0, 0, 0), rgb(0, 128, 255), rgb(128, 255, 0),
                               rgb(255, 128, 0), rgb(255, 0, 128)};
    s->view.angleX = 30, s->view.angleY = -35, s->view.angleZ = 20;
    computeViewMatrix(s->view);
    s->view.zoom = 6000.0 / (0.01 * std::max(nx, std::max(ny, nz)));
    s->view.offsetX = 3000, s->view.offsetY = 6000;
    return s;
}

enum class Step { EdgeList, PolygonList, EdgeClasses, HiddenLines, DrawHiddenLines, PaintListAndSort, Paint, Filled };

void run(benchmark::State& state, int nx, int ny, int nz, Step step)
{
    auto s = block(nx, ny, nz);
    const ViewTransform view = viewTransformOf(*s);
    draw::RecordingSurface surface(600, 600);
    s->drawing.hiddenLineTolerance = hiddenLineToleranceFor(s->view.zoom);
    // What the step needs, built once.
    if (step != Step::EdgeList && step != Step::PolygonList)
        ensureStages(*s, view, CacheSet::Mesh,
                     step == Step::EdgeClasses ? Stage::PolygonList
                     : step == Step::HiddenLines ? Stage::EdgeClasses
                                                 : Stage::HiddenPieces);
    std::vector<std::int32_t> colours(s->drawing.polygons.own.polygons.size(), rgb(0, 128, 0)), none;
    if (step == Step::Paint) {
        buildPaintList(*s, view, colours, none);
        sortPaintList(*s, view);
    }
    for (auto _ : state) {
        switch (step) {
        case Step::EdgeList: buildEdgeList(*s); break;
        case Step::PolygonList: buildPolygonList(*s); break;
        case Step::EdgeClasses: classifyEdges(*s, view); break;
        case Step::HiddenLines: computeHiddenLines(*s, view); break;
        case Step::DrawHiddenLines:
            surface.forget();
            s->draw.drawMethod = 3;
            drawMeshHiddenLines(*s, surface, view);
            break;
        case Step::PaintListAndSort:
            buildPaintList(*s, view, colours, none);
            sortPaintList(*s, view);
            break;
        case Step::Paint:
            surface.forget();
            paintPolygonList(*s, surface, view);
            break;
        case Step::Filled:
            // The whole filled picture from nothing: every cache cleared.
            s->caches = DrawCacheFlags{};
            surface.forget();
            drawFilledModel(*s, surface, view);
            break;
        }
        benchmark::ClobberMemory();
    }
    state.counters["elements"] = double(nx) * ny * nz;
    state.counters["polygons"] = double(s->drawing.polygons.own.polygons.size());
    state.counters["visible"] = double(s->drawing.pieces.visible.size());
    state.counters["hidden"] = double(s->drawing.pieces.hidden.size());
    state.counters["painted"] = double(s->drawing.paint.entries.size());
}

const struct {
    const char* name;
    Step step;
} steps[] = {{"edgeList", Step::EdgeList},
             {"polygonList", Step::PolygonList},
             {"edgeClasses", Step::EdgeClasses},
             {"hiddenLines", Step::HiddenLines},
             {"drawHiddenLines", Step::DrawHiddenLines},
             {"paintListAndSort", Step::PaintListAndSort},
             {"paint", Step::Paint},
             {"filledFromScratch", Step::Filled}};

const struct {
    const char* name;
    int nx, ny, nz;
} models[] = {{"block10", 10, 10, 10}, {"block14", 14, 14, 14}, {"block20", 20, 20, 20},
              {"plate50", 50, 50, 1},  {"plate100", 100, 100, 1}};

const bool registered = [] {
    for (const auto& m : models)
        for (const auto& st : steps)
            benchmark::RegisterBenchmark((std::string(m.name) + "/" + st.name).c_str(),
                                         [m, st](benchmark::State& state) { run(state, m.nx, m.ny, m.nz, st.step); })
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
