// The field along a line: points, axis mode and component from the typed boxes, the
// projected field through the real library, B at points on element faces (the mean of the
// two sides, or the point before), the messages that end the command, and the graph handed
// to the graph window.
#include "prepost/field/FieldAlongLine.h"
#include "prepost/field/FieldCommands.h"
#include "prepost/field/FieldLibrary.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FrmGraphCond.h"
#include "prepost/field/GraphLinePick.h"
#include "prepost/field/tests/FieldTestSupport.h"

#include "platform/text/Numbers.h"
#include "platform/ui/UserInput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::prepost::test {
namespace {

// A magnet with a moment (0..0.01 m), an iron box without one (0.02..0.03 m in x) and a
// coil above them: H everywhere, B wherever no element is crossed. As written the results
// flag is clear and the iron has no moment entry, so the moments are not the model's and no
// element has one; ownResults makes them the model's.
ModelBuilder magnetIronCoil()
{
    ModelBuilder b;
    b.material(1, "NDFEB-N38").material(2, "IRON-1000").material(3, "COPPER");
    b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1);
    b.box({0.02, 0, 0}, {0.03, 0.01, 0.01}, 1, 2, 2);
    b.box({0, 0, 0.03}, {0.03, 0.01, 0.04}, 1, 3, 3);
    b.moment(1, {0, 0, 9e5});
    b.current(3, {0, 1e6, 0});
    return b;
}

GraphLineInputs line(Point3 s, Point3 e, const char* divisions, Point3 v, bool fieldH = true)
{
    const auto t = [](double x) { return text::generalDouble(x); };
    GraphLineInputs in;
    in.startX = t(s.x), in.startY = t(s.y), in.startZ = t(s.z);
    in.stopX = t(e.x), in.stopY = t(e.y), in.stopZ = t(e.z);
    in.pointNumb = divisions;
    in.vectX = t(v.x), in.vectY = t(v.y), in.vectZ = t(v.z);
    in.fieldH = fieldH;
    return in;
}

class LineTest : public FieldTest {
protected:
    void SetUp() override { open(magnetIronCoil()); }

    LineGraphResult run(const GraphLineInputs& in) { return computeFieldAlongLine(store, request, in); }
    std::vector<double> xs() const { return {store.graph.dataX.begin() + 1, store.graph.dataX.end()}; }
    std::vector<double> ys() const { return {store.graph.dataY.begin() + 1, store.graph.dataY.end()}; }

    /// H at the points straight from the library.
    std::vector<Point3> fieldAt(const std::vector<Point3>& points)
    {
        FieldRequest q;
        EXPECT_TRUE(PackFieldRequest(store, q));
        std::vector<Point3> h;
        EXPECT_EQ(evaluateField(q, points, h, 1), FieldEvaluation::Done);
        return h;
    }

    /// The moments made the model's, as a solve leaves them: the flag set and an entry for
    /// every element (zero for the iron and the coil).
    void ownResults()
    {
        VectorSet& m = store.results.moment;
        m.count = 3;
        m.x.resize(4, 0.0), m.y.resize(4, 0.0), m.z.resize(4, 0.0);
        m.present = {0, 1, 1, 1};
        store.resultsValid = 1;
    }

    FieldRequest request;
};

TEST_F(LineTest, pointsAndAxisModeFollowTheLine)
{
    const LineGraphResult r = run(line({0, 0, 0.02}, {0.1, 0, 0.02}, "20", {0, 0, 1}));
    ASSERT_TRUE(r.computed);
    EXPECT_FALSE(r.message);
    EXPECT_EQ(store.graph.dataCount, 21);
    EXPECT_EQ(store.graph.axisMode, 1);
    EXPECT_EQ(r.show.xLabel, "X");
    const std::vector<double> x = xs();
    ASSERT_EQ(x.size(), 21u);
    EXPECT_DOUBLE_EQ(x[1], 0.005);
    EXPECT_DOUBLE_EQ(x[20], 0.1);

    // A y step of 0.001 against 0.1 is not dominated a hundred times: fraction of the way.
    ASSERT_TRUE(run(line({0, 0, 0.02}, {0.1, 0.001, 0.02}, "20", {0, 0, 1})).computed);
    EXPECT_EQ(store.graph.axisMode, 0);
    EXPECT_DOUBLE_EQ(xs()[10], 0.5);
    EXPECT_EQ(xs()[20], 1.0);
    ASSERT_TRUE(run(line({0, 0, 0.02}, {0.1, 0.0009, 0.02}, "20", {0, 0, 1})).computed);
    EXPECT_EQ(store.graph.axisMode, 1);
}

TEST_F(LineTest, divisionCountGivesThePointCountRoundedHalfToEven)
{
    struct Case {
        const char* text;
        int points; // 0: refused with UK193
    };
    const Case cases[] = {{"", 0},    {"0", 0},   {"0.4", 0},       {"-3", 0},      {"0.5", 2},
                          {"2.5", 4}, {"19.5", 20}, {"1e300", 0}, {"1000000", 0}, {"1e4", 10001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store.graph.dataCount = 0;
        const LineGraphResult r = run(line({0.05, 0.05, 0.05}, {0.06, 0.05, 0.05}, c.text, {1, 0, 0}));
        if (c.points == 0) {
            ASSERT_TRUE(r.message);
            EXPECT_EQ(r.message->code, "UK193");
            EXPECT_EQ(store.graph.dataCount, 0);
        } else {
            EXPECT_TRUE(r.computed);
            EXPECT_EQ(store.graph.dataCount, c.points);
        }
    }
}

TEST_F(LineTest, badLinesAndDirectionsEndWithTheirMessages)
{
    ASSERT_TRUE(run(line({0, 0, 0.02}, {0.1, 0, 0.02}, "20", {0, 0, 1})).computed);
    const std::vector<double> before = ys();
    struct Case {
        const char* name;
        GraphLineInputs in;
        const char* code;
    };
    GraphLineInputs notFinite = line({0, 0, 0}, {1, 0, 0}, "20", {1, 0, 0});
    notFinite.startX = "1e400";
    const Case cases[] = {
        {"start-is-end", line({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, "20", {1, 0, 0}), "UK194"},
        {"zero-direction", line({0, 0, 0}, {1, 0, 0}, "20", {0, 0, 0}), "UK195"},
        {"empty-direction", [] { auto in = line({0, 0, 0}, {1, 0, 0}, "20", {0, 0, 0}); in.vectX = in.vectY = in.vectZ = ""; return in; }(), "UK195"},
        {"coordinate-not-finite", notFinite, "UK938"},
        {"squared-length-overflows", line({0, 0, 0}, {1e200, 0, 0}, "20", {1, 0, 0}), "UK938"},
        {"direction-overflows", line({0, 0, 0}, {1, 0, 0}, "20", {1e200, 1e200, 0}), "UK938"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineGraphResult r = run(c.in);
        ASSERT_TRUE(r.message);
        EXPECT_EQ(r.message->code, c.code);
        EXPECT_EQ(r.message->caption, "磁場分布");
        EXPECT_FALSE(r.computed);
        EXPECT_EQ(ys(), before); // the last graph stays
    }
}

TEST_F(LineTest, plottedValueIsTheFieldAlongTheUnitDirection)
{
    const std::vector<Point3> points{{0.05, 0.005, 0.02}, {0.055, 0.005, 0.02}, {0.06, 0.005, 0.02}};
    const std::vector<Point3> h = fieldAt(points);

    LineGraphResult r = run(line(points[0], points[2], "2", {0, 0, -2}));
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(store.graph.component, 3);
    EXPECT_EQ(r.show.yLabel, "Hz");
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(ys()[k], -h[k].z);

    r = run(line(points[0], points[2], "2", {1, 1, 0}));
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(store.graph.component, 0);
    EXPECT_EQ(r.show.yLabel, "H");
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(ys()[k], (h[k].x + h[k].y) / std::sqrt(2.0), 1e-12 * std::fabs(h[k].x + h[k].y));

    // B outside every element is μ0 H; inside the magnet μ0 (H + M).
    ownResults();
    r = run(line({0.005, 0.005, 0.005}, {0.005, 0.005, 0.02}, "1", {0, 0, 1}, false));
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(r.show.yLabel, "Bz");
    const std::vector<Point3> hb = fieldAt({{0.005, 0.005, 0.005}, {0.005, 0.005, 0.02}});
    EXPECT_DOUBLE_EQ(ys()[0], (hb[0].z + 9e5) * kFieldMu0);
    EXPECT_DOUBLE_EQ(ys()[1], hb[1].z * kFieldMu0);
    EXPECT_GT(ys()[0], 0.5); // the magnet's own flux density dominates inside it
}

// On a face B jumps. A point on the magnet's face y = 0 takes μ0 (H + M/2), the mean of B
// just inside and just outside, checked against points 0.1 mm to either side; the notice
// names the point.
TEST_F(LineTest, aPointOnAFaceTakesTheMeanOfItsTwoSides)
{
    ownResults();
    const Point3 u{0.3, 1, 0.5};
    LineGraphResult r = run(line({0.005, -1e-4, 0.004}, {0.005, 1e-4, 0.004}, "2", u, false));
    ASSERT_TRUE(r.computed);
    const std::vector<double> y = ys();
    const double mean = (y[0] + y[2]) / 2;
    EXPECT_NEAR(y[1], mean, 0.02 * std::fabs(y[2] - y[0]) + 1e-4) << y[0] << " " << y[1] << " " << y[2];
    EXPECT_GT(std::fabs(y[2] - y[0]), 0.1);  // T: the jump across the face is real
    ASSERT_TRUE(r.notice);
    EXPECT_EQ(r.notice->code, "IK942");
    EXPECT_NE(r.notice->text.find("No. 2：面の両側"), std::string::npos) << r.notice->text;
    EXPECT_EQ(r.notice->text.find("補いました"), std::string::npos) << r.notice->text;

    // No point on a face: no notice.
    r = run(line({0.005, 0.002, 0.004}, {0.005, 0.008, 0.004}, "2", u, false));
    ASSERT_TRUE(r.computed);
    EXPECT_FALSE(r.notice);
}

// Points on the faces of the iron box, which has no moment, cannot be formed: they repeat
// the value of the point before them, and the notice says so.
TEST_F(LineTest, facePointsOfAnElementWithoutAMomentRepeatThePointBefore)
{
    LineGraphResult r = run(line({0.015, 0, 0.005}, {0.025, 0, 0.005}, "2", {0.3, 1, 0.5}, false));
    ASSERT_TRUE(r.computed);
    const std::vector<double> y = ys();
    EXPECT_NE(y[0], 0.0);
    EXPECT_EQ(y[1], y[0]);
    EXPECT_EQ(y[2], y[0]);
    ASSERT_TRUE(r.notice);
    EXPECT_NE(r.notice->text.find("No. 2, 3：両側の磁化が分からないので、前の点の値で補いました"), std::string::npos)
        << r.notice->text;
}

TEST_F(LineTest, fluxDensityIsRefusedWhereItCannotBeFormed)
{
    // Through the iron box, which has no moment.
    LineGraphResult r = run(line({0.0, 0.005, 0.005}, {0.04, 0.005, 0.005}, "8", {1, 0, 0}, false));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->code, "UK932");
    EXPECT_EQ(store.graph.dataCount, 9); // the new X values stay behind, as the command left them
    EXPECT_EQ(store.graph.axisMode, 1);

    // Every point on the face of the iron box, which has no moment.
    r = run(line({0.021, 0, 0.005}, {0.029, 0, 0.005}, "4", {1, 0, 0}, false));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->code, "UK934");
}

// Without results of its own the line is the sources' field alone (the magnet's moment left
// out), and the graph is told to say so; with them, the moment counts and nothing is said.
TEST_F(LineTest, withoutItsOwnResultsTheLineIsTheSourcesFieldAndTheGraphSaysSo)
{
    const GraphLineInputs in = line({0.005, 0.005, 0.015}, {0.005, 0.005, 0.025}, "2", {0, 0, 1});
    LineGraphResult r = run(in);
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(r.show.note, kSourcesOnlyNote);
    const std::vector<double> sourcesOnly = ys();

    // The same model with nothing stored but its current: a model never solved.
    store.results.moment.clear();
    r = run(in);
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(ys(), sourcesOnly);

    ownResults();
    store.results.moment.z[1] = 9e5;
    r = run(in);
    ASSERT_TRUE(r.computed);
    EXPECT_EQ(r.show.note, "");
    EXPECT_GT(std::fabs(ys()[0] - sourcesOnly[0]), 1e3) << "the magnet adds nothing";
}

TEST_F(LineTest, anotherAnalysisMethodDoesNothing)
{
    store.analysis.analysisMethod = 2;
    const LineGraphResult r = run(line({0, 0, 0.02}, {0.1, 0, 0.02}, "20", {0, 0, 1}));
    EXPECT_FALSE(r.computed);
    EXPECT_FALSE(r.message);
    EXPECT_EQ(store.graph.dataCount, 0);
    EXPECT_EQ(request.nodeCount, 0);
}

TEST_F(LineTest, okComputesTheGraphAndHandsItToTheGraphWindow)
{
    int oks = 0;
    host.respondTo<FrmGraphCond>("frmGraphCond", [&](FrmGraphCond& d) {
        EXPECT_EQ(d.cmdCancel.caption, "Cancel");
        EXPECT_EQ(d.txtPointNumb.text(), "20");
        EXPECT_EQ(d.txtStartX.text(), "");
        EXPECT_TRUE(d.optH.value());
        ui::typeText(d.txtStartX, "0");
        ui::typeText(d.txtStartY, "0");
        ui::typeText(d.txtStartZ, "0.02");
        ui::typeText(d.txtStopX, "0.1");
        ui::typeText(d.txtStopY, "0");
        ui::typeText(d.txtStopZ, "0.02");
        ui::typeText(d.txtVectZ, "1");
        ui::pressKey(d, ui::key::Return); // Ok is the default button
        ++oks;
        ui::click(d.optB);
        ui::click(d.cmdGraph); // again, for B: the dialog stays open after a graph
        ++oks;
        EXPECT_TRUE(d.isLoaded());
        ui::click(d.cmdCancel);
    });
    showGraphConditions(store);
    EXPECT_EQ(oks, 2);
    ASSERT_EQ(recordedGraphCalls().size(), 2u);
    const GraphShowRequest& h = recordedGraphCalls()[0];
    EXPECT_EQ(h.xLabel, "X");
    EXPECT_EQ(h.yLabel, "Hz");
    EXPECT_EQ(h.title, "磁場分布");
    EXPECT_EQ(h.caption, "{%File}"); // placeholders are the graph window's to replace
    EXPECT_EQ(h.inputs.stopX, "0.1");
    EXPECT_EQ(recordedGraphCalls()[1].yLabel, "Bz");
    EXPECT_EQ(store.graph.dataCount, 21);
    EXPECT_LT(store.graph.yMin, store.graph.yMax);
    EXPECT_GT(store.graph.yLabelStep, 0.0);
}

TEST_F(LineTest, aMissingLibraryIsReportedOnceAndTheDialogStays)
{
    setFieldLibraryFolder(dir);
    answerMessages(1);
    host.respondTo<FrmGraphCond>("frmGraphCond", [&](FrmGraphCond& d) {
        d.setInputs(line({0, 0, 0.02}, {0.1, 0, 0.02}, "20", {0, 0, 1}));
        ui::click(d.cmdGraph);
        EXPECT_TRUE(d.isLoaded());
        EXPECT_EQ(d.mousePointer, ui::MousePointer::Default);
        ui::click(d.cmdCancel);
    });
    showGraphConditions(store);
    EXPECT_EQ(messageCodes(), std::vector<std::string>{"UK941"});
    EXPECT_TRUE(recordedGraphCalls().empty());
    EXPECT_EQ(store.graph.dataCount, 0);
}

TEST_F(LineTest, eachPickStepHasItsOwnCodesForNoneAndSeveralNodes)
{
    struct Case {
        std::int16_t mode;
        const char *none, *several;
    };
    const Case cases[] = {{32, "UK183", "UK184"}, {33, "UK185", "UK186"}, {34, "UK187", "UK188"}, {35, "UK189", "UK190"}};
    const std::int32_t several[] = {1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        store.selection.mouseMode = c.mode;
        GraphPickStep step = graphLinePickClick(store, {});
        ASSERT_TRUE(step.message);
        EXPECT_EQ(step.message->code, c.none);
        EXPECT_EQ(step.message->text, "近くに節点がありません");
        step = graphLinePickClick(store, several);
        ASSERT_TRUE(step.message);
        EXPECT_EQ(step.message->code, c.several);
        EXPECT_EQ(step.message->text, "節点が複数選ばれました");
        EXPECT_EQ(step.message->caption, "節点の選択");
        EXPECT_EQ(store.selection.mouseMode, c.mode); // the step stays
    }
}

} // namespace
} // namespace kv::prepost::test
