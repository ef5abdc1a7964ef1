// The byte layout of a model file, pinned by a small file checked in as bytes: a rewrite by
// the solver must give exactly these bytes (the last-writer time aside), and reading them
// must give the model they describe.
#include "Solver/modelfile/ReadData.h"
#include "Solver/modelfile/Wrtedata.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

namespace kv::solver {
namespace {

using namespace testing;

std::vector<std::uint8_t> fromHex(std::string_view hex)
{
    std::vector<std::uint8_t> out;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

// A tetrahedron on four nodes, material 1 named "鉄" (CP932 93 53), current density in
// group 1, one stored moment and permeability, as the solver writes it: HEAD (creator: the
// pre/post-processor, 2003/04/05 09:07:03; last writer: the solver), CNTL (all forces off,
// 50 iterations, default convergence -1.0, linear), ELEM, NODE, MTRL, CURR, MOME, PERM, END.
constexpr std::string_view kTetraModel =
        "484541440b00000000004d41474e45544943204649454c4420414e414c495a49"
        "4e472050524f4752414d204b4156524f204259204b2e56414e544f5201000100"
        "0400323030332f30342f30352030393a30373a303302000400323032362f3132"
        "2f31342030362f34382f3133010000000000000000000000000000000000434e"
        "544c1f0000000000000004000000000000000000000000000000000000000000"
        "00003200000000000000f0bf0100000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000454c454d010000002e000100000001000000030001000000"
        "0100000002000000030000000400000000000000000000000000000000000000"
        "4e4f4445040000001c0001000000000000000000000000000000000000000000"
        "00000000000002000000000000000000f03f0000000000000000000000000000"
        "0000030000000000000000000000000000000000f03f00000000000000000400"
        "000000000000000000000000000000000000000000000000f03f4d54524c0100"
        "0000000001000000935320202020202020202020202020202020202020435552"
        "52010000001c0001000000000000000000000000000000000000000000000000"
        "00f03f4d4f4d45010000001c0001000000000000000000f03f00000000000000"
        "4000000000000010c05045524d010000000c0001000000000000000000e03f45"
        "4e4420";

// Offsets of the last-writer time in HEAD: the one field a rewrite changes.
constexpr std::size_t kWriterDate = 89, kWriterDateEnd = 108;

TEST(ModelFileLayout, frozenFileReadsAsItsModel)
{
    TempFolder dir;
    PrivateTempDir tmp;
    writeBytes(dir / "m.kdf", fromHex(kTetraModel));
    ComModul m;
    const ModelFileStatus s = LoadModelData(m, dir / "m.kdf");
    ASSERT_TRUE(s.ok()) << s.code << " " << s.detail;
    EXPECT_EQ(m.header.creatorKind, 1);
    EXPECT_EQ(m.header.creatorDate, "2003/04/05 09:07:03");
    ASSERT_EQ(m.nodes.nodeCount, 4);
    EXPECT_EQ(m.nodes.nodeXyz[4], (Vec3{0, 0, 1}));
    ASSERT_EQ(m.elements.elementCount, 1);
    EXPECT_EQ(m.elements.element[1].type, 3);
    EXPECT_EQ(m.elements.element[1].nodes[4], 4);
    EXPECT_EQ(m.materials.entry[1].name, std::string("\x93\x53") + std::string(19, ' '));
    EXPECT_EQ(m.sources.current[1], (Vec3{0, 0, 1}));
    EXPECT_EQ(m.results.moment[1], (Vec3{1, 2, -4}) * kMu0);
    EXPECT_EQ(m.results.permeability[1], 0.5);
    EXPECT_EQ(m.analysis.maxIterations, 50);
    EXPECT_EQ(m.analysis.convergenceValue, -1.0);
    EXPECT_EQ(m.analysis.linearOn, 1);
}

TEST(ModelFileLayout, rewriteGivesTheFrozenBytes)
{
    TempFolder dir;
    PrivateTempDir tmp;
    const std::vector<std::uint8_t> frozen = fromHex(kTetraModel);
    writeBytes(dir / "m.kdf", frozen);
    ComModul m;
    ASSERT_TRUE(LoadModelData(m, dir / "m.kdf").ok());
    ASSERT_TRUE(SaveModelData(m, dir / "m.kdf").ok());
    std::vector<std::uint8_t> out = readBytes(dir / "m.kdf");
    ASSERT_EQ(out.size(), frozen.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i < kWriterDate || i >= kWriterDateEnd) {
            ASSERT_EQ(out[i], frozen[i]) << "byte " << i;
        }
    }
}

} // namespace
} // namespace kv::solver
