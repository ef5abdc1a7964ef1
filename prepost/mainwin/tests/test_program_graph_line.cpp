// The graph-line pick sequence as the program runs it: the main window's sequence picks the
// nodes and ends in the field part's condition dialog, wired as the program wires them.
#include "platform/text/Numbers.h"
#include "platform/ui/UserInput.h"
#include "prepost/field/FrmGraphCond.h"
#include "prepost/mainwin/PickSequences.h"
#include "prepost/mainwin/tests/ProgramWindowFixture.h"
#include "testsupport/ModelBuilder.h"

#include <cmath>

using namespace kv;
using namespace kv::mainwin;
namespace fs = std::filesystem;

namespace {

/// The program's window with one box open: the line runs along its bottom edges.
struct ProgramGraphLine : kv::mainwin::testing::ProgramWindowTest {
    ProgramGraphLine()
    {
        const fs::path model = dir / "box.kdf";
        solver::testing::ModelBuilder b;
        b.box({0, 0, 0}, {0.1, 0.1, 0.1}, 1, 1, 1).material(1, "IRON-1000");
        b.write(model);
        startProgram({model.string()});
        // Seen at an angle and fitted, no two corners fall on one point of the window.
        store.view.angleX = 30, store.view.angleY = 20, store.view.angleZ = 10;
        prepost::computeViewMatrix(store.view);
        w->fit();
        // The field commands wait for a solved model; the sequence itself needs none.
        store.window.setEnabled("mnuBgraph", true);
        store.window.setEnabled("mnuGraphCond", true);
        w->syncFromModel();
    }
    /// The node at a corner of the box.
    std::int32_t nodeAt(prepost::Point3 p) const
    {
        for (std::int32_t n = 1; n <= store.nodes.count; ++n) {
            const auto k = static_cast<std::size_t>(n);
            if (store.nodes.x[k] == p.x && store.nodes.y[k] == p.y && store.nodes.z[k] == p.z)
                return n;
        }
        ADD_FAILURE() << "no node at " << p.x << ", " << p.y << ", " << p.z;
        return 0;
    }
};

} // namespace

TEST_F(ProgramGraphLine, fourNodesFillTheConditionDialogAndTheRightButtonOpensItEarly)
{
    const std::int32_t start = nodeAt({0, 0, 0}), end = nodeAt({0.1, 0, 0});
    const std::int32_t from = nodeAt({0, 0.1, 0}), to = nodeAt({0, 0.1, 0.1});
    choose("mnuGraphCond");
    EXPECT_EQ(store.selection.mouseMode, ModeGraphStart);
    EXPECT_EQ(w->lblGuide.caption, "グラフ始点：右クリックで数値入力");
    clickNode(start);
    clickNode(start);  // the start again: no line
    EXPECT_EQ(messages.codes(), std::vector<std::string>{"UK191"});
    clickNode(end);
    EXPECT_EQ(w->lblGuide.caption, "解析方向始点：右クリックで数値入力");
    clickNode(from);
    EXPECT_EQ(store.selection.mouseMode, ModeDirectionEnd);
    int shown = 0;
    host.respondTo<prepost::FrmGraphCond>("frmGraphCond", [&](prepost::FrmGraphCond& d) {
        ++shown;
        EXPECT_EQ(d.cmdCancel.caption, "Close");
        EXPECT_EQ(d.txtPointNumb.text(), "20");
        EXPECT_EQ(d.txtStopX.text(), text::generalDouble(0.1));
        EXPECT_EQ(d.txtStopZ.text(), "0");
        // From the third node to the fourth: straight up, a unit vector.
        EXPECT_EQ(d.txtVectX.text(), "0");
        EXPECT_EQ(d.txtVectZ.text(), "1");
        ui::click(d.cmdCancel);
    });
    clickNode(to);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(store.selection.mouseMode, ModeSelect);

    // The right button opens the dialog with what is known so far.
    choose("mnuGraphCond");
    clickNode(start);
    host.respondTo<prepost::FrmGraphCond>("frmGraphCond", [&](prepost::FrmGraphCond& d) {
        ++shown;
        EXPECT_EQ(d.txtStartZ.text(), "0");
        EXPECT_EQ(d.txtStopX.text(), "");
        EXPECT_EQ(d.txtVectX.text(), "");
        ui::click(d.cmdCancel);
    });
    rightClick();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(store.selection.mouseMode, ModeSelect);
    EXPECT_TRUE(host.allResponsesUsed());
}
