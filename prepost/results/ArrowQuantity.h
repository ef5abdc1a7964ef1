#pragma once
// The seven vector quantities the result display draws as arrows, and where each one's
// values, length factor and colour live in the store.
#include "prepost/model/ModelStore.h"

#include <array>

namespace kv::prepost {

/// The arrow layers, in the order of the legend and the scale dialog.
enum class ArrowQuantity { Moment, Flux, Current, Magnet, Force, EMForce, MMForce };

inline constexpr std::array<ArrowQuantity, 7> kArrowQuantities{
    ArrowQuantity::Moment, ArrowQuantity::Flux,  ArrowQuantity::Current, ArrowQuantity::Magnet,
    ArrowQuantity::Force,  ArrowQuantity::EMForce, ArrowQuantity::MMForce};

/// True for the quantities given per group (current density, initial magnetisation); the
/// others are given per element.
constexpr bool isPerGroup(ArrowQuantity q) { return q == ArrowQuantity::Current || q == ArrowQuantity::Magnet; }

/// The quantity's own values (MOME, FLUX, CURR, MGNT, FORC, ELFC, MGFC) in a result set.
const VectorSet& vectorsOf(const ResultSets& results, ArrowQuantity q);
/// The arrow length factor, metres of arrow per unit of the quantity.
double& lengthFactorOf(DisplayScales& scales, ArrowQuantity q);
double lengthFactorOf(const DisplayScales& scales, ArrowQuantity q);
/// The arrow colour (24-bit RGB, red in the low byte).
Colour colourOf(const ColourSettings& colours, ArrowQuantity q);

} // namespace kv::prepost
