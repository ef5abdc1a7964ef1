#pragma once
// Automatic display scales proposed from the results in the model: arrow length factors
// that draw the largest vector a tenth of the window wide, and contour starts and steps
// that spread the data over sixteen steps. Only the modelled elements count, never their
// mirrored copies.
#include "prepost/model/ModelStore.h"

#include <optional>

namespace kv::prepost {

/// The largest and smallest magnitude (or value) of the entries that count.
struct ValueRange {
    double maximum = 0.0, minimum = 0.0;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

/// Factor for a per-element VectorSet: 0.1·W / (zoom·r), r the largest |V(i)| over entries
/// i ≤ element count whose element is live and displayed and whose present flag is 1, W the
/// main window's scale width (twips), zoom in twips per metre. 0 when nothing can be scaled:
/// no counted entry, r zero or not finite, zoom or W not a positive finite number, or a
/// result that is not finite.
double AutoArrowScale(const ModelStore& store, const VectorSet& v, double windowWidth);

/// The same for a per-group VectorSet: every group whose present flag is 1 counts, used by
/// a shown element or not.
double AutoGroupArrowScale(const ModelStore& store, const VectorSet& v, double windowWidth);

/// Largest and smallest |M(i)| over i ≤ min(count, element count) with present, live and
/// displayed flags 1; both 0 when none counts. Non-finite vectors do not count.
ValueRange AutoMomentContourScale(const ModelStore& store, const VectorSet& moments);

/// Largest and smallest permeability value over the same entries; both 0 when none counts.
ValueRange AutoPermeabilityContourScale(const ModelStore& store, const ScalarSet& permeability);

/// Start and step of a contour scale that puts the range on levels 1 to 16, or nothing
/// when the range gives none (minimum below 0, maximum not above minimum, not finite).
struct ContourScale {
    double start = 0.0, step = 0.0;
};
std::optional<ContourScale> contourScaleFor(const ValueRange& range);

} // namespace kv::prepost
