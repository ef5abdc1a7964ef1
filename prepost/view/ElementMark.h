#pragma once
// The element mark: lines through an element's inside, so a colour-coded display shows each
// element as a coloured star over its volume. Hexahedra (types 1, 4, 5, 8) get their four
// space diagonals N1–N8, N2–N7, N3–N6, N4–N5; prisms (2, 6) and tetrahedra (3, 7) a line
// from the element centre to each node. Other types get nothing. Drawn in the surface's
// current foreground colour, which the caller sets per element; live and displayed flags
// are the caller's business.
#include "prepost/model/ModelStore.h"
#include "prepost/view/DrawCanvas.h"

#include <cstdint>

namespace kv::prepost {

/// The mark of element e of the ElementTable. Messages UK175 / UK176.
void drawElementMark(const ModelStore& store, const Canvas& canvas, std::int32_t e);
/// The mark of image element e of the SymmetryImage. Messages UK177 / UK178.
void drawImageElementMark(const ModelStore& store, const Canvas& canvas, std::int32_t e);

} // namespace kv::prepost
