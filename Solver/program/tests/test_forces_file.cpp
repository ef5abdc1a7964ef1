// Flux density and forces through a whole run: a model file with stored result records is
// read, solved and rewritten. Stages that are switched on replace their record; the records
// of stages that are off come back byte for byte.
#include "Solver/program/CalcThread.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/TempFolder.h"
#include "data/kmfwriter/KmfWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace kv::solver {
namespace {

using namespace testing;

class QuietDisplay : public SolverDisplay {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

Bytes readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A vector record (item size 28) of a model file: its entries, or nothing when absent.
struct VectorRecord {
    std::vector<std::int32_t> index;
    std::vector<Vec3> value;
    Bytes raw; ///< header and payload as in the file
};

std::optional<VectorRecord> findVectorRecord(const Bytes& file, std::string_view tag)
{
    for (std::size_t at = 0; at + 10 <= file.size(); ++at) {
        if (std::memcmp(&file[at], tag.data(), 4) != 0)
            continue;
        std::int32_t count;
        std::int16_t itemSize;
        std::memcpy(&count, &file[at + 4], 4);
        std::memcpy(&itemSize, &file[at + 8], 2);
        if (itemSize != 28 || count < 0 || at + 10 + 28 * static_cast<std::size_t>(count) > file.size())
            continue;
        VectorRecord r;
        r.raw.assign(file.begin() + at, file.begin() + at + 10 + 28 * count);
        for (std::int32_t k = 0; k < count; ++k) {
            const std::uint8_t* p = &file[at + 10 + 28 * k];
            std::int32_t i;
            double v[3];
            std::memcpy(&i, p, 4);
            std::memcpy(v, p + 4, 24);
            r.index.push_back(i);
            r.value.push_back({v[0], v[1], v[2]});
        }
        return r;
    }
    return std::nullopt;
}

struct RunResult {
    RunOutcome outcome;
    Bytes input, output;
    std::vector<std::string> messages;
};

/// Two cube magnets above a current bar, with stored result records in the input.
ModelBuilder magnetsAndBar(const std::filesystem::path& materials)
{
    ModelBuilder b;
    b.boxMesh({-0.05, -0.005, -0.005}, {0.05, 0.005, 0.005}, 4, 1, 1, 4, 1, 1);
    b.box({-0.01, -0.01, 0.02}, {0.01, 0.01, 0.04}, 4, 2, 2);
    b.box({-0.01, -0.01, 0.05}, {0.01, 0.01, 0.07}, 4, 3, 2);
    b.material(1, "COPPER").material(2, "MAGNET");
    b.materialFile(materials.string(), 1);
    b.current(1, {5e6, 0, 0});
    b.magnet(2, {0, 0, 1}).magnet(3, {0, 0, 1});
    b.flux(1, {1, 2, 3}).totalForce(5, {4, 5, 6}).emForce(1, {7, 8, 9}).magneticForce(6, {10, 11, 12});
    CntlFields& c = *b.cntl;
    c.linearOn = 1;
    c.surfaceDivisionCount = 6;
    return b;
}

RunResult solve(ModelBuilder b, const TempFolder& dir)
{
    const auto model = dir / "model.kdf";
    b.write(model);
    RunResult r;
    r.input = readAll(model);
    RunState state;
    state.modelNamed = true;
    state.modelPath = model.string();
    state.programFolder = KV_BIN_DIR;
    ComModul m;
    QuietDisplay display;
    RunControl control;
    r.outcome = RunSolver(state, m, display, control, DefaultStageSet());
    r.output = readAll(model);
    r.messages = display.messages;
    return r;
}

std::filesystem::path writeMaterials(const TempFolder& dir)
{
    kmf::KmfMaterial copper;
    copper.kind = 1;
    copper.name = "COPPER";
    copper.value = kmf::kMu0;
    kmf::KmfMaterial magnet;
    magnet.kind = 7;
    magnet.name = "MAGNET";
    magnet.value = 1.2;
    const auto path = dir / "force.kmf";
    const kmf::KmfMaterial list[] = {copper, magnet};
    kmf::writeMaterialFile(path, list);
    return path;
}

const char* const kResultTags[] = {"FLUX", "FORC", "ELFC", "MGFC"};

TEST(ForceRun, stagesThatAreOffWriteTheirStoredRecordsBackUnchanged)
{
    TempFolder dir;
    ModelBuilder b = magnetsAndBar(writeMaterials(dir));
    b.cntl->magnetic = {.wanted = 1, .targets = {3}, .sources = {2}};
    const RunResult r = solve(b, dir);
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << (r.messages.empty() ? "" : r.messages.front());
    for (const char* tag : {"FLUX", "FORC", "ELFC"}) {
        const auto in = findVectorRecord(r.input, tag), out = findVectorRecord(r.output, tag);
        ASSERT_TRUE(in && out) << tag;
        EXPECT_EQ(in->raw, out->raw) << tag;
    }
    const auto mgfc = findVectorRecord(r.output, "MGFC");
    ASSERT_TRUE(mgfc);
    ASSERT_EQ(mgfc->index, (std::vector<std::int32_t>{6}));
    EXPECT_LT(mgfc->value[0].z, -1.0) << "the upper magnet is pulled down onto the lower one";
}

TEST(ForceRun, stagesThatAreOnReplaceTheirRecords)
{
    TempFolder dir;
    ModelBuilder b = magnetsAndBar(writeMaterials(dir));
    CntlFields& c = *b.cntl;
    c.fluxDensityOn = 1;
    c.em = {.wanted = 1, .targets = {1}};
    // Targets by material, every element a source (an empty source list); the same for both.
    c.magnetic = {.wanted = 1, .targetsAreMaterials = 1, .targets = {1, 2}};
    c.total = c.magnetic;
    const RunResult r = solve(b, dir);
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << (r.messages.empty() ? "" : r.messages.front());
    std::map<std::string, VectorRecord> out;
    for (const char* tag : kResultTags) {
        const auto rec = findVectorRecord(r.output, tag);
        ASSERT_TRUE(rec) << tag;
        out[tag] = *rec;
    }
    EXPECT_EQ(out["FLUX"].index, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(out["ELFC"].index, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(out["MGFC"].index, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(out["FORC"].index, out["MGFC"].index);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out["MGFC"].value[k], Vec3{}) << "copper has no magnetic force";
        EXPECT_GT(std::abs(out["ELFC"].value[k].y), 0.0) << "the magnets' field pushes the current sideways";
    }
    // The total force of the magnets is their magnetic force: they carry no current.
    EXPECT_EQ(out["FORC"].value[4], out["MGFC"].value[4]);
    EXPECT_GT(out["MGFC"].value[4].z, 0.0) << "the lower magnet is pulled up by the upper one";
    // Inside a fixed magnet B is the field plus its own μ0·M (1.2 T along z); its own field
    // opposes M there.
    EXPECT_GT(out["FLUX"].value[4].z, 0.6);
    EXPECT_LT(out["FLUX"].value[4].z, 1.2);
}

} // namespace
} // namespace kv::solver
