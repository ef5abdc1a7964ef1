// A manual sweep of the hidden-line pictures, the paint order and the colours as drawn
// (methods 3, 6 and 7) against the brute-force reference (tests/VisibilityReference.h) over
// many random piles, larger than the unit tests afford: plain, mirrored, at views in whole steps of 15 degrees, warped (corners moved by up
// to 0.3 % or a fifth of the element's side), and mirrored in the three axis views.
// For comparison it also runs two other edge classifications on the same piles: "listed",
// where an edge is a front candidate only when its listed owner has a front outer face at it,
// and "any-holder", where any element at the edge may make it one but the piece keeps its
// listed owner. "program" is what the pictures use.
//
//   cmake --build build --target hiddenline_sweep && build/bench/hiddenline_sweep [piles]
#include "../tests/ColoursAsDrawn.h"
#include "../tests/PaintFromScratch.h"
#include "../tests/PictureModels.h"
#include "../tests/VisibilityReference.h"
#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/EdgeClasses.h"
#include "prepost/hiddenline/HiddenLines.h"

#include <cstdio>
#include <cstdlib>

using namespace kv::prepost;
using namespace kv::prepost::test;

namespace {

enum class Rule { Program, Listed, AnyHolder };

// Rewrites the program's classes under another rule. Both lists keep the edge list's order
// within the own and the image part, so walking them together pairs each classified entry
// with its edge; the boundary classes end each part with the seams that lie on the outline,
// which every rule keeps.
void reclassify(ModelStore& s, const ViewTransform& view, Rule rule)
{
    if (rule == Rule::Program)
        return;
    const EdgeList& edges = s.drawing.edges;
    const EdgeClassList& programFront = s.drawing.classes.front;
    EdgeClasses out;
    out.builtFor = s.drawing.classes.builtFor;
    for (const bool image : {false, true}) {
        const std::int32_t first = image ? edges.ownCount : 0, count = image ? edges.imageCount : edges.ownCount;
        const std::size_t frontEnd = std::size_t(programFront.ownCount) + (image ? programFront.imageCount : 0);
        std::size_t nextFront = image ? std::size_t(programFront.ownCount) : 0;
        std::int32_t& frontCount = image ? out.front.imageCount : out.front.ownCount;
        std::int32_t& backCount = image ? out.back.imageCount : out.back.ownCount;
        for (std::int32_t i = first; i < first + count; ++i) {
            const EdgeEntry& e = edges.entries[std::size_t(i)];
            bool isFront = false;
            const bool programSaysFront = nextFront < frontEnd && programFront.entries[nextFront].node1 == e.node1 &&
                                          programFront.entries[nextFront].node2 == e.node2;
            if (programSaysFront)
                ++nextFront;
            if (rule == Rule::Listed) {
                const std::int32_t element = image ? -e.owner : e.owner;
                const PolygonSet& p = image ? s.drawing.polygons.image : s.drawing.polygons.own;
                const ElementTable& table = image ? s.image.elements : s.elements;
                const int type = table.type[std::size_t(element)];
                isFront = isBackEdge(p, element, type, e.localEdge, view) == 0;
            } else {
                isFront = programSaysFront;
            }
            (isFront ? out.front : out.back).entries.push_back({e.node1, e.node2, e.owner, e.colour});
            ++(isFront ? frontCount : backCount);
        }
        for (; nextFront < frontEnd; ++nextFront, ++frontCount) // the seams on the outline
            out.front.entries.push_back(programFront.entries[nextFront]);
    }
    s.drawing.classes = std::move(out);
}

struct Tally {
    long samples = 0, hiddenDrawn = 0, visibleMissed = 0, faults = 0;
    int badPictures = 0;
    long paintPoints = 0, wrongFaces = 0;
    int badPaintings = 0;
    long colourPoints = 0, wrongColours = 0;
    int badColourings = 0;
};

void run(ModelStore& s, CacheSet set, Rule rule, Tally& t, std::uint32_t seed)
{
    const ViewTransform v = viewTransformOf(s);
    s.drawing.hiddenLineTolerance = hiddenLineToleranceFor(s.view.zoom);
    s.caches = DrawCacheFlags{};
    ensureStages(s, v, set, Stage::EdgeClasses);
    reclassify(s, v, rule);
    computeHiddenLines(s, v);
    const VisibilityCheck c = checkVisibility(s, set == CacheSet::Mesh ? PictureEdges::Mesh : PictureEdges::Boundary);
    t.samples += c.visibleSamples + c.hiddenSamples;
    t.hiddenDrawn += c.hiddenDrawn;
    t.visibleMissed += c.visibleMissed;
    t.faults += c.faults();
    t.badPictures += c.faults() > 0;
    if (c.faults() > 0 && rule == Rule::Program)
        std::printf("seed %u, view (%g, %g, %g), %s list: %s\n", seed, s.view.angleX, s.view.angleY, s.view.angleZ,
                    set == CacheSet::Mesh ? "mesh" : "boundary", c.summary().c_str());
}

void runPaint(ModelStore& s, Tally& t, std::uint32_t seed)
{
    const PaintCheck c = checkPaintFromScratch(s);
    t.paintPoints += c.points;
    t.wrongFaces += c.wrongFace;
    t.badPaintings += c.wrongFace > 0;
    if (c.wrongFace > 0)
        std::printf("seed %u, view (%g, %g, %g), paint order: %s\n", seed, s.view.angleX, s.view.angleY,
                    s.view.angleZ, c.summary().c_str());
}

// The colours as drawn in methods 3, 6 and 7.
void runColours(ModelStore& s, Tally& t, std::uint32_t seed)
{
    const auto tally = [&](const ColourCheck& c, const char* what) {
        t.colourPoints += c.points;
        t.wrongColours += c.wrongColour;
        t.badColourings += c.wrongColour > 0;
        if (c.wrongColour > 0)
            std::printf("seed %u, view (%g, %g, %g), colours of %s: %s\n", seed, s.view.angleX, s.view.angleY,
                        s.view.angleZ, what, c.summary().c_str());
    };
    tally(checkLinesAsDrawn(s, 3).colours, "method 3");
    tally(checkLinesAsDrawn(s, 6).colours, "method 6");
    tally(checkPaintedAsDrawn(s), "method 7");
}

} // namespace

int main(int argc, char** argv)
{
    const int piles = argc > 1 ? std::atoi(argv[1]) : 200;
    const char* names[] = {"program", "listed", "any-holder"};
    const double axisViews[3][3] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}};
    for (int r = 0; r < 3; ++r) {
        Tally plain, mirrored, stepped, warped, axes;
        int axisPictures = 0;
        for (int k = 0; k < piles; ++k) {
            const auto seed = std::uint32_t(1000 + k);
            // Views in whole steps of 15 degrees: faces edge-on, edges end-on or behind one
            // another on one line.
            const auto stepView = [seed, k](ModelStore& m) {
                setView(m, 15.0 * (seed % 24), 15.0 * (seed / 24 % 24), 15.0 * (seed / 576 % 24 + k % 5));
            };
            ModelStore a, b, c, d;
            randomPile(a, seed, {.nx = 5, .ny = 5, .nz = 4, .skewed = k % 2 == 1});
            randomPile(b, seed, {.nx = 3, .ny = 3, .nz = 3, .skewed = k % 2 == 1, .planes = 1 + k % 3});
            randomPile(c, seed, {.nx = 4, .ny = 4, .nz = 3, .planes = k % 4});
            stepView(c);
            // Corners moved by up to 0.3 % of the side (a model moved node by node), or a fifth.
            const double warp = k % 4 < 2 ? 0.003 : 0.2;
            randomPile(d, seed, {.nx = 4, .ny = 4, .nz = 3, .skewed = k % 2 == 1, .planes = k % 4, .warp = warp});
            if (k % 3 == 0)
                stepView(d);
            for (CacheSet set : {CacheSet::Mesh, CacheSet::Boundary}) {
                run(a, set, Rule(r), plain, seed);
                run(b, set, Rule(r), mirrored, seed);
                run(c, set, Rule(r), stepped, seed);
                run(d, set, Rule(r), warped, seed);
            }
            if (r == 0) {
                runPaint(a, plain, seed);
                runPaint(b, mirrored, seed);
                runPaint(c, stepped, seed);
                runPaint(d, warped, seed);
                runColours(a, plain, seed);
                runColours(b, mirrored, seed);
                runColours(c, stepped, seed);
                runColours(d, warped, seed);
            }
            // A mirrored pile in the three axis views.
            ModelStore e;
            randomPile(e, seed, {.nx = 3, .ny = 3, .nz = 2, .planes = 1 + k % 3, .warp = k % 2 == 1 ? 0.2 : 0.0});
            for (const auto& view : axisViews) {
                setView(e, view[0], view[1], view[2]);
                for (CacheSet set : {CacheSet::Mesh, CacheSet::Boundary})
                    run(e, set, Rule(r), axes, seed);
                if (r == 0) {
                    runPaint(e, axes, seed);
                    runColours(e, axes, seed);
                }
                axisPictures += 2;
            }
        }
        const std::tuple<const char*, Tally, int> tallies[] = {{"piles", plain, 2 * piles},
                                                               {"piles with images", mirrored, 2 * piles},
                                                               {"15-degree views", stepped, 2 * piles},
                                                               {"warped piles", warped, 2 * piles},
                                                               {"axis views", axes, axisPictures}};
        for (const auto& [what, t, pictures] : tallies) {
            std::printf("%-10s %-18s %9ld samples: %6ld hidden drawn, %6ld visible missed, %6ld faults in all, "
                        "%4d of %d pictures wrong\n",
                        names[r], what, t.samples, t.hiddenDrawn, t.visibleMissed, t.faults, t.badPictures, pictures);
            if (r == 0) {
                std::printf("%-10s %-18s %9ld window points: %6ld with a farther face on top, %4d of %d paintings "
                            "wrong\n",
                            names[r], what, t.paintPoints, t.wrongFaces, t.badPaintings, pictures / 2);
                std::printf("%-10s %-18s %9ld points as drawn: %6ld in a colour nothing there may show, %4d of %d "
                            "pictures wrong\n",
                            names[r], what, t.colourPoints, t.wrongColours, t.badColourings, 3 * pictures / 2);
            }
        }
    }
    return 0;
}
