// Files pass both ways between the pre/post-processor and the solver: what this side writes
// the solver reads with the same content, and what the solver writes back after a run this
// side reads with its results.
#include "ModelFixtures.h"

#include "Solver/modelfile/ReadData.h"
#include "Solver/modelfile/Wrtedata.h"
#include "Solver/core/ComModul.h"
#include "testsupport/ModelBuilder.h"

namespace kv::prepost {
namespace {

using namespace test;
namespace sv = kv::solver;

// Serves both directions: SetUp builds the rich model, attaches a model-owned material file that
// defines material 4 as SPECIAL, selects SPECIAL for new elements and in the material filter, and
// writes the model to `path`, so each test starts from a file on disk.
struct InterchangeTest : StartedStoreTest {
    void SetUp() override
    {
        StartedStoreTest::SetUp();
        buildRichModel(store);
        store.analysis.analysisMethod = 0; // the only method the solver computes
        writeNameTable(f.dir / "own.kmf", {{4, "SPECIAL"}});
        store.materialFiles.modelFiles = {"", (f.dir / "own.kmf").string()};
        store.materialFiles.modelFileCount = 1;
        // This must follow setting modelFiles and modelFileCount: the SPECIAL entry is in the list
        // only after this call.
        loadModelMaterialFiles(store, f.env, f.sink);
        store.newElement.material = 4; // a name only the model's own file defines
        // Flag index 4 is the SPECIAL entry, and the count is the number of set flags.
        store.selective.materialFlags = {0, 0, 0, 0, 1};
        store.selective.materialFlagCount = 1;
        ASSERT_TRUE(writeModelFile(store, path, f.ctx));
    }

    // Loads the written file with the solver's own loader; a failed status is reported with its
    // code and detail, but the test goes on with whatever was loaded.
    sv::ComModul solverRead()
    {
        sv::ComModul m;
        const auto status = sv::LoadModelData(m, path);
        EXPECT_TRUE(status.ok()) << status.code << " " << status.detail;
        return m;
    }
};

sv::Vec3 v3(double x, double y, double z) { return {x, y, z}; }

TEST_F(InterchangeTest, TheSolverReadsWhatThisSideWrites)
{
    // Creator kind 1 and file version 4 are what this side writes into the header.
    sv::ComModul m = solverRead();
    EXPECT_EQ(m.header.creatorKind, 1);
    EXPECT_EQ(m.header.fileVersion, 4);

    // Live nodes only; node 9 was deleted.
    EXPECT_EQ(m.nodes.nodeCount, 9);
    // nodeIndexOf maps a node number to its position in the solver's compacted node list; a
    // deleted node maps below 1.
    const int apex = m.nodes.nodeIndexOf.at(10);
    ASSERT_GT(apex, 0);
    EXPECT_EQ(m.nodes.nodeXyz[static_cast<std::size_t>(apex)], v3(0, 0, 0.02));
    EXPECT_LT(m.nodes.nodeIndexOf.at(9), 1);

    // Only live elements reach the solver: element 2 is deleted, so element 3 is the second entry
    // but keeps its number.
    ASSERT_EQ(m.elements.elementCount, 2);
    const sv::Element& box = m.elements.element[1];
    const sv::Element& tet = m.elements.element[2];
    EXPECT_EQ(box.number, 1);
    EXPECT_EQ(box.type, 4);
    EXPECT_EQ(box.group, 1);
    EXPECT_EQ(tet.number, 3);
    EXPECT_EQ(tet.type, 3);
    EXPECT_EQ(tet.group, 2);
    // Finds the material with this id in the solver's table, trims its fixed-width CP932 name and
    // converts it back to UTF-8; "?" marks an id that is not there.
    auto materialName = [&](int id) {
        for (int k = 1; k <= m.materials.materialCount; ++k)
            if (m.materials.entry[static_cast<std::size_t>(k)].id == id)
                return text::cp932ToUtf8(text::trimField(m.materials.entry[static_cast<std::size_t>(k)].name));
        return std::string("?");
    };
    EXPECT_EQ(materialName(box.material), "IRON");
    EXPECT_EQ(materialName(tet.material), "磁石");

    // Current and magnet sources are keyed by group number.
    EXPECT_EQ(m.sources.current.at(2), v3(0, 0, 1e6));
    EXPECT_EQ(m.sources.magnet.at(1), v3(0, 0, 1));

    const auto& a = m.analysis;
    // The analysis conditions arrive under the solver's field names, for example the EM force with
    // target groups 1 and 2 and source group 3.
    EXPECT_EQ(a.surfaceDivisionCount, 12);
    EXPECT_EQ(a.maxIterations, 0);
    EXPECT_EQ(a.linearOn, 1);
    EXPECT_EQ(a.skipMomentsOn, 1);
    EXPECT_EQ(a.fluxDensityOn, 1);
    EXPECT_EQ(a.em.mode, 1);
    EXPECT_EQ(a.em.targetIds, (std::vector<int>{1, 2}));
    EXPECT_EQ(a.em.sourceMode, 2);
    EXPECT_EQ(a.em.sourceIds, (std::vector<int>{3}));
    EXPECT_EQ(a.total.mode, 1);
    EXPECT_EQ(a.magnetic.mode, 0);
    EXPECT_EQ(a.magnetic.reservedFlag, 1);
    EXPECT_EQ(a.magnetic.reservedValues[2], 3.5);

    ASSERT_EQ(m.symmetry.planeCount, 2);
    EXPECT_EQ(m.symmetry.planeType[2], 1);
    EXPECT_EQ(m.symmetry.planeNormal[2], v3(1, 0, 0));
    EXPECT_EQ(m.symmetry.planePoint[2], v3(0.5, 0, 0));

    // Moments are held as μ0·M; element 3 is the second position.
    ASSERT_GE(m.results.momentCount, 2);
    // Tolerances follow the magnitudes: 2e5·μ0 is about 0.25, so 1e-15 is tight, while −3·μ0 is
    // far smaller and needs 1e-18.
    EXPECT_NEAR(m.results.moment[1].y, 2e5 * sv::kMu0, 1e-15);
    EXPECT_NEAR(m.results.moment[2].z, -3 * sv::kMu0, 1e-18);
    EXPECT_DOUBLE_EQ(m.results.permeability.at(1), 1.3e-6);
    EXPECT_DOUBLE_EQ(m.results.permeability.at(2), 2e-3);
    // Only the model's own material files are passed on, without the empty leading slot.
    EXPECT_EQ(m.materialFilePaths, (std::vector<std::string>{(f.dir / "own.kmf").string()}));
}

TEST_F(InterchangeTest, ASolvedAndRewrittenModelIsReadWithItsResults)
{
    sv::ComModul m = solverRead();
    // The results of a run, as the solver holds them (μ0·M and μ0·σ in tesla).
    auto& r = m.results;
    // Stands in for a run: two moments and two rows of six face charges by solver position, two
    // permeabilities, and flux and force maps keyed by element number.
    r.momentCount = 2;
    r.moment = {{}, v3(0.5, 0.25, 0.125), v3(-0.5, 0, 1)};
    r.chargeCount = 2;
    r.faceCharge.assign(3, {});
    for (int f = 1; f <= 6; ++f) {
        r.faceCharge[1][static_cast<std::size_t>(f)] = 0.01 * f;
        r.faceCharge[2][static_cast<std::size_t>(f)] = -0.02 * f;
    }
    r.permeabilityCount = 2;
    r.permeability = {0, 5e-4, 7e-6};
    r.flux = {{1, v3(1.5, 0, 0)}, {3, v3(0, 2.5, 0)}};
    r.totalForce = {{1, v3(10, 20, 30)}};
    r.emForce = {{3, v3(-1, -2, -3)}};
    r.magneticForce.clear();
    m.analysis.magnetic.mode = 0;
    const fs::path solved = f.dir / "solved.kdf";
    const auto status = sv::SaveModelData(m, solved);
    ASSERT_TRUE(status.ok()) << status.code << " " << status.detail;

    ModelStore back = f.startedStore();
    // On failure the last reported code is printed.
    ASSERT_TRUE(openModelFile(back, solved, f.ctx)) << f.sink.codes().back();
    EXPECT_TRUE(f.sink.messages.empty());

    EXPECT_EQ(back.file.creatorKind, 1);
    EXPECT_EQ(back.file.fileVersion, 4);
    // resultsValid 1 tells this side that the file holds solver results.
    EXPECT_EQ(back.resultsValid, 1);
    EXPECT_EQ(back.elements.count, 3);
    EXPECT_EQ(back.elements.live[2], 0);
    EXPECT_EQ(back.nodes.count, 10);

    const auto& res = back.results;
    // Solver positions 1 and 2 become elements 1 and 3, and element 2 stays absent; values are
    // divided by μ0 back into M, so 0.5 T becomes 0.5·kInvMu0.
    EXPECT_EQ(res.moment.count, 3);
    EXPECT_EQ(res.moment.present[2], 0);
    EXPECT_NEAR(res.moment.x[1], 0.5 * sv::kInvMu0, 1e-6);
    EXPECT_NEAR(res.moment.z[3], 1.0 * sv::kInvMu0, 1e-6);
    EXPECT_EQ(res.faceCharge.count, 3);
    // The second solver row's face 6 charge, −0.02 × 6 = −0.12, lands on element 3.
    EXPECT_NEAR(res.faceCharge.value[3][6], -0.12 * sv::kInvMu0, 1e-6);
    EXPECT_DOUBLE_EQ(res.permeability.value[1], 5e-4);
    EXPECT_DOUBLE_EQ(res.permeability.value[3], 7e-6);
    EXPECT_DOUBLE_EQ(res.flux.y[3], 2.5);
    EXPECT_DOUBLE_EQ(res.flux.x[1], 1.5);
    EXPECT_DOUBLE_EQ(res.totalForce.z[1], 30);
    EXPECT_DOUBLE_EQ(res.emForce.x[3], -1);
    EXPECT_DOUBLE_EQ(res.mmForce.x[3], 7); // not recomputed: carried through from the file
    EXPECT_DOUBLE_EQ(res.current.z[2], 1e6);
    // Each result view's menu is enabled once its data is present.
    for (const char* menu : {"mnuMomdisp", "mnuBabs", "mnuFlux", "mnuPerm", "mnuForcedisp", "mnuEMForceDisp",
                             "mnuMMForceDisp", "mnuForceInfo"})
        EXPECT_TRUE(back.window.enabled(menu)) << menu;

    EXPECT_EQ(back.symmetry.definedPlaneCount, 2);
    // planeSlotCount is the last slot, which holds the plane with the x normal.
    EXPECT_EQ(back.symmetry.planeNormal[back.symmetry.planeSlotCount], (Point3{1, 0, 0}));

    // The display state went through the solver unchanged, names of the model's own
    // material file included.
    EXPECT_EQ(back.draw.drawMethod, 3);
    EXPECT_EQ(back.colours.background, rgb(1, 2, 3));
    EXPECT_EQ(back.graph.title, "磁場分布のグラフ");
    EXPECT_EQ(back.selective.groupFlags, (std::vector<std::int16_t>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(back.materialFiles.modelFileCount, 1);
    EXPECT_EQ(back.materials.name[back.newElement.material], "SPECIAL");
    EXPECT_EQ(back.selective.materialFlagCount, 1);
    EXPECT_EQ(back.materials.name[back.elements.material[3]], "磁石");

    // Saved here again: no face charges, the solver as creator is not claimed, results kept.
    ASSERT_TRUE(writeModelFile(back, path, f.ctx));
    sv::ComModul again;
    ASSERT_TRUE(sv::LoadModelData(again, path).ok());
    EXPECT_EQ(again.results.chargeCount, 0);
    // Saving here multiplies the moments by μ0 again, so the solver gets back its 0.5.
    EXPECT_NEAR(again.results.moment[1].x, 0.5, 1e-12);
    EXPECT_EQ(again.header.creatorKind, 1);
}

// A version-3 file made with the solver's test builder, loaded and saved by the solver, must open
// here as a version-4 file with its old display record converted.
TEST(InterchangeOlderFile, AVersionThreeFileSolvedByTheSolverOpensHere)
{
    Fixture f;
    // Puts a standard material file with only AIR in the fixture folder.
    f.writeStandard({{1, "AIR"}});
    sv::testing::ModelBuilder b;
    b.version(3);
    b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 4, 2, 1);
    b.material(1, "IRON");
    auto g = sv::testing::sampleGraphV3();
    g.iShortsB = {1, 0, 1, 0}; // centres, axes, nodes, whole model: flags of 0 or 1
    b.graphV3 = g;
    const fs::path path = f.dir / "old.kdf";
    b.write(path);

    sv::ComModul m;
    ASSERT_TRUE(sv::LoadModelData(m, path).ok());
    // Saving over the same path puts the file in the solver's current form.
    const auto status = sv::SaveModelData(m, path);
    ASSERT_TRUE(status.ok()) << status.code << " " << status.detail;

    ModelStore s = f.startedStore();
    ASSERT_TRUE(openModelFile(s, path, f.ctx)) << f.sink.codes().back();
    EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"WK500"}); // IRON is not in this list
    EXPECT_EQ(s.file.fileVersion, 4);
    EXPECT_EQ(s.elements.count, 1);
    EXPECT_EQ(s.elements.group[1], 2);
    EXPECT_EQ(s.draw.drawMethod, 2);
    EXPECT_EQ(s.newElement.type, 1);
    EXPECT_EQ(s.graph.title, "磁束密度");
    EXPECT_EQ(s.graph.caption, "DISTANCE");
    EXPECT_EQ(s.colours.groupPalette[1], rgb(192, 192, 192)); // palette number 7
    EXPECT_EQ(s.colours.groupPalette[7], 0xFF8000);
    EXPECT_EQ(s.colours.moment, rgb(0, 0, 128));
    EXPECT_EQ(s.colours.background, 0xFFFFFF);
    EXPECT_DOUBLE_EQ(s.print.printScale, 1.0);
    EXPECT_EQ(s.newElement.material, 1);
}

} // namespace
} // namespace kv::prepost
