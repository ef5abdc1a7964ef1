// Which element holds a field point: own elements first with a 1e-6 m band around each face
// plane, then the mirrored elements of the symmetry image with no band; the moment of the
// holder, or zero outside every element.
#include "prepost/field/FieldPointLocation.h"
#include "prepost/field/tests/FieldTestSupport.h"

#include <gtest/gtest.h>

namespace kv::prepost::test {
namespace {

// A magnet with a moment at the origin (0..0.01 m) and an iron box without one beside it.
ModelBuilder magnetAndIron()
{
    ModelBuilder b;
    b.material(1, "NDFEB-N38").material(2, "IRON-1000");
    b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1);
    b.box({0.02, 0, 0}, {0.03, 0.01, 0.01}, 1, 2, 2);
    b.moment(1, {1e5, 2e5, 3e5});
    return b;
}

class LocationTest : public FieldTest {
protected:
    void TearDown() override { setSymmetryImageBuilder({}); }
};

TEST_F(LocationTest, pointsInsideOnOrOutsideElements)
{
    open(magnetAndIron());
    struct Case {
        const char* name;
        Point3 p;
        FieldPointStatus status;
        Point3 xyz; // on return
    };
    const Case cases[] = {
        {"inside-magnet", {0.005, 0.005, 0.005}, FieldPointStatus::Located, {1e5, 2e5, 3e5}},
        {"inside-element-without-moment", {0.025, 0.005, 0.005}, FieldPointStatus::NoMoment, {0.025, 0.005, 0.005}},
        {"on-a-face", {0.0, 0.005, 0.005}, FieldPointStatus::OnSurface, {0.0, 0.005, 0.005}},
        {"within-the-band-inside", {5e-7, 0.005, 0.005}, FieldPointStatus::OnSurface, {5e-7, 0.005, 0.005}},
        {"within-the-band-outside", {-5e-7, 0.005, 0.005}, FieldPointStatus::OnSurface, {-5e-7, 0.005, 0.005}},
        {"exactly-the-band-outside", {-1e-6, 0.005, 0.005}, FieldPointStatus::Located, {0, 0, 0}},
        {"outside-everything", {1, 2, 3}, FieldPointStatus::Located, {0, 0, 0}},
    };
    // The moments taken as the model's (the caller's word), so that the element without one
    // is told from the one with it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 xyz = c.p;
        EXPECT_EQ(LocateFieldPoint(store, xyz, true), c.status);
        EXPECT_EQ(xyz, c.xyz);
    }
}

// Moments that are not the model's are no moments: inside any element the point has none,
// as in a model never solved; outside, the magnetisation is zero as before.
TEST_F(LocationTest, momentsOfAnotherMeshAreNone)
{
    struct Case {
        const char* name;
        std::int16_t flag;
        bool ironMoment;
        FieldPointStatus inMagnet;
    };
    const Case cases[] = {{"own results", 1, true, FieldPointStatus::Located},
                          {"flag cleared", 0, true, FieldPointStatus::NoMoment},
                          {"an element without a moment", 1, false, FieldPointStatus::NoMoment}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder b = magnetAndIron();
        if (c.ironMoment)
            b.moment(2, {0, 0, 0});
        b.head.resultsFlag = c.flag;
        open(b);
        Point3 xyz{0.005, 0.005, 0.005};
        EXPECT_EQ(LocateFieldPoint(store, xyz), c.inMagnet);
        xyz = {1, 2, 3};
        EXPECT_EQ(LocateFieldPoint(store, xyz), FieldPointStatus::Located);
        EXPECT_EQ(xyz, (Point3{0, 0, 0}));
    }
}

TEST_F(LocationTest, aSurfaceElementAnswersOnTheSurface)
{
    open(magnetAndIron());
    store.elements.type[2] = 101;
    Point3 xyz{5, 5, 5};
    EXPECT_EQ(LocateFieldPoint(store, xyz), FieldPointStatus::OnSurface);
    EXPECT_EQ(PointInElement(store, xyz, 2), 0);
    store.elements.live[2] = 0; // deleted elements are skipped
    EXPECT_EQ(LocateFieldPoint(store, xyz), FieldPointStatus::Located);
}

// The image of the magnet in the plane x = -0.01 (symmetric): it occupies -0.03..-0.02, with
// the mirrored moment (-Mx, My, Mz). The builder stands in for the model-editing code.
void mirrorTheMagnet(ModelStore& s)
{
    SymmetryImage& im = s.image;
    im.elementCount = 1;
    im.nodes.resize(8);
    im.elements.resize(1);
    for (int k = 1; k <= 8; ++k) {
        const auto i = static_cast<std::size_t>(k);
        im.nodes.x[i] = -0.02 - s.nodes.x[i];
        im.nodes.y[i] = s.nodes.y[i];
        im.nodes.z[i] = s.nodes.z[i];
        im.nodes.live[i] = 1;
        im.elements.nodes[1][i] = k;
    }
    im.elements.type[1] = 1;
    for (int f = 1; f <= 6; ++f) {
        Point3 n = s.elements.faceNormal[1][static_cast<std::size_t>(f)];
        n.x = -n.x;
        im.elements.faceNormal[1][static_cast<std::size_t>(f)] = n;
    }
    im.results.moment.count = 1;
    im.results.moment.x = {0, -1e5};
    im.results.moment.y = {0, 2e5};
    im.results.moment.z = {0, 3e5};
    im.results.moment.present = {0, 1};
}

TEST_F(LocationTest, mirroredElementsHoldPointsOutsideTheModel)
{
    ModelBuilder b = magnetAndIron();
    b.moment(2, {0, 0, 0});
    b.head.resultsFlag = 1;  // solved: the moments are the model's
    b.plane(1, 0, {1, 0, 0}, {-0.01, 0, 0});
    open(b);
    int builds = 0;
    setSymmetryImageBuilder([&](ModelStore& s) {
        ++builds;
        mirrorTheMagnet(s);
    });
    store.image.valid = 0;
    Point3 xyz{-0.025, 0.005, 0.005};
    EXPECT_EQ(LocateFieldPoint(store, xyz), FieldPointStatus::Located);
    EXPECT_EQ(xyz, (Point3{-1e5, 2e5, 3e5}));
    EXPECT_EQ(store.image.valid, 1);

    // No band around mirrored faces: 1e-9 m outside is outside; on an own face it is on it.
    xyz = {-0.02 + 1e-9, 0.005, 0.005};
    EXPECT_EQ(LocateFieldPoint(store, xyz), FieldPointStatus::Located);
    EXPECT_EQ(xyz, (Point3{0, 0, 0}));
    xyz = {-1e-9, 0.005, 0.005};
    EXPECT_EQ(LocateFieldPoint(store, xyz), FieldPointStatus::OnSurface);
    xyz = {-0.02, 0.005, 0.005};
    EXPECT_EQ(LocateFieldPoint(store, xyz), FieldPointStatus::OnSurface);
    EXPECT_EQ(builds, 1); // built once, then reused while valid
}

} // namespace
} // namespace kv::prepost::test
