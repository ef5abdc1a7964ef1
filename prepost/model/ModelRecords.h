#pragma once
// Record readers and writers of the model data file (used by ModelFileRead/Write and their
// tests). A reader is called just after its tag; a writer writes its whole record, tag
// included. Both report a failure by throwing RecordFailure with the record's code.
#include "prepost/model/ModelFile.h"

#include "platform/io/BinaryStream.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv::prepost::records {

struct RecordFailure {
    std::string code;
    std::string text;
};

[[noreturn]] void fail(const std::string& code, const char* text);
/// "UK5" / "UK6" followed by the two-digit number.
std::string code5(int number);
std::string code6(int number);

/// Working lists of one read, discarded when it ends.
struct ReadWork {
    std::vector<std::int32_t> elementMaterialNumber; ///< model material number by element
    std::vector<std::string> mtrlNames;              ///< [1..n], UTF-8
    std::vector<std::int32_t> mtrlMap;               ///< [0..highest] -> row, 0 unlisted
    std::int32_t highestListed = 0;
    // Material names of the display record, resolved once the model's own material files
    // and the elements' names are in the list.
    bool grphRead = false;
    bool grphV3 = false;
    std::string grphNewMaterialName;
    std::int32_t grphV3NewMaterial = 0;
    bool grphMaterialsRead = false;
    std::vector<std::string> grphSelectedMaterials;
};

struct VectorRefs {
    std::int32_t& count;
    std::vector<double>& x;
    std::vector<double>& y;
    std::vector<double>& z;
    std::vector<std::int16_t>& present;
};

void readHeadRecord(io::BinaryReader& r, ModelStore& store);
void skipRecord(io::BinaryReader& r);
void readCntlRecord(io::BinaryReader& r, ModelStore& store);
void readElemRecord(io::BinaryReader& r, ModelStore& store, ReadWork& work, bool version3);
/// Reads a vector record; its indices may go up to `maxIndex` when given (group numbers of
/// CURR and MGNT, refused above it with "UK590"), else to maxRecordIndex of its count. The
/// records indexed by element number (results) may also reach `elementNumbers`, the largest
/// element number read before them: the solver writes results for some elements only, under
/// their numbers.
void readVectorRecord(io::BinaryReader& r, int number, VectorRefs target, std::int32_t maxIndex = 0,
                      std::int32_t elementNumbers = 0);
/// Refuses (UK590) a group number above the limit both programs share.
void requireGroupInLimit(std::int64_t group);
/// PERM and CHRG, indexed by element number as the result vector records are.
void readPermRecord(io::BinaryReader& r, int number, ScalarSet& target, std::int32_t elementNumbers);
void readChrgRecord(io::BinaryReader& r, FaceChargeSet& target, std::int32_t elementNumbers);
void readSymmRecord(io::BinaryReader& r, ModelStore& store);
void readGrphRecord(io::BinaryReader& r, ModelStore& store, ReadWork& work);
void readGrphRecordV3(io::BinaryReader& r, ModelStore& store, ReadWork& work);
void readMtrlRecord(io::BinaryReader& r, ReadWork& work);
void readMatfRecord(io::BinaryReader& r, ModelStore& store, const ProgramEnvironment& env, MessageSink& sink);

void writeHeadRecord(io::BinaryWriter& w, const ModelStore& store, const std::string& date);
void writeCntlRecord(io::BinaryWriter& w, const ModelStore& store);
void writeGrphRecord(io::BinaryWriter& w, const ModelStore& store);
void writeElemRecord(io::BinaryWriter& w, const ModelStore& store);
void writeMtrlRecord(io::BinaryWriter& w, const ModelStore& store);
void writeVectorRecord(io::BinaryWriter& w, int number, std::string_view tag, const VectorSet& set);
void writeNodeRecord(io::BinaryWriter& w, const NodeTable& nodes);
void writePermRecord(io::BinaryWriter& w, int number, const ScalarSet& set);
void writeSymmRecord(io::BinaryWriter& w, const ModelStore& store);
void writeMatfRecord(io::BinaryWriter& w, const ModelStore& store);

/// The 16-colour palette of version-3 display records.
Colour paletteColour(int number);

/// A UTF-8 text as a CP932 field of `chars` characters; throws RecordFailure(code) when it
/// has no CP932 form.
void writeTextField(io::BinaryWriter& w, const std::string& utf8, std::size_t chars, const std::string& code);
/// A CP932 field of `chars` characters as UTF-8 without its trailing blanks.
std::string readTextField(io::BinaryReader& r, std::size_t chars);
/// The value as an Int16 of the file; throws RecordFailure(code) when it does not fit.
std::int16_t narrow16(std::int64_t value, const std::string& code);

} // namespace kv::prepost::records
