// The shipped standard material file: every material reads, and every curve stays physical
// after the solver's preparation over the whole range the moment solution can reach.
#include "Solver/modelfile/Matread.h"
#include "Solver/core/MaterialLookup.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace kv::solver;

namespace {

/// A model table naming every material of the program folder's standard file.
MaterialTable tableOfStandardFile()
{
    auto in = kv::io::BinaryReader::fromFile(std::filesystem::path(KV_BIN_DIR) / kStandardMaterialFileName);
    const int count = in.int32();
    MaterialTable t;
    t.materialCount = count;
    t.entry.resize(count + 1);
    for (int k = 1; k <= count; ++k) {
        in.int16();
        t.entry[k].id = k;
        t.entry[k].name = in.cp932Field(20);
    }
    return t;
}

struct Standard : ::testing::Test {
    MaterialTable table = tableOfStandardFile();
    MaterialReadOutcome outcome = ReadMaterialFiles(table, {}, KV_BIN_DIR);

    const MaterialEntry& named(const std::string& name)
    {
        for (int k = 1; k <= table.materialCount; ++k)
            if (MaterialNameText(table.entry[k]) == name)
                return table.entry[k];
        throw std::runtime_error("no material " + name);
    }
};

} // namespace

TEST_F(Standard, ReadsWithoutNoticesAndHoldsTheExpectedMaterials)
{
    EXPECT_TRUE(outcome.notices.empty());
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(table.standardMaterialPath.empty());
    struct Expect { const char* name; int kind; double value; } expect[] = {
        {"VACUUM", 1, 0.0}, {"AIR", 1, 0.0}, {"COPPER", 1, 0.0}, {"ALUMINIUM", 1, 0.0},
        {"IRON-1000", 3, 1.0 / 999}, {"IRON-5000", 3, 1.0 / 4999},
        {"NDFEB-N38", 7, 1.23}, {"NDFEB-N48", 7, 1.38}, {"FERRITE", 7, 0.40}, {"SMCO", 7, 1.05},
        {"NDFEB-N38-REC", 9, 1.23}, {"NDFEB-N48-REC", 9, 1.38}, {"FERRITE-REC", 9, 0.40}, {"SMCO-REC", 9, 1.05},
    };
    for (const auto& e : expect) {
        SCOPED_TRACE(e.name);
        const MaterialEntry& m = named(e.name);
        EXPECT_EQ(m.kind, e.kind);
        EXPECT_EQ(m.source, 0);
        if (e.kind != 1) {
            EXPECT_NEAR(m.value, e.value, 1e-9 * e.value);
        }
    }
    EXPECT_EQ(named("STEEL-LC").hasCurve, 1);
    EXPECT_EQ(named("SI-STEEL-50").hasCurve, 1);
}

TEST_F(Standard, RecoilLinesKeepTheirPermeability)
{
    const std::map<std::string, double> recoil{
        {"NDFEB-N38-REC", 1.05}, {"NDFEB-N48-REC", 1.05}, {"FERRITE-REC", 1.1}, {"SMCO-REC", 1.05}};
    for (const auto& [name, mu] : recoil) {
        SCOPED_TRACE(name);
        const MaterialEntry& m = named(name);
        for (double x : {0.0, 1e-4, 1e-3, 0.01, 0.1})
            EXPECT_NEAR(EvalMaterialCurve(m, table.spline, x).value, 1 / (mu - 1), 1e-4);
    }
}

// Inside a material the moment method holds H = c·M with c the curve at x = |μ0·M|², so
// B = (1 + c)·μ0·M. Both must rise with M from M = 0 to well beyond the last knot (the
// Newton iteration may overshoot), and c must stay positive.
TEST_F(Standard, EveryCurveGivesBRisingWithH)
{
    int curves = 0;
    for (int k = 1; k <= table.materialCount; ++k) {
        const MaterialEntry& m = table.entry[k];
        if (m.hasCurve != 1)
            continue;
        ++curves;
        SCOPED_TRACE(MaterialNameText(m));
        const double lastX = table.spline.knotX[m.curveStart + m.curveLength - 1];
        const double mMax = std::sqrt(lastX * 2.0 + 1.0);
        double prevH = -1.0, prevB = -1.0;
        int bad = 0;
        const int steps = 200000;
        for (int i = 0; i <= steps && bad < 5; ++i) {
            // Denser near M = 0, where the soft materials are steepest.
            const double f = static_cast<double>(i) / steps;
            const double mu0M = mMax * f * f;
            const double c = EvalMaterialCurve(m, table.spline, mu0M * mu0M).value;
            const double h = c * mu0M, b = (1.0 + c) * mu0M;
            if (!(c > 0.0) || (i > 0 && !(h > prevH && b > prevB))) {
                ADD_FAILURE() << "at |mu0 M| = " << mu0M << " T: c = " << c << ", mu0 H = " << h
                              << " (before " << prevH << "), B = " << b << " (before " << prevB << ")";
                ++bad;
            }
            prevH = h;
            prevB = b;
        }
    }
    EXPECT_EQ(curves, 6);
}
