#pragma once
// The model data file reader of the solver.
#include "Solver/modelfile/ModelFile.h"
#include "Solver/modelfile/ModelFileFormat.h"
#include "Solver/core/ComModul.h"

#include <filesystem>

namespace kv::solver {

/// Largest group number (ModelFileFormat.h): the group tables are dense.
inline constexpr int kMaxGroupNumber = modelfile::kMaxGroupNumber;

/// Reads the model data file `modelPath` into `model`.
///
/// On success the model parts of `model` (nodes, elements, materials as named in MTRL,
/// sources, analysis settings, symmetry planes, header, stored moments and permeabilities)
/// are replaced; the "-U" paths already in `model.materialFilePaths` are kept and the MATF
/// paths appended. Elements are oriented right-handed, plane normals normalised (zero ones
/// dropped), the derived geometry computed and the group tables fitted. The records the
/// solver does not use but must give back (GRPH, converted to the version-4 layout; MATF;
/// POTE; stored FLUX, FORC, ELFC and MGFC this run will not recompute) are written to a
/// carry-over file named in `model.carry` when there are any.
///
/// Element numbers need not be 1..n: MOME, PERM and EFLD values are placed at the position
/// of their element in ELEM (values naming an element number that ELEM does not hold
/// belong to deleted elements and are dropped), and the writer pairs each position with its
/// element number again.
///
/// On failure `model` is unchanged, no carry-over file is left and the status holds the
/// message code of the record at fault (EA100 to EA174). Everything is checked before it is
/// allocated or used: counts against the bytes left in the file, node numbers of elements
/// against NODE, group, element and plane numbers against their ranges, the plane count
/// against kMaxSymmetryPlanes (Symmetry.h); every stored double must be finite. Node,
/// element and material numbers, and the element numbers of stored results, keep the limits
/// the pre/post-processor's reader keeps (maxRecordNumber), and coordinates lie within
/// kMaxCoordinate (ModelFileFormat.h), so that whatever is read here and written back opens
/// there. A volume element without volume, or with a face without area, is refused with
/// EA175, its number in `where`. An element
/// whose material MTRL does not name is read: its material has kind 0 (no source, no
/// unknowns). The file itself is only read.
ModelFileStatus LoadModelData(ComModul& model, const std::filesystem::path& modelPath);

} // namespace kv::solver
