// A solved model subdivided through the program's commands, saved and opened again keeps the
// old mesh's moments, flux densities and permeabilities with the results flag cleared. The
// field at a point, along a line and through a section then come from the sources alone (as
// for a model never solved) and say that the magnetised parts are left out; none of the old
// results is offered for display. Everything goes through the window wired as the program
// wires it, with the real solver and field library of the program folder.
#include "platform/draw/RecordingSurface.h"
#include "platform/text/Numbers.h"
#include "platform/ui/UserInput.h"
#include "prepost/edit/EditDialogs.h"
#include "prepost/field/CrossSectionFlux.h"
#include "prepost/field/FieldAlongLine.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FrmBCal.h"
#include "prepost/field/FrmCrossSection.h"
#include "prepost/field/FrmGraph.h"
#include "prepost/field/FrmGraphCond.h"
#include "prepost/mainwin/tests/ProgramWindowFixture.h"
#include "prepost/results/FrmForceInf.h"

#include <cmath>

using namespace kv;
using namespace kv::mainwin;
namespace fs = std::filesystem;
using prepost::Point3;

namespace {

/// The store as a never-solved model of the same mesh and sources: no results at all.
prepost::ModelStore withoutResults(const prepost::ModelStore& s)
{
    prepost::ModelStore bare = s;
    bare.results.moment.clear();
    bare.results.faceCharge.clear();
    bare.results.flux.clear();
    bare.results.permeability.clear();
    bare.results.totalForce.clear();
    bare.results.emForce.clear();
    bare.results.mmForce.clear();
    bare.resultsValid = 0;
    bare.image.clear();
    return bare;
}

/// The request as the field tools packed it before: the stored moments of the live
/// elements, whoever they were computed for.
prepost::FieldRequest mixedRequest(const prepost::ModelStore& s)
{
    prepost::FieldRequest q;
    EXPECT_TRUE(prepost::PackFieldRequest(s, q));
    const prepost::VectorSet& m = s.results.moment;
    std::size_t l = 0;
    for (std::int32_t k = 1; k <= s.elements.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (s.elements.live[i] != 1)
            continue;
        if (k <= m.count && m.present[i] == 1) {
            q.momentX[l] = m.x[i] * prepost::kFieldMu0;
            q.momentY[l] = m.y[i] * prepost::kFieldMu0;
            q.momentZ[l] = m.z[i] * prepost::kFieldMu0;
        }
        ++l;
    }
    return q;
}

Point3 hAt(const prepost::FieldRequest& q, Point3 p)
{
    std::vector<Point3> h;
    const Point3 points[] = {p};
    EXPECT_EQ(prepost::evaluateField(q, points, h, 1), prepost::FieldEvaluation::Done);
    return h.empty() ? Point3{} : h[0];
}

std::int32_t liveNodeAt(const prepost::ModelStore& s, Point3 p)
{
    for (std::int32_t n = 1; n <= s.nodes.count; ++n) {
        const auto k = static_cast<std::size_t>(n);
        if (s.nodes.live[k] == 1 && s.nodes.x[k] == p.x && s.nodes.y[k] == p.y && s.nodes.z[k] == p.z)
            return n;
    }
    ADD_FAILURE() << "no node at " << p.x << ", " << p.y << ", " << p.z;
    return 0;
}

/// writeSmallModel's iron in two stacked elements beside the copper, with the flux density
/// and the total force on the iron (group 1) asked for.
void writeModelWithForceOnTheIron(const fs::path& path)
{
    solver::testing::ModelBuilder b;
    b.box({0, 0, 0}, {0.1, 0.1, 0.05}, 1, 1, 1);
    b.box({0, 0, 0.05}, {0.1, 0.1, 0.1}, 1, 1, 1);
    b.box({0.2, 0, 0}, {0.3, 0.1, 0.1}, 1, 2, 2);
    b.material(1, "IRON-1000");
    b.material(2, "COPPER");
    b.current(2, {0, 0, 1e6});
    b.cntl->fluxDensityOn = 1;
    b.cntl->total.wanted = 1;
    b.cntl->total.targets = {1};
    b.write(path);
}

/// The layers as the window draws them: a colour of its own for each arrow quantity, so that
/// the picture tells them apart from the mesh and from one another.
void giveTheArrowsColoursOfTheirOwn(prepost::ModelStore& s)
{
    s.colours.moment = prepost::rgb(1, 2, 3);
    s.colours.flux = prepost::rgb(4, 5, 6);
    s.colours.force = prepost::rgb(7, 8, 9);
    s.colours.current = prepost::rgb(10, 11, 12);
}

/// How many lines of the colour the window's picture holds since it was last cleared.
int linesInColour(FrmMain& w, prepost::Colour c)
{
    const auto& list = dynamic_cast<const draw::RecordingSurface&>(w.surface()).primitives();
    int lines = 0;
    for (const draw::Primitive& p : list) {
        if (p.kind == draw::Primitive::Kind::Clear)
            lines = 0;
        else if (p.kind == draw::Primitive::Kind::Line && p.pen.color == static_cast<draw::Color>(c))
            ++lines;
    }
    return lines;
}

struct StaleResults : kv::mainwin::testing::ProgramWindowTest {
    fs::path model = dir / "magnet.kdf";

    /// Picks the lower iron element and subdivides it 2 x 2 x 2, answering every prompt.
    void subdivideTheLowerIron()
    {
        auto& sel = store.selection;
        sel.pickedElements = {0, 1};
        sel.pickedElementCount = 1;
        store.window.setEnabled("mnuElemdiv", true);  // what the pick enables
        w->syncFromModel();
        host.respondTo<prepost::FrmEdiv>("frmEdiv", [](prepost::FrmEdiv& d) {
            for (int k = 0; k < 3; ++k) {
                d.Text1.setText("2");
                d.Command1.press();
            }
        });
        choose("mnuElemdiv");
    }

    /// The force table's row of the iron, as the window shows it.
    std::vector<std::string> ironForceRow()
    {
        std::vector<std::string> row;
        host.respondTo<prepost::FrmForceInf>("frmForceInf", [&](prepost::FrmForceInf& f) {
            for (int c = 0; c < 7; ++c)
                row.push_back(f.grdForce.textMatrix(1, c));
            f.Command1.press();
        });
        choose("mnuForceInfo");
        return row;
    }

    /// Solve, subdivide the lower iron element 2 x 2 x 2 answering every prompt, save, open again.
    void solveSubdivideSaveAndReopen()
    {
        // The iron in two elements stacked: subdividing the lower one leaves the upper one
        // with its old moment, so the mixed field differs from the sources' field.
        kv::mainwin::testing::writeSmallModel(model, 2);
        startProgram({model.string()});
        ASSERT_EQ(store.elements.count, 3);
        choose("mnuSolverImmediate");
        ASSERT_TRUE(messages.messages.empty()) << messages.codes().front();
        ASSERT_EQ(store.resultsValid, 1);
        ASSERT_EQ(store.results.moment.count, 3);
        // The upper iron element is magnetised by the copper's current.
        const auto& m = store.results.moment;
        ASSERT_GT(std::hypot(m.x[2], m.y[2], m.z[2]), 1.0);

        subdivideTheLowerIron();
        ASSERT_EQ(store.elements.count, 11);
        // In the session the edit clears the flag and takes the field tools away.
        EXPECT_EQ(store.resultsValid, 0);
        EXPECT_FALSE(store.window.enabled("mnuBCal"));
        choose("mnuSave");
        ASSERT_EQ(store.file.modelModified, 0);

        host.respondToFileDialog(ui::FileDialogResult{{model.string()}, 1});
        choose("mnuOpen");
        ASSERT_EQ(store.file.modelPath, model.string());
        ASSERT_EQ(store.elements.count, 11);
        ASSERT_EQ(store.resultsValid, 0);
        ASSERT_EQ(store.results.moment.count, 3);  // the old mesh's moments came back with the file
        messages.messages.clear();
    }
};

} // namespace

TEST_F(StaleResults, theFieldToolsComputeFromTheSourcesAloneAndSaySo)
{
    ASSERT_NO_FATAL_FAILURE(solveSubdivideSaveAndReopen());
    // The field tools are offered (the model has a current); the old results are not.
    for (const char* item : {"mnuBCal", "mnuBgraph", "mnuGraph", "mnuGraphCond", "mnuCurrdisp"})
        EXPECT_TRUE(store.window.enabled(item)) << item;
    for (const char* item : {"mnuMomdisp", "mnuBabs", "mnuFlux", "mnuPerm", "mnuForcedisp", "mnuForceInfo"})
        EXPECT_FALSE(store.window.enabled(item)) << item;

    const prepost::ModelStore bare = withoutResults(store);
    const prepost::FieldRequest mixed = mixedRequest(store);

    // The field at a point in the air between the iron and the copper.
    const Point3 p{0.15, 0.05, 0.05};
    prepost::FieldRequest bareRequest;
    ASSERT_TRUE(prepost::PackFieldRequest(bare, bareRequest));
    const Point3 sourcesOnly = hAt(bareRequest, p), mixedH = hAt(mixed, p);
    ASSERT_GT(std::hypot(mixedH.x - sourcesOnly.x, mixedH.y - sourcesOnly.y), 0.01 * std::hypot(sourcesOnly.x, sourcesOnly.y))
        << "the upper iron element's old moment changes nothing here: the case shows no mixing";
    bool pointShown = false;
    host.respondTo<prepost::FrmBCal>("frmBCal", [&](prepost::FrmBCal& d) {
        pointShown = true;
        d.txtPosX.setText("0.15");
        d.txtPosY.setText("0.05");
        d.txtPosZ.setText("0.05");
        ui::click(d.cmdCalc);
        EXPECT_EQ(d.lblHx.caption, text::generalSingle(sourcesOnly.x));
        EXPECT_EQ(d.lblHy.caption, text::generalSingle(sourcesOnly.y));
        EXPECT_NE(d.lblHy.caption, text::generalSingle(mixedH.y));
        EXPECT_EQ(d.lblBy.caption, text::generalSingle(sourcesOnly.y * prepost::kFieldMu0));
        EXPECT_TRUE(d.lblNote.visible);
        EXPECT_EQ(d.lblNote.caption, prepost::kSourcesOnlyNote);
        ui::click(d.cmdExit);
    });
    choose("mnuBCal");
    EXPECT_TRUE(pointShown);

    // Along a vertical line through the same gap.
    prepost::GraphLineInputs in;
    in.startX = "0.15", in.startY = "0.05", in.startZ = "-0.05";
    in.stopX = "0.15", in.stopY = "0.05", in.stopZ = "0.15";
    in.pointNumb = "8";
    in.vectX = "0", in.vectY = "1", in.vectZ = "0";  // across the gap the copper's field runs along y
    in.fieldH = true;
    prepost::ModelStore bareLine = bare;
    prepost::FieldRequest lineRequest;
    const prepost::LineGraphResult expected = prepost::computeFieldAlongLine(bareLine, lineRequest, in);
    ASSERT_TRUE(expected.computed);
    bool graphShown = false;
    host.respondTo<prepost::FrmGraphCond>("frmGraphCond", [&](prepost::FrmGraphCond& d) {
        d.setInputs(in);
        host.respondTo<prepost::FrmGraph>("frmGraph", [&](prepost::FrmGraph& g) {
            graphShown = true;
            EXPECT_TRUE(g.lblNote.visible);
            EXPECT_EQ(g.lblNote.caption, "磁化の影響を含みません（再計算が必要です）");
            ui::click(g.cmdOk);
        });
        ui::click(d.cmdGraph);
        ui::click(d.cmdCancel);
    });
    choose("mnuGraph");
    ASSERT_TRUE(graphShown);
    ASSERT_EQ(store.graph.dataCount, 9);
    EXPECT_EQ(store.graph.dataY, bareLine.graph.dataY);
    const Point3 mid = hAt(mixed, {0.15, 0.05, 0.05});
    EXPECT_GT(std::fabs(store.graph.dataY[5] - mid.y), 0.01 * std::fabs(mid.y)) << "the line's middle point took the old moments";

    // Through the triangle of two copper corners and an iron corner (plane y = 0, in the air).
    const std::int32_t a = liveNodeAt(store, {0.1, 0, 0}), b = liveNodeAt(store, {0.2, 0, 0}),
                       c = liveNodeAt(store, {0.2, 0, 0.1});
    const std::vector<std::int32_t> corners{a, b, c};
    prepost::ModelStore bareCross = bare;
    const prepost::CrossSectionResult bareFlux = prepost::computeCrossSectionFlux(bareCross, bareRequest, corners, 4);
    prepost::ModelStore mixedCross = bare;
    const prepost::CrossSectionResult mixedFlux = prepost::computeCrossSectionFlux(mixedCross, mixed, corners, 4);
    ASSERT_TRUE(bareFlux.computed && mixedFlux.computed);
    ASSERT_NE(text::generalSingle(bareFlux.flux), text::generalSingle(mixedFlux.flux));
    store.selection.pickedNodes = {0, a, b, c};
    store.selection.pickedNodeCount = 3;
    store.window.setEnabled("mnuCrossFlux", true);  // what the third pick enables
    w->syncFromModel();
    bool crossShown = false;
    host.respondTo<prepost::FrmCrossSection>("frmCrossSection", [&](prepost::FrmCrossSection& d) {
        crossShown = true;
        d.txtNDiv.setText("4");
        ui::click(d.cmdCalc);
        EXPECT_EQ(d.lblCrossSectionFlux.caption, text::generalSingle(bareFlux.flux));
        EXPECT_TRUE(d.lblNote.visible);
        ui::click(d.cmdClose);
    });
    choose("mnuCrossFlux");
    EXPECT_TRUE(crossShown);
    EXPECT_TRUE(messages.messages.empty()) << messages.codes().front();
    EXPECT_TRUE(host.allResponsesUsed());
    store.file.modelModified = 0;
}

// Solved again, the model's own results are used and nothing is said.
TEST_F(StaleResults, solvedAgainTheResultsAreTheModelsAndNothingIsSaid)
{
    ASSERT_NO_FATAL_FAILURE(solveSubdivideSaveAndReopen());
    choose("mnuSolverImmediate");
    ASSERT_TRUE(messages.messages.empty()) << messages.codes().front();
    ASSERT_EQ(store.resultsValid, 1);
    EXPECT_TRUE(store.window.enabled("mnuMomdisp"));
    bool shown = false;
    host.respondTo<prepost::FrmBCal>("frmBCal", [&](prepost::FrmBCal& d) {
        shown = true;
        d.txtPosX.setText("0.15");
        ui::click(d.cmdCalc);
        EXPECT_FALSE(d.lblNote.visible);
        EXPECT_NE(d.lblHx.caption, "");
        ui::click(d.cmdExit);
    });
    choose("mnuBCal");
    EXPECT_TRUE(shown);
    store.file.modelModified = 0;
}

// In the same session, without a save: the edit leaves the old mesh's results as they are, and
// the window treats them as the reopened file does. The old arrows leave the picture, their
// items and the force table are not offered, the current stays; a new solve brings it all back.
TEST_F(StaleResults, subdividedInTheSessionTheOldResultsAreNeitherOfferedNorDrawnUntilSolvedAgain)
{
    writeModelWithForceOnTheIron(model);
    startProgram({model.string()});
    choose("mnuSolverImmediate");
    ASSERT_TRUE(messages.messages.empty()) << messages.codes().front();
    ASSERT_EQ(store.resultsValid, 1);
    giveTheArrowsColoursOfTheirOwn(store);
    const auto& c = store.colours;
    for (const char* item : {"mnuMomdisp", "mnuFlux", "mnuForcedisp", "mnuCurrdisp"}) {
        ASSERT_TRUE(w->menu(item).enabled) << item;
        choose(item);
    }
    choose("mnuDraw");
    for (prepost::Colour arrows : {c.moment, c.flux, c.force, c.current})
        ASSERT_GT(linesInColour(*w, arrows), 0);
    ASSERT_TRUE(w->menu("mnuForceInfo").enabled);
    const std::vector<std::string> solved = ironForceRow();
    ASSERT_EQ(solved.size(), 7u);
    ASSERT_EQ(solved[0], "1");
    ASSERT_NE(solved[1], "0");  // the copper pulls the iron along x

    subdivideTheLowerIron();
    ASSERT_EQ(store.elements.count, 11);
    ASSERT_EQ(store.results.totalForce.count, 2);  // the old mesh's forces are still stored
    // The field tools go, as every edit has them go.
    EXPECT_FALSE(w->menu("mnuBCal").enabled);
    for (const char* item : {"mnuMomdisp", "mnuFlux", "mnuForcedisp", "mnuEMForceDisp", "mnuMMForceDisp", "mnuBabs",
                             "mnuPerm", "mnuForceInfo"}) {
        EXPECT_FALSE(w->menu(item).enabled) << item;
        EXPECT_FALSE(w->menu(item).checked) << item;
    }
    EXPECT_TRUE(w->menu("mnuCurrdisp").enabled && w->menu("mnuCurrdisp").checked);
    // The picture was drawn again: the old arrows are gone, the current's are there.
    for (prepost::Colour arrows : {c.moment, c.flux, c.force})
        EXPECT_EQ(linesInColour(*w, arrows), 0);
    EXPECT_GT(linesInColour(*w, c.current), 0);

    // The toolbar's moment button still ticks its layer, which has nothing of this mesh to draw.
    w->runToolbarKey("moment");
    EXPECT_TRUE(store.window.checked("mnuMomdisp"));
    choose("mnuDraw");
    EXPECT_EQ(linesInColour(*w, c.moment), 0);
    EXPECT_GT(linesInColour(*w, c.current), 0);

    // Solved again: the new mesh's results are offered and drawn, the table is the new mesh's.
    choose("mnuSolverImmediate");
    ASSERT_TRUE(messages.messages.empty()) << messages.codes().front();
    ASSERT_EQ(store.resultsValid, 1);
    ASSERT_EQ(store.results.totalForce.count, 11);
    giveTheArrowsColoursOfTheirOwn(store);
    for (const char* item : {"mnuMomdisp", "mnuFlux", "mnuForcedisp", "mnuBabs", "mnuPerm", "mnuForceInfo"})
        EXPECT_TRUE(w->menu(item).enabled) << item;
    choose("mnuForcedisp");
    choose("mnuDraw");
    EXPECT_GT(linesInColour(*w, c.force), 0);
    const std::vector<std::string> resolved = ironForceRow();
    ASSERT_EQ(resolved.size(), 7u);
    EXPECT_EQ(resolved[0], "1");
    EXPECT_NE(resolved[1], "0");
    store.file.modelModified = 0;
}
