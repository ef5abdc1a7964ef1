#include "testsupport/ModelBuilder.h"

#include "Solver/modelfile/ModelFileFormat.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace kv::solver::testing {

namespace mf = modelfile;
using io::BinaryWriter;

std::string cp932(std::string_view utf8) { return text::utf8ToCp932(utf8); }

namespace {

void fixedBytes(BinaryWriter& w, std::string_view s, std::size_t n, char pad)
{
    std::string f(s.substr(0, std::min(s.size(), n)));
    f.resize(n, pad);
    w.rawString(f);
}

template <class A>
void shorts(BinaryWriter& w, const A& a)
{
    for (auto v : a)
        w.int16(static_cast<std::int16_t>(v));
}
template <class A>
void ints(BinaryWriter& w, const A& a)
{
    for (auto v : a)
        w.int32(static_cast<std::int32_t>(v));
}
template <class A>
void doubles(BinaryWriter& w, const A& a)
{
    for (double v : a)
        w.float64(v);
}

void forceBlockHead(BinaryWriter& w, const ForceBlock& f)
{
    w.int16(f.wanted);
    w.int16(f.targetsAreMaterials);
    w.int16(f.targetCount.value_or(static_cast<std::int16_t>(f.targets.size())));
    shorts(w, f.targets);
    w.int16(f.sourcesAreMaterials);
    w.int16(f.sourceCount.value_or(static_cast<std::int16_t>(f.sources.size())));
    shorts(w, f.sources);
}

} // namespace

std::int32_t paletteColour(int number)
{
    static constexpr std::int32_t kPalette[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return number >= 0 && number < 16 ? kPalette[number] : 0;
}

GraphState sampleGraph()
{
    GraphState g;
    g.flags = {1, 0};
    for (int i = 0; i < 10; ++i)
        g.palette[static_cast<std::size_t>(i)] = 0x010203 * (i + 1);
    for (int i = 0; i < 12; ++i)
        g.colours[static_cast<std::size_t>(i)] = i == 10 ? 0 : 0x0A0B0C + i;
    for (int i = 0; i < 27; ++i)
        g.scales[static_cast<std::size_t>(i)] = 1.5 + i;
    g.fShort = 1;
    g.fDoubles = {0.25, -0.5, 1e-3};
    g.gInt = 77;
    g.newElementMaterial = cp932("鉄心") + "A";
    g.iShortsA = {3, 4};
    g.iDouble = 2.75;
    g.iShortsB = {5, 6, 7, 8, 0};
    g.selectedGroups = {2, 9};
    g.selectedMaterials = {cp932("ケイ素鋼板"), "AIR"};
    g.l1 = 1;
    g.l2 = {0.1, 0.2, 0.3};
    g.l5 = 2;
    g.l6 = {0.4, 0.5};
    g.l8 = 3;
    g.l9 = {0.6, 0.7};
    g.l11 = 4;
    g.l12 = 0x00FF00;
    g.graphTexts = {cp932("磁束密度 Bz"), "POSITION (m)", cp932("グラフ")};
    g.nShorts = {1, 2, 3, 4};
    for (int i = 0; i < 12; ++i)
        g.nColours[static_cast<std::size_t>(i)] = 0x112233 + i;
    for (int i = 0; i < 10; ++i)
        g.nShorts2[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(10 + i);
    g.nDoubles = {9.5, 8.5, 7.5, 6.5, 0, 0};
    return g;
}

GraphStateV3 sampleGraphV3()
{
    GraphStateV3 g;
    g.flags = {1, 1};
    g.paletteNumbers = {7, 12, 0, 15, 3, 9};
    for (int i = 0; i < 11; ++i)
        g.colourNumbers[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
    for (int i = 0; i < 27; ++i)
        g.scales[static_cast<std::size_t>(i)] = -2.5 - i;
    g.fShort = 1;
    g.fDoubles = {1.25, 2.5, 3.75};
    g.gShort = 33;
    g.dropped = 99;
    g.iShortsA = {1, 2};
    g.iDouble = 4.5;
    g.iShortsB = {3, 4, 5, 6};
    g.l11 = 8;
    g.l12ColourNumber = 14;
    g.graphTexts = {cp932("磁束密度"), "DISTANCE", ""};
    g.nShorts = {4, 3, 2, 1};
    for (int i = 0; i < 12; ++i)
        g.nColourNumbers[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(15 - i);
    for (int i = 0; i < 10; ++i)
        g.nShorts2[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(20 + i);
    g.nDoubles = {1, 2, 3, 4, 5, 6};
    return g;
}

GraphState convertedGraph(const GraphStateV3& o)
{
    GraphState g;
    g.flags = o.flags;
    for (int i = 0; i < 6; ++i)
        g.palette[static_cast<std::size_t>(i)] = paletteColour(o.paletteNumbers[static_cast<std::size_t>(i)]);
    g.palette[6] = 0xFF8000;
    g.palette[7] = 0x00FF80;
    g.palette[8] = 0x0080FF;
    g.palette[9] = 0x8000FF;
    for (int i = 0; i < 11; ++i)
        g.colours[static_cast<std::size_t>(i)] = paletteColour(o.colourNumbers[static_cast<std::size_t>(i)]);
    g.colours[11] = 0xFFFFFF;
    g.scales = o.scales;
    g.fShort = o.fShort;
    g.fDoubles = o.fDoubles;
    g.gInt = o.gShort;
    g.newElementMaterial = std::string(20, ' ');
    g.iShortsA = o.iShortsA;
    // New-element types 1 to 8 only; the old record's 0 and 9 to 11 become type 1.
    if (o.iShortsA[0] < 1 || o.iShortsA[0] > 8)
        g.iShortsA[0] = 1;
    g.iDouble = o.iDouble;
    g.iShortsB = {o.iShortsB[0], o.iShortsB[1], o.iShortsB[2], o.iShortsB[3], 0};
    g.l11 = o.l11;
    g.l12 = paletteColour(o.l12ColourNumber);
    g.graphTexts = o.graphTexts;
    g.nShorts = o.nShorts;
    for (int i = 0; i < 12; ++i)
        g.nColours[static_cast<std::size_t>(i)] = paletteColour(o.nColourNumbers[static_cast<std::size_t>(i)]);
    g.nShorts2 = o.nShorts2;
    g.nDoubles = o.nDoubles;
    return g;
}

Bytes graphBody(const GraphState& g)
{
    BinaryWriter w;
    shorts(w, g.flags);
    ints(w, g.palette);
    ints(w, g.colours);
    doubles(w, g.scales);
    w.int16(g.fShort);
    doubles(w, g.fDoubles);
    w.int32(g.gInt);
    w.cp932Field(g.newElementMaterial, mf::kMaterialNameChars);
    shorts(w, g.iShortsA);
    w.float64(g.iDouble);
    shorts(w, g.iShortsB);
    w.int32(static_cast<std::int32_t>(g.selectedGroups.size()));
    ints(w, g.selectedGroups);
    w.int32(static_cast<std::int32_t>(g.selectedMaterials.size()));
    for (const auto& m : g.selectedMaterials)
        w.cp932Field(m, mf::kMaterialNameChars);
    w.int16(g.l1);
    doubles(w, g.l2);
    w.int16(g.l5);
    doubles(w, g.l6);
    w.int16(g.l8);
    doubles(w, g.l9);
    w.int16(g.l11);
    w.int32(g.l12);
    for (const auto& t : g.graphTexts)
        w.cp932Field(t, 80);
    shorts(w, g.nShorts);
    ints(w, g.nColours);
    shorts(w, g.nShorts2);
    doubles(w, g.nDoubles);
    return w.data();
}

Bytes graphRecord(const GraphState& g)
{
    BinaryWriter w;
    mf::writeRecordHeader(w, mf::kTagGrph, mf::kGrphMinCount + static_cast<std::int32_t>(g.selectedGroups.size() + g.selectedMaterials.size()), 0);
    w.bytes(graphBody(g));
    return w.data();
}

Bytes graphRecordV3(const GraphStateV3& g)
{
    BinaryWriter w;
    mf::writeRecordHeader(w, mf::kTagGrph, g.count, g.itemSize);
    shorts(w, g.flags);
    shorts(w, g.paletteNumbers);
    shorts(w, g.colourNumbers);
    doubles(w, g.scales);
    w.int16(g.fShort);
    doubles(w, g.fDoubles);
    w.int16(g.gShort);
    w.int16(g.dropped);
    shorts(w, g.iShortsA);
    w.float64(g.iDouble);
    shorts(w, g.iShortsB);
    w.int16(g.l11);
    w.int16(g.l12ColourNumber);
    for (const auto& t : g.graphTexts)
        w.cp932Field(t, 80);
    shorts(w, g.nShorts);
    shorts(w, g.nColourNumbers);
    shorts(w, g.nShorts2);
    doubles(w, g.nDoubles);
    return w.data();
}

ModelBuilder& ModelBuilder::version(int v)
{
    head.writerVersion = static_cast<std::int16_t>(v);
    return *this;
}

ModelBuilder& ModelBuilder::node(int number, Vec3 xyz)
{
    nodes.push_back({number, xyz});
    return *this;
}

ModelBuilder& ModelBuilder::element(int type, std::array<int, 8> nodeNumbers, int group, int material,
                                    int number)
{
    ElemItem e{number > 0 ? number : static_cast<std::int32_t>(elements.size()) + 1, group,
               static_cast<std::int16_t>(type), material, {}};
    for (std::size_t k = 0; k < 8; ++k)
        e.nodes[k] = nodeNumbers[k];
    elements.push_back(e);
    return *this;
}

ModelBuilder& ModelBuilder::material(int id, std::string_view cp932Name)
{
    materials.push_back({id, std::string(cp932Name)});
    return *this;
}

ModelBuilder& ModelBuilder::current(int group, Vec3 v) { currents.push_back({group, v}); return *this; }
ModelBuilder& ModelBuilder::magnet(int group, Vec3 v) { magnets.push_back({group, v}); return *this; }
ModelBuilder& ModelBuilder::externalField(int e, Vec3 v) { externalFields.push_back({e, v}); return *this; }
ModelBuilder& ModelBuilder::moment(int e, Vec3 v) { moments.push_back({e, v}); return *this; }
ModelBuilder& ModelBuilder::permeability(int e, double mu) { permeabilities.push_back({e, mu}); return *this; }
ModelBuilder& ModelBuilder::flux(int e, Vec3 v) { fluxes.push_back({e, v}); return *this; }
ModelBuilder& ModelBuilder::totalForce(int e, Vec3 v) { totalForces.push_back({e, v}); return *this; }
ModelBuilder& ModelBuilder::emForce(int e, Vec3 v) { emForces.push_back({e, v}); return *this; }
ModelBuilder& ModelBuilder::magneticForce(int e, Vec3 v) { magneticForces.push_back({e, v}); return *this; }

ModelBuilder& ModelBuilder::plane(int number, int type, Vec3 normal, Vec3 point)
{
    planes.push_back({number, static_cast<std::int16_t>(type), normal, point});
    return *this;
}

ModelBuilder& ModelBuilder::materialFile(std::string path, int index)
{
    materialFiles.push_back({index > 0 ? index : static_cast<std::int32_t>(materialFiles.size()) + 1, std::move(path)});
    return *this;
}

ModelBuilder& ModelBuilder::pote(std::int32_t count, std::int16_t itemSize, Bytes payload)
{
    return rawRecord(std::string(mf::kTagPote), count, itemSize, std::move(payload));
}

ModelBuilder& ModelBuilder::rawRecord(std::string tag, std::int32_t count, std::int16_t itemSize, Bytes payload)
{
    raws.push_back({std::move(tag), count, itemSize, std::move(payload)});
    return *this;
}

int ModelBuilder::nextNodeNumber() const
{
    int largest = 0;
    for (const auto& n : nodes)
        largest = std::max(largest, n.number);
    return largest + 1;
}

ModelBuilder& ModelBuilder::box(Vec3 lo, Vec3 hi, int type, int group, int material)
{
    return boxMesh(lo, hi, 1, 1, 1, type, group, material);
}

ModelBuilder& ModelBuilder::boxMesh(Vec3 lo, Vec3 hi, int nx, int ny, int nz, int type, int group, int material)
{
    const int first = nextNodeNumber();
    auto id = [&](int i, int j, int k) { return first + i + (nx + 1) * (j + (ny + 1) * k); };
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                node(id(i, j, k), {lo.x + (hi.x - lo.x) * i / nx, lo.y + (hi.y - lo.y) * j / ny,
                                   lo.z + (hi.z - lo.z) * k / nz});
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                element(type,
                        {id(i, j, k), id(i + 1, j, k), id(i, j + 1, k), id(i + 1, j + 1, k), id(i, j, k + 1),
                         id(i + 1, j, k + 1), id(i, j + 1, k + 1), id(i + 1, j + 1, k + 1)},
                        group, material);
    return *this;
}

namespace {

constexpr std::string_view kDefaultOrder[] = {
    mf::kTagHead, mf::kTagCntl, mf::kTagGrph, mf::kTagNode, mf::kTagElem, mf::kTagMtrl,
    mf::kTagCurr, mf::kTagFlux, mf::kTagMgnt, mf::kTagMome, mf::kTagPerm, mf::kTagSymm,
    mf::kTagForc, mf::kTagElfc, mf::kTagMgfc, mf::kTagMatf, mf::kTagEfld};

} // namespace

Bytes ModelBuilder::bytes() const
{
    const bool old = mf::usesVersion3Layout(head.writerVersion);
    auto count = [&](const std::string& tag, std::size_t n) {
        auto it = countOverride.find(tag);
        return it != countOverride.end() ? it->second : static_cast<std::int32_t>(n);
    };
    auto size = [&](const std::string& tag, int s) {
        auto it = itemSizeOverride.find(tag);
        return it != itemSizeOverride.end() ? it->second : static_cast<std::int16_t>(s);
    };

    std::vector<MaterialItem> mtrl = materials;
    if (mtrl.empty() && autoMaterials) {
        std::set<int> used;
        for (const auto& e : elements)
            used.insert(e.material);
        for (int id : used)
            mtrl.push_back({id, "MATERIAL" + std::to_string(id)});
    }

    BinaryWriter w;
    auto vectors = [&](const std::string& tag, const std::vector<VectorItem>& items) {
        if (items.empty() && !countOverride.contains(tag))
            return;
        mf::writeRecordHeader(w, tag, count(tag, items.size()), size(tag, mf::kVectorItemSize));
        for (const auto& it : items) {
            w.int32(it.index);
            w.float64(it.value.x);
            w.float64(it.value.y);
            w.float64(it.value.z);
        }
    };

    auto emit = [&](const std::string& tag) {
        if (auto it = nulsBefore.find(tag); it != nulsBefore.end())
            for (int i = 0; i < it->second; ++i)
                w.byte(0);
        if (tag == mf::kTagHead) {
            mf::writeRecordHeader(w, mf::kTagHead, head.count, head.itemSize);
            fixedBytes(w, head.ident, mf::kIdentification.size(), ' ');
            w.int16(head.one);
            w.int16(head.creatorKind);
            w.int16(head.creatorVersion);
            fixedBytes(w, head.creatorDate, mf::kDateChars, ' ');
            w.int16(head.writerKind);
            w.int16(head.writerVersion);
            fixedBytes(w, head.writerDate, mf::kDateChars, ' ');
            w.int16(head.resultsFlag);
            w.float64(head.reserved1);
            w.float64(head.reserved2);
        } else if (tag == mf::kTagCntl) {
            if (!cntl)
                return;
            const CntlFields& c = *cntl;
            mf::writeRecordHeader(w, mf::kTagCntl, c.count, c.itemSize);
            w.int16(c.analysisMethod);
            w.int16(c.surfaceDivisionCount);
            forceBlockHead(w, c.em);
            w.int16(c.fluxDensityOn);
            forceBlockHead(w, c.total);
            w.int16(c.maxIterations);
            w.float64(c.convergenceValue);
            w.int16(c.linearOn);
            forceBlockHead(w, c.magnetic);
            w.int16(c.skipMomentsOn);
            w.int16(c.em.reservedFlag);
            w.int16(c.total.reservedFlag);
            w.int16(c.magnetic.reservedFlag);
            doubles(w, c.em.reservedValues);
            doubles(w, c.total.reservedValues);
            doubles(w, c.magnetic.reservedValues);
        } else if (tag == mf::kTagGrph) {
            if (graphV3)
                w.bytes(graphRecordV3(*graphV3));
            else if (graph)
                w.bytes(graphRecord(*graph));
        } else if (tag == mf::kTagNode) {
            if (nodes.empty() && !countOverride.contains(tag))
                return;
            mf::writeRecordHeader(w, mf::kTagNode, count(tag, nodes.size()), size(tag, mf::kVectorItemSize));
            for (const auto& n : nodes) {
                w.int32(n.number);
                w.float64(n.xyz.x);
                w.float64(n.xyz.y);
                w.float64(n.xyz.z);
            }
        } else if (tag == mf::kTagElem) {
            if (elements.empty() && !countOverride.contains(tag))
                return;
            mf::writeRecordHeader(w, mf::kTagElem, count(tag, elements.size()), size(tag, old ? mf::kElemItemSizeV3 : mf::kElemItemSize));
            for (const auto& e : elements) {
                w.int32(e.number);
                if (old) {
                    w.int16(static_cast<std::int16_t>(e.group));
                    w.int16(e.type);
                    w.int16(static_cast<std::int16_t>(e.material));
                } else {
                    w.int32(e.group);
                    w.int16(e.type);
                    w.int32(e.material);
                }
                ints(w, e.nodes);
            }
        } else if (tag == mf::kTagMtrl) {
            if (mtrl.empty() && !countOverride.contains(tag))
                return;
            mf::writeRecordHeader(w, mf::kTagMtrl, count(tag, mtrl.size()), size(tag, mf::kFixedBodyItemSize));
            for (const auto& m : mtrl) {
                w.int32(m.id);
                w.cp932Field(m.name, mf::kMaterialNameChars);
            }
        } else if (tag == mf::kTagCurr) {
            vectors(tag, currents);
        } else if (tag == mf::kTagMgnt) {
            vectors(tag, magnets);
        } else if (tag == mf::kTagEfld) {
            vectors(tag, externalFields);
        } else if (tag == mf::kTagMome) {
            vectors(tag, moments);
        } else if (tag == mf::kTagFlux) {
            vectors(tag, fluxes);
        } else if (tag == mf::kTagForc) {
            vectors(tag, totalForces);
        } else if (tag == mf::kTagElfc) {
            vectors(tag, emForces);
        } else if (tag == mf::kTagMgfc) {
            vectors(tag, magneticForces);
        } else if (tag == mf::kTagPerm) {
            if (permeabilities.empty() && !countOverride.contains(tag))
                return;
            mf::writeRecordHeader(w, mf::kTagPerm, count(tag, permeabilities.size()), size(tag, mf::kPermItemSize));
            for (const auto& p : permeabilities) {
                w.int32(p.element);
                w.float64(p.value);
            }
        } else if (tag == mf::kTagSymm) {
            if (planes.empty() && !countOverride.contains(tag))
                return;
            mf::writeRecordHeader(w, mf::kTagSymm, count(tag, planes.size()), size(tag, old ? mf::kSymmItemSizeV3 : mf::kSymmItemSize));
            for (const auto& p : planes) {
                if (old)
                    w.int16(static_cast<std::int16_t>(p.number));
                else
                    w.int32(p.number);
                w.int16(p.type);
                w.float64(p.normal.x);
                w.float64(p.normal.y);
                w.float64(p.normal.z);
                w.float64(p.point.x);
                w.float64(p.point.y);
                w.float64(p.point.z);
            }
        } else if (tag == mf::kTagMatf) {
            if (materialFiles.empty() && !countOverride.contains(tag))
                return;
            mf::writeRecordHeader(w, mf::kTagMatf, count(tag, materialFiles.size()), size(tag, mf::kMatfItemSize));
            for (const auto& p : materialFiles) {
                w.int32(p.index);
                fixedBytes(w, p.path, mf::kMatfPathBytes, '\0');
            }
        } else {
            for (const auto& r : raws)
                if (r.tag == tag) {
                    mf::writeRecordHeader(w, r.tag, r.count, r.itemSize);
                    w.bytes(r.payload);
                }
        }
    };

    if (order.empty()) {
        for (std::string_view tag : kDefaultOrder)
            emit(std::string(tag));
        std::set<std::string> done;
        for (const auto& r : raws)
            if (done.insert(r.tag).second)
                emit(r.tag);
    } else {
        for (const auto& tag : order)
            emit(tag);
    }
    if (writeEnd) {
        if (auto it = nulsBefore.find(std::string(mf::kTagEnd)); it != nulsBefore.end())
            for (int i = 0; i < it->second; ++i)
                w.byte(0);
        w.rawString(mf::kTagEnd);
    }
    w.bytes(afterEnd);
    return w.data();
}

void ModelBuilder::write(const std::filesystem::path& path) const
{
    const Bytes b = bytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::size_t ModelBuilder::offsetOf(std::string_view tag) const
{
    const Bytes b = bytes();
    const std::string s(b.begin(), b.end());
    const auto pos = s.find(tag);
    if (pos == std::string::npos)
        throw std::runtime_error("no record " + std::string(tag));
    return pos;
}

std::map<std::int32_t, std::array<double, 3>> readVectorRecord(const std::filesystem::path& model, std::string_view tag)
{
    std::ifstream in(model, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::int32_t, std::array<double, 3>> out;
    // A record is its tag, an Int32 count, an Int16 item size (28 for a vector list: an
    // Int32 element number and three Doubles), then the items; all little-endian.
    for (std::size_t p = 0; p + 10 <= bytes.size(); ++p) {
        if (std::memcmp(bytes.data() + p, tag.data(), 4) != 0)
            continue;
        std::int32_t count = 0;
        std::int16_t size = 0;
        std::memcpy(&count, bytes.data() + p + 4, 4);
        std::memcpy(&size, bytes.data() + p + 8, 2);
        if (size != 28 || count < 0 || p + 10 + static_cast<std::size_t>(count) * 28 > bytes.size())
            continue;
        for (std::int32_t i = 0; i < count; ++i) {
            const char* item = bytes.data() + p + 10 + static_cast<std::size_t>(i) * 28;
            std::int32_t index = 0;
            std::array<double, 3> v{};
            std::memcpy(&index, item, 4);
            std::memcpy(v.data(), item + 4, 24);
            out[index] = v;
        }
        return out;
    }
    return out;
}

} // namespace kv::solver::testing
