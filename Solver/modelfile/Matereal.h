#pragma once
// Material curves: the store of raw curve points while the material files are read, the
// natural cubic splines built from them, the coefficient lookup the moment method calls per
// element and iteration, and the preparation that turns B-H points into that coefficient.
//
// A prepared curve maps x = |μ0·M|² (T²) to the moment-method coefficient H/M; below its first
// and above its last knot it is extended by straight lines.
#include "Solver/core/MaterialTable.h"
#include "Solver/modelfile/MaterialNotice.h"

#include <functional>
#include <vector>

namespace kv::solver {

/// Points of all curves read, appended file by file (indices 1-based, slot 0 unused). Lives
/// only while the material files are read and prepared.
struct CurveStore {
    int pointCount = 0;
    std::vector<double> x{0.0}, y{0.0};
    std::vector<short> flag{0}; ///< 1 when the B-H point had no magnetisation (a gap to repair)

    /// Appends one point and returns its index.
    int append(double px, double py, short pflag);
    /// Drops every point after the first `count`.
    void truncate(int count);
};

/// Value and slope d value / d x of a curve.
struct CurveValue {
    double value = 0.0;
    double slope = 0.0;
};

/// Sorts the points s ... s+n−1 of the store by x (stable: equal x keep their order) in
/// n log n and replaces each run of equal x by one point carrying the mean y. Returns the
/// number of points left.
int SortCurvePoints(CurveStore& store, int n, int s);

/// Sorts and merges the run (SortCurvePoints), then fills the spline tables at s ... s+n'−1
/// from the store: a natural cubic spline (second derivative 0 at both ends), a straight
/// line for two points, a constant for one. Returns n', the number of knots.
int BuildCurveSplines(CurveStore& store, SplineTables& spline, int n, int s);

/// The curve of one material at x. A single-value material gives its value and slope 0; a
/// curve of fewer than two knots gives 0 and 0.
CurveValue EvalMaterialCurve(const MaterialEntry& material, const SplineTables& spline, double x);
/// The same for the first material with `id`; 0 and 0 when no material has it.
CurveValue EvalMaterialCurve(const MaterialTable& table, int id, double x);

/// Fills y of the gaps of the run s ... e from their neighbours (leading and trailing gaps
/// take the nearest point's y, interior ones the straight line through the points around
/// them). Only y changes. A run of gaps only stays as it is.
enum class GapTest {
    Flagged, ///< points flagged when read (no magnetisation)
    ZeroY,   ///< points whose y is zero (either sign)
};
void RepairCurveGaps(CurveStore& store, int s, int e, GapTest test);

/// Repairs the points without a coefficient, builds the spline of every curve and turns the
/// B-H curves of the permanent-magnet kinds 9 and 10 into their remanence and the curve of
/// their induced part. Adds a "UA306" notice per magnet curve without any magnetisation.
/// Returns the index of the last kind 9 or 10 material whose remanence is zero, 0 when none.
/// Allocates table.spline; the store is no longer needed afterwards. Materials that share a
/// run of the store (one file material named by several model materials) are prepared once
/// and take the same knots. `poll` (when given) is called before each curve is prepared.
int PrepareMaterialCurves(MaterialTable& table, CurveStore& store, std::vector<MaterialNotice>& notices,
                          const std::function<void()>& poll = {});

} // namespace kv::solver
