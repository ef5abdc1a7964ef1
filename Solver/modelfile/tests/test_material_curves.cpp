// Curve splines and the material lookups.
#include "Solver/modelfile/Matereal.h"
#include "Solver/core/MaterialLookup.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

using namespace kv::solver;

namespace {

using Points = std::vector<std::pair<double, double>>;

/// A table whose materials (ids 1, 2, ...) each own one curve built from `curves`.
struct CurveFixture {
    MaterialTable table;
    CurveStore store;

    explicit CurveFixture(const std::vector<Points>& curves)
    {
        table.entry.resize(curves.size() + 1);
        table.materialCount = static_cast<int>(curves.size());
        for (std::size_t k = 1; k <= curves.size(); ++k) {
            MaterialEntry& m = table.entry[k];
            m.id = static_cast<int>(k);
            m.kind = 4;
            m.hasCurve = 1;
            m.curveStart = store.pointCount + 1;
            m.curveLength = static_cast<int>(curves[k - 1].size());
            for (auto [x, y] : curves[k - 1])
                store.append(x, y, 0);
        }
        auto& t = table.spline;
        for (auto* v : {&t.knotX, &t.a, &t.b, &t.c, &t.d})
            v->assign(store.pointCount + 1, 0.0);
        for (int k = 1; k <= table.materialCount; ++k) {
            MaterialEntry& m = table.entry[k];
            m.curveLength = BuildCurveSplines(store, t, m.curveLength, m.curveStart);
        }
    }
    CurveValue at(int id, double x) const { return EvalMaterialCurve(table, id, x); }
};

} // namespace

TEST(MaterialCurve, StraightLineOfTwoPointsExtendsBothWays)
{
    CurveFixture f({{{0, 10}, {4, 2}}});
    struct Case { double x, value; } cases[] = {{1, 8}, {-1, 12}, {6, -2}, {0, 10}, {4, 2}};
    for (auto c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(f.at(1, c.x).value, c.value);
        EXPECT_DOUBLE_EQ(f.at(1, c.x).slope, -2.0);
    }
}

TEST(MaterialCurve, SortKeepsFileOrderOfEqualAbscissaeThenMerges)
{
    CurveStore store;
    for (auto [x, y] : Points{{2, 5}, {1, 3}, {2, 7}})
        store.append(x, y, 0);
    EXPECT_EQ(SortCurvePoints(store, 3, 1), 2);
    EXPECT_EQ(store.x[1], 1);
    EXPECT_EQ(store.y[1], 3);
    EXPECT_EQ(store.x[2], 2);
    EXPECT_EQ(store.y[2], 6);
}

TEST(MaterialCurve, ThreePointsGiveTheNaturalSpline)
{
    CurveFixture f({{{3, 1}, {0, 0}, {1, 2}}}); // unsorted on purpose
    for (auto [x, y] : Points{{0, 0}, {1, 2}, {3, 1}})
        EXPECT_NEAR(f.at(1, x).value, y, 1e-14);
    // Same slope on both sides of the middle knot.
    EXPECT_NEAR(f.at(1, 1.0 - 1e-9).slope, f.at(1, 1.0).slope, 1e-8);
    // Zero second derivative at both ends: the slope is flat there to first order.
    const double h = 1e-4;
    EXPECT_NEAR((f.at(1, h).slope - f.at(1, 0).slope) / h, 0.0, 1e-3);
    EXPECT_NEAR((f.at(1, 3 - 1e-9).slope - f.at(1, 3 - 1e-9 - h).slope) / h, 0.0, 1e-3);
    // x on the last knot: its ordinate and the last interval's initial slope.
    EXPECT_DOUBLE_EQ(f.at(1, 3).value, 1.0);
    EXPECT_DOUBLE_EQ(f.at(1, 3).slope, f.at(1, 1).slope);
}

TEST(MaterialCurve, ManyPointsGiveATwiceContinuousInterpolant)
{
    const Points pts{{0, 1}, {0.5, 0.2}, {1.5, 3}, {2, 2.5}, {3.5, 4}, {4, -1}};
    CurveFixture f({pts});
    auto second = [&](double x) { // one-sided second derivative from the slope
        const double h = 1e-6;
        return (f.at(1, x + h).slope - f.at(1, x).slope) / h;
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto [x, y] = pts[i];
        SCOPED_TRACE(x);
        EXPECT_NEAR(f.at(1, x).value, y, 1e-13);
        if (i == 0 || i + 1 == pts.size())
            continue;
        const double left = x - 1e-7;
        EXPECT_NEAR(f.at(1, left).slope, f.at(1, x).slope, 1e-5);
        EXPECT_NEAR(second(left - 1e-6), second(x), 1e-3);
    }
    EXPECT_NEAR(second(0.0), 0.0, 1e-4);
    EXPECT_NEAR(second(4.0 - 2e-6), 0.0, 1e-3);
    // An inner knot belongs to the interval that starts there.
    const auto& t = f.table.spline;
    EXPECT_DOUBLE_EQ(f.at(1, 1.5).slope, t.b[3]);
    // Beyond the last knot: the line through it with the last interval's initial slope.
    EXPECT_DOUBLE_EQ(t.b[6], t.b[5]);
    EXPECT_DOUBLE_EQ(f.at(1, 5).value, -1 + 1 * t.b[5]);
}

TEST(MaterialCurve, EachMaterialUsesOnlyItsOwnKnots)
{
    CurveFixture f({{{0, 1}, {1, 1}}, {{0, 5}, {2, 9}, {4, 5}}});
    EXPECT_DOUBLE_EQ(f.at(1, 3).value, 1.0);
    EXPECT_DOUBLE_EQ(f.at(2, 2).value, 9.0);
    EXPECT_DOUBLE_EQ(f.at(2, 0).value, 5.0);
    EXPECT_EQ(f.table.entry[2].curveStart, 3);
}

TEST(MaterialCurve, DegenerateCurvesAndMissingIdsGiveZero)
{
    CurveFixture f({{{2, 7}}, {{1, 4}, {1, 6}}});
    for (double x : {-1.0, 0.0, 1.0, 2.0, 10.0}) {
        EXPECT_EQ(f.at(1, x).value, 0.0);
        EXPECT_EQ(f.at(2, x).value, 0.0); // merged to one point
        EXPECT_EQ(f.at(2, x).slope, 0.0);
        EXPECT_EQ(f.at(99, x).value, 0.0);
    }
    EXPECT_EQ(f.table.entry[2].curveLength, 1);
    EXPECT_EQ(MaterialKindOf(f.table, 99), 0);
    EXPECT_EQ(MaterialValueOf(f.table, 99), 0.0);
}

TEST(MaterialLookup, SingleValueAndFirstEntryOfAnId)
{
    MaterialTable t;
    t.materialCount = 2;
    t.entry.resize(3);
    t.entry[1].id = t.entry[2].id = 7;
    t.entry[1].kind = 3;
    t.entry[1].value = 0.25;
    t.entry[2].kind = 5;
    t.entry[2].value = 9.0;
    EXPECT_EQ(MaterialKindOf(t, 7), 3);
    EXPECT_EQ(MaterialValueOf(t, 7), 0.25);
    for (double x : {0.0, 1.0, 100.0}) {
        EXPECT_EQ(EvalMaterialCurve(t, 7, x).value, 0.25);
        EXPECT_EQ(EvalMaterialCurve(t, 7, x).slope, 0.0);
    }
}

TEST(MaterialCurve, GapRepairFillsEndsFromNeighboursAndInteriorFromTheLine)
{
    CurveStore store;
    // gap, 2 → 4, gap, 6 → 8, gap: y of the gaps is junk that must be replaced
    for (auto [x, y, g] : std::vector<std::tuple<double, double, short>>{
             {0, -1, 1}, {2, 4, 0}, {3, -1, 1}, {6, 8, 0}, {7, -1, 1}})
        store.append(x, y, g);
    RepairCurveGaps(store, 1, 5, GapTest::Flagged);
    const double expected[] = {0, 4, 4, 5, 8, 8};
    for (int i = 1; i <= 5; ++i)
        EXPECT_DOUBLE_EQ(store.y[i], expected[i]) << i;

    CurveStore gaps;
    gaps.append(0, 0, 1);
    gaps.append(1, 0, 1);
    RepairCurveGaps(gaps, 1, 2, GapTest::Flagged);
    EXPECT_EQ(gaps.y[1], 0.0);
}
