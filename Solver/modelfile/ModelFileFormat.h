#pragma once
// The layouts of the model data file that the solver and the pre/post-processor share: record
// tags, the record header, the HEAD record, item sizes and the version rules. Both sides
// build their readers and writers on these, so the two stay one format.
//
// A file is a sequence of records, each a 4-byte tag, an Int32 count and an Int16 item size
// followed by its body, ended by the tag "END " alone. Little-endian, no padding.
#include "Solver/modelfile/ModelFile.h"
#include "platform/io/BinaryStream.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace kv::solver::modelfile {

inline constexpr std::string_view kTagHead = "HEAD";
inline constexpr std::string_view kTagCntl = "CNTL";
inline constexpr std::string_view kTagGrph = "GRPH";
inline constexpr std::string_view kTagNode = "NODE";
inline constexpr std::string_view kTagElem = "ELEM";
inline constexpr std::string_view kTagMtrl = "MTRL";
inline constexpr std::string_view kTagCurr = "CURR";
inline constexpr std::string_view kTagFlux = "FLUX";
inline constexpr std::string_view kTagMgnt = "MGNT";
inline constexpr std::string_view kTagMome = "MOME";
inline constexpr std::string_view kTagPerm = "PERM";
inline constexpr std::string_view kTagSymm = "SYMM";
inline constexpr std::string_view kTagForc = "FORC";
inline constexpr std::string_view kTagElfc = "ELFC";
inline constexpr std::string_view kTagMgfc = "MGFC";
inline constexpr std::string_view kTagMatf = "MATF";
inline constexpr std::string_view kTagChrg = "CHRG";
inline constexpr std::string_view kTagEfld = "EFLD";
inline constexpr std::string_view kTagPote = "POTE";
inline constexpr std::string_view kTagEnd = "END ";

/// The identification text of the HEAD record, 50 one-byte characters.
inline constexpr std::string_view kIdentification = kv::solver::kModelIdentText;
static_assert(kIdentification.size() == 50);

inline constexpr std::int32_t kHeadCount = 11;
/// CNTL's count is a fixed marker, not the number of fields.
inline constexpr std::int32_t kCntlCount = 31;
inline constexpr std::int16_t kFixedBodyItemSize = 0; ///< HEAD, CNTL, GRPH, MTRL

inline constexpr std::int16_t kVectorItemSize = 28;  ///< NODE, CURR, MGNT, MOME, FLUX, FORC, ELFC, MGFC
inline constexpr std::int16_t kPermItemSize = 12;
inline constexpr std::int16_t kChrgItemSize = 52;
inline constexpr std::int16_t kElemItemSize = 46;
inline constexpr std::int16_t kElemItemSizeV3 = 42;
inline constexpr std::int16_t kSymmItemSize = 54;
inline constexpr std::int16_t kSymmItemSizeV3 = 52;
inline constexpr std::int16_t kMatfItemSize = 260;
inline constexpr std::size_t kMatfPathBytes = 256;
inline constexpr std::size_t kMaterialNameChars = 20;
inline constexpr std::size_t kDateChars = 19;
/// GRPH: the version-3 body carries exactly this count; a version-4 body at least the other.
inline constexpr std::int32_t kGrphCountV3 = 74;
inline constexpr std::int32_t kGrphMinCount = 113;

/// Largest group number either program accepts. Group numbers are 16-bit in the version-3
/// layout and in the force-condition lists, and the tables indexed by group are dense: a
/// file or a dialog giving a larger one is refused, so that one element can never make a
/// program allocate gigabytes.
inline constexpr std::int32_t kMaxGroupNumber = 32767;

/// Largest node, element or material number either program accepts, whatever the count.
inline constexpr std::int64_t kMaxItemNumber = 1 << 24;

/// Largest node, element or material number a record of `count` items may use. Numbers may
/// leave gaps (deleted entries keep theirs), but a number far beyond the items there are is
/// a corrupt file: both readers refuse it before a table is sized by it, so that a small
/// file can never make either program allocate gigabytes, and a number one program accepts
/// the other accepts too.
inline constexpr std::int64_t maxRecordNumber(std::int64_t count)
{
    const std::int64_t byCount = 16 * count;
    const std::int64_t limit = byCount > 65536 ? byCount : 65536;
    return limit < kMaxItemNumber ? limit : kMaxItemNumber;
}

/// Largest magnitude of a node coordinate (m) the solver accepts. A model scaled up solves to
/// finite values up to about 1e50 m; beyond that the matrix turned singular and then the
/// results infinite or undefined, which neither program can use. The limit leaves a wide
/// margin and lies far beyond any model of a magnet.
inline constexpr double kMaxCoordinate = 1e15;

/// New-element types the version-4 display record may hold (the ones an element dialog
/// offers); the version-3 record allows 0 to 11.
inline bool isNewElementType(int type) { return type >= 1 && type <= 8; }
/// The pre/post-processor's start-up new-element type, which stands for one the version-4
/// record may not hold.
inline constexpr std::int16_t kStartUpNewElementType = 1;

/// WriterKind of the HEAD record.
inline constexpr std::int16_t kWriterPrePost = 1;
inline constexpr std::int16_t kWriterSolver = 2;
/// The version both programs write; 5 and above are refused by both readers.
inline constexpr std::int16_t kCurrentVersion = 4;

inline bool isKnownWriter(int kind) { return kind == kWriterPrePost || kind == kWriterSolver; }
/// Versions are compared as signed numbers: 0 and negative versions pass.
inline bool isReadableVersion(int version) { return version <= kCurrentVersion; }
/// ELEM, SYMM and GRPH changed at version 4; a file's last-writer version picks the form.
inline bool usesVersion3Layout(int fileVersion) { return fileVersion <= 3; }

struct RecordHeader {
    std::int32_t count = 0;
    std::int16_t itemSize = 0;
};

/// The tag and the rest of the record header.
inline void writeRecordHeader(io::BinaryWriter& w, std::string_view tag, std::int32_t count, std::int16_t itemSize)
{
    w.rawString(tag);
    w.int32(count);
    w.int16(itemSize);
}

/// The count and item size that follow a tag already read.
inline RecordHeader readRecordHeaderAfterTag(io::BinaryReader& r)
{
    RecordHeader h;
    h.count = r.int32();
    h.itemSize = r.int16();
    return h;
}

struct HeadRecord {
    std::int16_t creatorKind = kWriterPrePost;
    std::int16_t creatorVersion = kCurrentVersion;
    std::string creatorDate = std::string(kDateChars, ' '); ///< 19 one-byte characters
    std::int16_t writerKind = kWriterPrePost;
    std::int16_t writerVersion = kCurrentVersion;
    std::string writerDate = std::string(kDateChars, ' ');
    std::int16_t resultsFlag = 0; ///< 1 = the stored results match the model
};

/// "yyyy/mm/dd hh:nn:ss", 19 characters.
inline std::string formatHeaderDate(const std::tm& t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", (t.tm_year + 1900) % 10000, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return std::string(buf, kDateChars);
}

/// The current local date and time, read once, as a header date.
inline std::string currentHeaderDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return formatHeaderDate(t);
}

/// A date field: exactly 19 one-byte characters (cut or padded with blanks), whatever the
/// bytes, so the fields after it stay where the layout puts them.
inline void writeDateField(io::BinaryWriter& w, std::string date)
{
    date.resize(kDateChars, ' ');
    w.rawString(date);
}

/// The whole HEAD record, tag included.
inline void writeHeadRecord(io::BinaryWriter& w, const HeadRecord& h)
{
    writeRecordHeader(w, kTagHead, kHeadCount, kFixedBodyItemSize);
    w.rawString(kIdentification);
    w.int16(1);
    w.int16(h.creatorKind);
    w.int16(h.creatorVersion);
    writeDateField(w, h.creatorDate);
    w.int16(h.writerKind);
    w.int16(h.writerVersion);
    writeDateField(w, h.writerDate);
    w.int16(h.resultsFlag);
    w.float64(0.0);
    w.float64(0.0);
}

} // namespace kv::solver::modelfile
