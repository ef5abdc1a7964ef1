#pragma once
// Models and files for the model-file tests: a small model that uses every record, byte
// patching of written files and a builder of hand-made (older or broken) files.
#include "TestSupport.h"

#include "Solver/modelfile/ModelFileFormat.h"
#include "prepost/model/ModelFile.h"

#include <algorithm>
#include <cstring>

namespace kv::prepost::test {

namespace mf = kv::solver::modelfile;

inline void setNode(ModelStore& s, std::int32_t n, double x, double y, double z)
{
    auto& t = s.nodes;
    if (n > t.count) {
        t.count = n;
        t.resize(n);
    }
    const auto k = static_cast<std::size_t>(n);
    t.x[k] = x;
    t.y[k] = y;
    t.z[k] = z;
    t.live[k] = 1;
}

inline void setElement(ModelStore& s, std::int32_t e, std::int16_t type, std::int32_t group, std::int32_t material,
                       ElementSlots nodes)
{
    if (e > s.elements.count) {
        s.elements.resize(e);
        s.elements.count = e;
    }
    const auto k = static_cast<std::size_t>(e);
    s.elements.live[k] = 1;
    s.elements.type[k] = type;
    s.elements.group[k] = group;
    s.elements.material[k] = material;
    s.elements.nodes[k] = nodes;
    s.elements.displayed[k] = 1;
}

inline void setVector(VectorSet& v, std::int32_t i, double x, double y, double z)
{
    if (i > v.count) {
        v.count = i;
        const auto size = static_cast<std::size_t>(i) + 1;
        v.x.resize(size, 0);
        v.y.resize(size, 0);
        v.z.resize(size, 0);
        v.present.resize(size, 0);
    }
    const auto k = static_cast<std::size_t>(i);
    v.x[k] = x;
    v.y[k] = y;
    v.z[k] = z;
    v.present[k] = 1;
}

/// A cube of eight nodes (node 9 deleted, node 10 the apex of a tetrahedron on top) with
/// element 1 a box of group 1, element 2 deleted, element 3 a tetrahedron of group 2.
/// Materials: the standard list's rows, element 1 uses row 2 and element 3 row 3.
inline void buildSmallModel(ModelStore& s)
{
    const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        setNode(s, i + 1, c[i][0] * 0.01, c[i][1] * 0.01, c[i][2] * 0.01);
    setNode(s, 10, 0.0, 0.0, 0.02);
    setNode(s, 9, 5, 5, 5);
    s.nodes.live[9] = 0;
    setElement(s, 1, 4, 1, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    setElement(s, 3, 3, 2, 3, {0, 5, 6, 7, 10, 1, 1, 1, 1});
    s.elements.resize(3);
    s.elements.live[2] = 0;
}

/// The small model with conditions, sources, results, planes and display settings.
inline void buildRichModel(ModelStore& s)
{
    buildSmallModel(s);
    auto& a = s.analysis;
    a.analysisMethod = 2;
    a.magneticForceDivisions = 12;
    a.maxIterations = 0;
    a.convergenceValue = 1e-5;
    a.linearCalculation = 1;
    a.skipMomentCalculation = 1;
    a.fluxDensityOutput = 1;
    a.emForce.wanted = 1;
    a.emForce.targets = {{0, 1, 2}, 2, 0};
    a.emForce.sources = {{0, 3}, 1, 1};
    a.totalForce.wanted = 1;
    a.totalForce.targets = {{0, 2}, 1, 0};
    a.mmForce.reserved = 1;
    a.mmForce.reservedValues = {1.5, 2.5, 3.5};

    setVector(s.results.current, 2, 0, 0, 1e6);
    setVector(s.results.magnet, 1, 0, 0, 1);
    setVector(s.results.moment, 1, 1e5, 2e5, 3e5);
    setVector(s.results.moment, 3, -1, -2, -3);
    setVector(s.results.flux, 3, 0.1, 0.2, 0.3);
    setVector(s.results.totalForce, 1, 1, 2, 3);
    setVector(s.results.emForce, 1, 4, 5, 6);
    setVector(s.results.mmForce, 3, 7, 8, 9);
    auto& p = s.results.permeability;
    p.count = 3;
    p.value = {0, 1.3e-6, 0, 2e-3};
    p.present = {0, 1, 0, 1};
    s.resultsValid = 1;

    auto& sy = s.symmetry;
    sy.definedPlaneCount = 2;
    sy.planeSlotCount = 3;
    sy.planeDefined = {0, 1, 0, 1};
    sy.planeType = {0, 0, 0, 1};
    sy.planePoint = {{}, {0, 0, 0}, {}, {0.5, 0, 0}};
    sy.planeNormal = {{}, {0, 0, 1}, {}, {1, 0, 0}};

    s.draw.drawMethod = 3;
    s.draw.showAxes = 1;
    s.draw.shrinkRatio = 0.5;
    s.colours.background = rgb(1, 2, 3);
    s.colours.groupPalette[7] = rgb(9, 8, 7);
    s.scales.momentArrow = 2e-9;
    s.view.angleX = 30;
    s.view.angleY = -20;
    s.view.zoom = 1234.5;
    s.selection.nodeTolerance = 1e-10;
    s.transform.copyOrMove = 1;
    s.transform.translation = {1, 2, 3};
    s.newElement.group = 7;
    s.newElement.material = 3;
    s.newElement.type = 2;
    s.selective.mode = 1;
    s.selective.groupFlags = {0, 0, 1, 0, 0, 1};
    s.selective.groupFlagCount = 2;
    s.print.printMode = 2;
    s.print.legendInsetLeft = 80;
    s.print.legendInsetTop = 15;
    s.print.viewAngleInsetPosition = 5;
    s.graph.title = "磁場分布のグラフ";
    s.graph.caption = "{%File}";
    s.graph.styleC[14] = 4;
    s.graph.styleA[2] = rgb(5, 5, 5);
    s.graph.sheetBox = {10, 20, 30, 40};
}

/// Offset of the first record with this tag (its tag's first byte).
inline std::size_t findTag(const std::vector<std::uint8_t>& bytes, std::string_view tag)
{
    const auto it = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    EXPECT_NE(it, bytes.end()) << tag;
    return static_cast<std::size_t>(it - bytes.begin());
}

inline void patch16(std::vector<std::uint8_t>& b, std::size_t at, std::int16_t v)
{
    std::memcpy(b.data() + at, &v, 2);
}
inline void patch32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}
/// A copy of `b` with the 2- or 4-byte field at `at` set to v.
inline std::vector<std::uint8_t> patched(std::vector<std::uint8_t> b, std::size_t at, int width, std::int32_t v)
{
    width == 4 ? patch32(b, at, v) : patch16(b, at, static_cast<std::int16_t>(v));
    return b;
}

/// Hand-made files: a header of the chosen versions and raw records.
struct FileBuilder {
    io::BinaryWriter w;

    explicit FileBuilder(int writerVersion = 4, int creatorVersion = 4, int resultsFlag = 0)
    {
        mf::HeadRecord h;
        h.creatorKind = mf::kWriterSolver;
        h.creatorVersion = static_cast<std::int16_t>(creatorVersion);
        h.creatorDate = "1999/12/31 23:59:58";
        h.writerKind = mf::kWriterSolver;
        h.writerVersion = static_cast<std::int16_t>(writerVersion);
        h.writerDate = "2000/01/01 00:00:00";
        h.resultsFlag = static_cast<std::int16_t>(resultsFlag);
        mf::writeHeadRecord(w, h);
    }
    FileBuilder& header(std::string_view tag, std::int32_t count, std::int16_t itemSize)
    {
        mf::writeRecordHeader(w, tag, count, itemSize);
        return *this;
    }
    FileBuilder& nodes(const std::vector<std::pair<int, Point3>>& items)
    {
        header(mf::kTagNode, static_cast<std::int32_t>(items.size()), mf::kVectorItemSize);
        for (const auto& [n, p] : items) {
            w.int32(n);
            w.float64(p.x);
            w.float64(p.y);
            w.float64(p.z);
        }
        return *this;
    }
    FileBuilder& mtrl(const std::vector<std::pair<int, std::string>>& rows, std::int16_t itemSize = 0)
    {
        header(mf::kTagMtrl, static_cast<std::int32_t>(rows.size()), itemSize);
        for (const auto& [n, name] : rows) {
            w.int32(n);
            w.cp932Field(text::utf8ToCp932(name), mf::kMaterialNameChars);
        }
        return *this;
    }
    /// A version-4 element item (46 bytes) or version-3 item (42 bytes).
    FileBuilder& element(int e, int group, int type, int material, std::array<int, 8> nodes, bool v3 = false)
    {
        w.int32(e);
        v3 ? w.int16(static_cast<std::int16_t>(group)) : w.int32(group);
        w.int16(static_cast<std::int16_t>(type));
        v3 ? w.int16(static_cast<std::int16_t>(material)) : w.int32(material);
        for (int n : nodes)
            w.int32(n);
        return *this;
    }
    FileBuilder& end()
    {
        w.rawString(mf::kTagEnd);
        return *this;
    }
    std::vector<std::uint8_t> bytes() const { return w.data(); }
};

/// The cube's eight nodes as NODE items.
inline std::vector<std::pair<int, Point3>> cubeNodes()
{
    std::vector<std::pair<int, Point3>> out;
    const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        out.push_back({i + 1, {c[i][0], c[i][1], c[i][2]}});
    return out;
}

/// The store as a file would hold it (a fingerprint of everything a save would write).
inline std::vector<std::uint8_t> savedForm(ModelStore store, const ModelFileContext& ctx)
{
    std::vector<std::uint8_t> out;
    RecordingMessageSink quiet;
    ModelFileContext c{quiet, ctx.env, nullptr, ctx.dateText};
    encodeModelFile(store, c, out);
    return out;
}

/// A test's program folder with a standard material file of three names (AIR 1, IRON 3,
/// 磁石 2), a store started on it, and the path of the model file in the folder.
struct StartedStoreTest : ::testing::Test {
    Fixture f;
    ModelStore store;
    fs::path path;

    void SetUp() override
    {
        f.writeStandard({{1, "AIR"}, {3, "IRON"}, {2, "磁石"}});
        store = f.startedStore();
        path = f.dir / "model.kdf";
    }
};

} // namespace kv::prepost::test
