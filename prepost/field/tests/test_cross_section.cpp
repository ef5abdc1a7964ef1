// The flux through a polygon of picked nodes: its normal, the field points of each fan
// triangle, the flux of a uniform field and of a closed box around a magnet through the
// real library, and the refusals where B cannot be formed.
#include "prepost/field/CrossSectionFlux.h"
#include "prepost/field/FieldCommands.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FrmCrossSection.h"
#include "prepost/field/tests/FieldTestSupport.h"

#include "platform/text/Numbers.h"
#include "platform/ui/UserInput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::prepost::test {
namespace {

void pick(ModelStore& s, std::vector<std::int32_t> nodes)
{
    s.selection.pickedNodeCount = static_cast<std::int32_t>(nodes.size());
    nodes.insert(nodes.begin(), 0);
    s.selection.pickedNodes = nodes;
}

using CrossTest = FieldTest;

// Free nodes 1..4: a unit square in z = 0 (anticlockwise seen from +z), 5 on a line.
ModelBuilder unitSquare()
{
    ModelBuilder b;
    b.node(1, {-0.5, -0.5, 0}).node(2, {0.5, -0.5, 0}).node(3, {0.5, 0.5, 0}).node(4, {-0.5, 0.5, 0});
    b.node(5, {1.5, -0.5, 0});
    return b;
}

// Two broad current slabs at x = -2..-1 and 1..2, with opposite currents along y: between
// them B = μ0 J t ẑ = 0.1 T (t = 1 m), as between two infinite current sheets. Rectangular
// box elements (type 4), whose current field is exact at any distance (the sampled rule of
// hexahedra is meant for elements small against the distance to the point).
ModelBuilder uniformField()
{
    ModelBuilder b = unitSquare();
    const double j = 0.1 / kFieldMu0, l = 500.0;
    b.material(1, "COPPER");
    b.box({-2, -l, -l}, {-1, l, l}, 4, 1, 1);
    b.box({1, -l, -l}, {2, l, l}, 4, 2, 1);
    b.current(1, {0, -j, 0});
    b.current(2, {0, j, 0});
    return b;
}

TEST_F(CrossTest, normalFollowsThePickOrder)
{
    open(unitSquare());
    const std::int32_t square[] = {1, 2, 3, 4}, reversed[] = {4, 3, 2, 1}, collinear[] = {1, 2, 5};
    EXPECT_EQ(CrossSectionNormal(store, square), (Point3{0, 0, 1}));
    EXPECT_EQ(CrossSectionNormal(store, reversed), (Point3{0, 0, -1}));
    EXPECT_EQ(CrossSectionNormal(store, collinear), (Point3{0, 0, 0}));
}

TEST_F(CrossTest, fieldPointsAreTheCentroidsOfEqualSubTriangles)
{
    const Point3 c1{0, 0, 0}, c2{6, 0, 0}, c3{0, 6, 0};
    EXPECT_EQ(FluxCalPoints(c1, c2, c3, 1), std::vector<Point3>{(Point3{2, 2, 0})});
    // Weights on (c1, c2, c3): (4,1,1)/6, (1,4,1)/6, (1,1,4)/6, then the inverted (2,2,2)/6.
    const std::vector<Point3> two = FluxCalPoints(c1, c2, c3, 2);
    ASSERT_EQ(two.size(), 4u);
    const Point3 want[] = {{1, 1, 0}, {4, 1, 0}, {1, 4, 0}, {2, 2, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(two[k].x, want[k].x, 1e-14) << k;
        EXPECT_NEAR(two[k].y, want[k].y, 1e-14) << k;
    }
    const std::vector<Point3> seven = FluxCalPoints(c1, c2, c3, 7);
    ASSERT_EQ(seven.size(), 49u);
    Point3 mean;
    for (const Point3& p : seven)
        mean = {mean.x + p.x / 49, mean.y + p.y / 49, 0};
    EXPECT_NEAR(mean.x, 2.0, 1e-12); // equal sub-triangles: their centroids average to the centroid
    EXPECT_NEAR(mean.y, 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(TriArea(c1, c2, c3, 3), 18.0 / 9);
}

TEST_F(CrossTest, uniformFieldThroughAUnitSquareIsOneTenthWeber)
{
    open(uniformField());
    FieldRequest q;
    ASSERT_TRUE(PackFieldRequest(store, q));
    const std::int32_t square[] = {1, 2, 3, 4}, reversed[] = {1, 4, 3, 2};
    const CrossSectionResult r = computeCrossSectionFlux(store, q, square, 4);
    ASSERT_TRUE(r.computed);
    EXPECT_FALSE(r.message);
    // The slabs are finite (1000 m across, 1 m away): their field falls short of 0.1 T by
    // about two parts in a thousand.
    EXPECT_NEAR(r.flux, 0.1, 0.001);
    EXPECT_NEAR(r.meanB.z, 0.1, 0.001);
    EXPECT_NEAR(r.meanB.x, 0.0, 1e-6);
    EXPECT_NEAR(r.meanB.y, 0.0, 1e-6);
    const CrossSectionResult back = computeCrossSectionFlux(store, q, reversed, 4);
    ASSERT_TRUE(back.computed);
    EXPECT_NEAR(back.flux, -r.flux, 1e-12);
    EXPECT_NEAR(back.meanB.z, r.meanB.z, 1e-12);
}

TEST_F(CrossTest, fluxOutOfAClosedBoxAroundAMagnetIsNearZero)
{
    ModelBuilder b;
    b.material(1, "NDFEB-N38");
    b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1); // nodes 1..8
    b.moment(1, {2e5, 0, 9e5});
    b.head.resultsFlag = 1;  // solved: the moment is the model's
    // The surrounding box's corners, 101 + i + 2j + 4k at -0.01 or 0.02.
    for (int k = 0; k < 8; ++k)
        b.node(101 + k, {k & 1 ? 0.02 : -0.01, k & 2 ? 0.02 : -0.01, k & 4 ? 0.02 : -0.01});
    open(b);
    FieldRequest q;
    ASSERT_TRUE(PackFieldRequest(store, q));
    // Each face picked anticlockwise as seen from outside: normals point out.
    const std::vector<std::vector<std::int32_t>> faces{{101, 103, 104, 102}, {105, 106, 108, 107},
                                                       {101, 102, 106, 105}, {103, 107, 108, 104},
                                                       {101, 105, 107, 103}, {102, 104, 108, 106}};
    double total = 0.0, top = 0.0;
    for (const auto& face : faces) {
        const CrossSectionResult r = computeCrossSectionFlux(store, q, face, 12);
        ASSERT_TRUE(r.computed);
        total += r.flux;
        top = std::max(top, std::fabs(r.flux));
    }
    ASSERT_GT(top, 1e-6);
    EXPECT_LT(std::fabs(total), 0.01 * top) << "net " << total << " Wb against " << top;
}

TEST_F(CrossTest, pointsWhereBCannotBeFormedAreRefusedNotCountedAsZero)
{
    ModelBuilder b;
    b.material(1, "NDFEB-N38").material(2, "IRON-1000");
    b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1);      // magnet, nodes 1..8
    b.box({0.02, 0, 0}, {0.03, 0.01, 0.01}, 1, 2, 2);   // iron without a moment, 9..16
    b.moment(1, {0, 0, 9e5});
    b.node(20, {-0.01, -0.01, 0.005}).node(21, {0.04, -0.01, 0.005}).node(22, {0.04, 0.02, 0.005});
    b.node(23, {-0.01, 0.02, 0.005}).node(24, {0.0, 0.01, 0.03});
    open(b);
    FieldRequest q;
    ASSERT_TRUE(PackFieldRequest(store, q));
    // Through both boxes at mid height: the iron has no moment.
    const std::int32_t through[] = {20, 21, 22, 23};
    CrossSectionResult r = computeCrossSectionFlux(store, q, through, 4);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->code, "UK933");

    // The magnet's top face (5, 6, 8, 7): every point on it.
    const std::int32_t onFace[] = {5, 6, 8, 7};
    r = computeCrossSectionFlux(store, q, onFace, 3);
    ASSERT_TRUE(r.computed);
    EXPECT_TRUE(r.allOnSurface);
    EXPECT_EQ(r.flux, 0.0);

    // One fan triangle on the face, the other rising off it: refused, not half counted.
    const std::int32_t partly[] = {5, 6, 8, 24};
    r = computeCrossSectionFlux(store, q, partly, 3);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->code, "UK940");
}

TEST_F(CrossTest, dialogComputesShowsAndClearsThePicksOnExit)
{
    open(uniformField());
    int cancelled = 0;
    pick(store, {1, 2});
    showCrossSectionFlux(store, [&](ModelStore&) { ++cancelled; }); // two picks: no dialog
    pick(store, {1, 2, 3, 4});
    answerMessages(4);
    host.respondTo<FrmCrossSection>("frmCrossSection", [&](FrmCrossSection& d) {
        EXPECT_EQ(d.corners(), (std::vector<std::int32_t>{1, 2, 3, 4}));
        EXPECT_EQ(d.txtNDiv.text(), "10");
        EXPECT_FALSE(d.lblWarning.visible);
        for (const char* bad : {"0", "", "-2"}) {
            d.txtNDiv.setText(bad);
            ui::click(d.cmdCalc);
        }
        EXPECT_EQ(d.lblCrossSectionFlux.caption, "");
        d.txtNDiv.setText("1e400");
        ui::click(d.cmdCalc);
        d.txtNDiv.setText("2");
        ui::pressKey(d, ui::key::Return);
        EXPECT_NEAR(std::stod(d.lblCrossSectionFlux.caption), 0.1, 0.001);
        EXPECT_EQ(d.lblCrossSectionFlux.caption.find("E"), std::string::npos);
        EXPECT_NEAR(std::stod(d.lblBz.caption), 0.1, 0.001);
        EXPECT_FALSE(d.shpProgress.visible);
        EXPECT_FALSE(d.pctProgress.visible);
        EXPECT_EQ(d.mousePointer, ui::MousePointer::Default);
        ui::click(d.cmdClose);
    });
    showCrossSectionFlux(store, [&](ModelStore&) { ++cancelled; });
    EXPECT_EQ(messageCodes(), (std::vector<std::string>{"UK936", "UK936", "UK936", "UK938"}));
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(store.window.enabled("mnuCrossFlux"));
}

} // namespace
} // namespace kv::prepost::test
