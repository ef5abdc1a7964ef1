#include "prepost/model/ModelRecords.h"

#include "Solver/modelfile/ModelFileFormat.h"
#include "platform/text/Cp932.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/MaterialList.h"

#include <cstdio>
#include <filesystem>

namespace kv::prepost::records {

namespace mf = kv::solver::modelfile;
using io::BinaryReader;

void fail(const std::string& code, const char* text) { throw RecordFailure{code, text}; }

void requireGroupInLimit(std::int64_t group)
{
    if (group > mf::kMaxGroupNumber)
        fail("UK590", kGroupNumberTooLarge);
}

std::string code5(int number)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "UK5%02d", number);
    return buf;
}

std::string code6(int number)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "UK6%02d", number);
    return buf;
}

std::string readTextField(BinaryReader& r, std::size_t chars)
{
    return text::cp932ToUtf8(text::trimField(r.cp932Field(chars)));
}

Colour paletteColour(int n)
{
    static constexpr Colour palette[16] = {
        rgb(0, 0, 0),     rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128), rgb(128, 0, 0),  rgb(128, 0, 128),
        rgb(128, 128, 0), rgb(192, 192, 192), rgb(128, 128, 128), rgb(0, 0, 255), rgb(0, 255, 0), rgb(0, 255, 255),
        rgb(255, 0, 0),   rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255)};
    return palette[n];
}

namespace {

/// Runs a record reader; running out of data is the record's read failure.
template <class F>
void guarded(const std::string& readCode, F&& body)
{
    try {
        body();
    } catch (const io::EndOfData&) {
        fail(readCode, kReadFailed);
    }
}

/// Refuses a count the rest of the file cannot hold, before anything is allocated.
void requireRoom(const BinaryReader& r, std::int64_t count, std::int64_t minItemBytes, const std::string& code)
{
    if (count > 0 && !r.canHold(count, minItemBytes))
        fail(code, kReadFailed);
}

/// An index from 1 to the limit of the record's count, or to `alsoUpTo` when that is larger.
void requireIndex(std::int64_t index, std::int64_t count, const std::string& code, std::int64_t alsoUpTo = 0)
{
    if (index < 1 || index > std::max(maxRecordIndex(count), alsoUpTo))
        fail(code, kReadFailed);
}

template <class T>
void growTo(std::vector<T>& v, std::int32_t highest, const T& fill = T{})
{
    v.resize(static_cast<std::size_t>(highest) + 1, fill);
}

/// Makes the parallel tables hold slot `index` when it lies past `highest`: the record's
/// first item clears what was there before, later items only grow the tables.
template <class... Tables>
void growSlots(std::int32_t index, std::int32_t& highest, Tables&... tables)
{
    if (index <= highest)
        return;
    if (highest == 0)
        (tables.clear(), ...);
    (growTo(tables, index), ...);
    highest = index;
}

std::int16_t flag01(BinaryReader& r, const char* code)
{
    const std::int16_t v = r.int16();
    if (v != 0 && v != 1)
        fail(code, kBadData);
    return v;
}

void readGroupList(BinaryReader& r, GroupList& list, const char* countCode)
{
    const std::int16_t n = r.int16();
    if (n < 0)
        fail(countCode, kBadData);
    requireRoom(r, n, 2, "UK502");
    list.count = n;
    list.list.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i)
        list.list[static_cast<std::size_t>(i)] = r.int16();
}

/// One force kind: wanted, targets by material, targets, sources by material, sources.
void readForceCondition(BinaryReader& r, ForceCondition& c, ForceResultList& results, int firstCode)
{
    auto code = [&](int k) { return code5(firstCode + k); };
    c.wanted = flag01(r, code(0).c_str());
    results.present = c.wanted;
    c.targets.byMaterial = flag01(r, code(1).c_str());
    results.groups.byMaterial = c.targets.byMaterial;
    readGroupList(r, c.targets, code(2).c_str());
    results.groups.count = c.targets.count;
    results.groups.list = c.targets.list;
    c.sources.byMaterial = flag01(r, code(3).c_str());
    readGroupList(r, c.sources, code(4).c_str());
}

} // namespace

void readHeadRecord(BinaryReader& r, ModelStore& store)
{
    guarded("UK562", [&] {
        if (r.rawString(4) != mf::kTagHead)
            fail("UK563", kBadFormat);
        if (r.int32() != mf::kHeadCount)
            fail("UK564", kBadFormat);
        if (r.int16() != mf::kFixedBodyItemSize)
            fail("UK565", kBadFormat);
        if (r.rawString(mf::kIdentification.size()) != mf::kIdentification)
            fail("UK566", "このファイルは他のプログラムによって作られたものです");
        if (r.int16() != 1)
            fail("UK567", kBadFormat);
        const std::int16_t creatorKind = r.int16();
        if (!mf::isKnownWriter(creatorKind))
            fail("UK568", "このファイルは他のプログラムによって作られたものです");
        const std::int16_t creatorVersion = r.int16();
        if (!mf::isReadableVersion(creatorVersion))
            fail("UK569", "このファイルは他のバージョンよって作られたものです");
        const std::string creatorDate = r.rawString(mf::kDateChars);
        if (!mf::isKnownWriter(r.int16()))
            fail("UK570", "このファイルは他のプログラムによって作られたものです");
        const std::int16_t writerVersion = r.int16();
        if (!mf::isReadableVersion(writerVersion))
            fail("UK571", "このファイルは他のバージョンよって作られたものです");
        r.rawString(mf::kDateChars);
        const std::int16_t resultsFlag = r.int16();
        r.float64();
        r.float64();

        store.file.creatorKind = creatorKind;
        store.file.creatorVersion = creatorVersion;
        store.file.creatorDate = creatorDate;
        store.file.creatorKept = 1;
        store.file.fileVersion = writerVersion;
        store.resultsValid = resultsFlag == 1 ? 1 : 0;
    });
}

void skipRecord(BinaryReader& r)
{
    guarded("UK546", [&] {
        const auto h = mf::readRecordHeaderAfterTag(r);
        if (h.itemSize == 0)
            fail("UK547", kBadFormat);
        if (h.count < 1 || h.itemSize < 1)
            return;
        if (!r.canHold(h.count, h.itemSize))
            fail("UK546", kReadFailed);
        r.skip(static_cast<std::size_t>(h.count) * static_cast<std::size_t>(h.itemSize));
    });
}

void readCntlRecord(BinaryReader& r, ModelStore& store)
{
    guarded("UK502", [&] {
        auto& a = store.analysis;
        const auto h = mf::readRecordHeaderAfterTag(r);
        if (h.count != mf::kCntlCount)
            fail("UK503", kBadFormat);
        if (h.itemSize != 0)
            fail("UK504", kBadFormat);
        const std::int16_t method = r.int16();
        if (method < 0 || method > 3)
            fail("UK505", kBadData);
        a.analysisMethod = method;
        const std::int16_t divisions = r.int16();
        if (divisions < 1)
            fail("UK506", kBadData);
        a.magneticForceDivisions = divisions;
        readForceCondition(r, a.emForce, a.emForceResults, 7);
        a.fluxDensityOutput = flag01(r, "UK512");
        readForceCondition(r, a.totalForce, a.totalForceResults, 13);
        const std::int16_t iterations = r.int16();
        if (iterations < 0)
            fail("UK518", kBadData);
        a.maxIterations = iterations;
        a.convergenceValue = r.float64();
        a.linearCalculation = flag01(r, "UK519");
        readForceCondition(r, a.mmForce, a.mmForceResults, 20);
        a.skipMomentCalculation = flag01(r, "UK525");
        a.emForce.reserved = flag01(r, "UK526");
        a.totalForce.reserved = flag01(r, "UK526");
        a.mmForce.reserved = flag01(r, "UK526");
        for (auto* c : {&a.emForce, &a.totalForce, &a.mmForce})
            for (double& v : c->reservedValues)
                v = r.float64();
    });
}

void readElemRecord(BinaryReader& r, ModelStore& store, ReadWork& work, bool version3)
{
    guarded("UK528", [&] {
        const auto h = mf::readRecordHeaderAfterTag(r);
        const std::int16_t expected = version3 ? mf::kElemItemSizeV3 : mf::kElemItemSize;
        if (h.itemSize != expected)
            fail("UK529", kBadFormat);
        requireRoom(r, h.count, expected, "UK528");
        auto& el = store.elements;
        std::int32_t highest = 0;
        for (std::int32_t i = 0; i < h.count; ++i) {
            const std::int32_t e = r.int32();
            requireIndex(e, h.count, "UK528");
            if (e > highest) {
                if (highest == 0) {
                    el = ElementTable{};
                    work.elementMaterialNumber.clear();
                }
                el.resize(e);
                growTo(work.elementMaterialNumber, e);
                growTo(store.selection.pickedElements, e);
                highest = e;
            }
            const auto k = static_cast<std::size_t>(e);
            el.group[k] = version3 ? r.int16() : r.int32();
            requireGroupInLimit(el.group[k]);
            el.type[k] = r.int16();
            work.elementMaterialNumber[k] = version3 ? r.int16() : r.int32();
            for (int s = 1; s <= 8; ++s)
                el.nodes[k][static_cast<std::size_t>(s)] = r.int32();
            el.live[k] = 1;
            el.displayed[k] = 1;
        }
        el.count = highest;
    });
}

void readVectorRecord(BinaryReader& r, int number, VectorRefs t, std::int32_t maxIndex, std::int32_t elementNumbers)
{
    const std::string readCode = code5(number);
    guarded(readCode, [&] {
        const auto h = mf::readRecordHeaderAfterTag(r);
        if (h.itemSize != mf::kVectorItemSize)
            fail(code5(number + 1), kBadFormat);
        requireRoom(r, h.count, mf::kVectorItemSize, readCode);
        std::int32_t highest = 0;
        for (std::int32_t i = 0; i < h.count; ++i) {
            const std::int32_t index = r.int32();
            if (maxIndex > 0)
                requireGroupInLimit(index);
            requireIndex(index, h.count, readCode, elementNumbers);
            growSlots(index, highest, t.x, t.y, t.z, t.present);
            const auto k = static_cast<std::size_t>(index);
            t.x[k] = r.float64();
            t.y[k] = r.float64();
            t.z[k] = r.float64();
            t.present[k] = 1;
        }
        t.count = highest;
    });
}

void readPermRecord(BinaryReader& r, int number, ScalarSet& t, std::int32_t elementNumbers)
{
    const std::string readCode = code5(number);
    guarded(readCode, [&] {
        const auto h = mf::readRecordHeaderAfterTag(r);
        if (h.itemSize != mf::kPermItemSize)
            fail(code5(number + 1), kBadFormat);
        requireRoom(r, h.count, mf::kPermItemSize, readCode);
        ScalarSet set;
        for (std::int32_t i = 0; i < h.count; ++i) {
            const std::int32_t index = r.int32();
            requireIndex(index, h.count, readCode, elementNumbers);
            if (index > set.count) {
                growTo(set.value, index);
                growTo(set.present, index);
                set.count = index;
            }
            set.value[static_cast<std::size_t>(index)] = r.float64();
            set.present[static_cast<std::size_t>(index)] = 1;
        }
        t = std::move(set);
    });
}

void readChrgRecord(BinaryReader& r, FaceChargeSet& t, std::int32_t elementNumbers)
{
    guarded("UK582", [&] {
        const auto h = mf::readRecordHeaderAfterTag(r);
        if (h.itemSize != mf::kChrgItemSize)
            fail("UK583", kBadFormat);
        requireRoom(r, h.count, mf::kChrgItemSize, "UK582");
        FaceChargeSet set;
        for (std::int32_t i = 0; i < h.count; ++i) {
            const std::int32_t index = r.int32();
            requireIndex(index, h.count, "UK582", elementNumbers);
            if (index > set.count) {
                growTo(set.value, index);
                growTo(set.present, index);
                set.count = index;
            }
            auto& faces = set.value[static_cast<std::size_t>(index)];
            for (int f = 1; f <= 6; ++f)
                faces[static_cast<std::size_t>(f)] = r.float64();
            set.present[static_cast<std::size_t>(index)] = 1;
        }
        t = std::move(set);
    });
}

void readSymmRecord(BinaryReader& r, ModelStore& store)
{
    guarded("UK543", [&] {
        auto& s = store.symmetry;
        const std::int32_t count = r.int32();
        if (count < 0)
            fail("UK544", kBadFormat);
        s.definedPlaneCount = count;
        const bool v3 = mf::usesVersion3Layout(store.file.fileVersion);
        const std::int16_t expected = v3 ? mf::kSymmItemSizeV3 : mf::kSymmItemSize;
        if (r.int16() != expected)
            fail("UK545", kBadFormat);
        requireRoom(r, count, expected, "UK543");
        std::int32_t highest = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t slot = v3 ? r.int16() : r.int32();
            requireIndex(slot, count, "UK543");
            growSlots(slot, highest, s.planeDefined, s.planeType, s.planePoint, s.planeNormal);
            const auto k = static_cast<std::size_t>(slot);
            s.planeType[k] = r.int16();
            s.planeNormal[k] = {r.float64(), r.float64(), r.float64()};
            s.planePoint[k] = {r.float64(), r.float64(), r.float64()};
            s.planeDefined[k] = 1;
        }
        s.planeSlotCount = highest;
    });
}

void readMtrlRecord(BinaryReader& r, ReadWork& work)
{
    guarded("UK572", [&] {
        const auto h = mf::readRecordHeaderAfterTag(r);
        if (h.itemSize >= 1 && h.itemSize <= 23)
            fail("UK573", kBadFormat);
        if (h.count < 0)
            fail("UK572", kReadFailed);
        // An item holds at least the Int32 number and 20 one-byte characters.
        requireRoom(r, h.count, 4 + static_cast<std::int64_t>(mf::kMaterialNameChars), "UK572");
        std::vector<std::string> names(static_cast<std::size_t>(h.count) + 1);
        std::vector<std::int32_t> numbers(static_cast<std::size_t>(h.count) + 1, 0);
        for (std::int32_t i = 1; i <= h.count; ++i) {
            const std::int32_t number = r.int32();
            requireIndex(number, h.count, "UK572");
            numbers[static_cast<std::size_t>(i)] = number;
            names[static_cast<std::size_t>(i)] = materialNameFromField(r.cp932Field(mf::kMaterialNameChars));
        }
        std::int32_t highest = 0;
        std::vector<std::int32_t> map(1, 0);
        for (std::int32_t i = 1; i <= h.count; ++i) {
            const std::int32_t number = numbers[static_cast<std::size_t>(i)];
            if (number > highest) {
                growTo(map, number);
                highest = number;
            }
            map[static_cast<std::size_t>(number)] = i;
        }
        work.mtrlNames = std::move(names);
        work.mtrlMap = std::move(map);
        work.highestListed = highest;
    });
}

void readMatfRecord(BinaryReader& r, ModelStore& store, const ProgramEnvironment& env, MessageSink& sink)
{
    std::vector<std::string> paths;
    guarded("UK586", [&] {
        const std::int32_t count = r.int32();
        if (count <= 0)
            fail("UK587", kBadFormat);
        if (r.int16() != mf::kMatfItemSize)
            fail("UK588", kBadFormat);
        requireRoom(r, count, mf::kMatfItemSize, "UK586");
        for (std::int32_t i = 0; i < count; ++i) {
            r.int32();
            std::string bytes;
            for (std::uint8_t b : r.bytes(mf::kMatfPathBytes))
                if (b != 0)
                    bytes.push_back(static_cast<char>(b));
            paths.push_back(trimmedForMessage(text::cp932ToUtf8(bytes)));
        }
    });
    auto& files = store.materialFiles;
    files.modelFiles.assign(1, std::string());
    for (const auto& path : paths) {
        std::error_code ec;
        if (!std::filesystem::exists(resolveMaterialPath(env, path), ec)) {
            sink.show({"UK589", "材質ファイル" + path + "が見つかりません", kFileCaption});
            continue;
        }
        files.modelFiles.push_back(path);
    }
    files.modelFileCount = static_cast<std::int32_t>(files.modelFiles.size()) - 1;
}

} // namespace kv::prepost::records
