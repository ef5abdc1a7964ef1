// The model data file reader: what a sound file fills in, and that a bad one is refused with
// exactly one code, leaving the store, the file and the temporary folder as they were.
#include "Solver/modelfile/ReadData.h"
#include "Solver/core/Geometry.h"
#include "Solver/core/MaterialLookup.h"
#include "Solver/core/Orientation.h"
#include "Solver/core/Symmetry.h"
#include "testsupport/MemoryModel.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/TempFolder.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace kv::solver {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Non-finite values put into coordinates, sources, results, planes and settings; the fault table
// expects each to be refused with the content code of the record that carries it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Two hexahedra (group 1), a left-handed compound box (group 2) and a tetrahedron
// (group 3); every record kind the solver reads, carries or skips.
ModelBuilder fullModel()
{
    // Each call below adds one record kind, so a single file covers every reading path, the
    // carry-over copy and the skipped records at once.
    ModelBuilder b;
    // A 2 × 1 × 1 division of the slab has 3 × 2 × 2 grid points, which gives the twelve nodes and
    // leaves numbers from 13 on free for the compound box.
    b.boxMesh({0, 0, 0}, {0.2, 0.1, 0.1}, 2, 1, 1, 1, 1, 1); // nodes 1-12, elements 1-2
    // The corners of the second box are numbered 13 to 20 so they cannot collide with the meshed
    // nodes.
    const auto c = boxCorners({0.3, 0, 0}, {0.4, 0.1, 0.1});
    for (int k = 0; k < 8; ++k)
        b.node(13 + k, c[static_cast<std::size_t>(k)]);
    // Numbered 8 but written third, it is read into the store's third element slot. The check at
    // 117 expects the reader to reorder it so that node 13 sits in slot 1 and node 17 in slot 5.
    b.element(8, {17, 18, 19, 20, 13, 14, 15, 16}, 2, 2); // corners 1-4 on the top face
    // Numbered 3 but written fourth, so it lands in slot 4, where 117 to 122 expect the swapped
    // order 1, 2, 4, 7.
    b.element(3, {1, 2, 7, 4, 0, 0, 0, 0}, 3, 1); // left-handed: 3 and 4 swap
    // One name is double-byte text and one is plain ASCII. The reader pads both to a fixed field,
    // so the checks trim the first and compare the second with its padding.
    b.material(1, cp932("ケイ素鋼板")).material(2, "AIR");
    // Current sits on group 1 and magnetisation on group 2. These fix the current and magnet
    // counts at 1 and 2, while the tables are sized to the largest group, 3.
    b.current(1, {0, 0, 1e6}).magnet(2, {1, 0, 0});
    // Fractional parts test the integer conversion: 12.9, -12.9 and 0.4 read back as 12, -12 and
    // 0, truncated toward zero.
    b.externalField(1, {12.9, -12.9, 0.4});
    // The first plane's normal has length 2 and reads back as {0, 0, 1}, so the reader normalises
    // normals. Plane 2 carries type 1 for the check at 139.
    b.plane(1, 0, {0, 0, 2}, {0, 0, 0}).plane(2, 1, {3, 4, 0}, {0.5, 0, 0});
    // Moments read back multiplied by kMu0. Nothing is written for element 2, so its slot stays
    // zero.
    b.moment(1, {1000, 0, 0}).moment(3, {0, -250, 8});
    b.permeability(1, 2e-3).permeability(2, 1.5e-6);
    // These result records are not read into the store. They go to the carry-over file, or are
    // dropped when their stage is recomputed, as the checks at 162 to 176 show for ELFC.
    b.flux(1, {0.1, 0.2, 0.3}).totalForce(3, {1, 2, 3}).emForce(2, {4, 5, 6}).magneticForce(1, {7, 8, 9});
    // This path is expected to be appended behind whatever material paths the store already holds.
    b.materialFile("/data/MODEL.KMF");
    b.graph = sampleGraph();
    // A POTE record with 5-byte items, copied through to the carry-over file in the order it
    // appears.
    b.pote(3, 5, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // CHRG is never found in the carry-over file, so it is skipped. XTRA is an unknown tag that
    // the reader must step over using its count and item size.
    b.rawRecord("CHRG", 1, 52, Bytes(52, 0x11));
    b.rawRecord("XTRA", 2, 3, Bytes{9, 9, 9, 9, 9, 9});
    // Setting em.wanted to 1 switches on the electromagnetic force stage. That is why ELFC is
    // dropped from the carried records while FLUX, FORC and MGFC are kept.
    b.cntl->em.wanted = 1;
    b.cntl->em.targets = {1};
    // A material flag of 1 is expected to read back as em.sourceMode 2 (see 152).
    b.cntl->em.sourcesAreMaterials = 1;
    b.cntl->em.sources = {2};
    b.cntl->em.reservedValues = {0.5, 0.25, 0.125};
    b.cntl->maxIterations = 30;
    b.cntl->convergenceValue = 1e-4;
    b.cntl->linearOn = 0;
    return b;
}

// A store that already holds something, to see that a failed read leaves it alone.
ComModul sentinelModel()
{
    // Each field that expectSentinelUnchanged inspects gets a known value here, so any partial
    // write by a failed read would show.
    ComModul m;
    addBox(m, {0, 0, 0}, {1, 1, 1});
    m.materialFilePaths = {"USER.KMF"};
    m.header.fileVersion = 42;
    return m;
}

// Checks the node and element counts of the one box, the user material path, the file version, and
// that no carry-over path was recorded.
void expectSentinelUnchanged(const ComModul& m)
{
    EXPECT_EQ(m.nodes.nodeCount, 8);
    EXPECT_EQ(m.elements.elementCount, 1);
    EXPECT_EQ(m.materialFilePaths, std::vector<std::string>{"USER.KMF"});
    EXPECT_EQ(m.header.fileVersion, 42);
    EXPECT_TRUE(m.carry.carryPath.empty());
}

// Runs the reader on `bytes` and checks the outcome every refused file must have. `tmp`
// must be the temporary folder in force, empty.
ModelFileStatus expectRefused(const Bytes& bytes, const TempFolder& dir, const PrivateTempDir& tmp)
{
    // The file is rewritten for every call, so callers can reuse one folder across all their
    // cases.
    const fs::path file = dir / "model.kdf";
    writeBytes(file, bytes);
    ComModul m = sentinelModel();
    const ModelFileStatus s = LoadModelData(m, file);
    // Each refusal must raise the error flag and give a five-character code such as "EA127", never
    // an empty or compound one.
    EXPECT_EQ(s.errorFlag, 1);
    EXPECT_EQ(s.code.size(), 5u) << s.code;
    // The store must be untouched, the model file must be byte-for-byte unchanged, and the
    // temporary folder must be empty again. A refusal found after the carry-over file was opened
    // must delete that file.
    expectSentinelUnchanged(m);
    EXPECT_EQ(readBytes(file), bytes) << "the model file must only be read";
    EXPECT_TRUE(folderEntries(tmp.path()).empty()) << "no carry-over file may be left";
    // The status is returned so the caller can compare the exact code against its own expectation.
    return s;
}

TEST(LoadModelData, fillsTheStoreFromEveryRecord)
{
    TempFolder dir;
    fullModel().write(dir / "m.kdf");
    ComModul m;
    // A user path set before reading; the check at 160 expects the model's MATF path after it.
    m.materialFilePaths = {"/home/u/USER.KMF"};
    const ModelFileStatus s = LoadModelData(m, dir / "m.kdf");
    ASSERT_TRUE(s.ok()) << s.code << " " << s.detail;

    EXPECT_EQ(m.header.creatorKind, 1);
    EXPECT_EQ(m.header.fileVersion, 4);
    EXPECT_EQ(m.header.creatorDate, "2003/04/05 09:07:03");
    EXPECT_EQ(m.nodes.nodeCount, 20);
    // Slot 0 of the node number map holds index 0, since no node has number 0.
    EXPECT_EQ(m.nodes.nodeIndexOf[0], 0);
    EXPECT_EQ(m.elements.elementCount, 4);
    // The largest group is 3, taken from the tetrahedron.
    EXPECT_EQ(m.elements.largestGroup, 3);

    // The compound box came in left-handed and was turned; the tetrahedron was right-handed.
    const Element& box = m.elements.element[3];
    EXPECT_EQ(box.nodes[1], 13);
    EXPECT_EQ(box.nodes[5], 17);
    EXPECT_NEAR(box.volume, 0.001 * 6 * kSixth, 1e-18);
    // The box spans x from 0.3 to 0.4, so its centroid x is 0.35.
    EXPECT_NEAR(box.centroid.x, 0.35, 1e-15);
    EXPECT_EQ(m.elements.element[4].nodes[3], 4);
    EXPECT_EQ(m.elements.element[4].nodes[4], 7);

    ASSERT_EQ(m.materials.materialCount, 2);
    EXPECT_EQ(text::trimField(m.materials.entry[1].name), cp932("ケイ素鋼板"));
    // "AIR" plus 17 spaces fills the 20-byte name field.
    EXPECT_EQ(m.materials.entry[2].name, "AIR" + std::string(17, ' '));

    EXPECT_EQ(m.sources.currentCount, 1);
    EXPECT_EQ(m.sources.magnetCount, 2);
    // Group tables run from index 0 to the largest group, so group 3 gives four entries. Group 3
    // has no current and reads as zero.
    ASSERT_EQ(m.sources.current.size(), 4u); // fitted to the largest group, 3
    EXPECT_EQ(m.sources.current[1], (Vec3{0, 0, 1e6}));
    EXPECT_EQ(m.sources.current[3], Vec3{});
    EXPECT_EQ(m.sources.magnet[2], (Vec3{1, 0, 0}));
    ASSERT_EQ(m.sources.externalFieldCount, 1);
    EXPECT_EQ(m.sources.externalField[1], (std::array<int, 3>{12, -12, 0}));

    ASSERT_EQ(m.symmetry.planeCount, 2);
    EXPECT_EQ(m.symmetry.planeNormal[1], (Vec3{0, 0, 1}));
    EXPECT_EQ(m.symmetry.planeType[2], 1);

    EXPECT_EQ(m.results.momentCount, 3);
    // The stored value is the file's value times kMu0, compared exactly.
    EXPECT_EQ(m.results.moment[1].x, 1000 * kMu0);
    EXPECT_EQ(m.results.moment[2], Vec3{});
    EXPECT_EQ(m.results.moment[3].y, -250 * kMu0);
    EXPECT_EQ(m.results.permeabilityCount, 2);
    EXPECT_EQ(m.results.permeability[2], 1.5e-6);
    EXPECT_TRUE(m.results.flux.empty()); // read lists are never held for writing

    const AnalysisSettings& a = m.analysis;
    EXPECT_EQ(a.em.mode, 1);
    EXPECT_EQ(a.em.targetIds, std::vector<int>{1});
    // The material flag set at 54 becomes source mode 2. The total stage stays at mode 0 because
    // the builder never switches it on.
    EXPECT_EQ(a.em.sourceMode, 2);
    EXPECT_EQ(a.em.sourceIds, std::vector<int>{2});
    EXPECT_EQ(a.em.reservedValues[2], 0.125);
    EXPECT_EQ(a.total.mode, 0);
    EXPECT_EQ(a.maxIterations, 30);
    EXPECT_EQ(a.convergenceValue, 1e-4);
    // Four surface divisions come from the builder's CNTL defaults, since fullModel does not set
    // them.
    EXPECT_EQ(a.surfaceDivisionCount, 4);

    EXPECT_EQ(m.materialFilePaths, (std::vector<std::string>{"/home/u/USER.KMF", "/data/MODEL.KMF"}));

    // Carried: GRPH, MATF, POTE as met, then FLUX, FORC, MGFC (their stages are off); ELFC is
    // recomputed (electromagnetic force on) and so dropped.
    ASSERT_FALSE(m.carry.carryPath.empty());
    // The byte count the reader reports must equal the size of the file it wrote.
    const Bytes carried = readBytes(m.carry.carryPath);
    EXPECT_EQ(static_cast<std::int64_t>(carried.size()), m.carry.carriedBytes);
    // GRPH comes first and must be copied byte for byte, so the carried file has to start with the
    // exact record the builder produced.
    const Bytes g = graphRecord(sampleGraph());
    ASSERT_GE(carried.size(), g.size());
    EXPECT_TRUE(std::equal(g.begin(), g.end(), carried.begin()));
    // Record order is compared through the first occurrence of each tag. A tag that is absent
    // yields npos, as asserted for ELFC and CHRG.
    const std::string text(carried.begin(), carried.end());
    EXPECT_LT(text.find("MATF"), text.find("POTE"));
    EXPECT_LT(text.find("POTE"), text.find("FLUX"));
    EXPECT_LT(text.find("FLUX"), text.find("FORC"));
    EXPECT_LT(text.find("FORC"), text.find("MGFC"));
    EXPECT_EQ(text.find("ELFC"), std::string::npos);
    EXPECT_EQ(text.find("CHRG"), std::string::npos);
    // The carry-over file lives in the temporary folder rather than in dir, so the test removes it
    // itself.
    fs::remove(m.carry.carryPath);
}

TEST(LoadModelData, headFollowedByEndIsAnEmptyModelWithoutCarryOverFile)
{
    TempFolder dir;
    ModelBuilder b;
    // With the CNTL record dropped, the file holds only HEAD and END.
    b.cntl.reset();
    b.write(dir / "m.kdf");
    // The temporary folder is switched to an empty private one just before reading, so any stray
    // carry-over file would appear at 193.
    PrivateTempDir tmp;
    ComModul m;
    ASSERT_TRUE(LoadModelData(m, dir / "m.kdf").ok());
    EXPECT_EQ(m.nodes.nodeCount, 0);
    EXPECT_EQ(m.elements.elementCount, 0);
    EXPECT_TRUE(m.carry.carryPath.empty());
    // With nothing to carry, no file is created and the byte count stays zero.
    EXPECT_EQ(m.carry.carriedBytes, 0);
    EXPECT_TRUE(folderEntries(tmp.path()).empty());
}

TEST(LoadModelData, skipsNulBytesBeforeTagsAndUnknownRecords)
{
    TempFolder dir;
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    // Each pair gives a tag and the number of NUL bytes written just before it. The reader must
    // skip them when looking for the next tag.
    b.nulsBefore = {{"CNTL", 3}, {"NODE", 1}, {"XTRA", 2}, {"END ", 7}};
    // Four 12-byte items, 48 bytes in all, skipped as one unknown record.
    b.rawRecord("XTRA", 4, 12, Bytes(48, 0xAB));
    b.rawRecord("NEG ", 5, -3, {}); // a negative item size discards nothing
    b.afterEnd = {0xFF, 0xFF};      // nothing behind "END " is read
    b.write(dir / "m.kdf");
    ComModul m;
    const ModelFileStatus s = LoadModelData(m, dir / "m.kdf");
    ASSERT_TRUE(s.ok()) << s.code << " " << s.detail;
    EXPECT_EQ(m.nodes.nodeCount, 8);
    EXPECT_EQ(m.elements.elementCount, 1);
}

// The elements are numbered 1, 2 and 5. Results are placed by the position of the element that
// bears the number, and entries for absent numbers are dropped.
TEST(LoadModelData, placesStoredResultsAtTheirElementsPositions)
{
    // Elements 1, 2 and 5: 3 and 4 were deleted in the pre/post-processor, whose results
    // stay behind in MOME and PERM.
    TempFolder dir;
    ModelBuilder b;
    b.boxMesh({0, 0, 0}, {0.3, 0.1, 0.1}, 3, 1, 1);
    // The third element is renumbered 5, so its results belong in slot 3.
    b.elements[2].number = 5;
    // The entry for 5 lands in slot 3, the entry for 1 in slot 1, and the entry for absent element
    // 3 is lost. Slot 2 stays zero because element 2 has no entry.
    b.moment(5, {0, 0, 100}).moment(3, {9, 9, 9}).moment(1, {1, 0, 0});
    b.permeability(5, 7e-6).permeability(4, 1.0);
    // -3.99 truncates to -3 and lands in slot 3 with element 5.
    b.externalField(5, {-3.99, 0, 0});
    b.write(dir / "m.kdf");
    ComModul m;
    ASSERT_TRUE(LoadModelData(m, dir / "m.kdf").ok());
    // Each result table has one slot per element, here three, whatever the largest number named.
    EXPECT_EQ(m.results.momentCount, 3);
    EXPECT_EQ(m.results.moment[3], (Vec3{0, 0, 100 * kMu0}));
    EXPECT_EQ(m.results.moment[1], (Vec3{kMu0, 0, 0}));
    EXPECT_EQ(m.results.moment[2], Vec3{});
    EXPECT_EQ(m.results.permeabilityCount, 3);
    EXPECT_EQ(m.results.permeability[3], 7e-6);
    EXPECT_EQ(m.sources.externalFieldCount, 3);
    EXPECT_EQ(m.sources.externalField[3][0], -3);
}

TEST(LoadModelData, repeatedMaterialIdKeepsTheLaterName)
{
    TempFolder dir;
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1}, 1, 1, 7);
    // Id 7 appears twice. The later name replaces the first, leaving two entries in ascending id
    // order: 2, then 7.
    b.material(7, "FIRST").material(2, "OTHER").material(7, cp932("後の名前"));
    b.write(dir / "m.kdf");
    ComModul m;
    ASSERT_TRUE(LoadModelData(m, dir / "m.kdf").ok());
    ASSERT_EQ(m.materials.materialCount, 2);
    EXPECT_EQ(m.materials.entry[1].id, 2);
    EXPECT_EQ(m.materials.entry[2].id, 7);
    EXPECT_EQ(text::trimField(m.materials.entry[2].name), cp932("後の名前"));
}

TEST(LoadModelData, groupTablesCoverElementsAndEveryGroupNamed)
{
    TempFolder dir;
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1}, 1, 2);
    // Group 5 is named only by CURR. Both the current and the magnet table grow to indices 0 to 5,
    // and the magnet count stays 0 because MGNT names no group.
    b.current(5, {1, 2, 3}); // a group no element has any more
    b.write(dir / "m.kdf");
    ComModul m;
    ASSERT_TRUE(LoadModelData(m, dir / "m.kdf").ok());
    EXPECT_EQ(m.sources.currentCount, 5);
    EXPECT_EQ(m.sources.magnetCount, 0);
    ASSERT_EQ(m.sources.current.size(), 6u);
    ASSERT_EQ(m.sources.magnet.size(), 6u);
    EXPECT_EQ(m.sources.current[5], (Vec3{1, 2, 3}));
    EXPECT_EQ(m.sources.magnet[2], Vec3{});
}

TEST(LoadModelData, onlyTheLastWritersVersionSelectsTheLayout)
{
    TempFolder dir;
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    // The creator's version 3 differs from the writer's; the file must still read with the
    // writer's layout.
    b.head.creatorVersion = 3; // the last writer (version 4) decides: 46-byte ELEM
    b.write(dir / "m.kdf");
    ComModul m;
    EXPECT_TRUE(LoadModelData(m, dir / "m.kdf").ok());
}

TEST(LoadModelData, readsVersion3Layouts)
{
    TempFolder dir;
    ModelBuilder b;
    b.version(3);
    b.head.creatorVersion = 3;
    // Version-3 layouts must carry element type 5, group 300 and material 4 through the older ELEM
    // layout unchanged.
    b.box({0, 0, 0}, {1, 1, 1}, 5, 300, 4);
    b.plane(1, 1, {1, 0, 0}, {0, 0, 0});
    b.graphV3 = sampleGraphV3();
    b.write(dir / "m.kdf");
    ComModul m;
    const ModelFileStatus s = LoadModelData(m, dir / "m.kdf");
    ASSERT_TRUE(s.ok()) << s.code << " " << s.detail;
    EXPECT_EQ(m.header.fileVersion, 3);
    EXPECT_EQ(m.elements.element[1].group, 300);
    EXPECT_EQ(m.elements.element[1].material, 4);
    EXPECT_EQ(m.elements.element[1].type, 5);
    EXPECT_EQ(m.symmetry.planeCount, 1);
    EXPECT_EQ(m.symmetry.planeType[1], 1);

    // The converted GRPH: the old count's low half, then 102 (count 6,684,746, item size 0),
    // and the version-4 body of the same display state.
    const Bytes carried = readBytes(m.carry.carryPath);
    // As a little-endian 32-bit count, the bytes 74, 0, 102, 0 give 74 + 102 × 65,536 = 6,684,746.
    // The two zero bytes after them are the item size.
    Bytes want = {'G', 'R', 'P', 'H', 74, 0, 102, 0, 0, 0};
    // The expected body is produced by converting the version-3 graph state to version 4 and
    // serialising it, so the carried record equals that conversion exactly.
    const Bytes body = graphBody(convertedGraph(sampleGraphV3()));
    want.insert(want.end(), body.begin(), body.end());
    EXPECT_EQ(carried, want);
    std::int32_t count;
    std::memcpy(&count, carried.data() + 4, 4);
    EXPECT_EQ(count, 6684746);
    // 830 bytes plus the trail bytes of the double-byte graph text.
    EXPECT_EQ(m.carry.carriedBytes, 830 + 4);
    fs::remove(m.carry.carryPath);
}

TEST(LoadModelData, oldColourNumbersMapToThePalette)
{
    EXPECT_EQ(paletteColour(7), 0xC0C0C0);
    EXPECT_EQ(paletteColour(12), 0x0000FF);
    TempFolder dir;
    ModelBuilder b;
    b.version(3);
    GraphStateV3 g = sampleGraphV3();
    // 7 and 12 map to their palette entries and 15 to white. 16 and -1 fall outside 0 to 15 and
    // give black, the same as colour 0.
    g.paletteNumbers = {7, 12, 16, -1, 0, 15}; // outside 0..15 becomes black
    b.graphV3 = g;
    b.write(dir / "m.kdf");
    ComModul m;
    ASSERT_TRUE(LoadModelData(m, dir / "m.kdf").ok());
    const Bytes carried = readBytes(m.carry.carryPath);
    std::int32_t c[6];
    // Six 4-byte colours read from byte 14 of the carried file.
    std::memcpy(c, carried.data() + 14, sizeof c);
    EXPECT_EQ(c[0], 0xC0C0C0);
    EXPECT_EQ(c[1], 0x0000FF);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[3], 0);
    EXPECT_EQ(c[5], 0xFFFFFF);
    fs::remove(m.carry.carryPath);
}

// Forms the format allows or no writer produces but that carry no fault.
// Files written elsewhere name materials that MTRL does not list, or have no MTRL at all:
// such an element reads, and its material has kind 0 (no source, no unknowns).
TEST(LoadModelData, elementsOfUnlistedMaterialsReadAsKindZero)
{
    TempFolder dir;
    struct Case {
        const char* name;
        std::function<void(ModelBuilder&)> change;
    };
    // Each case starts from a fresh builder, so one change never leaks into the next.
    const Case cases[] = {
        {"material not in MTRL", [](ModelBuilder& b) { b.elements[1].material = 3; }},
        {"no MTRL", [](ModelBuilder& b) { b.materials.clear(); b.autoMaterials = false; }},
    };
    // Element 2 takes the change in the first case. In both cases its material is absent from the
    // material table and must report kind 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder b;
        b.boxMesh({0, 0, 0}, {0.2, 0.1, 0.1}, 2, 1, 1);
        b.material(1, "IRON");
        b.current(1, {0, 0, 1});
        c.change(b);
        b.write(dir / "m.kdf");
        ComModul m;
        const ModelFileStatus s = LoadModelData(m, dir / "m.kdf");
        ASSERT_TRUE(s.ok()) << s.code << " " << s.detail;
        ASSERT_EQ(m.elements.elementCount, 2);
        const int material = m.elements.element[2].material;
        EXPECT_EQ(MaterialKindOf(m.materials, material), 0);
    }
}

TEST(LoadModelData, acceptsTheLenientForms)
{
    struct Case {
        const char* name;
        std::function<void(ModelBuilder&)> change;
        std::function<void(const ComModul&)> check;
    };
    // Each case makes one change to a sound one-box file and then checks the field that change
    // affects. All of them must read without error.
    const Case cases[] = {
        {"MTRL item size negative", [](ModelBuilder& b) { b.itemSizeOverride["MTRL"] = -5; },
         [](const ComModul& m) { EXPECT_EQ(m.materials.materialCount, 1); }},
        {"MTRL item size 24", [](ModelBuilder& b) { b.itemSizeOverride["MTRL"] = 24; },
         [](const ComModul& m) { EXPECT_EQ(m.materials.materialCount, 1); }},
        {"CURR of count 0", [](ModelBuilder& b) { b.currents.clear(); b.countOverride["CURR"] = 0; },
         [](const ComModul& m) {
             EXPECT_EQ(m.sources.currentCount, 0);
             EXPECT_EQ(m.sources.current.size(), 2u); // fitted to group 1, zero
         }},
        {"SYMM of count 0", [](ModelBuilder& b) { b.planes.clear(); b.countOverride["SYMM"] = 0; },
         [](const ComModul& m) {
             EXPECT_EQ(m.symmetry.planeCount, 0);
             EXPECT_TRUE(m.symmetry.planeNormal.empty());
         }},
        {"node number twice: the later node counts",
         [](ModelBuilder& b) { b.node(3, {7, 7, 7}); },
         [](const ComModul& m) {
             // Node 3 is written again as the ninth node, so the map points at the later copy and
             // element 1's third corner takes its coordinates.
             EXPECT_EQ(m.nodes.nodeIndexOf[3], 9);
             EXPECT_EQ(ElementCorners(m, 1)[3], (Vec3{7, 7, 7}));
         }},
        {"empty slots of a surface element stay empty",
         [](ModelBuilder& b) {
             // Element 101 uses only three slots. Its other slots stay 0, and their corners read
             // as the zero vector.
             b.element(101, {1, 2, 4, 0, 0, 0, 0, 0});
         },
         [](const ComModul& m) {
             EXPECT_EQ(ElementNodes(m, 2)[4], 0);
             EXPECT_EQ(ElementCorners(m, 2)[4], Vec3{});
         }},
        {"element number at the limit of its count", [](ModelBuilder& b) { b.elements[0].number = 65536; },
         [](const ComModul& m) { EXPECT_EQ(m.elements.element[1].number, 65536); }},
        {"node number at the limit of its count",
         [](ModelBuilder& b) {
             // Node 8 and the element slot naming it change together, so corner 8 still resolves
             // to the box's far corner at {1, 1, 1}.
             b.nodes[7].number = 65536;
             b.elements[0].nodes[7] = 65536;
         },
         [](const ComModul& m) { EXPECT_EQ(ElementCorners(m, 1)[8], (Vec3{1, 1, 1})); }},
        {"coordinates at the range's end", [](ModelBuilder& b) { b.node(9, {-1e15, 1e15, 0}); },
         [](const ComModul& m) { EXPECT_EQ(m.nodes.nodeXyz[9].x, -1e15); }},
        {"a thin slab is no flat element", [](ModelBuilder& b) {
             // Scaling z by 1e-9 leaves a unit box of volume 1e-9. That is small but far above
             // rounding noise, so it must not be refused as flat.
             for (auto& n : b.nodes)
                 n.xyz.z *= 1e-9;
         },
         [](const ComModul& m) { EXPECT_NEAR(m.elements.element[1].volume, 1e-9, 1e-15); }},
        {"results for elements of any number up to the largest",
         [](ModelBuilder& b) {
             // Flux for element 60000 is accepted because the element exists and its number is
             // within the 65536 limit.
             b.elements[0].number = 60000;
             b.flux(60000, {1, 2, 3});
         },
         [](const ComModul& m) { EXPECT_EQ(m.elements.element[1].number, 60000); }},
        {"unknown element type keeps its slots and gets no geometry",
         [](ModelBuilder& b) { b.elements[0].type = 101; b.elements[0].nodes = {1, 2, 3, 0, 0, 0, 0, 0}; },
         [](const ComModul& m) {
             EXPECT_EQ(m.elements.element[1].nodes[3], 3);
             EXPECT_EQ(m.elements.element[1].volume, 0.0);
         }},
        {"prism with spare slots naming absent nodes",
         [](ModelBuilder& b) { b.elements[0].type = 2; b.elements[0].nodes[6] = 77; b.elements[0].nodes[7] = 78; },
         [](const ComModul& m) { EXPECT_EQ(m.elements.element[1].nodes[7], 0); }},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder b;
        b.box({0, 0, 0}, {1, 1, 1});
        b.current(1, {0, 0, 1});
        b.plane(1, 0, {1, 0, 0}, {0, 0, 0});
        c.change(b);
        b.write(dir / "m.kdf");
        ComModul m;
        const ModelFileStatus s = LoadModelData(m, dir / "m.kdf");
        ASSERT_TRUE(s.ok()) << s.code << " " << s.detail;
        c.check(m);
    }
}

TEST(LoadModelData, appendsModelMaterialFilesBehindLongUserPathsUncut)
{
    TempFolder dir;
    PrivateTempDir tmp;
    // One slash, 258 letters and ".KMF" make 263 bytes, past 256. The path must survive whole,
    // with the model's two files after it in record order.
    const std::string longUserPath = "/" + std::string(258, 'u') + ".KMF"; // beyond 256 bytes
    ModelBuilder b;
    b.materialFile("A.KMF").materialFile("B.KMF");
    b.write(dir / "m.kdf");
    ComModul m;
    m.materialFilePaths = {longUserPath};
    ASSERT_TRUE(LoadModelData(m, dir / "m.kdf").ok());
    EXPECT_EQ(m.materialFilePaths, (std::vector<std::string>{longUserPath, "A.KMF", "B.KMF"}));
}

TEST(LoadModelData, missingFileIsEA100)
{
    TempFolder dir;
    ComModul m = sentinelModel();
    // Without a file, expectRefused's byte comparison cannot run, so this test only checks the
    // code and that the store is unchanged.
    const ModelFileStatus s = LoadModelData(m, dir / "none.kdf");
    EXPECT_EQ(s.code, "EA100");
    expectSentinelUnchanged(m);
}

// One row per check of the reader: the fault put into an otherwise sound file and the code
// it must give.
TEST(LoadModelData, refusesEachFaultWithItsCode)
{
    struct Case {
        const char* name;
        std::function<void(ModelBuilder&)> breakIt;
        const char* code;
    };
    // The base is a sound two-element file with a material, a current and a plane. Each case
    // breaks exactly one thing in it.
    auto base = [] {
        ModelBuilder b;
        b.boxMesh({0, 0, 0}, {0.2, 0.1, 0.1}, 2, 1, 1);
        b.material(1, "IRON");
        b.current(1, {0, 0, 1});
        b.plane(1, 0, {1, 0, 0}, {0, 0, 0});
        return b;
    };
    // When a count runs past the end of the file, the code matches the truncation code the cut
    // test expects for that record (EA126, EA146, EA142 and others). A bad value inside the record
    // gives that record's other code.
    const Case cases[] = {
        {"head tag", [](ModelBuilder& b) { b.order = {"CNTL", "HEAD", "NODE", "ELEM", "MTRL"}; }, "EA129"},
        {"head count", [](ModelBuilder& b) { b.head.count = 12; }, "EA130"},
        {"head item size", [](ModelBuilder& b) { b.head.itemSize = 2; }, "EA131"},
        {"identification", [](ModelBuilder& b) { b.head.ident[49] = 'r'; }, "EA132"},
        {"head short", [](ModelBuilder& b) { b.head.one = 2; }, "EA133"},
        {"creator kind", [](ModelBuilder& b) { b.head.creatorKind = 3; }, "EA134"},
        {"creator version", [](ModelBuilder& b) { b.head.creatorVersion = 5; }, "EA135"},
        {"writer kind", [](ModelBuilder& b) { b.head.writerKind = 0; }, "EA136"},
        {"writer version", [](ModelBuilder& b) { b.head.writerVersion = 5; }, "EA137"},
        {"cntl count", [](ModelBuilder& b) { b.cntl->count = 30; }, "EA102"},
        {"cntl item size", [](ModelBuilder& b) { b.cntl->itemSize = 1; }, "EA103"},
        {"analysis method", [](ModelBuilder& b) { b.cntl->analysisMethod = 1; }, "EA104"},
        {"surface divisions", [](ModelBuilder& b) { b.cntl->surfaceDivisionCount = 0; }, "EA105"},
        {"em wanted", [](ModelBuilder& b) { b.cntl->em.wanted = 2; }, "EA106"},
        {"em by material", [](ModelBuilder& b) { b.cntl->em.targetsAreMaterials = -1; }, "EA107"},
        {"em target count", [](ModelBuilder& b) { b.cntl->em.targetCount = -1; }, "EA108"},
        {"em source flag", [](ModelBuilder& b) { b.cntl->em.sourcesAreMaterials = 2; }, "EA109"},
        {"em source count", [](ModelBuilder& b) { b.cntl->em.sourceCount = -2; }, "EA110"},
        {"flux flag", [](ModelBuilder& b) { b.cntl->fluxDensityOn = 2; }, "EA111"},
        {"total wanted", [](ModelBuilder& b) { b.cntl->total.wanted = 2; }, "EA112"},
        {"total source count", [](ModelBuilder& b) { b.cntl->total.sourceCount = -1; }, "EA116"},
        {"iterations", [](ModelBuilder& b) { b.cntl->maxIterations = -1; }, "EA117"},
        {"linear flag", [](ModelBuilder& b) { b.cntl->linearOn = 3; }, "EA118"},
        {"magnetic wanted", [](ModelBuilder& b) { b.cntl->magnetic.wanted = 5; }, "EA119"},
        {"magnetic source count", [](ModelBuilder& b) { b.cntl->magnetic.sourceCount = -1; }, "EA123"},
        {"skip flag", [](ModelBuilder& b) { b.cntl->skipMomentsOn = 2; }, "EA124"},
        {"reserved flag", [](ModelBuilder& b) { b.cntl->magnetic.reservedFlag = 2; }, "EA125"},
        {"target list beyond the file", [](ModelBuilder& b) { b.cntl->em.targetCount = 32767; }, "EA101"},
        {"elem item size", [](ModelBuilder& b) { b.itemSizeOverride["ELEM"] = 42; }, "EA127"},
        {"elem count beyond the file", [](ModelBuilder& b) { b.countOverride["ELEM"] = 1000000; }, "EA126"},
        {"elem negative count", [](ModelBuilder& b) { b.countOverride["ELEM"] = -1; }, "EA127"},
        {"element node no node bears", [](ModelBuilder& b) { b.elements[1].nodes[6] = 99; }, "EA127"},
        {"element negative node", [](ModelBuilder& b) { b.elements[0].nodes[0] = -4; }, "EA127"},
        {"element number 0", [](ModelBuilder& b) { b.elements[1].number = 0; }, "EA127"},
        {"element number twice", [](ModelBuilder& b) { b.elements[1].number = 1; }, "EA127"},
        {"element group 0", [](ModelBuilder& b) { b.elements[0].group = 0; }, "EA127"},
        {"element group beyond 16 bits", [](ModelBuilder& b) { b.elements[0].group = 40000; }, "EA127"},
        {"node item size", [](ModelBuilder& b) { b.itemSizeOverride["NODE"] = 24; }, "EA147"},
        {"node count beyond the file", [](ModelBuilder& b) { b.countOverride["NODE"] = 0x7FFFFFFF; }, "EA146"},
        {"node number 0", [](ModelBuilder& b) { b.nodes[3].number = 0; }, "EA147"},
        {"node number too large", [](ModelBuilder& b) { b.nodes[3].number = 0x7FFFFFFF; }, "EA147"},
        // Numbers beyond max(16 × count, 65536) are refused by both readers.
        {"node number beyond its count's limit", [](ModelBuilder& b) { b.nodes[3].number = 65537; }, "EA147"},
        {"element number 2^31 - 1", [](ModelBuilder& b) { b.elements[1].number = 0x7FFFFFFF; }, "EA127"},
        {"element number beyond its count's limit", [](ModelBuilder& b) { b.elements[1].number = 65537; }, "EA127"},
        {"material number beyond its count's limit", [](ModelBuilder& b) { b.material(70000, "FAR"); }, "EA164"},
        {"empty corner slot of a volume element", [](ModelBuilder& b) { b.elements[0].nodes[7] = 0; }, "EA127"},
        {"coordinate near the largest double", [](ModelBuilder& b) { b.nodes[2].xyz.x = 1.7e308; }, "EA147"},
        {"coordinate beyond the range", [](ModelBuilder& b) { b.nodes[2].xyz.z = -1.0000001e15; }, "EA147"},
        {"flux entry for element 0", [](ModelBuilder& b) { b.flux(0, {1, 0, 0}); }, "EA149"},
        {"force entry for element 2^31 - 1", [](ModelBuilder& b) { b.totalForce(0x7FFFFFFF, {}); }, "EA155"},
        {"em force entry for a negative element", [](ModelBuilder& b) { b.emForce(-3, {}); }, "EA157"},
        {"magnetic force entry beyond every element", [](ModelBuilder& b) { b.magneticForce(70000, {}); }, "EA159"},
        {"NODE twice", [](ModelBuilder& b) { b.order = {"HEAD", "NODE", "ELEM", "MTRL", "NODE"}; }, "EA147"},
        {"symm negative count", [](ModelBuilder& b) { b.countOverride["SYMM"] = -1; }, "EA139"},
        {"symm too many planes", [](ModelBuilder& b) { b.countOverride["SYMM"] = kMaxSymmetryPlanes + 1; }, "EA139"},
        {"node coordinate NaN", [](ModelBuilder& b) { b.nodes[2].xyz.y = kNaN; }, "EA147"},
        {"node coordinate infinite", [](ModelBuilder& b) { b.nodes[0].xyz.x = -kInf; }, "EA147"},
        {"current density NaN", [](ModelBuilder& b) { b.currents[0].value.z = kNaN; }, "EA143"},
        {"magnetisation infinite", [](ModelBuilder& b) { b.magnet(1, {kInf, 0, 0}); }, "EA145"},
        {"moment NaN", [](ModelBuilder& b) { b.moment(1, {0, kNaN, 0}); }, "EA151"},
        {"permeability NaN", [](ModelBuilder& b) { b.permeability(1, kNaN); }, "EA153"},
        {"flux NaN", [](ModelBuilder& b) { b.flux(1, {kNaN, 0, 0}); }, "EA149"},
        {"plane normal NaN", [](ModelBuilder& b) { b.planes[0].normal.x = kNaN; }, "EA140"},
        {"plane point infinite", [](ModelBuilder& b) { b.planes[0].point.z = kInf; }, "EA140"},
        {"convergence value NaN", [](ModelBuilder& b) { b.cntl->convergenceValue = kNaN; }, "EA101"},
        {"efld value NaN", [](ModelBuilder& b) { b.externalField(1, {0, kNaN, 0}); }, "EA168"},
        {"symm item size", [](ModelBuilder& b) { b.itemSizeOverride["SYMM"] = 52; }, "EA140"},
        {"symm count beyond the file", [](ModelBuilder& b) { b.countOverride["SYMM"] = 3; }, "EA138"},
        {"plane number above count", [](ModelBuilder& b) { b.planes[0].number = 2; }, "EA140"},
        {"plane number 0", [](ModelBuilder& b) { b.planes[0].number = 0; }, "EA140"},
        {"plane number twice",
         [](ModelBuilder& b) { b.plane(1, 0, {0, 1, 0}, {0, 0, 0}); }, "EA140"},
        {"curr item size", [](ModelBuilder& b) { b.itemSizeOverride["CURR"] = 20; }, "EA143"},
        {"curr count beyond the file", [](ModelBuilder& b) { b.countOverride["CURR"] = 100; }, "EA142"},
        {"curr group 0", [](ModelBuilder& b) { b.currents[0].index = 0; }, "EA143"},
        {"curr group too large", [](ModelBuilder& b) { b.currents[0].index = 100000; }, "EA143"},
        {"mgnt item size", [](ModelBuilder& b) { b.magnet(1, {0, 0, 1}); b.itemSizeOverride["MGNT"] = 0; }, "EA145"},
        {"mgnt group negative", [](ModelBuilder& b) { b.magnet(-1, {0, 0, 1}); }, "EA145"},
        {"flux item size", [](ModelBuilder& b) { b.flux(1, {}); b.itemSizeOverride["FLUX"] = 30; }, "EA149"},
        {"flux count beyond the file", [](ModelBuilder& b) { b.flux(1, {}); b.countOverride["FLUX"] = 9; }, "EA148"},
        {"mome item size", [](ModelBuilder& b) { b.moment(1, {}); b.itemSizeOverride["MOME"] = 12; }, "EA151"},
        {"mome element 0", [](ModelBuilder& b) { b.moment(0, {1, 1, 1}); }, "EA151"},
        {"mome count beyond the file", [](ModelBuilder& b) { b.moment(1, {}); b.countOverride["MOME"] = 5; }, "EA150"},
        {"perm item size", [](ModelBuilder& b) { b.permeability(1, 1); b.itemSizeOverride["PERM"] = 28; }, "EA153"},
        {"perm element negative", [](ModelBuilder& b) { b.permeability(-1, 1); }, "EA153"},
        {"forc item size", [](ModelBuilder& b) { b.totalForce(1, {}); b.itemSizeOverride["FORC"] = 27; }, "EA155"},
        {"elfc item size", [](ModelBuilder& b) { b.emForce(1, {}); b.itemSizeOverride["ELFC"] = 29; }, "EA157"},
        {"mgfc item size", [](ModelBuilder& b) { b.magneticForce(1, {}); b.itemSizeOverride["MGFC"] = 1; }, "EA159"},
        {"mgfc count beyond the file", [](ModelBuilder& b) { b.magneticForce(1, {}); b.countOverride["MGFC"] = 4; }, "EA158"},
        {"unknown tag item size 0", [](ModelBuilder& b) { b.rawRecord("ABCD", 1, 0, {}); }, "EA161"},
        {"HEAD again is an unknown tag of item size 0", [](ModelBuilder& b) { b.order = {"HEAD", "HEAD"}; }, "EA161"},
        {"unknown tag beyond the file", [](ModelBuilder& b) { b.rawRecord("ABCD", 1000, 100, {}); }, "EA160"},
        {"no END", [](ModelBuilder& b) { b.writeEnd = false; }, "EA162"},
        {"mtrl item size", [](ModelBuilder& b) { b.itemSizeOverride["MTRL"] = 23; }, "EA164"},
        {"mtrl material number 0", [](ModelBuilder& b) { b.material(0, "ZERO"); }, "EA164"},
        {"mtrl count beyond the file", [](ModelBuilder& b) { b.countOverride["MTRL"] = 50; }, "EA163"},
        {"pote item size 0", [](ModelBuilder& b) { b.pote(1, 0, {}); }, "EA166"},
        {"pote beyond the file", [](ModelBuilder& b) { b.pote(100, 100, {1, 2}); }, "EA165"},
        {"efld item size", [](ModelBuilder& b) { b.externalField(1, {}); b.itemSizeOverride["EFLD"] = 26; }, "EA168"},
        {"efld value beyond an integer", [](ModelBuilder& b) { b.externalField(1, {3e9, 0, 0}); }, "EA168"},
        {"efld count beyond the file", [](ModelBuilder& b) { b.externalField(1, {}); b.countOverride["EFLD"] = 3; }, "EA167"},
        {"matf item size", [](ModelBuilder& b) { b.materialFile("A.KMF"); b.itemSizeOverride["MATF"] = 256; }, "EA174"},
        {"matf count beyond the file", [](ModelBuilder& b) { b.materialFile("A.KMF"); b.countOverride["MATF"] = 2; }, "EA173"},
        {"grph group list beyond the file",
         [](ModelBuilder& b) {
             GraphState g = sampleGraph();
             // A 20-byte material name keeps the group count at the fixed offset used at 616.
             g.newElementMaterial = "PLAIN"; // 20 bytes, so the offset below holds
             g.selectedGroups.assign(3, 1);
             b.graph = g;
             // The file ends after GRPH. The count patched below must be what makes the record run
             // past the end.
             b.order = {"HEAD", "GRPH"}; // the list count is patched below
         },
         "EA141"},
    };
    TempFolder dir;
    PrivateTempDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder b = base();
        c.breakIt(b);
        Bytes bytes = b.bytes();
        if (std::string_view(c.name) == "grph group list beyond the file") {
            // Skips the 4-byte tag, 344 bytes of graph state, the 20-byte name and 22 more bytes
            // to reach the group list's 32-bit count.
            const std::size_t at = b.offsetOf("GRPH") + 4 + 344 + 20 + 22; // the group count
            // Setting the top byte to 0x40 makes the count at least 1,073,741,824 groups, far
            // beyond the bytes left.
            bytes[at + 3] = 0x40;                                            // about a billion
        }
        // The private folder is shared by every case, and each case checks that it is empty again
        // afterwards.
        const ModelFileStatus s = expectRefused(bytes, dir, tmp);
        EXPECT_EQ(s.code, c.code) << s.detail;
    }
}

// An element without volume, or with a face without area, gives no sound moment: refused with
// EA175 naming the element. "Without volume" is measured against the rounding of its corner
// coordinates: a flat element in a tilted plane has a volume of rounding noise, not zero.
TEST(LoadModelData, collapsedElementsAreRefusedNamingTheElement)
{
    struct Case {
        const char* name;
        // The builder's nodes are indexed from 0, so nodes[8] to nodes[15] are node numbers 9 to
        // 16. elements[1] is the second element, renumbered 7 at 675.
        std::function<void(ModelBuilder&)> collapse; ///< acts on element 7, nodes 9 to 16
    };
    const auto tiltedFlatTetrahedron = [](ModelBuilder& b) {
        // Corners 1 to 3 span a tilted plane; corner 4 lies in it, up to rounding.
        const Vec3 a{0.21, 0.013, 0.37}, u{0.07, 0.031, -0.05}, v{-0.02, 0.09, 0.033};
        b.nodes[8].xyz = a;
        b.nodes[9].xyz = a + u;
        b.nodes[10].xyz = a + v;
        // 0.3u + 0.6v lies in the plane spanned by u and v from a, so corner 4 is coplanar with
        // the others and only rounding keeps the volume from being exactly zero.
        b.nodes[11].xyz = a + u * 0.3 + v * 0.6;
        b.elements[1].type = 3;
        b.elements[1].nodes = {9, 10, 11, 12, 0, 0, 0, 0};
    };
    const Case cases[] = {
        {"all corners at one point",
         [](ModelBuilder& b) {
             // All eight corners of element 7 fall on one point.
             for (int k = 8; k < 16; ++k)
                 b.nodes[static_cast<std::size_t>(k)].xyz = {0.3, 0.3, 0.3};
         }},
        {"top on bottom",
         [](ModelBuilder& b) {
             // Nodes 13 to 16 are the top face. Moving them to z = 0 lays it onto the bottom face.
             for (int k = 12; k < 16; ++k)
                 b.nodes[static_cast<std::size_t>(k)].xyz.z = 0.0;
         }},
        {"flat tetrahedron", [](ModelBuilder& b) {
             // Nodes 9 to 12 are the bottom face of the second box, so all four corners lie in z =
             // 0.
             b.elements[1].type = 3;
             b.elements[1].nodes = {9, 10, 11, 12, 0, 0, 0, 0};
         }},
        {"flat tetrahedron in a tilted plane", tiltedFlatTetrahedron},
        {"a face pinched to a line, volume left",
         [](ModelBuilder& b) {
             // Nodes 14 and 16 move onto 13 and 15, so one face shrinks to a line while the
             // element keeps volume.
             b.nodes[13].xyz = b.nodes[12].xyz;
             b.nodes[15].xyz = b.nodes[14].xyz;
         }},
        {"a flat prism", [](ModelBuilder& b) {
             b.elements[1].type = 2;
             // Both triangles use nodes 9, 10 and 11, so the prism's top lies on its bottom.
             b.elements[1].nodes = {9, 10, 11, 9, 10, 11, 0, 0};
         }},
    };
    TempFolder dir;
    PrivateTempDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder b;
        // The first box takes nodes 1 to 8 and the second nodes 9 to 16. Renumbering the second to
        // 7 shows that the reported place names the element's number, not its slot.
        b.box({0, 0, 0}, {0.1, 0.1, 0.1}).box({0.2, 0, 0}, {0.3, 0.1, 0.1});
        b.elements[1].number = 7;
        b.material(1, "IRON").current(1, {0, 0, 1});
        c.collapse(b);
        const ModelFileStatus s = expectRefused(b.bytes(), dir, tmp);
        EXPECT_EQ(s.code, "EA175") << s.detail;
        EXPECT_EQ(s.where, "要素 7");
    }
}

// Cutting the file anywhere must give the read-failure code of the record the cut falls
// in, or EA162 when it falls on or inside a tag.
TEST(LoadModelData, everyTruncationIsRefusedWithTheCodeOfItsRecord)
{
    ModelBuilder b = fullModel();
    // Without GRPH, the loop over every cut length stays short.
    b.graph.reset(); // the GRPH is covered by its own row below; keep the file small
    // Two NUL bytes before ELEM test that cuts landing in padding before a tag count as cuts
    // before the tag.
    b.nulsBefore = {{"ELEM", 2}};
    const Bytes full = b.bytes();
    struct Rec { std::size_t start; int code; };
    const std::pair<const char*, int> codes[] = {
        {"CNTL", 101}, {"NODE", 146}, {"ELEM", 126}, {"MTRL", 163}, {"CURR", 142}, {"FLUX", 148},
        {"MGNT", 144}, {"MOME", 150}, {"PERM", 152}, {"SYMM", 138}, {"FORC", 154}, {"ELFC", 156},
        {"MGFC", 158}, {"MATF", 173}, {"EFLD", 167}, {"POTE", 165}, {"CHRG", 160}, {"XTRA", 160}};
    // Records are sorted by start offset, so the last record starting at or before a cut decides
    // the expected code.
    std::vector<Rec> recs;
    for (const auto& [tag, code] : codes)
        recs.push_back({b.offsetOf(tag), code});
    std::sort(recs.begin(), recs.end(), [](const Rec& x, const Rec& y) { return x.start < y.start; });
    const std::size_t endTag = full.size() - 4;

    TempFolder dir;
    PrivateTempDir tmp;
    for (std::size_t len = 0; len < full.size(); ++len) {
        SCOPED_TRACE(len);
        // Any cut before the first listed record falls inside HEAD, including the empty file at
        // length 0.
        int want = 128; // inside HEAD
        for (const Rec& r : recs)
            if (len >= r.start - (r.start == b.offsetOf("ELEM") ? 2 : 0))
                want = len < r.start + 4 ? 162 : r.code;
        // The last four bytes are the END tag, and any cut inside it is an incomplete tag.
        if (len >= endTag)
            want = 162;
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
        const ModelFileStatus s = expectRefused(cut, dir, tmp);
        ASSERT_EQ(s.code, "EA" + std::to_string(want)) << s.detail;
    }
}

TEST(LoadModelData, everyTruncationOfAGraphRecordIsEA141)
{
    ModelBuilder b;
    b.graph = sampleGraph();
    const Bytes full = b.bytes();
    const std::size_t start = b.offsetOf("GRPH");
    TempFolder dir;
    PrivateTempDir tmp;
    // Every length from a complete GRPH tag up to just before END ends inside the GRPH body or at
    // END. Each cut must give EA141, GRPH's single code.
    for (std::size_t len = start + 4; len < full.size() - 4; ++len) {
        SCOPED_TRACE(len);
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
        ASSERT_EQ(expectRefused(cut, dir, tmp).code, "EA141");
    }
}

} // namespace
} // namespace kv::solver
