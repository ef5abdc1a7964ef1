#pragma once
// The material list: names and kinds merged from the standard material file, the user's
// start-up files and the model's own files, in that order. A name met again keeps its row
// and takes the later file's kind. Elements refer to a material by its row; the model file
// stores names, and rows are re-established by name whenever the list is rebuilt.
#include "prepost/model/Defaults.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv::prepost {

inline constexpr const char* kStandardMaterialFile = "STANDARD.KMF";

/// A material name as the list holds it: a 20-character CP932 field turned into UTF-8 with
/// its trailing blanks (and NULs) removed.
std::string materialNameFromField(std::string_view cp932Field);
/// A name for messages: without leading and trailing blanks.
std::string trimmedForMessage(std::string_view name);

/// Status of a name table: 0 read whole, 1 count 0 or below, 2 a kind outside 0..10,
/// 3 the file cannot be opened or a read failed.
struct MaterialNameTable {
    int status = 0;
    std::vector<std::int16_t> kinds;
    std::vector<std::string> names; ///< UTF-8, as materialNameFromField
};

/// Reads only the name table at the head of a material data file (read-only).
MaterialNameTable readMaterialNames(const std::filesystem::path& path);

/// Row of the first entry named `name`, 0 when none.
std::int32_t findMaterialFirst(const MaterialList& list, std::string_view name);
/// Row of the last entry named `name`, 0 when none.
std::int32_t findMaterialLast(const MaterialList& list, std::string_view name);
/// Appends a name with its kind; returns its row.
std::int32_t appendMaterial(MaterialList& list, std::string_view name, std::int16_t kind);

/// Reads a file's name table and merges its rows (rows read before a failing row included).
int mergeMaterialFile(ModelStore& store, const std::filesystem::path& path);

/// A relative path names a file of the program folder (the folder every rebuild worked in).
std::filesystem::path resolveMaterialPath(const ProgramEnvironment& env, const std::string& path);

void loadStandardMaterialFile(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink);
void loadUserMaterialFiles(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink);
void loadModelMaterialFiles(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink);
void saveElementMaterialNames(ModelStore& store);
void reportMissingMaterials(ModelStore& store, MessageSink& sink);
void remapElementMaterials(ModelStore& store);

/// Start-up: the standard file, then the start-up files.
void loadStartupMaterialList(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink);
/// New Model and opening a file: the model's file list and the material list emptied, then
/// rebuilt from the standard and the start-up files.
void rebuildBaseMaterialList(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink);
/// Ok of a material-file dialog: rebuilt from all three lists, the elements keeping their
/// names (a name no file defines any more is reported and appended with kind 1).
void rebuildFullMaterialList(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink);

/// The New Model command after its question: the reset, the base rebuild and the report.
void newModel(ModelStore& store, const ProgramEnvironment& env, MessageSink& sink);

} // namespace kv::prepost
