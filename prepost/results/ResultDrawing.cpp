#include "prepost/results/ResultDrawing.h"

#include "prepost/model/ResultsOwnership.h"
#include "prepost/results/ResultArrows.h"

namespace kv::prepost {

void drawResultLayer(ArrowQuantity q, const ModelStore& store, draw::Surface& surface, bool onPage,
                     MessageSink& messages)
{
    // Stored results of another mesh (the model edited since its solve, or read so) would put
    // their arrows on elements that never had them; the sources' layers always draw.
    if (!isPerGroup(q) && !resultsBelongToModel(store))
        return;
    drawArrowLayer(store, Canvas{surface, onPage ? DrawTarget::Page : DrawTarget::Window, messages}, q);
}

} // namespace kv::prepost
