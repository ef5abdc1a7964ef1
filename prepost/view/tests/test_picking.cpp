// Picking and its marks. Identity view, zoom 1000, origin (1000, 5000); pick radius 100 twips.
// Elements are surface-type dummies whose only role is their centre.
#include "prepost/view/Picking.h"

#include "BlockModel.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

namespace kv::prepost {
namespace {

using test::Recorder;

class Picking : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = test::storeAtZoom1000();
        const std::int32_t n = test::addNode(s, 0, 0, 0);
        // Element centres at window x 1000, 1050, 3000, 4000, all at y 5000.
        for (double x : {0.0, 0.05, 2.0, 3.0}) {
            const std::int32_t e = test::addElement(s, 101, 1, {n});
            s.elements.centre[static_cast<std::size_t>(e)] = {x, 0, 0};
        }
        s.window.lblGuide = "guide";
    }
    std::vector<std::int32_t> picked() const
    {
        return {s.selection.pickedElements.begin() + 1,
                s.selection.pickedElements.begin() + 1 + s.selection.pickedElementCount};
    }
    ModelStore s;
    Recorder r;
};

TEST_F(Picking, clickFarFromEveryCentreOnlyClearsTheGuide)
{
    EXPECT_EQ(pickElements(s, r.surface, 2000, 5000), 0);
    EXPECT_TRUE(picked().empty());
    EXPECT_TRUE(s.window.lblGuide.empty());
    EXPECT_TRUE(r.surface.primitives().empty());
}

TEST_F(Picking, oneClickTogglesEveryCentreWithinTheRadiusAndASecondClickUndoesIt)
{
    r.surface.foreColor = draw::rgb(5, 5, 5);
    EXPECT_EQ(pickElements(s, r.surface, 1020, 5000), 2);
    EXPECT_EQ(picked(), (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(r.circles().size(), 2u);
    EXPECT_EQ(r.circles()[0].pen.color, kPickMarkColour);
    EXPECT_EQ(r.circles()[0].radius, kElementMarkRadius);
    EXPECT_EQ(r.surface.foreColor, draw::rgb(5, 5, 5));

    r.surface.forget();
    EXPECT_EQ(pickElements(s, r.surface, 1020, 5000), 0);
    EXPECT_TRUE(picked().empty());
    ASSERT_EQ(r.circles().size(), 2u);
    EXPECT_EQ(r.circles()[0].pen.color, r.surface.backColor);
}

TEST_F(Picking, radiusIsInclusiveAndTheBandIsStrict)
{
    s.selection.rubberBand = {3000, 4900, 4100, 5100};   // element 3's centre on the left edge
    EXPECT_EQ(boxSelectElements(s, r.surface), 1);       // element 4 only
    EXPECT_EQ(pickElements(s, r.surface, 3100, 5000), 1); // element 3, exactly 100 twips away
    EXPECT_EQ(picked(), (std::vector<std::int32_t>{4, 3}));
    s.selection.rubberBand = {0, 0, 9000, 6000};
    EXPECT_EQ(boxSelectElements(s, r.surface), 2);       // 1 and 2; 3 and 4 are picked already
    EXPECT_EQ(picked(), (std::vector<std::int32_t>{4, 3, 1, 2}));
}

TEST_F(Picking, hiddenAndDeletedElementsAreNeverPicked)
{
    s.elements.displayed[1] = 0;
    s.elements.live[2] = 0;
    EXPECT_EQ(pickElements(s, r.surface, 1020, 5000), 0);
    s.selection.rubberBand = {0, 0, 9000, 6000};
    EXPECT_EQ(boxSelectElements(s, r.surface), 2);
    EXPECT_EQ(picked(), (std::vector<std::int32_t>{3, 4}));
}

TEST_F(Picking, aClickRemovesEveryRepeatOfAPickedElementAndKeepsTheOrderOfTheRest)
{
    s.selection.pickedElements = {0, 4, 1, 3, 1};
    s.selection.pickedElementCount = 4;
    EXPECT_EQ(pickElements(s, r.surface, 1025, 5050), 1); // toggles 1 off (twice) and 2 on
    EXPECT_EQ(picked(), (std::vector<std::int32_t>{4, 3, 2}));
    EXPECT_EQ(r.circles().size(), 3u); // two erasures of element 1, one new mark
}

TEST_F(Picking, duplicatesGoAndFirstOccurrencesStay)
{
    s.selection.pickedElements = {0, 5, 3, 5, 7, 3};
    s.selection.pickedElementCount = 5;
    removeDuplicateSelectedElements(s);
    EXPECT_EQ(picked(), (std::vector<std::int32_t>{5, 3, 7}));
    // The node list loses its entries 0 as well.
    s.selection.pickedNodes = {0, 4, 0, 2, 4, 9};
    s.selection.pickedNodeCount = 5;
    removeDuplicateSelectedNodes(s);
    EXPECT_EQ(std::vector<std::int32_t>(s.selection.pickedNodes.begin() + 1, s.selection.pickedNodes.begin() + 1 +
                                                                                 s.selection.pickedNodeCount),
              (std::vector<std::int32_t>{4, 2, 9}));
}

TEST_F(Picking, nodesToggleAndBoxSelectLikeElements)
{
    test::addNode(s, 0.05, 0, 0); // node 2 at (1050, 5000)
    test::addNode(s, 2, 0, 0);    // node 3 at (3000, 5000)
    s.nodes.live[3] = 0;
    EXPECT_EQ(pickNodes(s, r.surface, 1000, 5000), 2);
    EXPECT_EQ(r.circles().at(0).radius, kNodeMarkRadius);
    EXPECT_EQ(s.selection.pickedNodeCount, 2);
    s.selection.rubberBand = {0, 0, 9000, 6000};
    EXPECT_EQ(boxSelectNodes(s, r.surface), 0); // both picked, node 3 deleted
    EXPECT_EQ(pickNodes(s, r.surface, 1050, 5000), 0);
    EXPECT_EQ(s.selection.pickedNodeCount, 0);
}

TEST_F(Picking, cancelErasesEveryMarkEmptiesTheListsAndDisablesTheSelectionCommands)
{
    pickNodes(s, r.surface, 1000, 5000);
    pickElements(s, r.surface, 3000, 5000);
    s.selection.pickedElements.push_back(999); // an entry outside the table has no mark
    ++s.selection.pickedElementCount;
    for (const char* m : kSelectionMenus)
        s.window.setEnabled(m, true);
    s.window.setEnabled("mnuCrossFlux", true);
    r.surface.forget();
    r.surface.backColor = draw::rgb(9, 9, 9);
    cancelSelection(s, r.surface);
    ASSERT_EQ(r.circles().size(), 2u);
    EXPECT_EQ(r.circles()[0].radius, kNodeMarkRadius);
    EXPECT_EQ(r.circles()[1].radius, kElementMarkRadius);
    for (const auto& c : r.circles())
        EXPECT_EQ(c.pen.color, draw::rgb(9, 9, 9));
    EXPECT_EQ(s.selection.pickedNodeCount, 0);
    EXPECT_EQ(s.selection.pickedElementCount, 0);
    for (const char* m : kSelectionMenus)
        EXPECT_FALSE(s.window.enabled(m)) << m;
    EXPECT_TRUE(s.window.enabled("mnuCrossFlux"));
}

} // namespace
} // namespace kv::prepost
