// The view's page forms for the printing test, in a unit of their own: the view and the
// main window each declare their DrawTarget until the two are joined.
#include "prepost/view/ArrowAndAxes.h"
#include "prepost/view/MeshWireframe.h"

namespace kv::prepost::test {

void drawWireframeOnPage(ModelStore& store, draw::Surface& page, MessageSink& messages)
{
    drawMeshWireframe(store, Canvas{page, DrawTarget::Page, messages});
}

void drawAxesOnPage(ModelStore& store, draw::Surface& page, MessageSink& messages)
{
    drawAxes(store, Canvas{page, DrawTarget::Page, messages});
}

} // namespace kv::prepost::test
