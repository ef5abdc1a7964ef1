#pragma once
// Which elements are drawn: all of them, or those of chosen groups or materials. The
// SelectiveDisplay keeps one flag per group and per material number (1-based, [0] unused)
// and how many are chosen; every element's displayed flag follows from it.
#include "prepost/model/ModelStore.h"

#include <cstdint>
#include <vector>

namespace kv::prepost {

/// The numbers live elements use: present[k] for k = 1..bound (bound the highest such
/// number, 1 when no live element has one).
struct PresentNumbers {
    std::vector<char> present;  ///< [0..bound]
    std::int32_t bound = 1;
};
PresentNumbers presentGroups(const ModelStore& store);
PresentNumbers presentMaterials(const ModelStore& store);

/// Resizes a flag list to 1..bound ([0] unused), keeping the values that remain; new entries
/// get `fill`.
void resizeFlags(std::vector<std::int16_t>& flags, std::int32_t bound, std::int16_t fill = 0);

/// Drops what the selective display makes stale: the eight hidden-line entries and the paint
/// order of DrawCacheFlags, and the SymmetryImage (its images copy the displayed flags).
void invalidateForSelectiveDisplay(ModelStore& store);

/// The displayed flag of every element 1..count from the mode and the flags: mode 0 shows
/// every element; modes 1 and 2 show the live elements whose group (material) flag is 1,
/// a number beyond the flag list counting as not shown.
void applyDisplayedFlags(ModelStore& store);

/// After the element set has changed: the flag lists follow the highest group and material
/// numbers of the live elements (while something is chosen, numbers that appeared since get
/// 1, so new groups show), the counts are recounted, and the displayed flags of the mode are
/// rewritten (mode 0 touches live elements only). Neither redraws nor invalidates: callers
/// do that as every edit does.
void updateElementDisplayFlags(ModelStore& store);

} // namespace kv::prepost
