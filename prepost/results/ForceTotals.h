#pragma once
// Force and torque of a group or a material: the element forces of one kind summed, and
// their moments (c − o) × f about an origin o, c being each element's centre. Modelled
// elements only (never their mirrored copies), hidden ones included.
#include "prepost/model/ModelStore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::prepost {

/// ForceKind: 0 total force (FORC), 1 electromagnetic force (ELFC), 2 magnetic force (MGFC).
enum class ForceKind : std::int16_t { Total = 0, Electromagnetic = 1, Magnetic = 2 };

/// The sums of one group or material.
struct ForceTotals {
    double Fx = 0, Fy = 0, Fz = 0;  ///< N
    double Tx = 0, Ty = 0, Tz = 0;  ///< N·m, about the origin
    friend bool operator==(const ForceTotals&, const ForceTotals&) = default;
};

/// The force record of a kind; nullptr for a kind other than 0, 1 or 2.
const VectorSet* forceRecordOf(const ResultSets& results, int kind);
/// The ForceResultList of a kind; nullptr for a kind other than 0, 1 or 2.
const ForceResultList* forceResultListOf(const AnalysisConditions& analysis, int kind);

/// Sums the kind's entries i (present, i ≤ element count, element live, its group equal to
/// `group`), in index order, in double precision. All zero for an unknown kind.
ForceTotals SumForcesByGroup(const ModelStore& store, int kind, std::int32_t group, const Point3& origin);
/// The same, comparing the element's material number.
ForceTotals SumForcesByMaterial(const ModelStore& store, int kind, std::int32_t material, const Point3& origin);

/// The force table of one kind as the force window shows it.
struct ForceTable {
    std::vector<std::string> header;            ///< 7 texts
    std::vector<std::vector<std::string>> rows;  ///< data rows (at least 10), 7 texts each; blank rows ""
    std::array<double, 6> totals{};              ///< Fx, Fy, Fz, Tx, Ty, Tz: sums of the rows' values
};

/// Builds the table of a kind for its list: one row per listed group or material (in list
/// order, repeats kept), blank rows up to ten, and totals summed in double precision from
/// the rows' computed values (three rows of 1/3 show 0.3333333 each and total 1).
ForceTable buildForceTable(const ModelStore& store, int kind, const Point3& origin);

/// The number text of the table: single precision, general format.
std::string forceText(double value);

} // namespace kv::prepost
