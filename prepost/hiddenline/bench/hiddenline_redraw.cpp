// A manual timing tool: redraws one model in one drawing method after each of a number of
// view turns, as the view-angle dialog does (the edge classes, hidden-line pieces and paint
// order rebuilt; the edge and polygon lists kept), on a recording surface. Run it under a
// whole-process timer next to an older build to compare the redraw; it also prints the
// median time of one redraw.
//
//   cmake --build build --target hiddenline_redraw
//   build/bench/hiddenline_redraw example3|boxes64k METHOD REDRAWS
//
// example3: the shipped electromagnet example refined three times (read from a model file
// written into the temporary folder); boxes64k: a block of 40 × 40 × 40 rectangular boxes.
#include "platform/draw/RecordingSurface.h"
#include "platform/ui/HeadlessHost.h"
#include "prepost/hiddenline/bench/BlockModel.h"
#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/FilledDisplay.h"
#include "prepost/hiddenline/Pictures.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/ModelFile.h"
#include "testsupport/ExampleModel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kv;
using namespace kv::prepost;

namespace {

std::unique_ptr<ModelStore> exampleRefinedThreeTimes()
{
    const auto path = std::filesystem::temp_directory_path() /
                      ("hiddenline_redraw_" + std::to_string(::getpid()) + "_electromagnet3.kdf");
    solver::testing::exampleElectromagnet(3).write(path);
    auto s = std::make_unique<ModelStore>();
    RecordingMessageSink sink;
    const bool read = readModelFile(*s, path, {sink, ProgramEnvironment{}, nullptr, {}});
    std::filesystem::remove(path);
    if (!read)
        return nullptr;
    return s;
}

// Zoom and offsets that put the model's projected extent about 6000 twips across.
void fit(ModelStore& s)
{
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
    for (std::size_t k = 1; k < s.nodes.x.size(); ++k) {
        const ViewCoordinates c = toViewCoordinates(s.view, s.nodes.x[k], s.nodes.y[k], s.nodes.z[k]);
        u0 = std::min(u0, c.u), u1 = std::max(u1, c.u), v0 = std::min(v0, c.v), v1 = std::max(v1, c.v);
    }
    s.view.zoom = 6000.0 / std::max(u1 - u0, v1 - v0);
    s.view.offsetX = 500 - s.view.zoom * u0;
    s.view.offsetY = 500 + s.view.zoom * v1;
}

void redraw(ModelStore& s, draw::Surface& surface, int method)
{
    const ViewTransform view = viewTransformOf(s);
    s.draw.drawMethod = static_cast<std::int16_t>(method);
    switch (method) {
    case 2: case 3: drawMeshHiddenLines(s, surface, view); break;
    case 4: drawBoundaryWireframe(s, surface, view); break;
    case 5: case 6: drawBoundaryHiddenLines(s, surface, view); break;
    default: drawFilledModel(s, surface, view); break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: hiddenline_redraw example3|boxes64k METHOD REDRAWS\n", stderr);
        return 2;
    }
    const std::string model = argv[1];
    const int method = std::atoi(argv[2]), redraws = std::atoi(argv[3]);
    if (method < 2 || method > 7 || redraws < 1) {
        std::fputs("hiddenline_redraw: METHOD is 2 to 7, REDRAWS at least 1\n", stderr);
        return 2;
    }
    ui::HeadlessHost host;
    ui::HostScope scope(host);
    std::unique_ptr<ModelStore> s = model == "example3" ? exampleRefinedThreeTimes()
                                    : model == "boxes64k" ? bench::cellBlock(40, 40, 40, 4)
                                                          : nullptr;
    if (!s) {
        std::fprintf(stderr, "hiddenline_redraw: no model %s\n", model.c_str());
        return 2;
    }
    fillPalettes(s->colours);
    s->view.angleX = 30, s->view.angleY = -35, s->view.angleZ = 20;
    computeViewMatrix(s->view);
    fit(*s);
    draw::RecordingSurface surface(1000, 800);
    redraw(*s, surface, method); // the view-independent lists, once
    std::vector<double> ms;
    for (int r = 0; r < redraws; ++r) {
        // A turn of the view, as the view-angle dialog applies it.
        s->view.angleY = -35 + (r % 2 == 0 ? 1 : 0);
        computeViewMatrix(s->view);
        DrawCacheFlags& c = s->caches;
        c.edgeClassesValid = c.hiddenPiecesValid = c.boundaryEdgeClassesValid = c.boundaryHiddenPiecesValid = 0;
        c.paintOrderValid = 0;
        surface.forget();
        const auto start = std::chrono::steady_clock::now();
        redraw(*s, surface, method);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s method %d: %zu primitives, median redraw %.2f ms over %d\n", model.c_str(), method,
                surface.primitives().size(), ms[ms.size() / 2], redraws);
    return 0;
}
