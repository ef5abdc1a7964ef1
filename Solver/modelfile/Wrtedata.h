#pragma once
// The model data file writer of the solver.
#include "Solver/modelfile/ModelFile.h"
#include "Solver/core/ComModul.h"

#include <filesystem>

namespace kv::solver {

/// Rewrites `modelPath` with the model as read and the results of this run: HEAD, CNTL,
/// ELEM, NODE, MTRL, CURR, MGNT, EFLD, SYMM, MOME, CHRG, PERM, FLUX, FORC, ELFC, MGFC (each
/// only when it has entries), the records the reader carried over, and "END ".
/// Magnetisation and face charges are converted from tesla (μ0·M, μ0·σ) to A/m.
///
/// The new file is written beside the old one and renamed over it only when complete, so a
/// failure leaves the old file as it was. A symbolic link stays a link: the file it names is
/// replaced. A file the user may not write is refused (EA200), as is a folder in which the
/// new file cannot be made (EA200). Failure codes: EA100 when the carry-over file cannot be
/// opened; EA201 to EA215 for the record being written when the
/// write fails or one of its values does not fit its 16-bit file field; EA217/EA218 when the
/// carried records cannot be read or written; EA216 when "END " or the final replacement
/// fails. The carry-over file is deleted in every case and `model.carry` cleared.
ModelFileStatus SaveModelData(ComModul& model, const std::filesystem::path& modelPath);

/// Checks, before anything is computed, that SaveModelData could replace `modelPath`: the
/// file (a link followed) may be written and a new file can be made beside it. Changes
/// nothing on disk. EA200 naming the file when not.
ModelFileStatus CheckModelWritable(const std::filesystem::path& modelPath);

/// The results flag of HEAD: 1 when flux density or a force was computed, otherwise 1 when
/// the moments were computed in this run (skip switch off) and 0 when they were skipped.
int ResultsFlag(const AnalysisSettings& a);

} // namespace kv::solver
