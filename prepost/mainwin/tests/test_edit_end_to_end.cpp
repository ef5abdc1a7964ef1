// A model built from nothing through the editing commands of the main window wired as the
// program wires it, on the headless host: eight typed nodes, one hexahedron, subdivided
// 3 x 3 x 3, a copy mirrored in a plane given its own group, material and current; saved,
// solved by the real solver of the program folder and its results read back.
#include "platform/text/Numbers.h"
#include "platform/ui/UserInput.h"
#include "prepost/edit/Creation.h"
#include "prepost/edit/EditCommands.h"
#include "prepost/edit/EditDialogs.h"
#include "prepost/mainwin/tests/ProgramWindowFixture.h"
#include "prepost/model/ModelFile.h"

using namespace kv;
using namespace kv::mainwin;
using namespace kv::mainwin::testing;
using prepost::FrmCopymove;
using prepost::FrmEdiv;
using prepost::FrmElemcon;
using prepost::FrmNodein;

namespace {

struct EditEndToEnd : ProgramWindowTest {
    void pickElements(std::int32_t first, std::int32_t last)
    {
        auto& s = store.selection;
        s.pickedElements.assign(static_cast<std::size_t>(store.elements.count) + 1, 0);
        s.pickedElementCount = 0;
        for (std::int32_t e = first; e <= last; ++e)
            s.pickedElements[static_cast<std::size_t>(++s.pickedElementCount)] = e;
        for (const char* m : {"mnuDelete", "mnuElemdiv", "mnuElemtype", "mnuCgo"})
            store.window.setEnabled(m, true);  // what picking enables
        w->syncFromModel();
    }
    /// The eight corners of a 0.1 m cube typed into the node dialog of the Node command.
    void typeCubeCorners()
    {
        host.respondTo<FrmNodein>("frmNodein", [](FrmNodein& d) {
            for (int c = 0; c < 2; ++c)
                for (int b = 0; b < 2; ++b)
                    for (int a = 0; a < 2; ++a) {
                        d.Text1.setText(a ? "0.1" : "0");
                        d.Text2.setText(b ? "0.1" : "0");
                        d.Text3.setText(c ? "0.1" : "0");
                        d.Command3.press();
                    }
            d.Command2.press();
        });
        choose("mnuNodecri");
    }
    /// Types the nodes given into the node dialog of the Node command.
    void typeNodes(std::initializer_list<prepost::Point3> nodes)
    {
        host.respondTo<FrmNodein>("frmNodein", [nodes](FrmNodein& d) {
            for (const prepost::Point3& p : nodes) {
                d.Text1.setText(text::generalDouble(p.x));
                d.Text2.setText(text::generalDouble(p.y));
                d.Text3.setText(text::generalDouble(p.z));
                d.Command3.press();
            }
            d.Command2.press();
        });
        choose("mnuNodecri");
    }
    int materialIndex(const std::string& prefix) const
    {
        for (std::int32_t i = 1; i <= store.materials.count; ++i)
            if (store.materials.name[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0)
                return i - 1;
        return -1;
    }
};

} // namespace

TEST_F(EditEndToEnd, aModelBuiltFromNothingIsSavedSolvedAndItsResultsReadBack)
{
    startProgram();
    ASSERT_TRUE(w->menu("mnuNodecri").enabled);
    const int iron = materialIndex("IRON");
    const int copper = materialIndex("COPPER");
    ASSERT_GE(iron, 0);
    ASSERT_GE(copper, 0);

    typeCubeCorners();
    ASSERT_EQ(store.nodes.count, 8);
    EXPECT_EQ(w->lblNodenum.caption, "8");
    EXPECT_EQ(w->caption.back(), '*');

    host.respondTo<FrmElemcon>("frmElemcon", [iron](FrmElemcon& d) {
        d.optType1.setValue(true);
        d.Combo1.setListIndex(iron);
        d.Text1.setText("1");
        d.Command1.press();
    });
    clickTool("elemcre");
    EXPECT_EQ(store.selection.mouseMode, 7);
    EXPECT_EQ(w->lblGuide.caption, "節点を順番に選んで下さい");
    // The pick sequence ends in createElement once the eighth node is picked.
    store.selection.pickedNodes = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    store.selection.pickedNodeCount = 8;
    ASSERT_EQ(prepost::createElement(store, prepost::editEnvFor(*w)), 1);
    w->syncFromModel();
    EXPECT_EQ(w->lblElemnum.caption, "1");

    pickElements(1, 1);
    host.respondTo<FrmEdiv>("frmEdiv", [](FrmEdiv& d) {
        for (int k = 0; k < 3; ++k) {
            d.Text1.setText("3");
            d.Command1.press();
        }
    });
    choose("mnuElemdiv");
    ASSERT_EQ(store.elements.count, 28);
    ASSERT_EQ(store.nodes.count, 64);

    pickElements(2, 28);
    host.respondTo<FrmCopymove>("frmCopymove", [](FrmCopymove& d) {
        EXPECT_TRUE(d.flmSymmetry.visible);
        d.optCopy.setValue(true);
        d.optMirror.setValue(true);
        d.txtNumb.setText("1");
        d.txtX.setText("0.15");
        d.txtY.setText("0");
        d.txtZ.setText("0");
        d.txtVx.setText("1");
        d.txtVy.setText("0");
        d.txtVz.setText("0");
        d.Command1.press();
    });
    clickTool("copy");
    ASSERT_EQ(store.elements.count, 55);
    ASSERT_EQ(store.nodes.count, 128);

    pickElements(29, 55);
    host.respondTo<FrmElemcon>("frmElemcon", [copper](FrmElemcon& d) {
        d.Text1.setText("2");
        d.Combo1.setListIndex(copper);
        d.Command1.press();
    });
    choose("mnuElemtype");
    EXPECT_EQ(store.elements.group[40], 2);
    EXPECT_EQ(store.elements.group[10], 1);

    // The group current is the sources' command; set here as that command stores it.
    auto& cur = store.results.current;
    cur.count = 2;
    cur.x.assign(3, 0.0);
    cur.y.assign(3, 0.0);
    cur.z = {0.0, 0.0, 1e6};
    cur.present = {0, 0, 1};

    const fs::path model = dir / "built.kdf";
    host.respondToFileDialog(ui::FileDialogResult{{model.string()}, 1});
    choose("mnuNamedsave");
    ASSERT_TRUE(fs::exists(model)) << (messages.messages.empty() ? "" : messages.codes().front());

    ASSERT_TRUE(w->menu("mnuSolverImmediate").enabled);
    choose("mnuSolverImmediate");
    EXPECT_TRUE(messages.messages.empty()) << messages.codes().front();
    ASSERT_GE(store.results.moment.count, 28);
    double ironMoment = 0, copperMoment = 0;
    for (std::int32_t e = 2; e <= 55; ++e) {
        const auto k = static_cast<std::size_t>(e);
        const double m = std::hypot(store.results.moment.x[k], store.results.moment.y[k], store.results.moment.z[k]);
        (e <= 28 ? ironMoment : copperMoment) += m;
    }
    EXPECT_GT(ironMoment, 0);  // the iron is magnetised by the copper's current

    // The saved model reads back whole.
    prepost::ModelStore again;
    prepost::RecordingMessageSink sink;
    ASSERT_TRUE(prepost::readModelFile(again, model, {sink, prepost::ProgramEnvironment{programFolder}}))
        << (sink.messages.empty() ? "" : sink.codes().front());
    EXPECT_EQ(again.elements.count, 55);
    EXPECT_EQ(again.nodes.count, 128);
}

// In the filled view (DrawMethod 7) a new element, typed node by node or copied, is painted
// as faces through the main window's painter, as the commands of the program run them.
TEST_F(EditEndToEnd, inTheFilledViewCreatedAndCopiedElementsArePaintedThroughTheWindowsPainter)
{
    startProgram();
    typeCubeCorners();
    store.draw.drawMethod = 7;
    std::vector<std::int32_t> painted;
    w->services().paintElementFaces = [&](prepost::ModelStore&, draw::Surface& on, std::int32_t e) {
        EXPECT_EQ(&on, &w->surface());
        painted.push_back(e);
    };
    store.selection.pickedNodes = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    store.selection.pickedNodeCount = 8;
    ASSERT_EQ(prepost::createElement(store, prepost::editEnvFor(*w)), 1);
    EXPECT_EQ(painted, std::vector<std::int32_t>{1});

    pickElements(1, 1);
    host.respondTo<FrmCopymove>("frmCopymove", [](FrmCopymove& d) {
        d.optCopy.setValue(true);
        d.optTrans.setValue(true);
        d.txtNumb.setText("2");
        d.txtX.setText("0.2");
        d.txtY.setText("0");
        d.txtZ.setText("0");
        d.Command1.press();
    });
    clickTool("copy");
    ASSERT_EQ(store.elements.count, 3);
    EXPECT_EQ(painted, (std::vector<std::int32_t>{1, 2, 3}));
}

// The element command's pick sequence as the program runs it: each click picks one node, a
// click away from every node says so, and the fourth node of a tetrahedron makes it of the
// nodes picked; the right button ends the sequence.
TEST_F(EditEndToEnd, nodesPickedInTurnMakeTheTetrahedronAtTheFourth)
{
    startProgram();
    typeNodes({{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}, {0, 0, 0.1}});
    ASSERT_EQ(store.nodes.count, 4);
    // Seen at an angle and fitted, no two nodes fall on one point of the window.
    store.view.angleX = 30, store.view.angleY = 20, store.view.angleZ = 10;
    prepost::computeViewMatrix(store.view);
    w->fit();
    host.respondTo<FrmElemcon>("frmElemcon", [](FrmElemcon& d) {
        d.optType3.setValue(true);
        d.Text1.setText("1");
        d.Command1.press();
    });
    clickTool("elemcre");
    ASSERT_EQ(store.selection.mouseMode, 7);
    ui::mouseDown(*w, ui::button::Left, 100, w->Toolbar1.height + 100);  // far from the model
    ui::mouseUp(*w, ui::button::Left, 100, w->Toolbar1.height + 100);
    EXPECT_EQ(messages.codes(), std::vector<std::string>{"UK105"});
    for (std::int32_t n : {1, 4, 2})
        clickNode(n);
    EXPECT_EQ(store.elements.count, 0);
    clickNode(3);
    ASSERT_EQ(store.elements.count, 1);
    std::vector<std::int32_t> made(store.elements.nodes[1].begin() + 1, store.elements.nodes[1].begin() + 5);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::int32_t>{1, 2, 3, 4}));
    for (std::int32_t n = 1; n <= 4; ++n)
        EXPECT_EQ(store.nodes.used[static_cast<std::size_t>(n)], 1);
    EXPECT_EQ(store.elements.type[1], 3);
    EXPECT_EQ(store.selection.pickedNodeCount, 0);
    EXPECT_EQ(store.selection.mouseMode, 7);  // the next element may follow
    ui::mouseDown(*w, ui::button::Right, 100, w->Toolbar1.height + 100);
    ui::mouseUp(*w, ui::button::Right, 100, w->Toolbar1.height + 100);
    EXPECT_EQ(store.selection.mouseMode, 0);
}
