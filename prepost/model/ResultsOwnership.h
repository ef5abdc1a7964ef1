#pragma once
// Whether the results stored in the model (moments, face charges, permeabilities, flux
// densities, forces) belong to the model as it is now. A model file can carry results of
// another mesh: one subdivided and saved after a solve keeps the old records with the results
// flag cleared, and a hand-made or damaged file can set the flag over records that do not fit.
// Whatever shows or computes from stored results asks here first.
#include "prepost/model/ModelStore.h"

#include <string_view>

namespace kv::prepost {

/// True when the results flag says the results are the model's (`resultsValid` 1) and every
/// per-element result set fits the live mesh: no entry names an element that is not live,
/// and the moments, when any are stored, cover every live element (a solve writes one for
/// each). An empty set fits any mesh. Linear in the element count.
bool resultsBelongToModel(const ModelStore& store);

/// The display items of stored results: the moment, flux-density and three force arrows, the
/// moment magnitude and the permeability (not the sources' current and initial magnetisation).
inline constexpr const char* kResultDisplayMenus[] = {"mnuFlux",      "mnuMomdisp",     "mnuBabs",       "mnuPerm",
                                                      "mnuForcedisp", "mnuEMForceDisp", "mnuMMForceDisp"};

/// Whether a menu item is one of kResultDisplayMenus.
bool isResultDisplayMenu(std::string_view item);

/// Takes away what shows stored results that have stopped being the model's (an edit has
/// cleared the results flag): the result display items are disabled and unticked and the
/// force table's item disabled, as a model read with such results has them. Returns true
/// when one of the items was ticked: its layer may still be on the picture.
bool withdrawResultDisplays(ModelStore& store);

/// True when a live element is of a material that is magnetised in a solve: a magnetic or a
/// magnet material (kinds 3 to 10). Without solved moments the field of such a model leaves
/// those parts out.
bool hasMagnetisedElements(const ModelStore& store);

} // namespace kv::prepost
