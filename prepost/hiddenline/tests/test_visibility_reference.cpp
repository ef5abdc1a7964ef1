// The hidden-line pictures (methods 2 and 3 on the mesh list, 5 and 6 on the boundary list)
// and the paint order of the filled picture against a brute-force reference that builds its
// own faces, edges and projection: every edge of the picture sampled, every sample tested
// against every outer face, and a grid of window points checked for the face painted on top.
// Small models and fixed seeds keep this fast; bench/hiddenline_sweep runs the same checks
// over many more piles and views.
#include "ColoursAsDrawn.h"
#include "PaintFromScratch.h"
#include "PictureModels.h"
#include "VisibilityReference.h"
#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelFile.h"
#include "testsupport/ExampleModel.h"
#include "testsupport/TempFolder.h"

using namespace kv::prepost;
using namespace kv::prepost::test;

namespace {

/// Builds the pictures' data for one set from scratch and checks it.
VisibilityCheck checkSet(ModelStore& s, CacheSet set)
{
    const ViewTransform v = viewTransformOf(s);
    s.drawing.hiddenLineTolerance = hiddenLineToleranceFor(s.view.zoom);
    s.caches = DrawCacheFlags{};
    ensureStages(s, v, set, Stage::HiddenPieces);
    return checkVisibility(s, set == CacheSet::Mesh ? PictureEdges::Mesh : PictureEdges::Boundary);
}

void setView(ModelStore& s, const std::array<double, 3>& a) { kv::prepost::test::setView(s, a[0], a[1], a[2]); }

/// Views in whole steps of 15 degrees, spread by a seed.
std::array<double, 3> stepView(std::uint32_t seed)
{
    return {15.0 * (seed % 24), 15.0 * (seed / 24 % 24), 15.0 * (seed / 576 % 24 + seed % 5)};
}

/// Front, top and side: along z, y and x.
constexpr std::array<std::array<double, 3>, 3> axisViews{{{0, 0, 0}, {90, 0, 0}, {0, 90, 0}}};

/// The shipped example as the program reads it, with the start-up palettes.
void readExample(ModelStore& s)
{
    kv::solver::testing::TempFolder dir;
    const auto path = dir / "electromagnet.kdf";
    kv::solver::testing::exampleElectromagnet().write(path);
    RecordingMessageSink sink;
    ASSERT_TRUE(readModelFile(s, path, {sink, ProgramEnvironment{}}));
    usePalettes(s);
}

/// The view angles given, the model some 8000 twips (530 pixels) across, as a user fits it.
void setFittedView(ModelStore& s, const std::array<double, 3>& a)
{
    kv::prepost::test::setView(s, a[0], a[1], a[2]);
    const ViewTransform v = viewTransformOf(s);
    double u0 = HUGE_VAL, u1 = -HUGE_VAL, v0 = HUGE_VAL, v1 = -HUGE_VAL;
    for (std::size_t k = 1; k < s.nodes.x.size(); ++k) {
        const ViewPoint p = v.project(s.nodes.x[k], s.nodes.y[k], s.nodes.z[k]);
        u0 = std::min(u0, p.u), u1 = std::max(u1, p.u), v0 = std::min(v0, p.v), v1 = std::max(v1, p.v);
    }
    s.view.zoom = 8000 / std::max(u1 - u0, v1 - v0);
    s.view.offsetX = 1000 - s.view.zoom * u0;
    s.view.offsetY = 1000 + s.view.zoom * v1;
}

/// Draws the store's view in one hidden-line method and checks the pieces and the lines drawn.
void expectLinesTruthful(ModelStore& s, int method)
{
    SCOPED_TRACE("method " + std::to_string(method));
    const LinesAsDrawn c = checkLinesAsDrawn(s, method);
    EXPECT_EQ(c.visibility.faults(), 0) << c.visibility.summary();
    EXPECT_EQ(c.colours.wrongColour, 0) << c.colours.summary();
    EXPECT_GT(c.colours.points, 0) << c.colours.summary();
}

/// Paints the store's view in the filled picture and checks the colours on top.
void expectPaintedTruthful(ModelStore& s)
{
    SCOPED_TRACE("method 7");
    const ColourCheck c = checkPaintedAsDrawn(s);
    EXPECT_EQ(c.wrongColour, 0) << c.summary();
    EXPECT_GT(c.points, 100) << c.summary();
}

void expectTruthful(ModelStore& s)
{
    for (CacheSet set : {CacheSet::Mesh, CacheSet::Boundary}) {
        SCOPED_TRACE(set == CacheSet::Mesh ? "mesh list (methods 2, 3)" : "boundary list (methods 5, 6)");
        const VisibilityCheck c = checkSet(s, set);
        EXPECT_EQ(c.faults(), 0) << c.summary();
        EXPECT_GT(c.visibleSamples, 0) << c.summary();
    }
    {
        SCOPED_TRACE("paint order (method 7)");
        const PaintCheck p = checkPaintFromScratch(s);
        EXPECT_EQ(p.wrongFace, 0) << p.summary();
        EXPECT_GT(p.points, 0) << p.summary();
    }
    for (int method : {3, 6})
        expectLinesTruthful(s, method);
    expectPaintedTruthful(s);
}

} // namespace

// Shapes with a known trap each, at views that spring it.
TEST(VisibilityReference, namedShapesAreDrawnTruthfully)
{
    struct Case {
        const char* name;
        void (*build)(Lattice&);
        double ax, ay, az;
    };
    const Case cases[] = {
        {"L, oblique", lShape, 30, -35, 20},
        {"L, from behind", lShape, -30, 35, 20},
        {"L, from below", lShape, 150, 30, 0},
        {"step, from below", stepOfThree, 150, 30, 0},
        {"step, oblique", stepOfThree, 30, -35, 20},
        {"U, into the notch", concaveU, 40, -20, 15},
        {"U, from below", concaveU, 160, 25, 10},
        {"ring of 8", [](Lattice& l) { ring(l, 8); }, 35, -25, 10},
        {"ring of 24, low", [](Lattice& l) { ring(l, 24); }, 75, 10, 5},
        {"ring of 24, from below", [](Lattice& l) { ring(l, 24); }, 140, 20, 0},
        // The outer wall turns away at the sides: only the silhouette closes the outline.
        {"ring of 24, oblique", [](Lattice& l) { ring(l, 24); }, 35, -25, 10},
        // Facets meeting at exactly the feature angle.
        {"ring of 12", [](Lattice& l) { ring(l, 12); }, 35, -25, 10},
        {"ring of 12, from the side", [](Lattice& l) { ring(l, 12); }, 90, 0, 0},
        // The plane of the raised face's first three corners passes over its fourth.
        {"two cubes, one corner raised, oblique", twoCubesOneCornerRaised, 30, -35, 20},
        {"two cubes, one corner raised, from above", twoCubesOneCornerRaised, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelStore s;
        Lattice lat{s};
        c.build(lat);
        kv::prepost::test::setView(s, c.ax, c.ay, c.az);
        expectTruthful(s);
    }
}

TEST(VisibilityReference, randomPilesOfBoxesAndHexahedraAreDrawnTruthfully)
{
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelStore s;
        randomPile(s, seed, {.skewed = seed % 2 == 0});
        expectTruthful(s);
    }
}

TEST(VisibilityReference, randomPilesWithTheirMirrorImagesAreDrawnTruthfully)
{
    for (std::uint32_t seed = 101; seed <= 109; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelStore s;
        randomPile(s, seed, {.nx = 3, .ny = 3, .nz = 2, .skewed = seed % 2 == 0, .planes = 1 + int(seed % 3)});
        ASSERT_GT(s.image.elementCount, 0);
        expectTruthful(s);
    }
}

// Corners moved by up to a fifth of the element's side, or by 0.3 % of it (a model moved
// node by node): faces no longer plane.
TEST(VisibilityReference, warpedHexahedraAreDrawnTruthfully)
{
    for (std::uint32_t seed = 201; seed <= 216; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelStore s;
        const double warp = seed <= 212 ? 0.2 : 0.003;
        randomPile(s, seed,
                   {.nx = 3, .ny = 3, .nz = 3, .skewed = seed % 2 == 0, .planes = int(seed % 4), .warp = warp});
        expectTruthful(s);
    }
}

// Views in whole steps of 15 degrees put edges exactly behind other edges and seams: these
// piles once showed an edge behind the seam of two coplanar faces in the boundary pictures,
// where the seam itself is not drawn.
TEST(VisibilityReference, pilesAtViewsInWholeStepsOf15DegreesAreDrawnTruthfully)
{
    for (std::uint32_t seed : {1329u, 1359u, 1389u, 1479u, 1509u, 1719u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelStore s;
        randomPile(s, seed, {.nx = 4, .ny = 4, .nz = 3, .planes = 2});
        setView(s, stepView(seed));
        expectTruthful(s);
    }
}

// A half, quarter or eighth model seen with its symmetry planes edge-on: the edges on a plane
// lie on two faces seen edge-on, the model's and its image's.
TEST(VisibilityReference, mirroredCubesSeenAlongTheirSymmetryPlanesAreDrawnTruthfully)
{
    for (int planes = 1; planes <= 3; ++planes)
        for (int step = 0; step < 24; ++step) {
            // Turned about x alone, the plane x = 0 stays edge-on; the others too at the axes.
            SCOPED_TRACE(std::to_string(planes) + " planes, view (" + std::to_string(15 * step) + ", 0, 0)");
            ModelStore s;
            mirroredCube(s, planes);
            kv::prepost::test::setView(s, 15.0 * step, 0, 0);
            expectTruthful(s);
        }
}

TEST(VisibilityReference, mirroredPilesInTheAxisViewsAndWhole15DegreeViewsAreDrawnTruthfully)
{
    for (std::uint32_t seed = 301; seed <= 306; ++seed) {
        ModelStore s;
        randomPile(s, seed, {.nx = 3, .ny = 3, .nz = 2, .planes = 1 + int(seed % 3)});
        std::vector<std::array<double, 3>> views(axisViews.begin(), axisViews.end());
        views.push_back(stepView(seed * 37));
        for (const auto& view : views) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", view (" + std::to_string(view[0]) + ", " +
                         std::to_string(view[1]) + ", " + std::to_string(view[2]) + ")");
            setView(s, view);
            expectTruthful(s);
        }
    }
}

// Translated copies of one face have collinear projected sides at such views: the nearer
// must still be painted over the farther where they overlap, and its outline over the
// farther's where their sides meet.
TEST(VisibilityReference, translatedCubesAtAWholeNumberViewArePaintedNearestOnTop)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    lat.hex(-2, -2, 2);
    kv::prepost::test::setView(s, -45, 30, 0);
    const PaintCheck p = checkPaintFromScratch(s);
    EXPECT_EQ(p.wrongFace, 0) << p.summary();
    EXPECT_GT(p.points, 100) << p.summary();
    setFittedView(s, {-45, 30, 0});
    expectPaintedTruthful(s);
}

// The shipped example in the views users pick first and two obliques that turn about the
// view axis: faces seen edge-on (the core's sides behind the coil), edges seen end-on (the
// core's corners under the armature) and edges behind edges (the coil's back bar behind its
// front bar) in every picture.
TEST(VisibilityReference, theExampleInTheAxisViewsAndTwoObliquesShowsOnlyWhatIsNearest)
{
    ModelStore s;
    readExample(s);
    const std::array<std::array<double, 3>, 5> views{
        {{-90, 0, 0}, {-90, -90, 0}, {0, 0, 0}, {-75, 0, -30}, {-45, 0, -45}}};
    for (const auto& view : views) {
        SCOPED_TRACE("view (" + std::to_string(view[0]) + ", " + std::to_string(view[1]) + ", " +
                     std::to_string(view[2]) + ")");
        setFittedView(s, view);
        for (int method : {2, 3, 5, 6})
            expectLinesTruthful(s, method);
        expectPaintedTruthful(s);
    }
}
