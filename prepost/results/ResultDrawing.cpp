#include "prepost/results/ResultDrawing.h"

#include "prepost/results/ResultArrows.h"

namespace kv::prepost {

void drawResultLayer(ArrowQuantity q, const ModelStore& store, draw::Surface& surface, bool onPage,
                     MessageSink& messages)
{
    drawArrowLayer(store, Canvas{surface, onPage ? DrawTarget::Page : DrawTarget::Window, messages}, q);
}

} // namespace kv::prepost
