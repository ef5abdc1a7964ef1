#pragma once
// Reading and writing a model data file on the pre/post-processor's side.
//
// A read works on a copy of the store and swaps it in only when the whole file was read and
// prepared, so a refused or broken file leaves the model (and whatever a later Save would
// write) as it was. A write builds the whole file in memory and puts it in place atomically;
// a failed write keeps the old file and the model stays marked modified.
#include "Solver/modelfile/ModelFileFormat.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kv::prepost {

/// What a read asks of the window and the editing code; every call has a do-nothing default.
class ModelReadHost {
public:
    virtual ~ModelReadHost() = default;
    /// The progress indicator; 0 hides it.
    virtual void showProgress(double value) { (void)value; }
    /// Builds the symmetry images of the loaded model (whole symmetric model shown).
    virtual void buildSymmetryImages(ModelStore& store) { (void)store; }
    /// Draws the loaded model: DisplayLayers already say which pictures are wanted.
    virtual void drawLoadedModel(ModelStore& store) { (void)store; }
};

struct ModelFileContext {
    MessageSink& messages;
    ProgramEnvironment env;
    ModelReadHost* host = nullptr;
    /// The header date text; the current local time when empty (tests fix it).
    std::function<std::string()> dateText;
    /// A failed read of a file names it on the message's last line, so that the user knows
    /// which file failed. Off for a file the user never chose (the solver's temporary copy,
    /// gone by the time the message is read).
    bool failureNamesFile = true;
};

/// Reads the file into the store. True when the model was read and prepared; on false the
/// store is exactly as before and the failure was reported through ctx.messages (naming the
/// file unless ctx.failureNamesFile is off).
bool readModelFile(ModelStore& store, const std::filesystem::path& path, const ModelFileContext& ctx);

/// Open and the recent-file menu: the material list rebuilt from the standard and start-up
/// files, then the read, all on a copy that replaces the store only on success.
bool openModelFile(ModelStore& store, const std::filesystem::path& path, const ModelFileContext& ctx);

/// Reads a model from bytes already in memory (the same checks as a file).
bool readModelBytes(ModelStore& store, std::vector<std::uint8_t> bytes, const ModelFileContext& ctx);

/// Builds the file's bytes. False when a record cannot be written (each failing record is
/// reported with its code); ExchangeFlag is then 1.
bool encodeModelFile(ModelStore& store, const ModelFileContext& ctx, std::vector<std::uint8_t>& out);

/// What a write of the model file came to; true when the file was written.
struct ModelWriteResult {
    bool written = false;
    /// Set when the file itself could not be made or replaced (a folder that refuses it, a
    /// read-only model, a full disk): the system's reason, naming the file. The write does
    /// not report it: the command that wrote reports it with its own code.
    std::string fileError;
    explicit operator bool() const { return written; }
};

/// Writes the model to `path` atomically. On success ModelModified becomes 0. On failure the
/// old file stays and ModelModified keeps its value: a record that cannot be written is
/// reported through ctx.messages with its code; a file that cannot be written is returned
/// in fileError for the caller to report.
ModelWriteResult writeModelFile(ModelStore& store, const std::filesystem::path& path, const ModelFileContext& ctx);

/// Empties the model part of the store before a read.
void clearModel(ModelStore& store);

/// True when some live element belongs to a group with a non-zero current or magnetisation.
bool hasFieldSources(const ModelStore& store);

/// Largest node, element, group or plane number a record of `count` items may use: the
/// limit the solver's reader keeps too (ModelFileFormat.h).
inline constexpr std::int64_t maxRecordIndex(std::int64_t count) { return solver::modelfile::maxRecordNumber(count); }

} // namespace kv::prepost
