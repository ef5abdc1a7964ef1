#pragma once
// Small pre/post models for the source, symmetry and condition tests: nodes and elements
// appended to a store with their geometry, and planes put into the plane table; and the
// fixture their dialog tests share.
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Lists.h"
#include "prepost/edit/SourcesContext.h"
#include "prepost/edit/SymmetryPlanes.h"
#include "prepost/model/ElementGeometry.h"
#include "prepost/model/ModelStore.h"
#include "prepost/model/tests/StoreAppend.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kv::prepost::testing {

/// A store with the dialogs' context on the headless host, whose unexpected dialogs fail the
/// test; `marked` counts the context's modified marks.
struct SourcesDialogFixture : ::testing::Test {
    ui::HeadlessHost host;
    ui::HostScope scope{host};
    ModelStore store;
    RecordingMessageSink messages;
    int marked = 0;
    SourcesContext ctx{store, messages, [this] { ++marked; }};

    SourcesDialogFixture() { host.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; }; }

    /// A combo box's list, in order.
    static std::vector<std::string> items(const ui::ComboBox& c)
    {
        std::vector<std::string> out;
        for (int i = 0; i < c.listCount(); ++i)
            out.push_back(c.list(i));
        return out;
    }
};

inline std::int32_t addNode(ModelStore& s, const Point3& p, std::int16_t live = 1)
{
    return prepost::test::appendNode(s.nodes, p, live);
}

/// Appends a live, displayed element with these node cornerNodes and computes its geometry.
inline std::int32_t addElement(ModelStore& s, std::int16_t type, std::int32_t group, std::int32_t material,
                               std::vector<std::int32_t> cornerNodes, std::int16_t live = 1)
{
    ElementTable& el = s.elements;
    const std::int32_t e = prepost::test::appendElement(el, type, group, material);
    const auto i = static_cast<std::size_t>(e);
    el.live[i] = live;
    for (std::size_t k = 0; k < cornerNodes.size() && k < 8; ++k)
        el.nodes[i][k + 1] = cornerNodes[k];
    if (cornerCount(type) > 0) {
        fixElementOrientation(s, e);
        computeElementGeometry(s, e);
    }
    el.faceNormalCount = e;
    return e;
}

/// The eight corners of the box [lo, hi] in slot order 1 + a + 2b + 4c.
inline std::vector<std::int32_t> addBoxNodes(ModelStore& s, const Point3& lo, const Point3& hi)
{
    std::vector<std::int32_t> out;
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < 2; ++b)
            for (int a = 0; a < 2; ++a)
                out.push_back(addNode(s, {a ? hi.x : lo.x, b ? hi.y : lo.y, c ? hi.z : lo.z}));
    return out;
}

struct PlaneSpec {
    std::int16_t type;
    Point3 point, normal;  ///< the normal is stored as given (unit in the tests)
    std::int32_t slot = 0; ///< 0: the next slot
    std::int16_t defined = 1;
};

inline void setPlanes(ModelStore& s, std::initializer_list<PlaneSpec> planes)
{
    SymmetryPlaneTable& t = s.symmetry;
    t.clearPlanes();
    std::int32_t next = 0;
    for (const PlaneSpec& p : planes) {
        const std::int32_t slot = p.slot ? p.slot : next + 1;
        next = slot;
        growPlaneTable(t, slot);
        const auto i = static_cast<std::size_t>(slot);
        t.planeDefined[i] = p.defined;
        t.planeType[i] = p.type;
        t.planePoint[i] = p.point;
        t.planeNormal[i] = p.normal;
        t.definedPlaneCount += p.defined == 1 ? 1 : 0;
    }
}

inline void setVector(VectorSet& v, std::int32_t index, const Point3& value)
{
    if (index > v.count) {
        const auto size = static_cast<std::size_t>(index) + 1;
        v.x.resize(size), v.y.resize(size), v.z.resize(size), v.present.resize(size);
        v.count = index;
    }
    const auto i = static_cast<std::size_t>(index);
    v.x[i] = value.x, v.y[i] = value.y, v.z[i] = value.z, v.present[i] = 1;
}

inline Point3 vectorAt(const VectorSet& v, std::int32_t index)
{
    const auto i = static_cast<std::size_t>(index);
    return {v.x.at(i), v.y.at(i), v.z.at(i)};
}

inline void expectNear(const Point3& a, const Point3& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace kv::prepost::testing
