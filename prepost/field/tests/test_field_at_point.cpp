// The field at a typed point: H and B of a model solved by Torvane, to the digits of the
// solver's own "-B" table; the messages where B is not defined; a missing library.
#include "prepost/field/FieldCommands.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FrmBCal.h"
#include "prepost/field/tests/FieldTestSupport.h"

#include "platform/ui/UserInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kv::prepost::test {
namespace {

// A magnet, an iron block and a copper coil (which gets no moment), solved by Torvane.
ModelBuilder magnetIronCoil()
{
    ModelBuilder b;
    b.material(1, "NDFEB-N38").material(2, "IRON-1000").material(3, "COPPER");
    b.box({0, 0, 0}, {0.02, 0.02, 0.01}, 1, 1, 1);
    b.magnet(1, {0, 0, 1});
    b.boxMesh({0, 0, 0.015}, {0.02, 0.02, 0.025}, 2, 1, 1, 1, 2, 2);
    b.boxMesh({-0.01, 0.04, -0.01}, {0.03, 0.05, 0.01}, 2, 1, 1, 1, 3, 3);
    b.current(3, {2e6, 0, 0});
    return b;
}

struct Row {
    double x, y, z, hx, hy, hz;
};

/// The rows of a "-B" result table (after its four heading lines).
std::vector<Row> tableRows(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    for (int i = 0; i < 4 && std::getline(in, line); ++i) {
    }
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        Row r{};
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf", &r.x, &r.y, &r.z, &r.hx, &r.hy, &r.hz) == 6)
            rows.push_back(r);
    }
    return rows;
}

class PointTest : public FieldTest {
protected:
    /// Opens frmBCal as mnuBCal does, types the point, presses Calc and hands the labels back.
    std::array<std::string, 6> calc(const std::string& x, const std::string& y, const std::string& z)
    {
        std::array<std::string, 6> out;
        host.respondTo<FrmBCal>("frmBCal", [&](FrmBCal& d) {
            EXPECT_EQ(d.txtPosX.text(), "0");
            d.txtPosX.setText(x);
            d.txtPosY.setText(y);
            d.txtPosZ.setText(z);
            ui::pressKey(d, ui::key::Return); // Calc is the default button
            out = {d.lblHx.caption, d.lblHy.caption, d.lblHz.caption,
                   d.lblBx.caption, d.lblBy.caption, d.lblBz.caption};
            ui::click(d.cmdExit);
        });
        showFieldAtPoint(store);
        return out;
    }
};

TEST_F(PointTest, fieldMatchesTheSolversPointTableToItsPrintedDigits)
{
    const fs::path points = dir / "points.txt";
    std::ofstream(points) << "0.01 0.01 0.05\n0.045 0.03 0.012\n-0.06 0.015 0.004\n0.12 -0.05 0.07\n";
    solveAndOpen(magnetIronCoil(), points);
    const std::vector<Row> rows = tableRows(points);
    ASSERT_EQ(rows.size(), 4u);
    for (const Row& r : rows) {
        char x[32], y[32], z[32];
        std::snprintf(x, sizeof x, "%.17g", r.x);
        std::snprintf(y, sizeof y, "%.17g", r.y);
        std::snprintf(z, sizeof z, "%.17g", r.z);
        SCOPED_TRACE(std::string(x) + " " + y + " " + z);
        const auto labels = calc(x, y, z);
        const double want[] = {r.hx, r.hy, r.hz};
        const double size = std::sqrt(r.hx * r.hx + r.hy * r.hy + r.hz * r.hz);
        for (int c = 0; c < 3; ++c) {
            // The table prints six significant digits: half a unit of the last is 5e-6. A
            // component that should vanish (on an axis of the model) is rounding noise in
            // both: it is compared against the size of the field instead.
            const double h = std::stod(labels[static_cast<std::size_t>(c)]);
            EXPECT_NEAR(h, want[c], 5e-6 * std::fabs(want[c]) + 1e-12 * size) << "component " << c;
            // Outside every element B = μ0 H, shown to seven digits.
            const double b = std::stod(labels[static_cast<std::size_t>(c + 3)]);
            EXPECT_NEAR(b, h * kFieldMu0, 1e-6 * std::fabs(h * kFieldMu0) + 1e-30);
        }
    }
}

TEST_F(PointTest, insideTheMagnetBIncludesItsMagnetisation)
{
    solveAndOpen(magnetIronCoil());
    const auto labels = calc("0.005", "0.005", "0.005");
    const double hz = std::stod(labels[2]), bz = std::stod(labels[5]);
    EXPECT_LT(hz, 0.0); // the magnet's own demagnetising field
    EXPECT_GT(bz, 0.5); // B = μ0 (H + M) points along the magnetisation
}

TEST_F(PointTest, pointsWhereBIsNotDefinedShowHOnlyAndTheirMessage)
{
    open(magnetIronCoil()); // sources, but no moments solved yet
    answerMessages(2);
    auto labels = calc("0.0", "0.045", "0.0"); // inside the coil: no moment there
    EXPECT_FALSE(labels[0].empty());
    EXPECT_EQ(labels[3], "");
    labels = calc("0.01", "0.01", "0.01"); // on the magnet's top face
    EXPECT_FALSE(labels[2].empty());
    EXPECT_EQ(labels[5], "");
    EXPECT_EQ(messageCodes(), (std::vector<std::string>{"UK931", "UK935"}));
    EXPECT_EQ(messageCaptions(), (std::vector<std::string>{"磁束密度計算", "磁束密度計算"}));
}

TEST_F(PointTest, textThatIsNotANumberReadsAsZero)
{
    open(magnetIronCoil());
    const auto typed = calc("0.3", "abc", "0");
    const auto zero = calc("0.3", "0", "0");
    EXPECT_EQ(typed, zero);
}

TEST_F(PointTest, aMissingLibraryGivesOneMessageAndTheWindowGoesOn)
{
    open(magnetIronCoil());
    setFieldLibraryFolder(dir);
    answerMessages(1);
    const auto labels = calc("0.3", "0", "0");
    EXPECT_EQ(labels, (std::array<std::string, 6>{}));
    EXPECT_EQ(messageCodes(), std::vector<std::string>{"UK941"});
    setFieldLibraryFolder(KV_BIN_DIR);
    EXPECT_FALSE(calc("0.3", "0", "0")[0].empty()); // the next calculation binds it
}

TEST_F(PointTest, anotherAnalysisMethodComputesNothing)
{
    open(magnetIronCoil());
    store.analysis.analysisMethod = 1;
    EXPECT_EQ(calc("0.3", "0", "0"), (std::array<std::string, 6>{}));
}

} // namespace
} // namespace kv::prepost::test
