// Whatever this side reads it can save and read again: over a corpus of accepted files and
// their small mutants, read → write → read gives the same store (the second write is the
// first byte for byte), and the solver reads what was written. A user whose only copy of a
// model is saved here must never get a file back that either program refuses. The other way
// too: what the solver writes back of a file both read opens here.
#include "ModelFixtures.h"

#include "Solver/core/ComModul.h"
#include "Solver/modelfile/ReadData.h"
#include "Solver/modelfile/Wrtedata.h"
#include "platform/text/Cp932.h"
#include "testsupport/ExampleModel.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/ScopedEnv.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <unistd.h>

namespace kv::prepost {
namespace {

using namespace test;
namespace sv = kv::solver;
using sv::testing::Bytes;
using sv::testing::ModelBuilder;

struct CorpusFile {
    std::string name;
    Bytes bytes;
};

/// A hexahedron whose top face is mirrored against its bottom: its volume sign is negative
/// in its own slot order and in the swapped one, as a model file may hold.
ModelBuilder& addTwistedHexahedron(ModelBuilder& b, int group = 1)
{
    const int n = b.nextNodeNumber();
    const sv::Vec3 corners[8] = {{0, 0, 0},  {1, 0, 0},  {0, 1, 0},  {1, 1, 0},
                                 {0, 0, -1}, {0, 1, -1}, {1, 0, -1}, {1, 1, -1}};
    for (int k = 0; k < 8; ++k)
        b.node(n + k, {corners[k].x * 0.01 + 1.0, corners[k].y * 0.01, corners[k].z * 0.01});
    return b.element(1, {n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7}, group, 1);
}

/// A right tetrahedron with its corner at `corner` and legs `leg` long (a box's first four
/// corners would be a flat one).
ModelBuilder& addTetrahedron(ModelBuilder& b, sv::Vec3 corner, double leg, int group)
{
    const int n = b.nextNodeNumber();
    b.node(n, corner).node(n + 1, corner + sv::Vec3{leg, 0, 0}).node(n + 2, corner + sv::Vec3{0, leg, 0});
    b.node(n + 3, corner + sv::Vec3{0, 0, leg});
    return b.element(3, {n, n + 1, n + 2, n + 3, 0, 0, 0, 0}, group, 1);
}

/// The sample display records with the flags this side checks set to flag values.
sv::testing::GraphState displayRecord()
{
    sv::testing::GraphState g = sv::testing::sampleGraph();
    g.iShortsB = {1, 1, 0, 1, 1};
    return g;
}

sv::testing::GraphStateV3 displayRecordV3()
{
    sv::testing::GraphStateV3 g = sv::testing::sampleGraphV3();
    g.iShortsB = {1, 0, 1, 0};
    return g;
}

ModelBuilder withSolverHeader(ModelBuilder b)
{
    b.head.creatorKind = b.head.writerKind = 2;
    b.head.resultsFlag = 1;
    return b;
}

/// A lead byte followed by NUL is no CP932 character, yet the field readers take the pair as
/// one character. Texts holding one at the end of the text (where blanks pad it), inside,
/// as the last character of an 80-character field, before NUL padding, behind NULs that
/// trimming would reach once the pair was gone, and a lead byte before a blank.
struct LeadByteText {
    std::string text;
    std::string saved; ///< the text as the pre/post-processor saves it (NUL padding becomes blanks)
};
std::vector<LeadByteText> leadByteTexts()
{
    const std::string leadNul("\x81\0", 2);
    return {{"AB" + leadNul, "AB" + leadNul},
            {"AB" + leadNul + "CD", "AB" + leadNul + "CD"},
            {std::string(79, 'x') + leadNul, std::string(79, 'x') + leadNul},
            {leadNul + std::string(10, '\0'), leadNul},
            {std::string("AB\0\0", 4) + leadNul, std::string("AB\0\0", 4) + leadNul},
            {"AB\x81 ", "AB\x81 "}};
}

/// A model with `t` in every fixed text field: material name, new-element material, selected
/// materials, the three graph texts and a material file's path.
ModelBuilder withTexts(const std::string& t, const fs::path& dir)
{
    ModelBuilder b;
    b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1).material(1, "IR" + t).current(1, {0, 0, 1e6});
    b.graph = displayRecord();
    b.graph->graphTexts = {t, "CAP" + t, t + "END"};
    b.graph->newElementMaterial = "IR" + t;
    b.graph->selectedMaterials = {"IR" + t, t};
    b.materialFile((dir / ("own" + t + ".kmf")).string());
    return b;
}

/// Files both programs accept, each a different part of the format.
std::vector<CorpusFile> corpus(const fs::path& dir)
{
    std::vector<CorpusFile> files;
    files.push_back({"the shipped example", sv::testing::exampleElectromagnet().bytes()});

    ModelBuilder solved;
    solved.boxMesh({0, 0, 0}, {0.02, 0.02, 0.02}, 2, 1, 1, 1, 1, 1)
        .box({0.03, 0, 0}, {0.04, 0.01, 0.01}, 5, 2, 2)
        .material(1, "IRON")
        .material(2, sv::testing::cp932("磁石"))
        .current(2, {0, 0, 1e6})
        .magnet(1, {0, 0, 1})
        .moment(1, {1e5, 2e5, 3e5})
        .moment(3, {-1, -2, -3})
        .permeability(1, 2e-3)
        .flux(2, {0.1, 0.2, 0.3})
        .totalForce(1, {1, 2, 3})
        .emForce(3, {4, 5, 6})
        .magneticForce(2, {7, 8, 9});
    solved.graph = displayRecord();
    files.push_back({"a solved model", withSolverHeader(solved).bytes()});

    ModelBuilder symmetric;
    symmetric.box({0, 0, 0}, {0.01, 0.01, 0.01}, 4, 1, 1)
        .material(1, "IRON")
        .current(1, {0, 1e6, 0})
        .plane(1, 0, {0, 0, 1}, {0, 0, 0})
        .plane(2, 1, {1, 0, 0}, {0, 0, 0});
    symmetric.graph = displayRecord();
    files.push_back({"symmetry planes", symmetric.bytes()});

    writeNameTable(dir / "own.kmf", {{4, "SPECIAL"}});
    ModelBuilder materials;
    materials.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 3, 1).material(1, "SPECIAL").magnet(3, {1, 0, 0});
    materials.materialFile((dir / "own.kmf").string());
    files.push_back({"material records", materials.bytes()});

    ModelBuilder v3;
    v3.version(3).box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 2, 1);
    addTetrahedron(v3, {0.02, 0, 0}, 0.01, 4);
    v3.material(1, "IRON").current(2, {1e5, 0, 0}).plane(1, 0, {0, 1, 0}, {0, 0, 0});
    v3.graphV3 = displayRecordV3();
    files.push_back({"the version-3 layout", v3.bytes()});

    // The version-3 display record allows new-element types the version-4 one refuses.
    for (std::int16_t type : {0, 9, 10, 11}) {
        ModelBuilder odd = v3;
        odd.graphV3->iShortsA[0] = type;
        files.push_back({"version 3, new-element type " + std::to_string(type), odd.bytes()});
    }

    ModelBuilder twisted;
    twisted.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1).material(1, "IRON").current(1, {0, 0, 1e6});
    addTwistedHexahedron(twisted);
    files.push_back({"a twisted hexahedron", twisted.bytes()});

    const std::vector<LeadByteText> texts = leadByteTexts();
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::string variant = ", variant " + std::to_string(k + 1);
        const std::string& t = texts[k].text;
        files.push_back({"a lead byte before NUL in the text fields" + variant, withTexts(t, dir).bytes()});
        ModelBuilder v3texts = v3;
        v3texts.graphV3->graphTexts = {t, "CAP" + t, t + "END"};
        files.push_back({"a lead byte before NUL in the version-3 graph texts" + variant, v3texts.bytes()});
    }

    ModelBuilder highGroups;
    highGroups.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 32767, 1).material(1, "IRON").current(32767, {0, 0, 1});
    files.push_back({"the highest group number", highGroups.bytes()});
    return files;
}

/// Small mutants of a file: cuts, flipped bytes and fields overwritten with edge values. The
/// same every run.
std::vector<CorpusFile> mutants(const CorpusFile& file, unsigned seed)
{
    std::vector<CorpusFile> out;
    const Bytes& b = file.bytes;
    std::mt19937 random(seed);
    auto at = [&] { return static_cast<std::size_t>(random() % b.size()); };
    for (int k = 1; k <= 8; ++k)
        out.push_back({file.name + " cut at " + std::to_string(b.size() * k / 9),
                       Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() * k / 9))});
    for (int k = 0; k < 120; ++k) {
        Bytes m = b;
        const std::size_t i = at();
        m[i] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        out.push_back({file.name + " bit flip at " + std::to_string(i), std::move(m)});
    }
    const std::int16_t shorts[] = {0, -1, 8, 9, 11, 101, 32767, -32768};
    const std::int32_t ints[] = {0, -1, 32768, 65537, 1 << 24, 0x7FFFFFFF};
    for (int k = 0; k < 80; ++k) {
        Bytes m = b;
        const std::size_t i = at();
        if (k % 2 == 0 && i + 2 <= m.size()) {
            const std::int16_t v = shorts[random() % std::size(shorts)];
            std::memcpy(m.data() + i, &v, 2);
        } else if (i + 4 <= m.size()) {
            const std::int32_t v = ints[random() % std::size(ints)];
            std::memcpy(m.data() + i, &v, 4);
        }
        out.push_back({file.name + " field overwritten at " + std::to_string(i), std::move(m)});
    }
    return out;
}

/// A folder in memory when the machine has one (the solver's reader makes a carry-over file
/// per read, thousands of them here), else the test's own folder; TMPDIR points at it while
/// the guard lives.
struct ScratchFolder {
    fs::path path;
    sv::testing::ScopedEnv tmpdir;
    explicit ScratchFolder(const fs::path& fallback) : path(madeScratch(fallback)), tmpdir("TMPDIR", path.string()) {}
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }

    static fs::path madeScratch(const fs::path& fallback)
    {
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        const fs::path path = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                  ? shm / ("kv-round-trip-" + std::to_string(::getpid()))
                                  : fallback / "scratch";
        fs::create_directories(path, ec);
        return path;
    }
};

struct RoundTrip : ::testing::Test {
    Fixture f;
    ScratchFolder scratch{f.dir};
    int accepted = 0;
    std::vector<std::string> refusals;

    void SetUp() override { f.writeStandard({{1, "AIR"}, {3, "IRON"}, {2, "磁石"}, {9, "COPPER"}}); }

    /// The property for one file; files this side refuses are not part of it.
    void check(const CorpusFile& file)
    {
        SCOPED_TRACE(file.name);
        ModelStore first = f.startedStore();
        f.sink.messages.clear();
        if (!readModelBytes(first, file.bytes, f.ctx)) {
            refusals.push_back(file.name + ": " + (f.sink.messages.empty() ? "?" : f.sink.messages.back().code));
            return;
        }
        ++accepted;
        Bytes written;
        f.sink.messages.clear();
        ASSERT_TRUE(encodeModelFile(first, f.ctx, written))
            << "what was read can be written: " << ::testing::PrintToString(f.sink.codes());
        ModelStore second = f.startedStore();
        f.sink.messages.clear();
        ASSERT_TRUE(readModelBytes(second, written, f.ctx))
            << "what was written is read again: " << (f.sink.messages.empty() ? "" : f.sink.messages.back().code);
        Bytes again;
        ASSERT_TRUE(encodeModelFile(second, f.ctx, again));
        EXPECT_TRUE(again == written) << "a second read and write changes nothing";

        // The two readers differ a little (a negative group number is read here, not by the
        // solver): what the solver read before the save it must read after it.
        if (solverReads(file.bytes)) {
            const sv::ModelFileStatus status = solverStatus(written);
            EXPECT_TRUE(status.ok()) << "the solver reads what was written: " << status.code << " " << status.detail
                                     << " " << status.file;
        }
    }

    sv::ModelFileStatus solverStatus(const Bytes& bytes)
    {
        const fs::path copy = scratch.path / "for-the-solver.kdf";
        std::ofstream(copy, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        sv::ComModul m;
        const sv::ModelFileStatus status = sv::LoadModelData(m, copy);
        if (!m.carry.carryPath.empty())
            fs::remove(m.carry.carryPath);
        return status;
    }
    bool solverReads(const Bytes& bytes) { return solverStatus(bytes).ok(); }

    /// What the solver writes back after reading `bytes` without a run (the records as read
    /// and those it carries); nothing when it refuses them.
    std::optional<Bytes> solverRewrite(const Bytes& bytes)
    {
        const fs::path copy = scratch.path / "rewritten.kdf";
        std::ofstream(copy, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        sv::ComModul m;
        if (!sv::LoadModelData(m, copy).ok())
            return std::nullopt;
        const sv::ModelFileStatus saved = sv::SaveModelData(m, copy);
        EXPECT_TRUE(saved.ok()) << saved.code << " " << saved.detail;
        std::ifstream in(copy, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    /// The property for the solver's side: a file both programs read, once the solver has
    /// written it back, still opens here.
    void checkSolverRewrite(const CorpusFile& file)
    {
        SCOPED_TRACE(file.name);
        ModelStore first = f.startedStore();
        if (!readModelBytes(first, file.bytes, f.ctx))
            return;
        const std::optional<Bytes> written = solverRewrite(file.bytes);
        if (!written)
            return;
        ++accepted;
        ModelStore store = f.startedStore();
        f.sink.messages.clear();
        EXPECT_TRUE(readModelBytes(store, *written, f.ctx))
            << "what the solver wrote opens here: " << (f.sink.messages.empty() ? "" : f.sink.messages.back().code);
    }
};

TEST_F(RoundTrip, everyCorpusFileIsAcceptedAndSurvivesReadWriteRead)
{
    const std::vector<CorpusFile> files = corpus(f.dir);
    for (const CorpusFile& file : files) {
        EXPECT_TRUE(solverReads(file.bytes)) << file.name;
        check(file);
    }
    EXPECT_TRUE(refusals.empty()) << "the whole corpus is accepted: " << ::testing::PrintToString(refusals);
}

TEST_F(RoundTrip, everyAcceptedMutantSurvivesReadWriteRead)
{
    unsigned seed = 35;
    for (const CorpusFile& file : corpus(f.dir))
        for (const CorpusFile& mutant : mutants(file, seed++))
            check(mutant);
    EXPECT_GT(accepted, 100) << "enough mutants are accepted for the property to say something";
}

TEST_F(RoundTrip, whatTheSolverWritesBackOfAFileBothReadOpensHere)
{
    unsigned seed = 35;
    for (const CorpusFile& file : corpus(f.dir)) {
        checkSolverRewrite(file);
        for (const CorpusFile& mutant : mutants(file, seed++))
            checkSolverRewrite(mutant);
    }
    EXPECT_GT(accepted, 100) << "enough mutants are accepted for the property to say something";
}

// Both writers give such a text back as it was read: the solver byte for byte, this side with
// its padding as blanks; and the solver's second read and write changes nothing either (the
// time in HEAD aside).
TEST_F(RoundTrip, leadBytesBeforeNulComeBackByteForByteFromBothWriters)
{
    const auto holds = [](const Bytes& file, const std::string& field) {
        const Bytes bytes(field.begin(), field.end());
        return std::search(file.begin(), file.end(), bytes.begin(), bytes.end()) != file.end();
    };
    // The texts where they end a field, and where one is followed by more text.
    const auto fieldsOf = [](const std::string& ending, const std::string& followed) {
        return std::vector<std::string>{text::fixedField(ending, 80) + text::fixedField("CAP" + ending, 80) +
                                            text::fixedField(followed + "END", 80),
                                        text::fixedField("IR" + ending, 20)};
    };
    for (const auto& [t, saved] : leadByteTexts()) {
        SCOPED_TRACE(::testing::PrintToString(t));
        const Bytes original = withTexts(t, f.dir).bytes();
        const std::vector<std::string> fields = fieldsOf(t, t);
        for (const std::string& field : fields)
            ASSERT_TRUE(holds(original, field));

        ModelStore s = f.startedStore();
        ASSERT_TRUE(readModelBytes(s, original, f.ctx));
        Bytes written;
        ASSERT_TRUE(encodeModelFile(s, f.ctx, written));
        for (const std::string& field : fieldsOf(saved, t))
            EXPECT_TRUE(holds(written, field)) << "written here as read";

        const std::optional<Bytes> once = solverRewrite(original);
        ASSERT_TRUE(once);
        for (const std::string& field : fields)
            EXPECT_TRUE(holds(*once, field)) << "written by the solver as read";
        const std::optional<Bytes> twice = solverRewrite(*once);
        ASSERT_TRUE(twice);
        constexpr std::size_t kHeadBytes = 126;
        ASSERT_EQ(twice->size(), once->size());
        EXPECT_TRUE(std::equal(once->begin() + kHeadBytes, once->end(), twice->begin() + kHeadBytes));
    }
}

// The solver writes forces for the target elements only, under their numbers: one force of
// a model whose element numbers reach 16 times its element count names a number far beyond
// what one entry's own count allows. Both readers take it, this side after the elements.
TEST_F(RoundTrip, resultsOfAFewElementsMayNameAnyNumberTheElementsReach)
{
    constexpr int kElements = 4375;          // 16 × 4375 = 70,000
    ModelBuilder b;
    b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1).material(1, "IRON");
    const std::array<int, 8> corners = b.elements[0].nodes;
    for (int e = 2; e <= kElements; ++e)
        b.element(1, corners, 1, 1);
    b.elements.back().number = 70000;
    b.emForce(70000, {1, 2, 3}).totalForce(70000, {4, 5, 6});
    const CorpusFile file{"forces of element 70000 of 4375", b.bytes()};
    EXPECT_TRUE(solverReads(file.bytes)) << solverStatus(file.bytes).code;
    check(file);
    EXPECT_EQ(accepted, 1) << ::testing::PrintToString(refusals);
    checkSolverRewrite(file);
}

TEST_F(RoundTrip, aTwistedElementIsLeftAsItIsAndReportedOncePerRead)
{
    ModelBuilder b;
    b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1).material(1, "IRON");
    addTwistedHexahedron(b);
    addTwistedHexahedron(b);
    ModelStore s = f.startedStore();
    ASSERT_TRUE(readModelBytes(s, b.bytes(), f.ctx));
    ASSERT_EQ(f.sink.codes(), std::vector<std::string>{"WK501"});
    EXPECT_NE(f.sink.messages[0].text.find("要素 2 ほか 1 個"), std::string::npos) << f.sink.messages[0].text;
    EXPECT_EQ(s.elements.nodes[2], (ElementSlots{0, 9, 10, 11, 12, 13, 14, 15, 16})) << "the slots as the file gave them";
}

TEST_F(RoundTrip, newElementSettingsTheDialogsCouldNotGiveTakeTheirStartUpValues)
{
    ModelBuilder v3;
    v3.version(3).box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 2, 1).material(1, "IRON");
    v3.graphV3 = displayRecordV3();
    v3.graphV3->iShortsA[0] = 11;   // new-element type
    v3.graphV3->gShort = -5;        // new-element group
    ModelStore s = f.startedStore();
    ASSERT_TRUE(readModelBytes(s, v3.bytes(), f.ctx));
    EXPECT_EQ(s.newElement.type, 1);
    EXPECT_EQ(s.newElement.group, 1);
}

TEST_F(RoundTrip, groupNumbersAboveTheLimitAreRefusedBeforeAnyTableIsSized)
{
    // One element (or one source, or one selected group) of a huge group: refused with the
    // group code, the store untouched.
    struct Case {
        const char* name;
        ModelBuilder model;
    };
    ModelBuilder element;
    element.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 2'000'000'000, 1).material(1, "IRON");
    ModelBuilder current;
    current.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1).material(1, "IRON").current(40000, {0, 0, 1});
    ModelBuilder magnet;
    magnet.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1).material(1, "IRON").magnet(32768, {0, 0, 1});
    ModelBuilder selected;
    selected.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1).material(1, "IRON");
    selected.graph = displayRecord();
    selected.graph->selectedGroups = {1, 40000};
    for (const Case& c : {Case{"element", element}, Case{"current", current}, Case{"magnet", magnet},
                          Case{"selected group", selected}}) {
        SCOPED_TRACE(c.name);
        f.sink.messages.clear();
        ModelStore s = f.startedStore();
        const ModelStore before = s;
        EXPECT_FALSE(readModelBytes(s, c.model.bytes(), f.ctx));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"UK590"});
        EXPECT_EQ(s.elements.count, before.elements.count);
    }
}

} // namespace
} // namespace kv::prepost
