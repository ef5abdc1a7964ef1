// The filled picture and the colour-coded displays on a recording surface.
#include "HiddenLineFixtures.h"
#include "platform/draw/RecordingSurface.h"
#include "platform/ui/UserInput.h"
#include "prepost/hiddenline/ColourCoded.h"
#include "prepost/hiddenline/FilledDisplay.h"
#include "prepost/hiddenline/HiddenLineDrawServices.h"
#include "prepost/windowapi/FrmInf.h"

#include <cmath>

using namespace kv;
using namespace kv::prepost;
using namespace kv::prepost::test;
using draw::Primitive;

namespace {

struct FilledTest : HostFixture {
    ModelStore s;
    // Members are initialised in declaration order, so s exists before lat and view are built from
    // it; view is taken from s before the constructor body runs usePalettes and obliqueView.
    Lattice lat{s};
    draw::RecordingSurface surface{800, 600};
    ViewTransform view = viewTransformOf(s);
    FilledTest()
    {
        usePalettes(s);
        obliqueView(s);
    }
    // Keeps only the polygon primitives, in the order they were recorded, so back() is the polygon
    // painted last.
    std::vector<Primitive> polygons() const
    {
        std::vector<Primitive> out;
        for (const Primitive& p : surface.primitives())
            if (p.kind == Primitive::Kind::Polygon)
                out.push_back(p);
        return out;
    }
};

// Entries are indexed from 1: when e exceeds count, both arrays grow to e + 1 slots with the new
// slots zeroed. For example, on an empty set, setScalar(set, 1, 0.00075) gives count 1, two slots
// each, value[1] = 0.00075 and present[1] = 1.
void setScalar(ScalarSet& set, std::int32_t e, double v)
{
    if (e > set.count) {
        set.count = e;
        set.value.resize(std::size_t(e) + 1, 0);
        set.present.resize(std::size_t(e) + 1, 0);
    }
    set.value[std::size_t(e)] = v;
    set.present[std::size_t(e)] = 1;
}

} // namespace

TEST_F(FilledTest, facesAreFilledInGroupColoursWithComplementaryOutlinesBackToFront)
{
    lat.hex(0, 0, 0, 10);
    lat.hex(1, 0, 0, 11);
    drawFilledModel(s, surface, view);
    const auto p = polygons();
    // The surface must hold exactly one polygon per paint entry, so no entry was dropped or
    // painted twice.
    ASSERT_EQ(p.size(), s.drawing.paint.entries.size());
    EXPECT_EQ(p.size(), 5u); // +y, +z of both cubes and the +x of the second
    for (const Primitive& q : p) {
        EXPECT_TRUE(q.fill.filled);
        EXPECT_TRUE(q.fill.color == draw::Color(s.colours.groupPalette[10]) ||
                    q.fill.color == draw::Color(s.colours.groupPalette[1]));
        // Each outline pen is white minus its fill colour, so outlines contrast with any group
        // colour.
        EXPECT_EQ(q.pen.color, draw::white - q.fill.color);
    }
    EXPECT_EQ(surface.fillStyle, draw::FillStyle::Transparent);
    EXPECT_EQ(s.caches.paintOrderValid, 1);
    EXPECT_EQ(s.caches.edgeClassesValid, 1);
    EXPECT_DOUBLE_EQ(s.drawing.hiddenLineTolerance, 0.01 / 1000.0);
    // Rank 1 is painted last.
    const PaintEntry& front = s.drawing.paint.entries[std::size_t(s.drawing.paint.order[0])];
    EXPECT_EQ(p.back().fill.color, draw::Color(front.fill));
}

TEST_F(FilledTest, secondFilledPictureKeepsTheOrderAndOnlyRebuildsTheColours)
{
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 0);
    drawFilledModel(s, surface, view);
    // Replacing the computed order checks that the second picture paints in the stored order
    // instead of sorting again.
    std::vector<std::int32_t> reversed(s.drawing.paint.order.rbegin(), s.drawing.paint.order.rend());
    s.drawing.paint.order = reversed; // not sorted again: painted in this order
    // Changing element 1's group must show up as palette entry 4 even though the order is kept.
    s.elements.group[1] = 4;
    // Drops the first picture's primitives so that polygons() sees only the second drawing.
    surface.forget();
    drawFilledModel(s, surface, view);
    EXPECT_EQ(s.drawing.paint.order, reversed);
    const PaintEntry& last = s.drawing.paint.entries[std::size_t(reversed[0])];
    EXPECT_EQ(polygons().back().fill.color, draw::Color(last.fill));
    bool sawNewColour = false;
    for (const Primitive& q : polygons())
        sawNewColour |= q.fill.color == draw::Color(s.colours.groupPalette[4]);
    EXPECT_TRUE(sawNewColour);
}

TEST_F(FilledTest, pagePointsFollowThePageMapping)
{
    lat.hex(0, 0, 0);
    draw::RecordingSurface page(4000, 4000, 2.4); // 600 dpi
    page.setLinearMapping(0.5, 100, 200);
    drawFilledModel(s, page, view, DrawTarget::Page);
    const auto& p = page.primitives();
    // order.back() is painted first, so its first node must become the first point of the first
    // recorded polygon.
    const PaintEntry& e = s.drawing.paint.entries[std::size_t(s.drawing.paint.order.back())];
    const ViewPoint q = view.project(s.nodes.x[std::size_t(e.nodes[0])], s.nodes.y[std::size_t(e.nodes[0])],
                                     s.nodes.z[std::size_t(e.nodes[0])]);
    const draw::PointF w = view.toWindow(q.u, q.v);
    const Primitive* first = nullptr;
    for (const Primitive& x : p)
        if (x.kind == Primitive::Kind::Polygon && !first)
            first = &x;
    ASSERT_NE(first, nullptr);
    // The expected point goes model, view projection, window, then page device coordinates,
    // rounded to the nearest integer.
    EXPECT_EQ(first->points[0].x, std::nearbyint(page.toDeviceX(w.x)));
    EXPECT_EQ(first->points[0].y, std::nearbyint(page.toDeviceY(w.y)));
}

TEST_F(FilledTest, emptyModelPaintsNothing)
{
    drawFilledModel(s, surface, view);
    EXPECT_TRUE(polygons().empty());
    EXPECT_TRUE(s.drawing.paint.order.empty());
}

TEST(ContourLevel, thresholdsCountUpToSixteen)
{
    struct Case {
        const char* name;
        double v, start, step;
        int level;
    };
    // For example, 0.00075 with start 0.0005 and step 0.0001 passes the thresholds 0.0005, 0.0006
    // and 0.0007, giving level 3. Levels stop at 16, NaN gives 0, and with a zero step any value
    // at or above the start gives 16.
    const Case cases[] = {{"below the start", 0.0004, 0.0005, 0.0001, 0},
                          {"at the start", 0.0005, 0.0005, 0.0001, 1},
                          {"between", 0.00075, 0.0005, 0.0001, 3},
                          {"far above", 1.0, 0.0005, 0.0001, 16},
                          {"not a number", std::nan(""), 0.0005, 0.0001, 0},
                          {"zero step at the start", 5, 5, 0, 16},
                          {"zero step below", 4, 5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contourLevel(c.v, c.start, c.step), c.level);
    }
}

TEST_F(FilledTest, permeabilityFillColoursByValueAndBlackWithoutOne)
{
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 0);
    s.colours.contour = contourColourScale();
    // Only element 1 gets a value. Element 2 has none, so its three faces are painted black with a
    // white pen.
    setScalar(s.results.permeability, 1, 0.00075); // level 3
    paintPermeability(s, surface, view);
    int level3 = 0, black = 0;
    for (const Primitive& q : polygons()) {
        level3 += q.fill.color == draw::Color(s.colours.contour[3]);
        black += q.fill.color == 0;
        if (q.fill.color == 0) {
            EXPECT_EQ(q.pen.color, draw::white);
        }
    }
    EXPECT_EQ(level3, 2); // +y and +z of the first cube
    EXPECT_EQ(black, 3);
    // The moment fill right after sorts nothing again.
    const auto order = s.drawing.paint.order;
    s.drawing.paint.order.assign(order.rbegin(), order.rend());
    paintMomentMagnitude(s, surface, view);
    EXPECT_EQ(s.drawing.paint.order, std::vector<std::int32_t>(order.rbegin(), order.rend()));
}

TEST_F(FilledTest, outlinesMarkLiveShownElementsWithValuesAndImagesByTheirOwnValues)
{
    lat.hex(0, 0, 0);
    lat.hex(2, 0, 0);
    lat.hex(4, 0, 0);
    s.colours.contour = contourColourScale();
    s.scales.momentContourStart = 100000;
    s.scales.momentContourStep = 50000;
    auto& m = s.results.moment;
    m.count = 3;
    m.x.assign(4, 0);
    m.y.assign(4, 0);
    m.z.assign(4, 0);
    m.present = {0, 1, 1, 0};
    // |M| = 50000 lies below the start of 100000, so element 1 gets level 0. For element 2, 200000
    // passes 100000, 150000 and 200000, giving level 3. Element 3 has no moment, so it gets no
    // mark.
    m.x[1] = 30000, m.y[1] = 40000;        // |M| = 50000: level 0
    m.z[2] = 200000;                       // level 3
    s.elements.displayed[2] = 1;
    s.image.elementCount = 2;
    s.image.elements = s.elements;
    s.image.elements.displayed = {0, 1, 0};
    s.image.results.moment = m;
    // With the whole symmetric model on, image elements are marked too, but only image element 1
    // because only it is displayed.
    s.draw.wholeSymmetricModel = 1;
    std::vector<std::pair<std::int32_t, bool>> marks;
    std::vector<draw::Color> colours;
    const ElementMarkDrawer mark = [&](draw::Surface& sf, std::int32_t e, bool image) {
        marks.push_back({e, image});
        colours.push_back(sf.foreColor);
    };
    drawMomentMagnitudeOutlines(s, surface, mark);
    const std::vector<std::pair<std::int32_t, bool>> expected = {{1, false}, {2, false}, {1, true}};
    EXPECT_EQ(marks, expected); // image element 2 is not displayed
    EXPECT_EQ(colours[0], draw::Color(s.colours.contour[0]));
    EXPECT_EQ(colours[1], draw::Color(s.colours.contour[3]));
    // The surface keeps the fore colour of the last mark drawn, which is image element 1 at level
    // 0.
    EXPECT_EQ(surface.foreColor, draw::Color(s.colours.contour[0]));

    marks.clear();
    // A dead element 2 and no image marks leave only element 1.
    s.elements.live[2] = 0;
    s.draw.wholeSymmetricModel = 0;
    drawMomentMagnitudeOutlines(s, surface, mark);
    EXPECT_EQ(marks, (std::vector<std::pair<std::int32_t, bool>>{{1, false}}));
}

TEST_F(FilledTest, singleElementPainterFillsOnlyFacesTurnedTowardsTheViewer)
{
    // A four-node element of type 3 in group 2, built from the corner at the origin and the three
    // unit points on the axes.
    lat.element(3, {0, lat.node(0, 0, 0), lat.node(1, 0, 0), lat.node(0, 1, 0), lat.node(0, 0, 1), 0, 0, 0, 0}, 2);
    paintElementFaces(s, surface, view, 1);
    EXPECT_EQ(polygons().size(), 1u); // of the four, only the slanted face turns towards the viewer
    EXPECT_EQ(polygons()[0].fill.color, draw::Color(s.colours.groupPalette[2]));
    EXPECT_EQ(surface.fillStyle, draw::FillStyle::Transparent);
    surface.forget();
    // With element type 101, no faces are painted at all.
    s.elements.type[1] = 101;
    paintElementFaces(s, surface, view, 1);
    EXPECT_TRUE(polygons().empty());
}

// The main window's painter of new elements, as the program installs it.
TEST_F(FilledTest, installedServicePaintsANewElementsFacesOnTheWindow)
{
    lat.hex(0, 0, 0, 3);
    DrawServices services;
    RecordingMessageSink sink;
    installHiddenLineDrawServices(services, sink);
    // The installed service works without a view argument. It must paint straight onto the surface
    // and record no deferred calls.
    services.paintElementFaces(s, surface, 1);
    ASSERT_EQ(polygons().size(), 3u); // +x, +y and +z turn towards the oblique view
    for (const Primitive& p : polygons())
        EXPECT_EQ(p.fill.color, draw::Color(s.colours.groupPalette[3]));
    EXPECT_TRUE(services.calls->empty());
}

TEST_F(FilledTest, paintingFailureIsReportedOnceAndLeavesTheFillTransparent)
{
    lat.hex(0, 0, 0);
    drawFilledModel(s, surface, view);
    const std::int32_t kept = s.drawing.paint.order.back();
    // An order index with no entry behind it makes painting fail, which must bring up the FrmInf
    // message.
    s.drawing.paint.order.back() = 99; // no such entry
    std::vector<std::string> seen;
    // The handler records the dialog's captions and presses Return, so the modal message closes
    // and the test goes on. seen ends up with exactly one line, so the failure is reported once.
    host.respondTo<prepost::FrmInf>("frmInf", [&](prepost::FrmInf& f) {
        seen.push_back(f.caption + " " + f.lblInfNo.caption + " " + f.lblInf.caption);
        ui::pressKey(f, ui::key::Return);
    });
    paintPolygonList(s, surface, view);
    EXPECT_EQ(seen, std::vector<std::string>{"描画 UK922 描画に失敗しました。"});
    EXPECT_EQ(surface.fillStyle, draw::FillStyle::Transparent);

    // An entry that is neither a triangle nor a quadrilateral is skipped without a message.
    s.drawing.paint.order.back() = kept;
    // Only one entry is given five vertices, so exactly one polygon goes missing.
    s.drawing.paint.entries[0].vertexCount = 5;
    surface.forget();
    paintPolygonList(s, surface, view);
    EXPECT_EQ(polygons().size(), s.drawing.paint.entries.size() - 1);
}

TEST_F(FilledTest, imageFacesTakeTheirImageElementsGroupColour)
{
    lat.hex(0, 0, 0, 1);
    useModelAsItsImage(s);
    for (std::size_t k = 1; k < s.image.nodes.x.size(); ++k)
        s.image.nodes.x[k] = 3 + s.image.nodes.x[k];
    s.image.elements.group[1] = 5;
    drawFilledModel(s, surface, view);
    int image = 0;
    for (const Primitive& q : polygons())
        image += q.fill.color == draw::Color(s.colours.groupPalette[5]);
    EXPECT_EQ(image, 3);
    // Three faces come from the model and three from its image, and only the image's three take
    // palette entry 5.
    EXPECT_EQ(polygons().size(), 6u);
}
