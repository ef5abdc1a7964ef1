#pragma once
// Reading the material data files (.kmf) into the material table: the standard file of the
// program folder first, then the listed files ("-U" files, then the model's MATF files). A
// later file overrides an earlier one material by material; a bad file changes nothing.
//
// File layout (little-endian, no markers): int32 count; count × (int16 kind, 20-character
// CP932 name); count × (double reserved, int32 n, then one double value when n = 0 or n
// pairs of doubles (H A/m, B T)).
#include "Solver/modelfile/Matereal.h"
#include "Solver/modelfile/MaterialNotice.h"
#include "Solver/core/ComModul.h"

#include "platform/io/BinaryStream.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kv::solver {

inline constexpr const char* kStandardMaterialFileName = "STANDARD.KMF";

/// Outcome of reading one file.
enum class MaterialFileStatus {
    Read,          ///< read completely; the table holds its materials
    NegativeCount, ///< the material count is negative
    ReadError,     ///< the file is shorter than its counts require, or holds a value that is no number
};

/// Reads one material file into the table and the curve store. All or nothing: on failure
/// the table (sources included) and the store are as they were before the call.
MaterialFileStatus ReadMaterialFile(io::BinaryReader& file, MaterialTable& table, CurveStore& store, int fileIndex);

struct MaterialReadOutcome {
    bool failed = false;                 ///< true when the run must end ("EA300")
    std::vector<MaterialNotice> notices; ///< in the order raised; the shell shows and logs each
};

/// Reads `programFolder`/STANDARD.KMF, then every path of `materialFilePaths` in order, and
/// prepares the curves. Materials no file names keep kind 0. A magnetic material that cannot
/// magnetise (permeability μ0, or a curve whose coefficient is 0 everywhere) is made
/// non-magnetic (kind 1, value μ0); a magnet of kind 9 or 10 whose induced part cannot
/// magnetise becomes the fixed magnet 7 or 8 with its remanence.
///
/// `poll` (when given) is called once per file and once per curve prepared, so that a stop
/// request is noticed; it ends the reading by throwing.
MaterialReadOutcome ReadMaterialFiles(MaterialTable& table, std::span<const std::string> materialFilePaths,
                                      const std::filesystem::path& programFolder,
                                      const std::function<void()>& poll = {});
/// The same on the model: its material table and its materialFilePaths.
MaterialReadOutcome ReadMaterialFiles(ComModul& model, const std::filesystem::path& programFolder,
                                      const std::function<void()>& poll = {});

} // namespace kv::solver
