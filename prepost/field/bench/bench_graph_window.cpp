// The graph window's redraw as a resize or the scale dialog runs it: the axes, tick labels and
// curve drawn, the buttons and the seven texts placed, the axis names and units moved clear of
// the tick labels, the plot and the frame lines. Headless host (recording surface), a field
// graph of 61 points in A/m with the sources-only note, the window at its start size.
//   BM_GraphWindowRedraw: one redraw.
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FrmGraph.h"

#include "platform/ui/HeadlessHost.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kv;
using namespace kv::prepost;

void BM_GraphWindowRedraw(benchmark::State& state)
{
    ui::HeadlessHost host;
    ui::HostScope scope(host);
    ModelStore store;
    GraphSettings& g = store.graph;
    g.dataCount = 61;
    g.dataX.assign(62, 0);
    g.dataY.assign(62, 0);
    for (int i = 1; i <= 61; ++i) {
        g.dataX[static_cast<std::size_t>(i)] = 0.1 * (i - 1) / 60;
        g.dataY[static_cast<std::size_t>(i)] = 33000.0 / (1 + (i - 1) * (i - 1) / 100.0);
    }
    g.axisMode = 3;
    g.component = 3;
    g.xMin = -0.01, g.xMax = 0.11, g.xStep = g.xLabelStep = 0.02, g.xExponent = 3;
    g.yMin = 0, g.yMax = 50000, g.yStep = g.yLabelStep = 10000, g.yExponent = -3;
    GraphShowRequest request;
    request.xLabel = "Z";
    request.yLabel = "Hz";
    request.caption = "/tmp/model.kdf";
    request.inputs.fieldH = true;
    request.note = kSourcesOnlyNote;
    FrmGraph w(store, request);
    w.load();
    for (auto _ : state)
        w.redraw();
    w.unload();
}
BENCHMARK(BM_GraphWindowRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
