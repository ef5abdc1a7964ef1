// Packing the store into a field request: live entries only, numbers kept, results scaled
// to tesla, at least one entry in every array, and the request left alone when the
// analysis method is not 0. The check refuses what the library would silently refuse.
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FieldRequestPacking.h"
#include "prepost/field/tests/FieldTestSupport.h"

#include <gtest/gtest.h>

namespace kv::prepost::test {
namespace {

// Two boxes side by side: magnet (group 1) and copper (group 2) with a current, solved as
// a solve leaves them (the results flag set, a moment for each element, the copper's zero).
ModelBuilder twoBoxes()
{
    ModelBuilder b;
    b.material(1, "NDFEB-N38").material(2, "COPPER");
    b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1);
    b.box({0.02, 0, 0}, {0.03, 0.01, 0.01}, 1, 2, 2);
    b.current(2, {0, 0, 1e6});
    b.moment(1, {0, 0, 1e6});
    b.moment(2, {0, 0, 0});
    b.head.resultsFlag = 1;
    return b;
}

using PackingTest = FieldTest;

TEST_F(PackingTest, packsLiveNodesAndElementsWithTheirNumbersAndScaledResults)
{
    open(twoBoxes());
    FieldRequest q;
    ASSERT_TRUE(PackFieldRequest(store, q));
    EXPECT_EQ(q.nodeCount, 16);
    EXPECT_EQ(q.elementCount, 2);
    EXPECT_EQ(q.groupCount, 2);
    EXPECT_EQ(q.planeCount, 0);
    // Material numbers are rows of the material list (the standard materials come first).
    ASSERT_EQ(q.materialKind.size(), static_cast<std::size_t>(q.materialCount));
    EXPECT_EQ(q.materialCount, std::max(q.elementMaterial[0], q.elementMaterial[1]));
    EXPECT_EQ(q.materialKind[static_cast<std::size_t>(q.elementMaterial[0] - 1)], 7); // magnet
    EXPECT_EQ(q.materialKind[static_cast<std::size_t>(q.elementMaterial[1] - 1)], 1); // copper
    EXPECT_EQ(q.momentZ[0], 1e6 * kFieldMu0);
    EXPECT_EQ(q.momentZ[1], 0.0); // the copper is not magnetised
    EXPECT_EQ(q.groupCurrentZ, (std::vector<double>{0.0, 1e6}));
    EXPECT_EQ(q.elementNodes.size(), 16u);
    EXPECT_EQ(q.faceCharge, std::vector<double>(12, 0.0));
    // No plane: every plane array keeps one zero entry to pass.
    EXPECT_EQ(q.planeNumber, std::vector<std::int32_t>{0});
    EXPECT_EQ(q.planeNormalX, std::vector<double>{0.0});
    EXPECT_FALSE(checkFieldRequest(q));
}

TEST_F(PackingTest, deletedNodesAndElementsLeaveGapsInTheNumbers)
{
    ModelBuilder b = twoBoxes();
    b.node(99, {1, 1, 1}); // a node no element uses
    open(b);
    store.nodes.live[3] = 0;     // node 3 deleted (its element goes too)
    store.elements.live[1] = 0;
    FieldRequest q;
    ASSERT_TRUE(PackFieldRequest(store, q));
    EXPECT_EQ(q.elementCount, 1);
    EXPECT_EQ(q.nodeCount, 16);
    EXPECT_EQ(q.nodeNumber[1], 2);
    EXPECT_EQ(q.nodeNumber[2], 4);
    EXPECT_EQ(q.nodeNumber.back(), 99);
    EXPECT_EQ(q.elementGroup, std::vector<std::int32_t>{2});
}

TEST_F(PackingTest, faceChargesAndPlanesGoInSlotOrder)
{
    ModelBuilder b = twoBoxes();
    b.plane(1, 0, {0, 0, 1}, {0, 0, -0.01});
    b.plane(2, 1, {1, 0, 0}, {-0.01, 0, 0});
    open(b);
    store.results.faceCharge.count = 2;
    store.results.faceCharge.value.assign(3, {});
    store.results.faceCharge.present.assign(3, 0);
    store.results.faceCharge.present[2] = 1;
    for (int f = 1; f <= 6; ++f)
        store.results.faceCharge.value[2][static_cast<std::size_t>(f)] = 1000.0 * f;
    // Slot 2 undefined: the planes of slots 1 and 3 are packed, numbered by their slots.
    auto& sym = store.symmetry;
    ASSERT_EQ(sym.planeSlotCount, 2);
    sym.planeSlotCount = 3;
    sym.planeDefined.resize(4, 0);
    sym.planeType.resize(4, 0);
    sym.planePoint.resize(4);
    sym.planeNormal.resize(4);
    sym.planeDefined[3] = 1;
    sym.planeType[3] = 1;
    sym.planeNormal[3] = {1, 0, 0};
    sym.planeDefined[2] = 0;
    FieldRequest q;
    ASSERT_TRUE(PackFieldRequest(store, q));
    EXPECT_EQ(q.planeCount, 2);
    EXPECT_EQ(q.planeNumber, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(q.planeType, (std::vector<std::int32_t>{0, 1}));
    ASSERT_EQ(q.faceCharge.size(), 12u);
    EXPECT_EQ(q.faceCharge[0], 0.0);
    EXPECT_EQ(q.faceCharge[11], 6000.0 * kFieldMu0);

    // No slot defined: one zero entry and no plane.
    sym.planeDefined.assign(4, 0);
    ASSERT_TRUE(PackFieldRequest(store, q));
    EXPECT_EQ(q.planeCount, 0);
    EXPECT_EQ(q.planeNumber, std::vector<std::int32_t>{0});
}

// Results that are not the model's are packed as none, as for a model never solved: the
// flag cleared by an edit that was saved, or a flag set over moments that miss an element
// (another mesh's numbers). The sources stay.
TEST_F(PackingTest, resultsOfAnotherMeshArePackedAsNoneAndTheSourcesStay)
{
    struct Case {
        const char* name;
        std::int16_t flag;
        bool copperMoment;
    };
    const Case cases[] = {{"flag cleared", 0, true}, {"moments missing an element", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder b = twoBoxes();
        if (!c.copperMoment)
            std::erase_if(b.moments, [](const auto& m) { return m.index == 2; });
        b.head.resultsFlag = c.flag;
        open(b);
        store.results.faceCharge.count = 1;
        store.results.faceCharge.value.assign(2, {0, 1, 2, 3, 4, 5, 6});
        store.results.faceCharge.present = {0, 1};
        FieldRequest q;
        ASSERT_TRUE(PackFieldRequest(store, q));
        EXPECT_EQ(q.momentZ, (std::vector<double>{0.0, 0.0}));
        EXPECT_EQ(q.faceCharge, std::vector<double>(12, 0.0));
        EXPECT_EQ(q.groupCurrentZ, (std::vector<double>{0.0, 1e6}));
        // The magnet is left out: the tools say so.
        EXPECT_TRUE(fieldLeavesMagnetisationOut(store));
    }
    // With its own results nothing is left out.
    open(twoBoxes());
    EXPECT_FALSE(fieldLeavesMagnetisationOut(store));
}

TEST_F(PackingTest, elementsWithoutMaterialGiveOneKindZero)
{
    ModelBuilder b;
    b.material(1, "IRON-1000");
    b.box({0, 0, 0}, {1, 1, 1}, 1, 1, 1);
    open(b);
    store.elements.material[1] = 0;
    FieldRequest q;
    ASSERT_TRUE(PackFieldRequest(store, q));
    EXPECT_EQ(q.materialCount, 1);
    EXPECT_EQ(q.materialKind, std::vector<std::int16_t>{0});
    EXPECT_EQ(q.groupCurrentX, std::vector<double>{0.0}); // group 1 has no current
}

TEST_F(PackingTest, anotherAnalysisMethodLeavesTheRequestUntouched)
{
    open(twoBoxes());
    FieldRequest q;
    q.nodeCount = 7;
    q.nodeX = {1.5};
    const FieldRequest before = q;
    for (std::int16_t method : {1, 2, 3}) {
        store.analysis.analysisMethod = method;
        EXPECT_FALSE(PackFieldRequest(store, q));
        EXPECT_EQ(q, before);
    }
}

TEST_F(PackingTest, checkRefusesWhatTheLibraryCannotEvaluate)
{
    open(twoBoxes());
    FieldRequest good;
    ASSERT_TRUE(PackFieldRequest(store, good));
    struct Case {
        const char* name;
        void (*spoil)(FieldRequest&);
    };
    const Case cases[] = {
        {"corner-names-a-missing-node", [](FieldRequest& q) { q.elementNodes[3] = 500; }},
        {"current-element-without-group", [](FieldRequest& q) { q.elementGroup[1] = 0; }},
        {"current-element-beyond-groups", [](FieldRequest& q) { q.elementGroup[1] = 3; }},
        {"zero-plane-normal", [](FieldRequest& q) { q.planeCount = 1; }},
        {"too-many-planes", [](FieldRequest& q) { q.planeCount = 11; }},
        {"array-shorter-than-count", [](FieldRequest& q) { q.nodeCount = 17; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldRequest q = good;
        c.spoil(q);
        EXPECT_TRUE(checkFieldRequest(q));
    }
    // An element of material kind 0 reads no group current: any group is fine.
    FieldRequest q = good;
    q.materialKind[static_cast<std::size_t>(q.elementMaterial[1] - 1)] = 0;
    q.elementGroup[1] = 0;
    EXPECT_FALSE(checkFieldRequest(q));
}

} // namespace
} // namespace kv::prepost::test
