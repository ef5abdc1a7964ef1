// The full redraw's layer order and its DisplayLayers record, with the other subsystems'
// layers as recording callbacks.
#include "prepost/view/MainFormRedraw.h"
#include "prepost/view/Picking.h"

#include "BlockModel.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::prepost {
namespace {

class Redraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = test::freshStore();
        test::buildBlock(s, 1, 1, 1, 1.0);
        s.view.zoom = 1000;
        s.view.offsetX = 1000;
        s.view.offsetY = 5000;
        const auto rec = [this](const char* name) { return [this, name] { calls.push_back(name); }; };
        layers = {rec("image"),       rec("meshHidden"), rec("boundaryWire"), rec("boundaryHidden"), rec("filled"),
                  rec("polygons"),    rec("paintBabs"),  rec("paintPerm"),    rec("babsMarks"),      rec("permMarks"),
                  rec("moment"),      rec("current"),    rec("force"),        rec("flux"),           rec("magnet"),
                  rec("emForce"),     rec("mmForce")};
    }
    std::vector<int> entriesSet() const
    {
        std::vector<int> out;
        for (int i = 1; i <= 14; ++i)
            if (s.displayLayers[static_cast<std::size_t>(i)])
                out.push_back(i);
        return out;
    }
    ModelStore s;
    test::Recorder r;
    RedrawLayers layers;
    std::vector<std::string> calls;
};

TEST_F(Redraw, wireFrameLayersComeInTheirOrderWithTheSelectionMarksLast)
{
    for (const char* m : {"mnuMomdisp", "mnuFlux", "mnuBabs", "mnuMMForceDisp"})
        s.window.setChecked(m, true);
    s.draw.showAxes = 1;
    s.draw.wholeSymmetricModel = 1;
    s.selection.mouseMode = 11;
    s.selection.pickedElements = {0, 1};
    s.selection.pickedElementCount = 1;
    s.displayLayers[8] = 1;
    mainFormRedraw(s, r.surface, r.messages, layers);
    EXPECT_EQ(calls, (std::vector<std::string>{"image", "moment", "flux", "babsMarks", "mmForce"}));
    EXPECT_EQ(entriesSet(), (std::vector<int>{1, 2, 3, 6, 9, 12, 14}));
    EXPECT_EQ(s.selection.mouseMode, 0);
    EXPECT_EQ(s.image.valid, 1);
    const auto& all = r.surface.primitives();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().kind, draw::Primitive::Kind::Clear);
    EXPECT_EQ(all.back().kind, draw::Primitive::Kind::Circle); // the element's mark
    EXPECT_EQ(all.back().pen.color, kRedrawMarkColour);
    EXPECT_EQ(r.lines().size(), 12u + 2u); // the hexahedron and two axes
}

TEST_F(Redraw, filledMethodPaintsPermeabilityOnlyWhenBothDisplaysAreTicked)
{
    s.draw.drawMethod = 7;
    s.window.setChecked("mnuBabs", true);
    s.window.setChecked("mnuPerm", true);
    s.selection.pickedElements = {0, 1};
    s.selection.pickedElementCount = 1;
    mainFormRedraw(s, r.surface, r.messages, layers);
    EXPECT_EQ(calls, (std::vector<std::string>{"polygons", "paintPerm"}));
    EXPECT_EQ(entriesSet(), (std::vector<int>{7}));
    EXPECT_EQ(s.caches.polygonListValid, 1);
    EXPECT_TRUE(r.circles().empty()); // no selection marks in the filled method
}

TEST_F(Redraw, eachMethodCallsItsPicture)
{
    struct Case { std::int16_t method; std::vector<std::string> calls; std::vector<int> entries; };
    const Case cases[] = {{2, {"meshHidden"}, {1, 2}},      {3, {"meshHidden"}, {1, 2}},
                          {4, {"boundaryWire"}, {1}},       {6, {"boundaryHidden"}, {1}},
                          {7, {"filled"}, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        calls.clear();
        s.draw.drawMethod = c.method;
        mainFormRedraw(s, r.surface, r.messages, layers);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(entriesSet(), c.entries);
    }
}

} // namespace
} // namespace kv::prepost
