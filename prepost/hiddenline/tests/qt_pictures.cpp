// The hidden-line pictures of two cubes and of an L of three cubes, painted with the Qt
// raster surface and written as PNG files (build/testtmp/hiddenline_png), checked for ink
// where an edge must show and for none where it is hidden.
#include "platform/qt/QtSurfaces.h"
#include "prepost/hiddenline/FilledDisplay.h"
#include "prepost/hiddenline/Pictures.h"
#include "prepost/hiddenline/ViewTransform.h"
#include "prepost/hiddenline/tests/HiddenLineFixtures.h"
#include "prepost/model/Defaults.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <filesystem>

using namespace kv;
using namespace kv::prepost;

namespace {

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "qt_pictures";
    static char* argv[] = {name, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}

struct Model {
    ModelStore s;
    test::Lattice lattice{s};
    /// A unit cube at lattice point (i, j, k), in a group of its own (its element number).
    void cube(int i, int j, int k) { lattice.hex(i, j, k, s.elements.count + 1); }
    Model()
    {
        s.colours.groupPalette = {0, rgb(0, 0, 128), rgb(0, 128, 0), rgb(128, 0, 0), 0, 0, 0, 0, 0, 0, 0};
        // Three faces of every cube (+x, +y, +z) turn towards the viewer.
        s.view.angleX = 30, s.view.angleY = -35, s.view.angleZ = 20;
        computeViewMatrix(s.view);
        s.view.zoom = 2400;
        s.view.offsetX = 4300;
        s.view.offsetY = 6200;
    }
};

struct Edge {
    const char* name;
    std::array<int, 3> a, b;
};

// Whether the surface has ink within `radius` pixels of the window point of model point p.
bool inkNear(const qt::RasterSurface& surface, const ViewTransform& view, double x, double y, double z, int radius)
{
    const ViewPoint q = view.project(x, y, z);
    const draw::PointF w = view.toWindow(q.u, q.v);
    const int px = int(std::lround(surface.toDeviceX(w.x))), py = int(std::lround(surface.toDeviceY(w.y)));
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int cx = px + dx, cy = py + dy;
            if (cx < 0 || cy < 0 || cx >= surface.widthPx() || cy >= surface.heightPx())
                continue;
            if ((surface.image().pixel(cx, cy) & 0xFFFFFF) != 0xFFFFFF)
                return true;
        }
    return false;
}

// Ink anywhere along the middle half of an edge (a dotted line has gaps).
bool inkAlong(const qt::RasterSurface& surface, const ViewTransform& view, const Edge& e)
{
    for (int k = 25; k <= 75; k += 5) {
        const double t = k / 100.0;
        if (inkNear(surface, view, e.a[0] + t * (e.b[0] - e.a[0]), e.a[1] + t * (e.b[1] - e.a[1]),
                    e.a[2] + t * (e.b[2] - e.a[2]), 1))
            return true;
    }
    return false;
}

struct Expectation {
    Edge edge;
    bool shown[4]; ///< in methods 2, 3, 5, 6
};

void render(const char* modelName, Model& m, const std::vector<Expectation>& expectations)
{
    app();
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / "hiddenline_png";
    std::filesystem::create_directories(dir);
    const int methods[4] = {2, 3, 5, 6};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(methods[k]);
        qt::RasterSurface surface(600, 600);
        surface.cls();
        const ViewTransform view = viewTransformOf(m.s);
        m.s.draw.drawMethod = std::int16_t(methods[k]);
        if (methods[k] <= 3)
            drawMeshHiddenLines(m.s, surface, view);
        else
            drawBoundaryHiddenLines(m.s, surface, view);
        const std::string file = (dir / (std::string(modelName) + "_method" + std::to_string(methods[k]) + ".png"))
                                     .string();
        EXPECT_TRUE(surface.image().save(QString::fromStdString(file)));
        for (const Expectation& x : expectations) {
            SCOPED_TRACE(x.edge.name);
            EXPECT_EQ(inkAlong(surface, view, x.edge), x.shown[k]);
        }
    }
}

} // namespace

TEST(HiddenLinePictures, twoCubesShowTheirFrontEdgesAndHideTheBackCorner)
{
    Model m;
    m.cube(0, 0, 0);
    m.cube(1, 0, 0);
    render("two_cubes", m,
           {{{"silhouette top edge", {0, 0, 1}, {1, 0, 1}}, {true, true, true, true}},
            {{"seam on the top face", {1, 0, 1}, {1, 1, 1}}, {true, true, false, false}},
            {{"hidden vertical at the back corner", {0, 0, 0}, {0, 0, 1}}, {false, true, false, true}},
            {{"hidden lower edge", {0, 0, 0}, {0, 1, 0}}, {false, true, false, true}},
            {{"front vertical", {2, 1, 0}, {2, 1, 1}}, {true, true, true, true}}});
}

TEST(HiddenLinePictures, lShapeShowsItsReentrantEdgeAndHidesItsBackEdges)
{
    Model m;
    m.cube(0, 0, 0);
    m.cube(1, 0, 0);
    m.cube(0, 1, 0);
    render("l_shape", m,
           {{{"re-entrant edge", {1, 1, 0}, {1, 1, 1}}, {true, true, true, true}},
            {{"seam on the top face", {1, 0, 1}, {1, 1, 1}}, {true, true, false, false}},
            {{"hidden vertical at the back corner", {0, 0, 0}, {0, 0, 1}}, {false, true, false, true}},
            {{"outer top edge", {0, 2, 1}, {1, 2, 1}}, {true, true, true, true}}});
}

// The filled picture: each visible top face shows its cube's group colour at its centre.
TEST(HiddenLinePictures, filledLShapeShowsEachTopInItsGroupColour)
{
    app();
    Model m;
    m.cube(0, 0, 0);
    m.cube(1, 0, 0);
    m.cube(0, 1, 0);
    qt::RasterSurface surface(600, 600);
    surface.cls();
    const ViewTransform view = viewTransformOf(m.s);
    drawFilledModel(m.s, surface, view);
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / "hiddenline_png";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(surface.image().save(QString::fromStdString((dir / "l_shape_method7.png").string())));
    const double centres[3][2] = {{0.5, 0.5}, {1.5, 0.5}, {0.5, 1.5}};
    for (int e = 0; e < 3; ++e) {
        SCOPED_TRACE(e + 1);
        const ViewPoint q = view.project(centres[e][0], centres[e][1], 1.0);
        const draw::PointF w = view.toWindow(q.u, q.v);
        const QRgb px = surface.image().pixel(int(surface.toDeviceX(w.x)), int(surface.toDeviceY(w.y)));
        EXPECT_EQ(qt::fromQColor(QColor(px)), draw::Color(m.s.colours.groupPalette[std::size_t(e + 1)]));
    }
}

// The printed forms on a PDF page: the dashed hidden lines of methods 3 and 6 and the fill.
TEST(HiddenLinePictures, printedPicturesGoToAPdfPage)
{
    app();
    Model m;
    m.cube(0, 0, 0);
    m.cube(1, 0, 0);
    m.cube(0, 1, 0);
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / "hiddenline_png";
    std::filesystem::create_directories(dir);
    ui::PrintSetup setup;
    setup.outputFile = (dir / "l_shape_printed.pdf").string();
    std::filesystem::remove(setup.outputFile);
    {
        qt::PageSurface page(setup, 300);
        ASSERT_TRUE(page.isOpen());
        page.setLinearMapping(1.0, 0, 0); // window twips onto page twips
        page.drawWidth = 3;
        const ViewTransform view = viewTransformOf(m.s);
        m.s.draw.drawMethod = 3;
        drawMeshHiddenLines(m.s, page, view, DrawTarget::Page);
        page.newPage();
        m.s.draw.drawMethod = 6;
        drawBoundaryHiddenLines(m.s, page, view, DrawTarget::Page);
        page.newPage();
        drawFilledModel(m.s, page, view, DrawTarget::Page);
        EXPECT_TRUE(page.endDoc());
    }
    EXPECT_GT(std::filesystem::file_size(setup.outputFile), 1000u);
}
