// The projection and window mapping against hand-worked points.
#include "prepost/view/ViewTransform.h"

#include "BlockModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kv::prepost {
namespace {

ModelStore identityStore()
{
    ModelStore s = test::freshStore();
    s.view.zoom = 1000;
    s.view.offsetX = 500;
    s.view.offsetY = 4000;
    test::addNode(s, 1, 0, 0);
    test::addNode(s, 0, 1, 0);
    test::addNode(s, 0, 0, 1);
    return s;
}

TEST(ViewTransform, identityViewMapsUnitAxesToWindowTwips)
{
    const ModelStore s = identityStore();
    struct Case { std::int32_t node; double x, y; };
    const Case cases[] = {{1, 1500, 4000}, {2, 500, 3000}, {3, 500, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const WindowPoint p = nodeToWindow(s, c.node);
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
    }
    EXPECT_DOUBLE_EQ(projectDepth(s.view, 0, 0, 1), 1.0);
}

TEST(ViewTransform, yawOfNinetyDegreesPutsPlusZToTheRight)
{
    ModelStore s = identityStore();
    s.view.angleY = 90;
    computeViewMatrix(s.view);
    // u = z, v = y, w = -x to the accuracy of the degree factor 0.017453293, which misses
    // pi/180 by about 5e-10: at 90 degrees the cosine is about -4e-8, not 0.
    const ViewCoordinates c = toViewCoordinates(s.view, 0.3, 0.2, 0.5);
    EXPECT_NEAR(c.u, 0.5, 1e-7);
    EXPECT_NEAR(c.v, 0.2, 1e-7);
    EXPECT_NEAR(c.w, -0.3, 1e-7);
    EXPECT_GT(nodeToWindow(s, 3).x, s.view.offsetX);
}

TEST(ViewTransform, numbersOutsideTheTablesThrow)
{
    const ModelStore s = identityStore();
    EXPECT_THROW(nodeToWindow(s, 0), std::out_of_range);
    EXPECT_THROW(nodeToWindow(s, 4), std::out_of_range);
    EXPECT_THROW(elementCentreToWindow(s, 1), std::out_of_range);
    EXPECT_THROW(imageNodeToWindow(s, 1), std::out_of_range);
}

TEST(ViewTransform, projectedNodesAgreeWithTheSingleProjections)
{
    ModelStore s = test::freshStore();
    test::buildBlock(s, 2, 1, 1);
    s.view.angleX = 30;
    s.view.angleY = 30;
    computeViewMatrix(s.view);
    const ProjectedNodes p = projectNodes(s.view, s.nodes);
    ASSERT_EQ(p.count, s.nodes.count);
    for (std::int32_t n = 1; n <= p.count; ++n) {
        const auto k = static_cast<std::size_t>(n);
        EXPECT_EQ(p.u[k], projectX(s.view, s.nodes.x[k], s.nodes.y[k], s.nodes.z[k]));
        EXPECT_EQ(p.w[k], projectDepth(s.view, s.nodes.x[k], s.nodes.y[k], s.nodes.z[k]));
    }
}

} // namespace
} // namespace kv::prepost
