#include "Solver/modelfile/ReadData.h"

#include "Solver/modelfile/ModelFileFormat.h"
#include "Solver/modelfile/Util.h"
#include "Solver/core/Geometry.h"
#include "Solver/core/Orientation.h"
#include "Solver/core/Symmetry.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>

namespace kv::solver {

namespace {

namespace mf = modelfile;
using io::BinaryReader;
using io::BinaryWriter;

/// Corners a volume type uses: 8, 6 or 4.
int usedCorners(int type) { return shapeOf(type) == 2 ? 6 : shapeOf(type) == 3 ? 4 : 8; }

/// A fault of the file: the code of the record at fault and what was found.
struct ReadFault {
    int code;
    std::string detail;
};

[[noreturn]] void fault(int code, std::string detail) { throw ReadFault{code, std::move(detail)}; }

// Read-failure and format codes of the vector records.
struct VectorCodes {
    int read, format;
};

/// One item of a record indexed by element number, kept until ELEM is known.
struct ElementValue {
    int element;
    Vec3 value;
};

class ModelReader {
public:
    ModelReader(BinaryReader& in, ComModul& next) : in_(in), m_(next) {}

    void read()
    {
        readCode_ = 128;
        checkHeadRecord();
        std::string tag = "    ";
        while (tag != mf::kTagEnd) {
            tag = loadRecordTag();
            dispatch(tag);
        }
        resolveElementReferences();
        carryUnrecomputedResults();
    }

    std::int64_t carriedBytes() const { return static_cast<std::int64_t>(carry_.size()); }
    const std::vector<std::uint8_t>& carried() const { return carry_.data(); }
    int readCode() const { return readCode_; }

private:
    BinaryReader& in_;
    ComModul& m_;
    BinaryWriter carry_;
    int readCode_ = 128; ///< the code a read past the end of the file shows now
    std::set<std::string> seen_;
    std::vector<ElementValue> efld_, mome_;
    std::vector<std::pair<int, double>> perm_;
    std::unordered_map<int, int> positionOf_; ///< element number -> its place in the model

    // ---- HEAD -------------------------------------------------------------------------

    void checkHeadRecord()
    {
        if (in_.rawString(4) != mf::kTagHead)
            fault(129, "the file does not start with HEAD");
        if (const auto n = in_.int32(); n != mf::kHeadCount)
            fault(130, "HEAD count " + std::to_string(n));
        if (const auto s = in_.int16(); s != mf::kFixedBodyItemSize)
            fault(131, "HEAD item size " + std::to_string(s));
        if (in_.rawString(mf::kIdentification.size()) != mf::kIdentification)
            fault(132, "identification text differs");
        if (in_.int16() != 1)
            fault(133, "HEAD format short is not 1");
        const int creatorKind = in_.int16();
        if (!mf::isKnownWriter(creatorKind))
            fault(134, "creator kind " + std::to_string(creatorKind));
        const int creatorVersion = in_.int16();
        if (!mf::isReadableVersion(creatorVersion))
            fault(135, "creator version " + std::to_string(creatorVersion));
        std::string creatorDate = in_.rawString(mf::kDateChars);
        const int writerKind = in_.int16();
        if (!mf::isKnownWriter(writerKind))
            fault(136, "last-writer kind " + std::to_string(writerKind));
        const int writerVersion = in_.int16();
        if (!mf::isReadableVersion(writerVersion))
            fault(137, "last-writer version " + std::to_string(writerVersion));
        in_.skip(mf::kDateChars + 2 + 8 + 8); // last-writer date, results flag, two reserved doubles
        m_.header.creatorKind = creatorKind;
        m_.header.creatorVersion = creatorVersion;
        m_.header.creatorDate = std::move(creatorDate);
        m_.header.fileVersion = writerVersion;
    }

    bool oldLayout() const { return mf::usesVersion3Layout(m_.header.fileVersion); }

    // ---- tag loop ---------------------------------------------------------------------

    std::string loadRecordTag()
    {
        readCode_ = 162;
        std::uint8_t b = in_.byte();
        while (b == 0)
            b = in_.byte();
        std::string tag(1, static_cast<char>(b));
        tag += in_.rawString(3);
        return tag;
    }

    // A tag the solver loads may occur once: a second NODE or ELEM would replace tables that
    // the first one's checks were made against.
    void once(const std::string& tag, int code)
    {
        if (!seen_.insert(tag).second)
            fault(code, tag + " occurs twice");
    }

    /// A record kind the solver reads or carries, with the function that does it.
    struct RecordKind {
        std::string_view tag;
        int repeatCode; ///< the code of a second record of this tag; 0: it may repeat
        void (ModelReader::*load)();
    };

    static std::span<const RecordKind> recordKinds()
    {
        static constexpr RecordKind kinds[] = {
            {mf::kTagCntl, 102, &ModelReader::loadCntlRecord},
            {mf::kTagNode, 147, &ModelReader::loadNodeRecord},
            {mf::kTagElem, 127, &ModelReader::loadElemRecord},
            {mf::kTagMtrl, 164, &ModelReader::loadMtrlRecord},
            {mf::kTagCurr, 143, &ModelReader::loadCurrRecord},
            {mf::kTagMgnt, 145, &ModelReader::loadMgntRecord},
            {mf::kTagEfld, 168, &ModelReader::loadEfldRecord},
            {mf::kTagSymm, 140, &ModelReader::loadSymmRecord},
            {mf::kTagMome, 151, &ModelReader::loadMomeRecord},
            {mf::kTagPerm, 153, &ModelReader::loadPermRecord},
            {mf::kTagFlux, 149, &ModelReader::loadFluxRecord},
            {mf::kTagForc, 155, &ModelReader::loadForcRecord},
            {mf::kTagElfc, 157, &ModelReader::loadElfcRecord},
            {mf::kTagMgfc, 159, &ModelReader::loadMgfcRecord},
            {mf::kTagGrph, 0, &ModelReader::carryGrphRecord},
            {mf::kTagMatf, 0, &ModelReader::carryMatfRecord},
            {mf::kTagPote, 0, &ModelReader::carryPoteRecord},
        };
        return kinds;
    }

    void dispatch(const std::string& tag)
    {
        if (tag == mf::kTagEnd)
            return;
        for (const RecordKind& kind : recordKinds()) {
            if (tag != kind.tag)
                continue;
            if (kind.repeatCode != 0)
                once(tag, kind.repeatCode);
            (this->*kind.load)();
            return;
        }
        skipUnknownRecord(tag);
    }

    /// Count and item size of a record with fixed items: the item size must be `itemSize`,
    /// the count not negative and the items must fit in what is left of the file.
    std::int32_t fixedItems(std::string_view tag, int itemSize, VectorCodes codes)
    {
        readCode_ = codes.read;
        const std::int32_t n = in_.int32();
        const int size = in_.int16();
        if (size != itemSize)
            fault(codes.format, std::string(tag) + " item size " + std::to_string(size));
        if (n < 0)
            fault(codes.format, std::string(tag) + " count " + std::to_string(n));
        if (!in_.canHold(n, itemSize))
            fault(codes.read, std::string(tag) + " count " + std::to_string(n) + " exceeds the rest of the file");
        return n;
    }

    Vec3 vec3()
    {
        const double x = in_.float64(), y = in_.float64();
        return {x, y, in_.float64()};
    }

    /// A double that must be a number: NaN or infinity in a stored value would run through
    /// every stage as if it were one.
    double finite(double v, int code, std::string_view what)
    {
        if (!std::isfinite(v))
            fault(code, std::string(what) + " is not a finite number");
        return v;
    }

    Vec3 finiteVec3(int code, std::string_view what)
    {
        const Vec3 v = vec3();
        for (double c : {v.x, v.y, v.z})
            finite(c, code, what);
        return v;
    }

    /// A node's position: finite, and within the coordinate range the computation keeps finite.
    Vec3 coordinates(int number)
    {
        const Vec3 v = finiteVec3(147, "coordinate of node " + std::to_string(number));
        for (double c : {v.x, v.y, v.z})
            if (std::fabs(c) > mf::kMaxCoordinate)
                fault(147, "coordinate " + std::to_string(c) + " of node " + std::to_string(number) +
                               " beyond the coordinate range");
        return v;
    }

    // ---- CNTL -------------------------------------------------------------------------

    int flag(int code, const char* what)
    {
        const int v = in_.int16();
        if (v != 0 && v != 1)
            fault(code, std::string("CNTL ") + what + " " + std::to_string(v));
        return v;
    }

    std::vector<int> idList(int countCode, const char* what)
    {
        const int n = in_.int16();
        if (n < 0)
            fault(countCode, std::string("CNTL ") + what + " count " + std::to_string(n));
        if (!in_.canHold(n, 2))
            fault(101, std::string("CNTL ") + what + " list exceeds the rest of the file");
        std::vector<int> ids(static_cast<std::size_t>(n));
        for (int& id : ids)
            id = in_.int16();
        return ids;
    }

    void forceBlock(ForceSetting& f, int firstCode)
    {
        const int wanted = flag(firstCode, "force wanted flag");
        const int targetsAreMaterials = flag(firstCode + 1, "targets-are-materials flag");
        f.mode = wanted == 1 ? targetsAreMaterials + 1 : 0;
        f.targetIds = idList(firstCode + 2, "target");
        const int sourcesAreMaterials = flag(firstCode + 3, "sources-are-materials flag");
        f.sourceMode = wanted == 1 ? sourcesAreMaterials + 1 : 0;
        f.sourceIds = idList(firstCode + 4, "source");
    }

    void loadCntlRecord()
    {
        readCode_ = 101;
        AnalysisSettings& a = m_.analysis;
        if (const auto n = in_.int32(); n != mf::kCntlCount)
            fault(102, "CNTL count " + std::to_string(n));
        if (const auto s = in_.int16(); s != mf::kFixedBodyItemSize)
            fault(103, "CNTL item size " + std::to_string(s));
        if (const auto method = in_.int16(); method != 0)
            fault(104, "analysis method " + std::to_string(method));
        a.surfaceDivisionCount = in_.int16();
        if (a.surfaceDivisionCount <= 0)
            fault(105, "surface division count " + std::to_string(a.surfaceDivisionCount));
        forceBlock(a.em, 106);
        a.fluxDensityOn = flag(111, "flux-density flag");
        forceBlock(a.total, 112);
        a.maxIterations = in_.int16();
        if (a.maxIterations < 0)
            fault(117, "maximum iterations " + std::to_string(a.maxIterations));
        a.convergenceValue = finite(in_.float64(), 101, "convergence value");
        a.linearOn = flag(118, "linear flag");
        forceBlock(a.magnetic, 119);
        a.skipMomentsOn = flag(124, "skip flag");
        a.em.reservedFlag = flag(125, "reserved flag");
        a.total.reservedFlag = flag(125, "reserved flag");
        a.magnetic.reservedFlag = flag(125, "reserved flag");
        for (auto* f : {&a.em, &a.total, &a.magnetic})
            for (double& v : f->reservedValues)
                v = in_.float64();
    }

    // ---- NODE, ELEM, MTRL -------------------------------------------------------------

    void loadNodeRecord()
    {
        const std::int32_t n = fixedItems(mf::kTagNode, mf::kVectorItemSize, {146, 147});
        NodeArrays& nodes = m_.nodes;
        nodes.nodeCount = n;
        nodes.nodeNumber.assign(static_cast<std::size_t>(n) + 1, 0);
        nodes.nodeXyz.assign(static_cast<std::size_t>(n) + 1, Vec3{});
        int largest = 0;
        // The node-number map is a dense table indexed by node number: the number bounds its
        // size, as it bounds the pre/post-processor's tables.
        const std::int64_t highest = mf::maxRecordNumber(n);
        for (int i = 1; i <= n; ++i) {
            const int number = in_.int32();
            if (number < 1 || number > highest)
                fault(147, "node number " + std::to_string(number) + " (at most " + std::to_string(highest) + " for " +
                               std::to_string(n) + " nodes)");
            nodes.nodeNumber[static_cast<std::size_t>(i)] = number;
            nodes.nodeXyz[static_cast<std::size_t>(i)] = coordinates(number);
            largest = std::max(largest, number);
        }
        // Numbers no node bears map to -1; a number given twice maps to its later node.
        nodes.nodeIndexOf.assign(static_cast<std::size_t>(largest) + 1, -1);
        nodes.nodeIndexOf[0] = 0;
        for (int i = 1; i <= n; ++i)
            nodes.nodeIndexOf[static_cast<std::size_t>(nodes.nodeNumber[static_cast<std::size_t>(i)])] = i;
    }

    void loadElemRecord()
    {
        const bool old = oldLayout();
        const std::int32_t n = fixedItems(mf::kTagElem, old ? mf::kElemItemSizeV3 : mf::kElemItemSize, {126, 127});
        ElementArrays& ea = m_.elements;
        ea.elementCount = n;
        ea.element.assign(static_cast<std::size_t>(n) + 1, Element{});
        ea.largestGroup = 0;
        std::set<int> numbers;
        for (int i = 1; i <= n; ++i) {
            Element& el = ea.element[static_cast<std::size_t>(i)];
            el.number = in_.int32();
            el.group = old ? in_.int16() : in_.int32();
            el.type = in_.int16();
            el.material = old ? in_.int16() : in_.int32();
            for (int s = 1; s <= 8; ++s)
                el.nodes[static_cast<std::size_t>(s)] = in_.int32();
            // Numbers far beyond the count are refused as the pre/post-processor refuses them,
            // so that what is written back opens there.
            if (el.number < 1 || el.number > mf::maxRecordNumber(n) || !numbers.insert(el.number).second)
                fault(127, "element number " + std::to_string(el.number) + " (item " + std::to_string(i) + " of " +
                               std::to_string(n) + ")");
            if (el.group < 1 || el.group > kMaxGroupNumber)
                fault(127, "group " + std::to_string(el.group) + " of element " + std::to_string(el.number));
            ea.largestGroup = std::max(ea.largestGroup, el.group);
        }
    }

    void loadMtrlRecord()
    {
        readCode_ = 163;
        const std::int32_t n = in_.int32();
        const int size = in_.int16();
        // The items are read by their layout, not by the item size: writers put 0 there.
        if (size >= 1 && size <= 23)
            fault(164, "MTRL item size " + std::to_string(size));
        if (n < 0)
            fault(164, "MTRL count " + std::to_string(n));
        if (!in_.canHold(n, 4 + mf::kMaterialNameChars)) // an id and at least 20 bytes of name
            fault(163, "MTRL count " + std::to_string(n) + " exceeds the rest of the file");
        std::vector<MaterialEntry> items(static_cast<std::size_t>(n));
        for (auto& it : items) {
            it.id = in_.int32();
            it.name = in_.cp932Field(mf::kMaterialNameChars);
            if (it.id < 1)
                fault(164, "material number " + std::to_string(it.id));
        }
        // A repeated id keeps one entry: the later item's name, at the later item's place.
        std::vector<MaterialEntry> kept;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const bool repeatedLater = std::any_of(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(),
                                                   [&](const MaterialEntry& e) { return e.id == items[i].id; });
            if (!repeatedLater)
                kept.push_back(items[i]);
        }
        // The numbers are written back with the kept count: they must be numbers that count
        // may use.
        for (const MaterialEntry& e : kept)
            if (e.id > mf::maxRecordNumber(static_cast<std::int64_t>(kept.size())))
                fault(164, "material number " + std::to_string(e.id) + " for " + std::to_string(kept.size()) +
                               " materials");
        MaterialTable& t = m_.materials;
        t.materialCount = static_cast<int>(kept.size());
        t.entry.assign(1, MaterialEntry{});
        t.entry.insert(t.entry.end(), kept.begin(), kept.end());
    }

    // ---- vector records ---------------------------------------------------------------

    void loadCurrRecord() { loadGroupVectors(mf::kTagCurr, m_.sources.current, m_.sources.currentCount, {142, 143}); }
    void loadMgntRecord() { loadGroupVectors(mf::kTagMgnt, m_.sources.magnet, m_.sources.magnetCount, {144, 145}); }
    void loadEfldRecord() { loadElementVectors(mf::kTagEfld, efld_, {167, 168}); }
    void loadMomeRecord() { loadElementVectors(mf::kTagMome, mome_, {150, 151}); }
    void loadFluxRecord() { loadResultList(mf::kTagFlux, m_.results.flux, {148, 149}); }
    void loadForcRecord() { loadResultList(mf::kTagForc, m_.results.totalForce, {154, 155}); }
    void loadElfcRecord() { loadResultList(mf::kTagElfc, m_.results.emForce, {156, 157}); }
    void loadMgfcRecord() { loadResultList(mf::kTagMgfc, m_.results.magneticForce, {158, 159}); }

    void loadGroupVectors(std::string_view tag, std::vector<Vec3>& triple, int& count, VectorCodes codes)
    {
        const std::int32_t n = fixedItems(tag, mf::kVectorItemSize, codes);
        std::vector<std::pair<int, Vec3>> items;
        items.reserve(static_cast<std::size_t>(n));
        int largest = 0;
        for (int i = 0; i < n; ++i) {
            const int group = in_.int32();
            const Vec3 v = finiteVec3(codes.format, std::string(tag) + " value of group " + std::to_string(group));
            if (group < 1 || group > kMaxGroupNumber)
                fault(codes.format, "group number " + std::to_string(group));
            items.emplace_back(group, v);
            largest = std::max(largest, group);
        }
        count = largest;
        triple.assign(static_cast<std::size_t>(largest) + 1, Vec3{});
        for (const auto& [g, v] : items)
            triple[static_cast<std::size_t>(g)] = v; // a later item for the same group wins
    }

    void loadElementVectors(std::string_view tag, std::vector<ElementValue>& items, VectorCodes codes)
    {
        const std::int32_t n = fixedItems(tag, mf::kVectorItemSize, codes);
        items.clear();
        items.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int e = in_.int32();
            const Vec3 v = finiteVec3(codes.format, std::string(tag) + " value of element " + std::to_string(e));
            if (e < 1)
                fault(codes.format, std::string(tag) + " element number " + std::to_string(e));
            if (tag == mf::kTagEfld) {
                // The external field is held as whole A/m: a value no integer holds is a fault.
                for (double c : {v.x, v.y, v.z})
                    if (!(std::fabs(c) < 2147483648.0))
                        fault(codes.format, "EFLD value out of range at element " + std::to_string(e));
            }
            items.push_back({e, v});
        }
    }

    void loadPermRecord()
    {
        const std::int32_t n = fixedItems(mf::kTagPerm, mf::kPermItemSize, {152, 153});
        perm_.clear();
        perm_.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int e = in_.int32();
            const double mu = finite(in_.float64(), 153, "PERM value of element " + std::to_string(e));
            if (e < 1)
                fault(153, "PERM element number " + std::to_string(e));
            perm_.emplace_back(e, mu);
        }
    }

    void loadResultList(std::string_view tag, std::vector<IndexedVector>& list, VectorCodes codes)
    {
        const std::int32_t n = fixedItems(tag, mf::kVectorItemSize, codes);
        list.assign(static_cast<std::size_t>(n), IndexedVector{});
        for (auto& e : list) {
            e.index = in_.int32();
            e.value = finiteVec3(codes.format, std::string(tag) + " value of entry " + std::to_string(e.index));
        }
    }

    // ---- SYMM -------------------------------------------------------------------------

    void loadSymmRecord()
    {
        readCode_ = 138;
        const std::int32_t n = in_.int32();
        if (n < 0 || n > kMaxSymmetryPlanes)
            fault(139, "SYMM count " + std::to_string(n));
        const bool old = oldLayout();
        const int itemSize = old ? mf::kSymmItemSizeV3 : mf::kSymmItemSize;
        if (const int s = in_.int16(); s != itemSize)
            fault(140, "SYMM item size " + std::to_string(s));
        if (!in_.canHold(n, itemSize))
            fault(138, "SYMM count exceeds the rest of the file");
        SymmetryData& s = m_.symmetry;
        s.planeCount = n;
        if (n == 0)
            return;
        const auto size = static_cast<std::size_t>(n) + 1;
        s.planeOrdinal.assign(size, 0);
        s.planeType.assign(size, 0);
        s.planeNormal.assign(size, Vec3{});
        s.planePoint.assign(size, Vec3{});
        for (int i = 1; i <= n; ++i) {
            const int p = old ? in_.int16() : in_.int32();
            if (p < 1 || p > n || s.planeOrdinal[static_cast<std::size_t>(p)] != 0)
                fault(140, "plane number " + std::to_string(p) + " (item " + std::to_string(i) + ")");
            const auto at = static_cast<std::size_t>(p);
            s.planeOrdinal[at] = i;
            s.planeType[at] = in_.int16();
            s.planeNormal[at] = finiteVec3(140, "normal of plane " + std::to_string(p));
            s.planePoint[at] = finiteVec3(140, "point of plane " + std::to_string(p));
        }
    }

    // ---- carried records --------------------------------------------------------------

    void copyBytes(std::size_t n) { carry_.bytes(in_.bytes(n)); }
    void copyChars(std::size_t chars) { carry_.rawString(in_.cp932Field(chars)); }

    /// GRPH is carried in the version-4 layout, converted when the file is older.
    void carryGrphRecord() { oldLayout() ? carryGrphRecordV3() : carryGrphRecordV4(); }

    void carryGrphRecordV4()
    {
        readCode_ = 141;
        carry_.rawString(mf::kTagGrph);
        copyBytes(344);   // count, item size, flags, colours, scales: blocks A to G
        copyChars(20);    // H: the material name for new elements
        copyBytes(22);    // I
        const std::int32_t groups = in_.int32();
        if (groups < 0 || !in_.canHold(groups, 4))
            fault(141, "GRPH group list of " + std::to_string(groups));
        carry_.int32(groups);
        copyBytes(static_cast<std::size_t>(groups) * 4);
        const std::int32_t names = in_.int32();
        if (names < 0 || !in_.canHold(names, 20))
            fault(141, "GRPH material list of " + std::to_string(names));
        carry_.int32(names);
        for (int i = 0; i < names; ++i)
            copyChars(20);
        copyBytes(68);    // L
        for (int i = 0; i < 3; ++i)
            copyChars(80); // M: the graph texts
        copyBytes(124);   // N
    }

    // Colour numbers outside the 16-colour palette have no colour: they become black.
    void colour()
    {
        static constexpr std::int32_t kPalette[16] = {
            0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        const int c = in_.int16();
        carry_.int32(c >= 0 && c < 16 ? kPalette[c] : 0);
    }

    void zeros(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            carry_.byte(0);
    }

    void carryGrphRecordV3()
    {
        readCode_ = 141;
        carry_.rawString(mf::kTagGrph);
        // The old count's low half stays; its high half and the old item size become the
        // integer 102, so the header reads count 65,536 · 102 + old count, item size 0.
        copyBytes(2);
        in_.skip(4);
        carry_.int32(102);
        copyBytes(4); // two flags
        for (int i = 0; i < 6; ++i)
            colour();
        for (std::int32_t c : {0xFF8000, 0x00FF80, 0x0080FF, 0x8000FF})
            carry_.int32(c);
        for (int i = 0; i < 11; ++i)
            colour();
        carry_.int32(0xFFFFFF);
        copyBytes(242);              // 27 doubles, a short, three doubles
        carry_.int32(in_.int16());   // block G widened
        in_.skip(2);                 // dropped
        carry_.rawString(std::string(20, ' ')); // block H: no name
        // The first 20 bytes of block I. Its first short, the new-element type, may be 0 or 9
        // to 11 here, which the version-4 record does not allow: the pre/post-processor would
        // refuse the file written back, so such a type becomes its start-up type.
        const std::int16_t newType = in_.int16();
        carry_.int16(mf::isNewElementType(newType) ? newType : mf::kStartUpNewElementType);
        copyBytes(18);
        carry_.int16(0);
        carry_.int32(0);             // no selected groups
        carry_.int32(0);             // no selected materials
        zeros(62);                   // block L up to its 63rd byte
        copyBytes(2);
        colour();
        for (int i = 0; i < 3; ++i)
            copyChars(80);
        copyBytes(8);
        for (int i = 0; i < 12; ++i)
            colour();
        copyBytes(68);
    }

    void carryMatfRecord()
    {
        readCode_ = 173;
        const std::int32_t n = in_.int32();
        const int size = in_.int16();
        if (size != mf::kMatfItemSize || n < 0)
            fault(174, "MATF count " + std::to_string(n) + ", item size " + std::to_string(size));
        if (!in_.canHold(n, mf::kMatfItemSize))
            fault(173, "MATF count exceeds the rest of the file");
        mf::writeRecordHeader(carry_, mf::kTagMatf, n, static_cast<std::int16_t>(size));
        for (int i = 0; i < n; ++i) {
            copyBytes(4);
            const std::string path = in_.rawString(mf::kMatfPathBytes);
            carry_.rawString(path);
            m_.materialFilePaths.push_back(text::trimBytes(path));
        }
    }

    void carryPoteRecord()
    {
        readCode_ = 165;
        const std::int32_t n = in_.int32();
        const int size = in_.int16();
        if (size == 0 || size < 0 || n < 0)
            fault(166, "POTE count " + std::to_string(n) + ", item size " + std::to_string(size));
        if (!in_.canHold(n, size))
            fault(165, "POTE exceeds the rest of the file");
        mf::writeRecordHeader(carry_, mf::kTagPote, n, static_cast<std::int16_t>(size));
        copyBytes(static_cast<std::size_t>(n) * static_cast<std::size_t>(size));
    }

    void skipUnknownRecord(const std::string& tag)
    {
        readCode_ = 160;
        const std::int32_t n = in_.int32();
        const int size = in_.int16();
        if (size == 0)
            fault(161, "record " + tag + " of item size 0 cannot be skipped");
        if (n <= 0 || size < 0)
            return; // nothing to skip
        if (!in_.canHold(n, size))
            fault(160, "record " + tag + " exceeds the rest of the file");
        in_.skip(static_cast<std::size_t>(n) * static_cast<std::size_t>(size));
    }

    void carryResultList(std::string_view tag, const std::vector<IndexedVector>& list)
    {
        mf::writeRecordHeader(carry_, tag, static_cast<std::int32_t>(list.size()), mf::kVectorItemSize);
        for (const auto& e : list) {
            carry_.int32(e.index);
            carry_.float64(e.value.x);
            carry_.float64(e.value.y);
            carry_.float64(e.value.z);
        }
    }

    /// Every MOME entry names an element of the model, and every element has one (a solve
    /// writes one per element). True when the file stores no moments.
    template <class Place>
    bool momentsFitTheMesh(const Place& place) const
    {
        if (mome_.empty())
            return true;
        std::vector<char> has(static_cast<std::size_t>(m_.elements.elementCount) + 1, 0);
        for (const auto& [e, v] : mome_) {
            const int p = place(e);
            if (p == 0)
                return false;
            has[static_cast<std::size_t>(p)] = 1;
        }
        return std::count(has.begin() + 1, has.end(), 1) == m_.elements.elementCount;
    }

    void carryUnrecomputedResults()
    {
        SolverResults& r = m_.results;
        const AnalysisSettings& a = m_.analysis;
        // A list naming an element the model does not have was computed for another mesh:
        // written back beside this run's results it would pass for this mesh's.
        for (auto* list : {&r.flux, &r.totalForce, &r.emForce, &r.magneticForce})
            if (std::any_of(list->begin(), list->end(),
                            [this](const IndexedVector& e) { return !positionOf_.contains(e.index); }))
                list->clear();
        if (!r.flux.empty() && a.fluxDensityOn == 0)
            carryResultList(mf::kTagFlux, r.flux);
        if (!r.totalForce.empty() && a.total.mode == 0)
            carryResultList(mf::kTagForc, r.totalForce);
        if (!r.emForce.empty() && a.em.mode == 0)
            carryResultList(mf::kTagElfc, r.emForce);
        if (!r.magneticForce.empty() && a.magnetic.mode == 0)
            carryResultList(mf::kTagMgfc, r.magneticForce);
        // Only results computed in this run are held at write time.
        r.flux.clear();
        r.totalForce.clear();
        r.emForce.clear();
        r.magneticForce.clear();
    }

    // ---- checks that need the whole file ----------------------------------------------

    /// The stored results name elements by number. What is carried to the output must be
    /// numbers the pre/post-processor reads there (after the elements): from 1 to the larger
    /// of the list's own limit and the largest element number.
    void checkResultNumbers(int largestElement)
    {
        const SolverResults& r = m_.results;
        const std::pair<const std::vector<IndexedVector>*, int> lists[] = {
            {&r.flux, 149}, {&r.totalForce, 155}, {&r.emForce, 157}, {&r.magneticForce, 159}};
        for (const auto& [list, code] : lists) {
            const std::int64_t highest =
                std::max<std::int64_t>(mf::maxRecordNumber(static_cast<std::int64_t>(list->size())), largestElement);
            for (const IndexedVector& e : *list)
                if (e.index < 1 || e.index > highest)
                    fault(code, "result entry for element number " + std::to_string(e.index));
        }
    }

    void resolveElementReferences()
    {
        const NodeArrays& nodes = m_.nodes;
        int largestElement = 0;
        for (int i = 1; i <= m_.elements.elementCount; ++i)
            largestElement = std::max(largestElement, m_.elements.element[static_cast<std::size_t>(i)].number);
        checkResultNumbers(largestElement);
        for (int i = 1; i <= m_.elements.elementCount; ++i) {
            const Element& el = m_.elements.element[static_cast<std::size_t>(i)];
            positionOf_.emplace(el.number, i);
            // The slots a prism or tetrahedron does not use are cleared by the orientation.
            const int used = isVolumeType(el.type) ? usedCorners(el.type) : 8;
            for (int s = 1; s <= used; ++s) {
                const int node = el.nodes[static_cast<std::size_t>(s)];
                // A corner a volume element uses must be a node (an empty slot would put it at
                // the origin, and the pre/post-processor refuses it); other types may leave
                // slots empty.
                if (node == 0 && !isVolumeType(el.type))
                    continue;
                if (node < 0 || static_cast<std::size_t>(node) >= nodes.nodeIndexOf.size() ||
                    nodes.nodeIndexOf[static_cast<std::size_t>(node)] < 1)
                    fault(127, "element " + std::to_string(el.number) + " uses node " + std::to_string(node) +
                                   ", which no node bears");
            }
        }

        auto place = [&](int element) {
            auto it = positionOf_.find(element);
            return it == positionOf_.end() ? 0 : it->second;
        };
        FieldSources& src = m_.sources;
        src.externalFieldCount = 0;
        for (const auto& [e, v] : efld_)
            src.externalFieldCount = std::max(src.externalFieldCount, place(e));
        src.externalField.assign(static_cast<std::size_t>(src.externalFieldCount) + 1, {0, 0, 0});
        for (const auto& [e, v] : efld_)
            if (const int p = place(e))
                src.externalField[static_cast<std::size_t>(p)] = {static_cast<int>(v.x), static_cast<int>(v.y),
                                                                  static_cast<int>(v.z)};

        SolverResults& r = m_.results;
        // Moments of another mesh (a model edited after its solve: an entry for an element it
        // no longer has, or an element without one) are placed as the file gives them, but a
        // skipped moment calculation must not take them for this mesh's (the stage
        // driver's skip check).
        r.momentsFitMesh = momentsFitTheMesh(place);
        r.momentCount = 0;
        for (const auto& [e, v] : mome_)
            r.momentCount = std::max(r.momentCount, place(e));
        r.moment.assign(static_cast<std::size_t>(r.momentCount) + 1, Vec3{});
        for (const auto& [e, v] : mome_)
            if (const int p = place(e))
                r.moment[static_cast<std::size_t>(p)] = v * kMu0;

        r.permeabilityCount = 0;
        for (const auto& [e, mu] : perm_)
            r.permeabilityCount = std::max(r.permeabilityCount, place(e));
        r.permeability.assign(static_cast<std::size_t>(r.permeabilityCount) + 1, 0.0);
        for (const auto& [e, mu] : perm_)
            if (const int p = place(e))
                r.permeability[static_cast<std::size_t>(p)] = mu;
    }
};


/// True when a volume element has collapsed: one of its faces has no normal (coincident or
/// collinear corners, which the pre/post-processor refuses too), or its volume is within
/// what the rounding of its corner coordinates can make of a flat one. Such an element has
/// no sound moment: its terms divide by the volume or by face areas. Rounding the corners
/// (to eps/2 of the largest coordinate) and the triple products moves a volume by at most
/// about 20 eps · max(largest coordinate, extent) · extent²; an element must hold more than
/// ten times that. At the origin a slab of extent L is flat below a thickness of about
/// 6e-14 L, far below any element a model holds.
bool isCollapsed(const NodeArrays& nodes, const Element& el)
{
    for (int f = 1; f <= faceCount(el.type); ++f) {
        const Vec3& n = el.faceNormal[static_cast<std::size_t>(f)];
        if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0)
            return true;
    }
    const CornerPoints p = ElementCorners(nodes, el);
    const int used = usedCorners(el.type);
    double extent = 0.0, largest = 0.0;
    for (int a = 1; a <= used; ++a) {
        const Vec3& pa = p[static_cast<std::size_t>(a)];
        largest = std::max({largest, std::fabs(pa.x), std::fabs(pa.y), std::fabs(pa.z)});
        for (int b = a + 1; b <= used; ++b)
            extent = std::max(extent, PointDistance(pa, p[static_cast<std::size_t>(b)]));
    }
    constexpr double kRoundingMargin = 256.0 * std::numeric_limits<double>::epsilon();
    return !(el.volume > kRoundingMargin * std::max(largest, extent) * extent * extent);
}

/// The number of the first collapsed volume element, 0 when there is none.
int firstCollapsedElement(const ComModul& m)
{
    for (int e = 1; e <= m.elements.elementCount; ++e) {
        const Element& el = m.elements.element[static_cast<std::size_t>(e)];
        if (isVolumeType(el.type) && isCollapsed(m.nodes, el))
            return el.number;
    }
    return 0;
}

/// Group triples reach at least every group of an element; a CURR or MGNT record that names
/// higher groups keeps them, so that the writer gives back every entry it read.
void fitGroupArrays(ComModul& m)
{
    FieldSources& s = m.sources;
    const int size = std::max({m.elements.largestGroup, s.currentCount, s.magnetCount});
    s.current.resize(static_cast<std::size_t>(size) + 1, Vec3{});
    s.magnet.resize(static_cast<std::size_t>(size) + 1, Vec3{});
}

std::string ioDetail(const std::filesystem::path& p, const char* what)
{
    return std::string(what) + " " + p.string();
}

/// Writes the carried records to a new carry-over file and returns its path. When it cannot
/// be made, returns empty and names in `where` the folder or file at fault.
std::filesystem::path writeCarryOverFile(const std::vector<std::uint8_t>& bytes, std::string& where)
{
    const std::filesystem::path path = TempFileName(kCarryOverPrefix);
    std::error_code ec;
    // The fixed fallback name is no file of this run: it may be another program's.
    if (!std::filesystem::is_regular_file(path, ec)) {
        where = path.parent_path().string() + " に一時ファイルを作れません";
        return {};
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::filesystem::remove(path, ec);
        where = path.string() + " に書き込めません";
        return {};
    }
    return path;
}

} // namespace

ModelFileStatus LoadModelData(ComModul& model, const std::filesystem::path& modelPath)
{
    BinaryReader in;
    try {
        in = BinaryReader::fromFile(modelPath);
    } catch (const io::IoError&) {
        return ModelFileStatus::failure(100, ioDetail(modelPath, "cannot open"));
    }

    // Everything is read into a fresh store and moved in only when the whole file is sound.
    ComModul next;
    next.materialFilePaths = model.materialFilePaths;
    ModelReader reader(in, next);
    try {
        reader.read();
    } catch (const ReadFault& f) {
        return ModelFileStatus::failure(f.code, f.detail + " at byte " + std::to_string(in.position()));
    } catch (const io::EndOfData&) {
        return ModelFileStatus::failure(reader.readCode(), "the file ends at byte " + std::to_string(in.size()));
    } catch (const std::bad_alloc&) {
        return ModelFileStatus::failure(reader.readCode(), "not enough memory for the model");
    }

    OrientElements(next);
    NormalisePlaneNormals(next.symmetry);
    ComputeDerivedGeometry(next);
    if (const int collapsed = firstCollapsedElement(next)) {
        ModelFileStatus status =
            ModelFileStatus::failure(175, "element " + std::to_string(collapsed) + " has no volume or a face without area");
        status.where = "要素 " + std::to_string(collapsed);
        return status;
    }

    if (reader.carriedBytes() > 0) {
        // The records kept for the rewrite wait in the temporary folder; a folder that
        // refuses them ends the run here, saying which folder it is.
        std::string where;
        next.carry.carryPath = writeCarryOverFile(reader.carried(), where).string();
        if (next.carry.carryPath.empty())
            return ModelFileStatus::failure(200, "cannot create the carry-over file", where);
        next.carry.carriedBytes = reader.carriedBytes();
    }

    fitGroupArrays(next);

    model.nodes = std::move(next.nodes);
    model.elements = std::move(next.elements);
    model.materials = std::move(next.materials);
    model.materialFilePaths = std::move(next.materialFilePaths);
    model.sources = std::move(next.sources);
    model.analysis = std::move(next.analysis);
    model.symmetry = std::move(next.symmetry);
    model.header = std::move(next.header);
    model.carry = std::move(next.carry);
    model.results = std::move(next.results);
    return {};
}

} // namespace kv::solver
