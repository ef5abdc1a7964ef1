/*
 * Serialises the model store into the binary model file's records: the head, the analysis
 * controls, live elements, the materials they use, nodes, per-index vector and permeability
 * results, symmetry planes and material file paths. Each record writer puts out a header with an
 * item count and then the items. Where items are filtered by a present or live flag, the count is
 * taken over the same range the loop then walks. Arrays are read 1-based with entry 0 skipped, and
 * only entries flagged exactly 1 are written. Values held as 32-bit in memory are checked against
 * their file field widths, and a value that does not fit, or text that does not convert to CP932,
 * is reported with the writer's error code.
 */
#include "prepost/model/ModelRecords.h"

#include "Solver/modelfile/ModelFileFormat.h"
#include "platform/text/Cp932.h"
#include "prepost/model/MaterialList.h"

#include <limits>

namespace kv::prepost::records {

namespace mf = kv::solver::modelfile;
using io::BinaryWriter;

// Checks a value against the 16-bit field range -32768..32767 before casting; for example 40000 is
// handed to fail with the record's code.
std::int16_t narrow16(std::int64_t value, const std::string& code)
{
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        fail(code, kWriteFailed);
    return static_cast<std::int16_t>(value);
}

// Converts UTF-8 text to CP932 and writes it into a field of the given width, turning a conversion
// error into the caller's write-failure code.
void writeTextField(BinaryWriter& w, const std::string& utf8, std::size_t chars, const std::string& code)
{
    try {
        w.cp932Field(text::utf8ToCp932(utf8), chars);
    } catch (const text::TextError&) {
        fail(code, kWriteFailed);
    }
}

namespace {

// Guards a size_t count for a 32-bit field; any value above 2147483647 goes to fail.
std::int32_t narrow32(std::size_t value, const std::string& code)
{
    if (value > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        fail(code, kWriteFailed);
    return static_cast<std::int32_t>(value);
}

// Writes the count and then exactly count numbers from entry 1 on, with 0 for an entry the vector
// does not hold: with count 3 and a list of size 3 the output is 3, list[1], list[2], 0.
void writeGroupList(BinaryWriter& w, const GroupList& list, const std::string& code)
{
    w.int16(narrow16(list.count, code));
    for (std::int32_t i = 1; i <= list.count; ++i)
        w.int16(narrow16(static_cast<std::size_t>(i) < list.list.size() ? list.list[static_cast<std::size_t>(i)] : 0,
                         code));
}

// Field order is wanted, the targets' flag and list, then the sources' flag and list; the reserved
// fields are written later by writeCntlRecord, not here.
void writeForceCondition(BinaryWriter& w, const ForceCondition& c, const std::string& code)
{
    w.int16(c.wanted);
    w.int16(c.targets.byMaterial);
    writeGroupList(w, c.targets, code);
    w.int16(c.sources.byMaterial);
    writeGroupList(w, c.sources, code);
}

// Counts indices 1..count flagged exactly 1, stopping early at the end of the flag vector; with
// count 5 and flags {0,1,0,1,1,0} the result is 3.
template <class Present>
std::int32_t presentCount(std::int32_t count, const Present& present, const std::string& code)
{
    std::size_t n = 0;
    for (std::int32_t i = 1; i <= count && static_cast<std::size_t>(i) < present.size(); ++i)
        if (present[static_cast<std::size_t>(i)] == 1)
            ++n;
    return narrow32(n, code);
}

void writeVectorItems(BinaryWriter& w, std::string_view tag, std::int32_t count, const std::vector<double>& x,
                      const std::vector<double>& y, const std::vector<double>& z,
                      const std::vector<std::int16_t>& present, const std::string& code)
{
    // The header count comes from presentCount over the same bounds as the loop below, so the
    // record holds exactly that many items.
    mf::writeRecordHeader(w, tag, presentCount(count, present, code), mf::kVectorItemSize);
    for (std::int32_t i = 1; i <= count && static_cast<std::size_t>(i) < present.size(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (present[k] != 1)
            continue;
        // Each item is its own index and three doubles; absent indices are skipped rather than
        // written as zeros, so the numbers keep their gaps.
        w.int32(i);
        w.float64(x[k]);
        w.float64(y[k]);
        w.float64(z[k]);
    }
}

} // namespace

void writeHeadRecord(BinaryWriter& w, const ModelStore& s, const std::string& date)
{
    mf::HeadRecord h;
    // With creatorKept 1 the loaded file's creator kind, version and date are carried over;
    // otherwise only the creator date is set, to the save date.
    if (s.file.creatorKept == 1) {
        h.creatorKind = s.file.creatorKind;
        h.creatorVersion = s.file.creatorVersion;
        h.creatorDate = s.file.creatorDate;
    } else {
        h.creatorDate = date;
    }
    h.writerDate = date;
    h.resultsFlag = s.resultsValid;
    mf::writeHeadRecord(w, h);
}

void writeCntlRecord(BinaryWriter& w, const ModelStore& s)
{
    const std::string code = "UK602";
    const auto& a = s.analysis;
    // The header takes the fixed kCntlCount and item size 0, and the fields below are positional,
    // so their order must not change.
    mf::writeRecordHeader(w, mf::kTagCntl, mf::kCntlCount, 0);
    w.int16(a.analysisMethod);
    w.int16(narrow16(a.magneticForceDivisions, code));
    writeForceCondition(w, a.emForce, code);
    w.int16(a.fluxDensityOutput);
    writeForceCondition(w, a.totalForce, code);
    w.int16(narrow16(a.maxIterations, code));
    w.float64(a.convergenceValue);
    w.int16(a.linearCalculation);
    writeForceCondition(w, a.mmForce, code);
    w.int16(a.skipMomentCalculation);
    // The three reserved shorts and then the nine reserved doubles, three per condition, go out in
    // em, total, mm order, not the total, em, mm order of the store's fields.
    w.int16(a.emForce.reserved);
    w.int16(a.totalForce.reserved);
    w.int16(a.mmForce.reserved);
    for (const auto* c : {&a.emForce, &a.totalForce, &a.mmForce})
        for (double v : c->reservedValues)
            w.float64(v);
}

void writeElemRecord(BinaryWriter& w, const ModelStore& s)
{
    const auto& el = s.elements;
    // Element items are number, group, type, material and then eight node slots 1..8 whatever the
    // element type; deleted elements are skipped, and the rest keep their numbers.
    mf::writeRecordHeader(w, mf::kTagElem, presentCount(el.count, el.live, "UK603"), mf::kElemItemSize);
    for (std::int32_t e = 1; e <= el.count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        if (el.live[k] != 1)
            continue;
        w.int32(e);
        w.int32(el.group[k]);
        w.int16(el.type[k]);
        w.int32(el.material[k]);
        for (int slot = 1; slot <= 8; ++slot)
            w.int32(el.nodes[k][static_cast<std::size_t>(slot)]);
    }
}

void writeMtrlRecord(BinaryWriter& w, const ModelStore& s)
{
    const std::string code = "UK615";
    const auto& el = s.elements;
    const std::int32_t materialCount = s.materials.count;
    // used is indexed by material row, entry 0 unused; every live element is checked and marked
    // before the header, because the count of used rows must be known first.
    std::vector<char> used(static_cast<std::size_t>(materialCount) + 1, 0);
    for (std::int32_t e = 1; e <= el.count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        if (el.live[k] != 1)
            continue;
        const std::int32_t m = el.material[k];
        // An element whose material is no row of the list could not be named in the file.
        if (m < 1 || m > materialCount)
            throw RecordFailure{code, kWriteFailedMaterial};
        used[static_cast<std::size_t>(m)] = 1;
    }
    std::int32_t count = 0;
    // With four materials and live elements using rows 2 and 4, the header count is 2 and the
    // items are rows 2 and 4 with their names; unused rows are left out.
    for (std::int32_t m = 1; m <= materialCount; ++m)
        count += used[static_cast<std::size_t>(m)];
    mf::writeRecordHeader(w, mf::kTagMtrl, count, 0);
    for (std::int32_t m = 1; m <= materialCount; ++m) {
        if (!used[static_cast<std::size_t>(m)])
            continue;
        w.int32(m);
        try {
            w.cp932Field(text::utf8ToCp932(s.materials.name[static_cast<std::size_t>(m)]), mf::kMaterialNameChars);
        } catch (const text::TextError&) {
            throw RecordFailure{code, kWriteFailedMaterial};
        }
    }
}

void writeVectorRecord(BinaryWriter& w, int number, std::string_view tag, const VectorSet& set)
{
    // The error code is built from the record's number by code6, and the tag names the result
    // record being written.
    writeVectorItems(w, tag, set.count, set.x, set.y, set.z, set.present, code6(number));
}

void writeNodeRecord(BinaryWriter& w, const NodeTable& nodes)
{
    // Nodes reuse the vector item layout, with the live flag standing as the present flag, so
    // deleted nodes are skipped.
    writeVectorItems(w, mf::kTagNode, nodes.count, nodes.x, nodes.y, nodes.z, nodes.live, code6(7));
}

void writePermRecord(BinaryWriter& w, int number, const ScalarSet& set)
{
    const std::string code = code6(number);
    // Same scheme as writeVectorItems, with one double per item instead of three.
    mf::writeRecordHeader(w, mf::kTagPerm, presentCount(set.count, set.present, code), mf::kPermItemSize);
    for (std::int32_t i = 1; i <= set.count && static_cast<std::size_t>(i) < set.present.size(); ++i) {
        if (set.present[static_cast<std::size_t>(i)] != 1)
            continue;
        w.int32(i);
        w.float64(set.value[static_cast<std::size_t>(i)]);
    }
}

void writeSymmRecord(BinaryWriter& w, const ModelStore& s)
{
    const auto& sy = s.symmetry;
    mf::writeRecordHeader(w, mf::kTagSymm, presentCount(sy.planeSlotCount, sy.planeDefined, "UK606"),
                          mf::kSymmItemSize);
    // The defined planes are numbered 1..n in slot order: the solver refuses a plane number
    // above the record's count, so an empty slot must not leave a gap in the file.
    std::int32_t number = 0;
    for (std::int32_t i = 1; i <= sy.planeSlotCount && static_cast<std::size_t>(i) < sy.planeDefined.size(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (sy.planeDefined[k] != 1)
            continue;
        // Slots 1 and 3 defined with slot 2 empty are written as planes 1 and 2.
        w.int32(++number);
        w.int16(sy.planeType[k]);
        // The normal comes first, then the point, each as x, y, z.
        for (double v : {sy.planeNormal[k].x, sy.planeNormal[k].y, sy.planeNormal[k].z, sy.planePoint[k].x,
                         sy.planePoint[k].y, sy.planePoint[k].z})
            w.float64(v);
    }
}

void writeMatfRecord(BinaryWriter& w, const ModelStore& s)
{
    const auto& f = s.materialFiles;
    // With no model material files no header is written at all, so the record is absent from the
    // file.
    if (f.modelFileCount <= 0)
        return;
    mf::writeRecordHeader(w, mf::kTagMatf, f.modelFileCount, mf::kMatfItemSize);
    for (std::int32_t i = 1; i <= f.modelFileCount; ++i) {
        w.int32(i);
        std::string bytes;
        try {
            // at() checks the index, so an out_of_range from a count beyond the list ends in the
            // same UK618 failure as a conversion error.
            bytes = text::utf8ToCp932(trimmedForMessage(f.modelFiles.at(static_cast<std::size_t>(i))));
        } catch (const std::exception&) {
            throw RecordFailure{"UK618", kWriteFailedMaterial};
        }
        // Cut to the field; a cut through a double-byte character would corrupt the path,
        // but the field holds bytes, as the other program reads it.
        bytes.resize(mf::kMatfPathBytes, '\0');
        w.rawString(bytes);
    }
}

} // namespace kv::prepost::records
