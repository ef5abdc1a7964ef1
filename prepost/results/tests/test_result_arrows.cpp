// The arrow layers against hand-placed elements, and the face charges of a small compound
// model solved by the solver. Hand-placed cases: identity view (x to the right, y up), zoom
// 1000 twips per metre, model origin at window (4000, 3000): an arrow of vector V (m) at P
// has its window centre at (4000 + 1000·Px, 3000 − 1000·Py) and spans (1000·Vx, −1000·Vy).
#include "prepost/results/FaceChargeArrows.h"
#include "prepost/results/ResultArrows.h"

#include "ResultsTestSupport.h"
#include "prepost/view/tests/BlockModel.h"
#include "prepost/model/Defaults.h"
#include "prepost/view/tests/ViewTestSupport.h"
#include "testsupport/ModelBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kv::prepost {
namespace {

using test::Recorder;
using test::setVector;

/// One arrow as drawn: its window centre and its window span (tip − base centre).
struct SeenArrow {
    double cx, cy, vx, vy;
    draw::Color colour;
};

/// Splits the recorded lines into arrows: each glyph is eight lines, the first from corner
/// 1 to 2, the fifth from corner 1 to the tip, the seventh from corner 3 to the tip.
std::vector<SeenArrow> arrowsOf(const Recorder& r)
{
    const auto lines = r.lines();
    EXPECT_EQ(lines.size() % 8, 0u);
    std::vector<SeenArrow> out;
    for (std::size_t i = 0; i + 8 <= lines.size(); i += 8) {
        const draw::PointF q1 = lines[i].points[0], q3 = lines[i + 6].points[0], tip = lines[i + 4].points[1];
        const double bx = (q1.x + q3.x) / 2, by = (q1.y + q3.y) / 2;
        out.push_back({(bx + tip.x) / 2, (by + tip.y) / 2, tip.x - bx, tip.y - by, lines[i].pen.color});
    }
    return out;
}

void expectArrow(const SeenArrow& a, Point3 centre, Point3 vector)
{
    EXPECT_NEAR(a.cx, 4000 + 1000 * centre.x, 1e-3);
    EXPECT_NEAR(a.cy, 3000 - 1000 * centre.y, 1e-3);
    EXPECT_NEAR(a.vx, 1000 * vector.x, 1e-3);
    EXPECT_NEAR(a.vy, -1000 * vector.y, 1e-3);
}

class ResultArrows : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = test::storeAtZoom1000(4000, 3000);
        // A row of four unit cells along x: centres (0.5, 0.5, 0.5), (1.5, ...), ...
        test::buildBlock(s, 4, 1, 1, 1.0, 2);
    }
    Point3 centre(std::int32_t e) const { return s.elements.centre[static_cast<std::size_t>(e)]; }
    ModelStore s;
    Recorder r;
};

TEST_F(ResultArrows, perElementLayersDrawLiveDisplayedPresentEntriesOnly)
{
    struct Case {
        const char* name;
        ArrowQuantity q;
        VectorSet ResultSets::*set;
        double DisplayScales::*factor;
        Colour ColourSettings::*colour;
    };
    const Case cases[] = {
        {"flux", ArrowQuantity::Flux, &ResultSets::flux, &DisplayScales::fluxArrow, &ColourSettings::flux},
        {"force", ArrowQuantity::Force, &ResultSets::totalForce, &DisplayScales::forceArrow, &ColourSettings::force},
        {"em force", ArrowQuantity::EMForce, &ResultSets::emForce, &DisplayScales::emForceArrow, &ColourSettings::emForce},
        {"mm force", ArrowQuantity::MMForce, &ResultSets::mmForce, &DisplayScales::mmForceArrow, &ColourSettings::mmForce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelStore t = s;
        Recorder rec;
        t.scales.*(c.factor) = 0.5;
        t.colours.*(c.colour) = rgb(10, 20, 30);
        VectorSet& v = t.results.*(c.set);
        setVector(v, 1, {1, 0, 0});   // drawn
        setVector(v, 2, {0, 1, 0});   // element hidden by the selective display
        setVector(v, 3, {1, 1, 0});   // element deleted
        setVector(v, 5, {1, 0, 0});   // beyond the element table
        setVector(v, 4, {0, 2, 0});   // drawn
        t.elements.displayed[2] = 0;
        t.elements.live[3] = 0;
        drawArrowLayer(t, rec.window(), c.q);
        const auto arrows = arrowsOf(rec);
        ASSERT_EQ(arrows.size(), 2u);
        expectArrow(arrows[0], t.elements.centre[1], {0.5, 0, 0});
        expectArrow(arrows[1], t.elements.centre[4], {0, 1, 0});
        EXPECT_EQ(arrows[0].colour, draw::rgb(10, 20, 30));
        EXPECT_TRUE(rec.messages.messages.empty());
    }
}

TEST_F(ResultArrows, perGroupLayersGiveEveryShownElementItsGroupsArrow)
{
    // Groups alternate 1, 2, 1, 2 along the row; group 2 has no present entry, group 3 none.
    setVector(s.results.current, 1, {0, 1, 0});
    s.results.current.count = 2;
    s.results.current.x.resize(3);
    s.results.current.y.resize(3);
    s.results.current.z.resize(3);
    s.results.current.present.resize(3);
    s.scales.currentArrow = 0.25;
    s.elements.group[4] = 3;
    drawCurrentArrows(s, r.window());
    const auto arrows = arrowsOf(r);
    ASSERT_EQ(arrows.size(), 2u);
    expectArrow(arrows[0], centre(1), {0, 0.25, 0});
    expectArrow(arrows[1], centre(3), {0, 0.25, 0});
    EXPECT_EQ(arrows[0].colour, static_cast<draw::Color>(s.colours.current));
}

TEST_F(ResultArrows, emptyRecordsAndZeroFactorsDrawNothing)
{
    for (ArrowQuantity q : kArrowQuantities)
        drawArrowLayer(s, r.window(), q);
    setVector(s.results.flux, 1, {1, 0, 0});
    s.scales.fluxArrow = 0;
    drawFluxArrows(s, r.window());
    s.scales.fluxArrow = std::numeric_limits<double>::quiet_NaN();
    drawFluxArrows(s, r.window());
    EXPECT_TRUE(r.lines().empty());
    EXPECT_TRUE(r.messages.messages.empty());
}

TEST_F(ResultArrows, oneMessagePerFailedLayerNotOnePerArrow)
{
    for (std::int32_t e = 1; e <= 4; ++e)
        setVector(s.results.flux, e, {1, 0, 0});
    s.view.zoom = 0;  // no picture can be drawn
    drawFluxArrows(s, r.window());
    drawFluxArrows(s, r.page());
    ASSERT_EQ(r.messages.messages.size(), 2u);
    EXPECT_EQ(r.messages.codes(), (std::vector<std::string>{"UK165", "UK166"}));
    EXPECT_EQ(r.messages.messages[0].caption, "ベクトルの描画");
    EXPECT_EQ(r.messages.messages[1].caption, "印刷");
    EXPECT_TRUE(r.lines().empty());
}

TEST_F(ResultArrows, pageFormDrawsWhatTheWindowFormDrawsWithTheCopyPen)
{
    setVector(s.results.moment, 1, {1e6, 0, 0});
    setVector(s.results.flux, 2, {0, 0.1, 0});
    setVector(s.results.current, 1, {0, 1e6, 0});
    setVector(s.results.magnet, 2, {1, 0, 0});
    Recorder window, page;
    for (ArrowQuantity q : kArrowQuantities) {
        drawArrowLayer(s, window.window(), q);
        page.surface.drawMode = draw::DrawMode::XorPen;
        drawArrowLayer(s, page.page(), q);
        EXPECT_EQ(page.surface.drawMode, draw::DrawMode::CopyPen);
    }
    const auto a = arrowsOf(window), b = arrowsOf(page);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 1u + 1u + 2u + 2u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_DOUBLE_EQ(a[i].cx, b[i].cx);
        EXPECT_DOUBLE_EQ(a[i].vy, b[i].vy);
        EXPECT_EQ(a[i].colour, b[i].colour);
    }
    for (const auto& l : page.lines())
        EXPECT_EQ(l.pen.mode, draw::DrawMode::CopyPen);
}

TEST_F(ResultArrows, tablesShorterThanTheirCountsReadAsAbsent)
{
    s.results.flux.count = 4;  // counted but never filled
    s.results.current.count = 9;
    s.results.current.present = {0, 1};
    s.elements.group[1] = -3;
    s.draw.wholeSymmetricModel = 1;
    s.image.elementCount = 50;  // an image that was never built
    s.symmetry.definedPlaneCount = 1;
    for (ArrowQuantity q : kArrowQuantities)
        drawArrowLayer(s, r.window(), q);
    EXPECT_TRUE(r.lines().empty());
}

// ---- face charges ------------------------------------------------------------------------

class FaceCharges : public ResultArrows {
protected:
    /// Element e gets type t, faces k pointing along ±x, ±y, ±z in turn at 0.1·k from its
    /// centre, and charges q1..q6 = 1..6 (face 2 negative).
    void prepare(std::int32_t e, std::int16_t t)
    {
        const auto k = static_cast<std::size_t>(e);
        s.elements.type[k] = t;
        const Point3 normals[7] = {{}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}};
        for (std::size_t f = 1; f <= 6; ++f) {
            s.elements.faceNormal[k][f] = normals[f];
            s.elements.faceCentre[k][f] = {centre(e).x + 0.1 * static_cast<double>(f), centre(e).y, centre(e).z};
        }
        auto& c = s.results.faceCharge;
        if (e > c.count) {
            c.count = e;
            c.value.resize(k + 1);
            c.present.resize(k + 1);
        }
        c.value[k] = {0, 1, -2, 3, 4, 5, 6};
        c.present[k] = 1;
    }
};

TEST_F(FaceCharges, compoundTypesDrawOneArrowPerFaceAlongTheNormalTimesTheCharge)
{
    struct Case {
        std::int16_t type;
        std::size_t arrows;
    };
    for (const Case& c : {Case{5, 6}, Case{6, 5}, Case{7, 4}, Case{8, 6}}) {
        SCOPED_TRACE(c.type);
        prepare(1, c.type);
        s.scales.momentArrow = 0.01;
        Recorder rec;
        drawMomentArrows(s, rec.window());
        const auto arrows = arrowsOf(rec);
        ASSERT_EQ(arrows.size(), c.arrows);
        // Face 2: charge −2 against a normal of −x: the arrow points along +x.
        expectArrow(arrows[1], {centre(1).x + 0.2, centre(1).y, centre(1).z}, {0.02, 0, 0});
        // Face 4: charge 4 along −y.
        expectArrow(arrows[3], {centre(1).x + 0.4, centre(1).y, centre(1).z}, {0, -0.04, 0});
        EXPECT_EQ(arrows[0].colour, static_cast<draw::Color>(s.colours.moment));
    }
}

TEST_F(FaceCharges, constantElementsDrawTheirFirstThreeValuesAtTheCentreAndOthersNothing)
{
    prepare(1, 1);    // constant hexahedron: one arrow (1, −2, 3)·f at the centre
    prepare(2, 101);  // a surface element never gets face arrows
    s.scales.momentArrow = 0.1;
    drawMomentArrows(s, r.window());
    const auto arrows = arrowsOf(r);
    ASSERT_EQ(arrows.size(), 1u);
    expectArrow(arrows[0], centre(1), {0.1, -0.2, 0});
    EXPECT_EQ(chargedFaceCount(101), 0);
}

// A compound element is solved for its face charges and shows them, though the solver also
// writes it a moment (the mean of its corners); a constant element shows its moment, and so
// does a compound one whose charges are gone (a saved model keeps no CHRG record).
TEST_F(FaceCharges, compoundElementsShowTheirChargesOtherElementsTheirMoment)
{
    struct Case {
        const char* name;
        std::int16_t type;
        bool charges;
        std::size_t arrows;
    };
    const Case cases[] = {{"compound with charges", 5, true, 6},
                          {"compound without charges", 5, false, 1},
                          {"constant with charges", 1, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(1, c.type);
        s.results.faceCharge.present[1] = c.charges ? 1 : 0;
        setVector(s.results.moment, 1, {2, 0, 0});
        s.scales.momentArrow = 0.1;
        Recorder rec;
        drawMomentArrows(s, rec.window());
        const auto arrows = arrowsOf(rec);
        ASSERT_EQ(arrows.size(), c.arrows);
        if (c.arrows == 1)
            expectArrow(arrows[0], centre(1), {0.2, 0, 0});
        else
            expectArrow(arrows[1], {centre(1).x + 0.2, centre(1).y, centre(1).z}, {0.2, 0, 0}); // −2 along −x
    }
}

// ---- the symmetry image -----------------------------------------------------------------

/// Two planes: three image blocks of the four elements, image element 4(b − 1) + j a copy
/// of element j placed 10·b metres up, with its group (1 or 2) not offset.
class ImagePass : public ResultArrows {
protected:
    void SetUp() override
    {
        ResultArrows::SetUp();
        s.draw.wholeSymmetricModel = 1;
        s.symmetry.definedPlaneCount = 2;
        SymmetryImage& im = s.image;
        im.elementCount = 12;
        im.elements.resize(12);
        im.elements.count = 12;
        for (std::int32_t b = 1; b <= 3; ++b)
            for (std::int32_t j = 1; j <= 4; ++j) {
                const auto i = static_cast<std::size_t>(4 * (b - 1) + j);
                im.elements.group[i] = s.elements.group[static_cast<std::size_t>(j)];
                im.elements.displayed[i] = 1;
                im.elements.live[i] = 1;
                im.elements.centre[i] = {centre(j).x, centre(j).y + 10.0 * b, centre(j).z};
            }
    }
};

TEST_F(ImagePass, perElementImagesDrawEveryBlockWhateverTheirDisplayedFlag)
{
    for (std::int32_t i = 1; i <= 12; ++i)
        setVector(s.image.results.flux, i, {0.01 * i, 0, 0});
    s.image.elements.displayed[5] = 0;
    s.scales.fluxArrow = 1;
    drawFluxArrows(s, r.window());
    const auto arrows = arrowsOf(r);
    ASSERT_EQ(arrows.size(), 12u);
    expectArrow(arrows[4], s.image.elements.centre[5], {0.05, 0, 0});
}

TEST_F(ImagePass, momentImagesSkipHiddenImageElements)
{
    for (std::int32_t i = 1; i <= 12; ++i)
        setVector(s.image.results.moment, i, {1, 0, 0});
    s.image.elements.displayed[5] = 0;
    s.scales.momentArrow = 0.1;
    drawMomentArrows(s, r.window());
    EXPECT_EQ(arrowsOf(r).size(), 11u);
}

TEST_F(ImagePass, perGroupImagesTakeBlockBFromItsOwnRangeOfTheImageSet)
{
    // Own set: g = 2 groups. Image set: block b holds group k's mirror at 2(b − 1) + k.
    setVector(s.results.current, 1, {0, 1, 0});
    setVector(s.results.current, 2, {0, 2, 0});
    for (std::int32_t b = 1; b <= 3; ++b) {
        setVector(s.image.results.current, 2 * (b - 1) + 1, {0.1 * b, 0, 0});
        setVector(s.image.results.current, 2 * (b - 1) + 2, {-0.1 * b, 0, 0});
    }
    s.scales.currentArrow = 1;
    drawCurrentArrows(s, r.window());
    const auto arrows = arrowsOf(r);
    ASSERT_EQ(arrows.size(), 4u + 12u);
    for (std::int32_t b = 1; b <= 3; ++b)
        for (std::int32_t j = 1; j <= 4; ++j) {
            SCOPED_TRACE(testing::Message() << "block " << b << " element " << j);
            const double sign = s.elements.group[static_cast<std::size_t>(j)] == 1 ? 1 : -1;
            expectArrow(arrows[static_cast<std::size_t>(4 + 4 * (b - 1) + j - 1)],
                        s.image.elements.centre[static_cast<std::size_t>(4 * (b - 1) + j)], {sign * 0.1 * b, 0, 0});
        }
}

TEST_F(ImagePass, noDefinedPlaneEndsThePerGroupImagePassAndTheFlagOffSkipsAllImages)
{
    setVector(s.results.current, 1, {0, 1, 0});
    setVector(s.image.results.current, 1, {1, 0, 0});
    setVector(s.image.results.flux, 1, {1, 0, 0});
    s.symmetry.definedPlaneCount = 0;
    drawCurrentArrows(s, r.window());
    EXPECT_EQ(arrowsOf(r).size(), 2u);  // own elements 1 and 3 only
    r.surface.forget();
    s.symmetry.definedPlaneCount = 2;
    s.draw.wholeSymmetricModel = 0;
    drawFluxArrows(s, r.window());
    drawCurrentArrows(s, r.window());
    EXPECT_EQ(arrowsOf(r).size(), 2u);
}

} // namespace
} // namespace kv::prepost

namespace kv::prepost {
namespace {

// ---- a compound model solved by the solver ---------------------------------------------------

/// The window centre and span of an arrow of `vector` at `at` under the store's view.
SeenArrow projected(const ModelStore& s, Point3 at, Point3 vector)
{
    const auto& m = s.view.matrix;
    const auto row = [&](int r, const Point3& p) {
        return m[std::size_t(r)][0] * p.x + m[std::size_t(r)][1] * p.y + m[std::size_t(r)][2] * p.z;
    };
    const double z = s.view.zoom;
    return {z * row(0, at) + s.view.offsetX, -z * row(1, at) + s.view.offsetY, z * row(0, vector),
            -z * row(1, vector), 0};
}

// An iron compound box beside a copper bar carrying current, and an iron constant box,
// solved by Torvane and opened as the program opens it: the compound box shows one arrow per
// face from the solver's CHRG record, the constant box one arrow from its MOME record. The
// solver's own moment of the compound box, the mean over its corners, is half the sum of
// n·σ over its faces taken with the pre/post's face normals: the two sides number the faces
// alike.
TEST(SolvedCompoundModel, showsTheFaceChargesTheSolverWrote)
{
    const std::filesystem::path model = test::freshResultsFolder() / "compound.kdf";
    solver::testing::ModelBuilder b;
    b.box({0, 0, 0}, {0.1, 0.1, 0.1}, 8, 1, 1);
    b.box({0.15, 0, 0}, {0.25, 0.1, 0.1}, 4, 2, 2);
    b.box({0, 0.15, 0}, {0.1, 0.25, 0.1}, 4, 3, 1);
    b.material(1, "IRON-1000");
    b.material(2, "COPPER");
    b.current(2, {0, 0, 1e6});
    b.write(model);
    ASSERT_TRUE(test::solveInPlace(model));

    ModelStore s;
    RecordingMessageSink sink;
    ASSERT_TRUE(test::openSolvedModel(s, model, sink)) << (sink.messages.empty() ? "" : sink.codes().back());
    const FaceChargeSet& charges = s.results.faceCharge;
    ASSERT_GE(charges.count, 3);
    ASSERT_GE(s.results.moment.count, 3);
    Point3 sum{};
    for (std::size_t k = 1; k <= 6; ++k) {
        const Point3 n = s.elements.faceNormal[1][k];
        const double q = charges.value[1][k];
        sum = {sum.x + n.x * q / 2, sum.y + n.y * q / 2, sum.z + n.z * q / 2};
    }
    const Point3 m{s.results.moment.x[1], s.results.moment.y[1], s.results.moment.z[1]};
    const double size = std::hypot(m.x, m.y, m.z);
    ASSERT_GT(size, 0);
    EXPECT_NEAR(sum.x, m.x, 1e-9 * size);
    EXPECT_NEAR(sum.y, m.y, 1e-9 * size);
    EXPECT_NEAR(sum.z, m.z, 1e-9 * size);

    s.view.angleX = 30, s.view.angleY = 30, s.view.angleZ = 0;
    computeViewMatrix(s.view);
    s.view.zoom = 20000;
    s.view.offsetX = 4000;
    s.view.offsetY = 3000;
    s.scales.momentArrow = 0.05 / size;
    test::Recorder r;
    drawMomentArrows(s, r.window());
    const auto arrows = arrowsOf(r);
    // The copper carries no moment and no charge: six face arrows, then the iron box's one.
    ASSERT_EQ(arrows.size(), 7u);
    const double f = s.scales.momentArrow;
    std::vector<SeenArrow> want;
    for (std::size_t k = 1; k <= 6; ++k) {
        const Point3 n = s.elements.faceNormal[1][k];
        const double q = f * charges.value[1][k];
        want.push_back(projected(s, s.elements.faceCentre[1][k], {n.x * q, n.y * q, n.z * q}));
    }
    want.push_back(projected(s, s.elements.centre[3],
                             {f * s.results.moment.x[3], f * s.results.moment.y[3], f * s.results.moment.z[3]}));
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(arrows[i].cx, want[i].cx, 1e-3);
        EXPECT_NEAR(arrows[i].cy, want[i].cy, 1e-3);
        EXPECT_NEAR(arrows[i].vx, want[i].vx, 1e-3);
        EXPECT_NEAR(arrows[i].vy, want[i].vy, 1e-3);
    }
}

} // namespace
} // namespace kv::prepost
