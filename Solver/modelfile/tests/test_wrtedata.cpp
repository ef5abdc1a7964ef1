// The model data file writer: what it gives back, the conversions on the way out, and that a
// failure leaves the old file whole and no temporary file behind.
#include "Solver/modelfile/ReadData.h"
#include "Solver/modelfile/Wrtedata.h"
#include "testsupport/MemoryModel.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/TempFolder.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <regex>
#include <sys/resource.h>
#include <unistd.h>

namespace kv::solver {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Copies sizeof(T) bytes starting at a byte offset into a T. memcpy allows offsets in the packed
// record layout that are not aligned for T. There is no bounds check, so offset + sizeof(T) must
// lie within b.
template <class T>
T at(const Bytes& b, std::size_t offset)
{
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// Turns the bytes into a string so string::find can look for a four-letter tag, giving npos when
// it is absent. A tag can also match inside record data, so callers start from a known earlier
// position where that matters.
std::size_t find(const Bytes& b, std::string_view tag, std::size_t from = 0)
{
    const std::string s(b.begin(), b.end());
    return s.find(tag, from);
}

// True when needle occurs anywhere in hay as one unbroken run of bytes.
bool contains(const Bytes& hay, const Bytes& needle)
{
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// Builds a model that fills every record type: a two-element box, a separate hexahedron, two
// materials with CP932 names, sources, an external field with fractional parts, two symmetry
// planes, results of each kind, two material file paths, a graph, a POTE record and control
// settings.
ModelBuilder fullModel()
{
    ModelBuilder b;
    b.boxMesh({0, 0, 0}, {0.2, 0.1, 0.1}, 2, 1, 1, 1, 1, 1); // nodes 1-12, elements 1-2
    const auto c = boxCorners({0.3, 0, 0}, {0.4, 0.1, 0.1});
    for (int k = 0; k < 8; ++k)
        b.node(13 + k, c[static_cast<std::size_t>(k)]);
    // Numbered 8 while sitting at position 3, so element numbers differ from positions; the round
    // trip checks at position 3 that its nodes come back reordered.
    b.element(8, {17, 18, 19, 20, 13, 14, 15, 16}, 2, 2); // left-handed
    b.material(1, cp932("ケイ素鋼板")).material(2, cp932("空気") + "-X");
    b.current(1, {0, 0, 1e6}).magnet(2, {1, 0, 0});
    // The fractional components show the truncation the round trip checks: 12.9 becomes 12, -12.9
    // becomes -12 and 0.4 becomes 0.
    b.externalField(2, {12.9, -12.9, 0.4});
    b.plane(1, 0, {0, 0, 2}, {0, 0, 0}).plane(2, 1, {0, 1, 0}, {0, 0.5, 0});
    b.moment(1, {1000, 0, 0}).moment(3, {0, -250, 8});
    b.permeability(1, 2e-3).permeability(2, 1.5e-6).permeability(3, 3e-6);
    b.flux(1, {0.1, 0.2, 0.3}).totalForce(3, {1, 2, 3}).emForce(2, {4, 5, 6}).magneticForce(1, {7, 8, 9});
    b.materialFile("/data/MODEL.KMF").materialFile(cp932("/データ/材質.KMF"));
    b.graph = sampleGraph();
    b.pote(2, 3, Bytes{1, 2, 3, 4, 5, 6});
    b.cntl->total.wanted = 1;
    b.cntl->total.targetsAreMaterials = 1;
    b.cntl->total.targets = {2};
    b.cntl->total.reservedValues = {1.5, 2.5, 3.5};
    b.cntl->magnetic.reservedFlag = 1;
    return b;
}

// A loaded model together with the bytes of the carry-over file the reader made. The bytes are
// captured here because a save deletes that file.
struct Loaded {
    ComModul model;
    Bytes carried;
};

// Uses EXPECT rather than ASSERT so a failed load still returns and the test can report more. The
// carry-over file is read only when the reader recorded a path.
Loaded load(const fs::path& file)
{
    Loaded l;
    const ModelFileStatus s = LoadModelData(l.model, file);
    EXPECT_TRUE(s.ok()) << s.code << " " << s.detail;
    if (!l.model.carry.carryPath.empty())
        l.carried = readBytes(l.model.carry.carryPath);
    return l;
}

TEST(SaveModelData, roundTripGivesBackEveryRecord)
{
    TempFolder dir;
    PrivateTempDir tmp;
    const fs::path file = dir / "m.kdf";
    const ModelBuilder b = fullModel();
    b.write(file);
    Loaded first = load(file);
    // Kept in a local because a save clears the model's carryPath, and the test must still check
    // that this file was deleted.
    const std::string carryPath = first.model.carry.carryPath;

    const ModelFileStatus s = SaveModelData(first.model, file);
    ASSERT_TRUE(s.ok()) << s.code << " " << s.detail;
    EXPECT_FALSE(fs::exists(carryPath));
    EXPECT_TRUE(first.model.carry.carryPath.empty());
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"m.kdf"}); // nothing left beside it
    const Bytes out = readBytes(file);

    // HEAD: the creator as read, the solver as last writer, slashes in the time.
    EXPECT_EQ(at<std::int16_t>(out, 62), 1);
    EXPECT_EQ(at<std::int16_t>(out, 64), 4);
    EXPECT_EQ(std::string(out.begin() + 66, out.begin() + 85), "2003/04/05 09:07:03");
    EXPECT_EQ(at<std::int16_t>(out, 85), 2);
    EXPECT_EQ(at<std::int16_t>(out, 87), 4);
    EXPECT_TRUE(std::regex_match(std::string(out.begin() + 89, out.begin() + 108),
                                 std::regex(R"(\d{4}/\d\d/\d\d \d\d/\d\d/\d\d)")));
    EXPECT_EQ(at<std::int16_t>(out, 108), 1); // a force was computed

    // The carried records come back byte for byte, behind the solver's own, before END.
    EXPECT_TRUE(contains(out, graphRecord(sampleGraph())));
    EXPECT_TRUE(contains(out, first.carried));
    // The carried block starts with its GRPH record and ends just before the four-byte END tag.
    // Its start is therefore size - 4 - carried size.
    EXPECT_EQ(find(out, "GRPH"), out.size() - 4 - first.carried.size());
    EXPECT_EQ(std::string(out.end() - 4, out.end()), "END ");
    // The first ELFC in the file is the one found after GRPH. So the solver wrote no ELFC of its
    // own, and only the carried one is present.
    EXPECT_EQ(find(out, "ELFC"), find(out, "ELFC", find(out, "GRPH"))); // only the carried one

    Loaded second = load(file);
    const ComModul& a = first.model;
    const ComModul& c = second.model;
    // The second load must carry exactly the bytes the first load carried, so the save passes them
    // through unchanged.
    EXPECT_EQ(second.carried, first.carried) << "GRPH, MATF, POTE and unrecomputed results";
    ASSERT_EQ(c.elements.elementCount, 3);
    // Positions 1 to 3 must hold the same node lists as after the first load, so the second read
    // does not reorder again.
    for (int e = 1; e <= 3; ++e)
        EXPECT_EQ(c.elements.element[static_cast<std::size_t>(e)].nodes, a.elements.element[static_cast<std::size_t>(e)].nodes);
    EXPECT_EQ(c.elements.element[3].nodes[1], 13); // the left-handed box comes back turned
    EXPECT_EQ(c.nodes.nodeXyz, a.nodes.nodeXyz);
    ASSERT_EQ(c.materials.materialCount, 2);
    EXPECT_EQ(c.materials.entry[1].name, a.materials.entry[1].name);
    EXPECT_EQ(text::trimField(c.materials.entry[2].name), cp932("空気") + "-X");
    EXPECT_EQ(c.sources.current[1], (Vec3{0, 0, 1e6}));
    EXPECT_EQ(c.sources.magnet[2], (Vec3{1, 0, 0}));
    // The external field is stored as integers, and each component is truncated toward zero.
    EXPECT_EQ(c.sources.externalField[2], (std::array<int, 3>{12, -12, 0}));
    EXPECT_EQ(c.symmetry.planeCount, 2);
    EXPECT_EQ(c.symmetry.planeNormal[1], (Vec3{0, 0, 1}));
    EXPECT_EQ(c.analysis.total.mode, 2);
    EXPECT_EQ(c.analysis.total.targetIds, std::vector<int>{2});
    EXPECT_EQ(c.analysis.total.reservedValues, (std::array<double, 3>{1.5, 2.5, 3.5}));
    EXPECT_EQ(c.analysis.magnetic.reservedFlag, 1);
    EXPECT_EQ(c.materialFilePaths, (std::vector<std::string>{"/data/MODEL.KMF", cp932("/データ/材質.KMF")}));
    // Tesla to A/m and back: equal to a rounding or two.
    ASSERT_EQ(c.results.momentCount, 3);
    // The builder gives the moment in A/m. The reader stores it in tesla by multiplying by kMu0,
    // and the writer converts back. The bound of 1e-15 relative allows only rounding from the two
    // multiplications.
    EXPECT_NEAR(c.results.moment[1].x, 1000 * kMu0, 1e-15 * 1000 * kMu0);
    EXPECT_NEAR(c.results.moment[3].y, -250 * kMu0, 1e-15 * 250 * kMu0);
    EXPECT_EQ(c.results.permeability, a.results.permeability);
    // Only the second load's carry-over file is still on disk, because the first was removed by
    // the save.
    fs::remove(second.model.carry.carryPath);
}

TEST(SaveModelData, convertsMomentsAndChargesToAmperePerMetre)
{
    TempFolder dir;
    PrivateTempDir tmp;
    ModelBuilder b;
    b.boxMesh({0, 0, 0}, {0.2, 0.1, 0.1}, 2, 1, 1);
    // Renumbering position 2 as element 7 checks that MOME and CHRG entries carry element numbers,
    // not positions.
    b.elements[1].number = 7; // element numbers need not be positions
    b.write(dir / "m.kdf");
    Loaded l = load(dir / "m.kdf");
    SolverResults& r = l.model.results;
    // Results are set straight in tesla, as the solver holds them, so the written values must show
    // the conversion to A/m.
    r.momentCount = r.chargeCount = r.permeabilityCount = 2;
    r.moment = {{}, {kMu0, 0, 0}, {0, 0, -2 * kMu0}};
    r.faceCharge.assign(3, {});
    for (int f = 1; f <= 6; ++f)
        r.faceCharge[2][static_cast<std::size_t>(f)] = f * kMu0;
    r.permeability = {0, 4e-6, 5e-6};
    ASSERT_TRUE(SaveModelData(l.model, dir / "m.kdf").ok());

    const Bytes out = readBytes(dir / "m.kdf");
    const std::size_t mome = find(out, "MOME"), chrg = find(out, "CHRG"), perm = find(out, "PERM");
    EXPECT_LT(mome, chrg);
    EXPECT_LT(chrg, perm);
    // Each record's int32 count sits 4 bytes after its tag, and its entries start 10 bytes after
    // it. A MOME entry is a 4-byte element number plus three doubles, 28 bytes, so the second
    // entry's number sits at mome + 10 + 28.
    EXPECT_EQ(at<std::int32_t>(out, mome + 4), 2);
    EXPECT_EQ(at<std::int32_t>(out, mome + 10 + 28), 7); // position 2 is element 7
    // The expected value is written as the same product the writer forms, kMu0 times kInvMu0, so
    // exact equality holds.
    EXPECT_EQ(at<double>(out, mome + 14), kMu0 * kInvMu0);
    // A CHRG entry is 52 bytes: a 4-byte number plus six face doubles. Adding 4 then 8 × 5 to the
    // second entry's start reaches face 6, set to 6 × kMu0.
    EXPECT_EQ(at<std::int16_t>(out, chrg + 8), 52);
    EXPECT_EQ(at<std::int32_t>(out, chrg + 10 + 52), 7);
    EXPECT_EQ(at<double>(out, chrg + 10 + 52 + 4 + 8 * 5), 6 * kMu0 * kInvMu0);
    // A PERM entry is 12 bytes, a number and one double. Offset perm + 10 + 12 + 4 reads the
    // second value, which is written unconverted as 5e-6.
    EXPECT_EQ(at<std::int16_t>(out, perm + 8), 12);
    EXPECT_EQ(at<double>(out, perm + 10 + 12 + 4), 5e-6);
}

TEST(SaveModelData, writesEveryGroupUpToTheLargestAndTruncatedExternalField)
{
    TempFolder dir;
    PrivateTempDir tmp;
    ModelBuilder b;
    b.boxMesh({0, 0, 0}, {0.3, 0.1, 0.1}, 3, 1, 1, 1, 3);
    b.current(3, {1, 2, 3});
    b.externalField(1, {12.9, -12.9, 0});
    b.write(dir / "m.kdf");
    Loaded l = load(dir / "m.kdf");
    ASSERT_TRUE(SaveModelData(l.model, dir / "m.kdf").ok());
    const Bytes out = readBytes(dir / "m.kdf");
    // Only group 3 has a current, yet CURR counts 3 entries numbered 1, 2 and 3. Every group up to
    // the largest gets a 28-byte entry.
    const std::size_t curr = find(out, "CURR");
    ASSERT_EQ(at<std::int32_t>(out, curr + 4), 3);
    for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(at<std::int32_t>(out, curr + 10 + 28 * static_cast<std::size_t>(g - 1)), g);
    EXPECT_EQ(at<double>(out, curr + 10 + 4), 0.0); // groups 1 and 2: zero vectors
    // Offset 56 skips two entries to the third, and the further 12 skips its number and x, landing
    // on y = 2.
    EXPECT_EQ(at<double>(out, curr + 10 + 56 + 12), 2.0);
    const std::size_t efld = find(out, "EFLD");
    // The first EFLD entry's x and y, 12.9 and -12.9 as built, come out truncated to 12 and -12.
    EXPECT_EQ(at<double>(out, efld + 14), 12.0);
    EXPECT_EQ(at<double>(out, efld + 22), -12.0);
    EXPECT_EQ(at<std::int16_t>(out, 108), 1); // moments computed, no force: flag 1
}

TEST(SaveModelData, skippedRunWritesStoredMomentsAndOnlyHeldPermeabilities)
{
    TempFolder dir;
    PrivateTempDir tmp;
    ModelBuilder b;
    b.boxMesh({0, 0, 0}, {0.3, 0.1, 0.1}, 3, 1, 1);
    b.moment(2, {5, 0, 0}).permeability(1, 9e-6);
    // A raw CHRG record of three zeroed 52-byte entries stands in for charges the input already
    // held.
    b.rawRecord("CHRG", 3, 52, Bytes(3 * 52, 0));
    b.cntl->skipMomentsOn = 1;
    b.write(dir / "m.kdf");
    Loaded l = load(dir / "m.kdf");
    ASSERT_TRUE(SaveModelData(l.model, dir / "m.kdf").ok());
    const Bytes out = readBytes(dir / "m.kdf");
    // The stored moment of element 2 gives a MOME count of 2. PERM keeps only the one permeability
    // the input had.
    EXPECT_EQ(at<std::int32_t>(out, find(out, "MOME") + 4), 2);
    EXPECT_EQ(at<std::int32_t>(out, find(out, "PERM") + 4), 1);
    EXPECT_EQ(find(out, "CHRG"), std::string::npos); // the input's charges are dropped
    // With moments skipped and nothing else computed, the results flag is 0, as in the second
    // ResultsFlag case.
    EXPECT_EQ(at<std::int16_t>(out, 108), 0);
}

TEST(SaveModelData, version3ModelComesBackAsVersion4)
{
    TempFolder dir;
    PrivateTempDir tmp;
    ModelBuilder b;
    b.version(3);
    b.head.creatorVersion = 3;
    b.box({0, 0, 0}, {1, 1, 1}, 1, 2, 3);
    b.plane(1, 0, {1, 0, 0}, {0, 0, 0});
    b.graphV3 = sampleGraphV3();
    b.write(dir / "m.kdf");
    Loaded l = load(dir / "m.kdf");
    ASSERT_TRUE(SaveModelData(l.model, dir / "m.kdf").ok());
    const Bytes out = readBytes(dir / "m.kdf");
    // The creator's version stays 3, while the last-writer field at 87 becomes 4.
    EXPECT_EQ(at<std::int16_t>(out, 64), 3); // creator kept
    EXPECT_EQ(at<std::int16_t>(out, 87), 4);
    // The ELEM entry size 46 and the SYMM entry size 54 are those written for a version-4 file.
    EXPECT_EQ(at<std::int16_t>(out, find(out, "ELEM") + 8), 46);
    EXPECT_EQ(at<std::int16_t>(out, find(out, "SYMM") + 8), 54);
    // The expected GRPH record is its ten-byte header followed by the body of the version-3 graph
    // after conversion. It must appear in the output and is what the next load carries.
    Bytes grph = {'G', 'R', 'P', 'H', 74, 0, 102, 0, 0, 0};
    const Bytes body = graphBody(convertedGraph(sampleGraphV3()));
    grph.insert(grph.end(), body.begin(), body.end());
    EXPECT_TRUE(contains(out, grph));
    // And it reads again as version 4.
    Loaded again = load(dir / "m.kdf");
    EXPECT_EQ(again.model.header.fileVersion, 4);
    // The element's group as built survives both the conversion and the rewrite.
    EXPECT_EQ(again.model.elements.element[1].group, 2);
    EXPECT_EQ(again.carried, grph);
    fs::remove(again.model.carry.carryPath);
}

TEST(SaveModelData, planesAreNumberedByPositionAfterAZeroNormalWasDropped)
{
    TempFolder dir;
    PrivateTempDir tmp;
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    // The reader drops the plane with a zero normal. The plane numbered 2 must then be written as
    // plane 1 to stay within the count.
    b.plane(1, 0, {0, 0, 0}, {0, 0, 0}).plane(2, 1, {0, 3, 0}, {0, 1, 0});
    b.write(dir / "m.kdf");
    Loaded l = load(dir / "m.kdf");
    ASSERT_EQ(l.model.symmetry.planeCount, 1);
    ASSERT_TRUE(SaveModelData(l.model, dir / "m.kdf").ok());
    Loaded again = load(dir / "m.kdf"); // a plane number above the count would be refused
    ASSERT_EQ(again.model.symmetry.planeCount, 1);
    EXPECT_EQ(again.model.symmetry.planeType[1], 1);
    EXPECT_EQ(again.model.symmetry.planeNormal[1], (Vec3{0, 1, 0}));
}

TEST(SaveModelData, rewritesTheFileALinkNamesAndKeepsItsPermissions)
{
    TempFolder dir;
    PrivateTempDir tmp;
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    b.write(dir / "real.kdf");
    // Uncommon permissions are set so that a rewrite leaving the file with default permissions
    // would fail the check at 450.
    fs::permissions(dir / "real.kdf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(dir / "real.kdf", dir / "link.kdf");
    Loaded l = load(dir / "link.kdf");
    ASSERT_TRUE(SaveModelData(l.model, dir / "link.kdf").ok());
    // The link must still be a link after the save, with the file it names rewritten.
    EXPECT_TRUE(fs::is_symlink(dir / "link.kdf"));
    // Offset 85 holds the last writer, and it reads 2 only after the solver has written the file.
    EXPECT_EQ(at<std::int16_t>(readBytes(dir / "real.kdf"), 85), 2); // the solver wrote it
    EXPECT_EQ(fs::status(dir / "real.kdf").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ResultsFlag, followsComputedResults)
{
    struct Case { int flux, em, total, magnetic, skip, flag; };
    // Without skipping, the flag is always 1. With skipping, it is 1 only when flux,
    // electromagnetic force, total force or magnetic force is requested.
    const Case cases[] = {{0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 1},
                          {0, 2, 0, 0, 1, 1}, {0, 0, 1, 0, 1, 1}, {0, 0, 0, 2, 1, 1}};
    for (const Case& c : cases) {
        AnalysisSettings a;
        a.fluxDensityOn = c.flux;
        a.em.mode = c.em;
        a.total.mode = c.total;
        a.magnetic.mode = c.magnetic;
        a.skipMomentsOn = c.skip;
        EXPECT_EQ(ResultsFlag(a), c.flag);
    }
}

// Raises the file-size limit for the life of the guard: writes past it fail with EFBIG
// (SIGXFSZ ignored), which reaches the writer's failure path even when running as root.
class FileSizeLimit {
public:
    // Saves the old limit and SIGXFSZ handler for the destructor. Only the soft limit changes; the
    // hard limit is kept, so restoring needs no privilege.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the test
        // process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // Puts back the saved limit and handler, so later reads and the test's cleanup are not
    // limited.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    // The limits found on construction, restored by the destructor.
    rlimit old_{};
    // The handler std::signal returned on construction, restored by the destructor.
    void (*oldHandler_)(int) = nullptr;
};

TEST(SaveModelData, aFailedWriteGivesTheRecordsCodeAndKeepsTheOldFile)
{
    TempFolder dir;
    PrivateTempDir tmp;
    const fs::path file = dir / "m.kdf";
    ModelBuilder b = fullModel();
    b.write(file);
    const Bytes original = readBytes(file);

    // The layout of a complete rewrite, written elsewhere.
    Loaded ref = load(file);
    // A complete save to a side file gives the byte offset of each record, which sets where the
    // size limits fall.
    ASSERT_TRUE(SaveModelData(ref.model, dir / "ref.kdf").ok());
    const Bytes full = readBytes(dir / "ref.kdf");
    fs::remove(dir / "ref.kdf");
    struct Rec { std::size_t start; int code; };
    std::vector<Rec> recs;
    std::size_t pos = 0;
    // Tags are listed in file order with the code expected when writing that record fails. pos
    // carries forward, so each tag is searched only after the previous one.
    for (const auto& [tag, code] : std::vector<std::pair<std::string, int>>{
             {"HEAD", 201}, {"CNTL", 202}, {"ELEM", 205}, {"NODE", 206}, {"MTRL", 215}, {"CURR", 203},
             {"MGNT", 204}, {"EFLD", 207}, {"SYMM", 208}, {"MOME", 209}, {"PERM", 210}, {"GRPH", 218}}) {
        pos = find(full, tag, pos);
        ASSERT_NE(pos, std::string::npos) << tag;
        recs.push_back({pos, code});
    }
    // END starts 4 bytes before the end and fails with 216. The entry at the full size, with code
    // 0, only closes the last range.
    recs.push_back({full.size() - 4, 216});
    recs.push_back({full.size(), 0});

    for (std::size_t k = 0; k + 1 < recs.size(); ++k) {
        // The limits fall at a record's first byte, one byte into it, and one byte before the next
        // record, so the write fails inside that record. For example, a limit at CNTL's start lets
        // HEAD fit whole and gives EA202.
        for (std::size_t limit : {recs[k].start, recs[k].start + 1, recs[k + 1].start - 1}) {
            SCOPED_TRACE(limit);
            Loaded l = load(file);
            // Saved now because the failed save must still delete this file and clear the model's
            // path.
            const std::string carry = l.model.carry.carryPath;
            ModelFileStatus s;
            {
                FileSizeLimit guard(limit);
                s = SaveModelData(l.model, file);
            }
            EXPECT_EQ(s.code, "EA" + std::to_string(recs[k].code)) << s.detail;
            // The original file must remain byte for byte, with no temporary file beside it and no
            // carry-over file left.
            EXPECT_EQ(readBytes(file), original);
            EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"m.kdf"});
            EXPECT_FALSE(fs::exists(carry));
            EXPECT_TRUE(l.model.carry.carryPath.empty());
        }
    }
}

TEST(SaveModelData, valuesBeyondTheirSixteenBitFieldsAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(ComModul&)> breakIt;
        const char* code;
    };
    // Each value exceeds a 16-bit field: 40000 and 32768 are above 32767, 70000 and 65537 are
    // above 65535, -40000 is below -32768, and 1 << 20 is 1048576. The moment count exceeds the
    // model's elements instead. Each case must give the code of its own record.
    const Case cases[] = {
        {"iterations", [](ComModul& m) { m.analysis.maxIterations = 40000; }, "EA202"},
        {"surface divisions", [](ComModul& m) { m.analysis.surfaceDivisionCount = 70000; }, "EA202"},
        {"target id", [](ComModul& m) { m.analysis.em.targetIds = {1, 32768}; }, "EA202"},
        {"source count", [](ComModul& m) { m.analysis.magnetic.sourceIds.assign(40000, 1); }, "EA202"},
        {"element type", [](ComModul& m) { m.elements.element[1].type = 65537; }, "EA205"},
        {"plane type", [](ComModul& m) { m.symmetry.planeType[1] = -40000; }, "EA208"},
        {"creator version", [](ComModul& m) { m.header.creatorVersion = 1 << 20; }, "EA201"},
        {"moment count beyond the elements", [](ComModul& m) {
             m.results.momentCount = 5;
             m.results.moment.assign(6, Vec3{});
         }, "EA209"},
    };
    TempFolder dir;
    PrivateTempDir tmp;
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    b.plane(1, 0, {1, 0, 0}, {0, 0, 0});
    b.graph = sampleGraph();
    b.write(dir / "m.kdf");
    const Bytes original = readBytes(dir / "m.kdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l = load(dir / "m.kdf");
        c.breakIt(l.model);
        const ModelFileStatus s = SaveModelData(l.model, dir / "m.kdf");
        EXPECT_EQ(s.code, c.code) << s.detail;
        EXPECT_EQ(readBytes(dir / "m.kdf"), original);
        // A refused value leaves no temporary file in the temp folder and only the model in its
        // folder.
        EXPECT_TRUE(folderEntries(tmp.path()).empty());
        EXPECT_EQ(folderEntries(dir.path()).size(), 1u);
    }
}

TEST(SaveModelData, openingAndCarryFailures)
{
    TempFolder dir;
    PrivateTempDir tmp;
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    b.graph = sampleGraph();
    b.write(dir / "m.kdf");
    const Bytes original = readBytes(dir / "m.kdf");

    {   // no folder to write into
        Loaded l = load(dir / "m.kdf");
        // A missing folder gives EA200, and the status names the requested path. The separate
        // check gives the same answer.
        const ModelFileStatus s = SaveModelData(l.model, dir / "gone" / "m.kdf");
        EXPECT_EQ(s.code, "EA200");
        EXPECT_EQ(s.file, (dir / "gone" / "m.kdf").string());
        EXPECT_EQ(CheckModelWritable(dir / "gone" / "m.kdf").code, "EA200");
        EXPECT_TRUE(folderEntries(tmp.path()).empty());
    }
    {   // the carry-over file has gone
        Loaded l = load(dir / "m.kdf");
        // Deleting the carry-over file makes the save fail with EA100 before the model file is
        // touched.
        fs::remove(l.model.carry.carryPath);
        EXPECT_EQ(SaveModelData(l.model, dir / "m.kdf").code, "EA100");
        EXPECT_EQ(readBytes(dir / "m.kdf"), original);
    }
    {   // the carry-over file is shorter than what was carried
        Loaded l = load(dir / "m.kdf");
        // Cutting the carry-over file to 100 bytes makes copying the carried records fail with
        // EA217.
        fs::resize_file(l.model.carry.carryPath, 100);
        EXPECT_EQ(SaveModelData(l.model, dir / "m.kdf").code, "EA217");
        EXPECT_EQ(readBytes(dir / "m.kdf"), original);
        EXPECT_TRUE(folderEntries(tmp.path()).empty());
    }
    // Root passes folder permission checks, so this case runs only for other users.
    if (::geteuid() != 0) { // a read-only folder stops everyone but root
        Loaded l = load(dir / "m.kdf");
        fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
        const ModelFileStatus check = CheckModelWritable(dir / "m.kdf");
        const ModelFileStatus s = SaveModelData(l.model, dir / "m.kdf");
        // Write permission is put back before the expectations, so a failed check still leaves a
        // folder the cleanup can delete.
        fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(check.code, "EA200");
        EXPECT_EQ(s.code, "EA200");
        EXPECT_EQ(s.file, (dir / "m.kdf").string());
        EXPECT_EQ(readBytes(dir / "m.kdf"), original);
    }
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"m.kdf"});
}

// A model without write permission is the user's way of keeping it: the rename would need
// only the folder's permission, so the writer must refuse it itself, also through a link.
TEST(SaveModelData, readOnlyModelIsRefusedWithTheWriteCodeAndKeptAsItWas)
{
    TempFolder dir;
    PrivateTempDir tmp;
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    b.write(dir / "m.kdf");
    const Bytes original = readBytes(dir / "m.kdf");
    // The link is relative and sits in the same folder, so it resolves to m.kdf there.
    fs::create_symlink("m.kdf", dir / "link.kdf");
    // All write bits are removed, which makes the model read-only for its owner too.
    fs::permissions(dir / "m.kdf", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const char* name : {"m.kdf", "link.kdf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CheckModelWritable(dir / name).code, "EA200");
        Loaded l = load(dir / name);
        const ModelFileStatus s = SaveModelData(l.model, dir / name);
        EXPECT_EQ(s.code, "EA200");
        EXPECT_EQ(s.file, (dir / name).string());
        EXPECT_EQ(readBytes(dir / "m.kdf"), original);
        EXPECT_TRUE(folderEntries(tmp.path()).empty());
    }
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"link.kdf", "m.kdf"}));
    // Owner write is restored so the temporary folder can be cleaned up.
    fs::permissions(dir / "m.kdf", fs::perms::owner_write, fs::perm_options::add);
}

// A relative link in another folder: the file it names is replaced and the link stays.
TEST(SaveModelData, relativeLinkFromAnotherFolderReplacesItsTarget)
{
    TempFolder dir;
    PrivateTempDir tmp;
    fs::create_directory(dir / "models");
    fs::create_directory(dir / "links");
    ModelBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    b.write(dir / "models" / "real.kdf");
    // The relative target resolves against the links folder, not the working folder, so it names
    // models/real.kdf.
    fs::create_symlink("../models/real.kdf", dir / "links" / "m.kdf");
    EXPECT_TRUE(CheckModelWritable(dir / "links" / "m.kdf").ok());
    Loaded l = load(dir / "links" / "m.kdf");
    ASSERT_TRUE(SaveModelData(l.model, dir / "links" / "m.kdf").ok());
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "m.kdf"));
    // The link keeps its relative text and is not replaced by a file.
    EXPECT_EQ(fs::read_symlink(dir / "links" / "m.kdf"), fs::path("../models/real.kdf"));
    EXPECT_EQ(at<std::int16_t>(readBytes(dir / "models" / "real.kdf"), 85), 2); // the solver wrote it
    // Neither folder holds anything beyond its one entry, so no temporary file is left in either.
    EXPECT_EQ(folderEntries(dir / "links"), std::vector<std::string>{"m.kdf"});
    EXPECT_EQ(folderEntries(dir / "models"), std::vector<std::string>{"real.kdf"});
}

} // namespace
} // namespace kv::solver
