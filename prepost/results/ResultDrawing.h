#pragma once
// The arrow layers as the main window's drawing services call them: a surface and whether
// it is the window or a printer page, without the view's canvas type, so the services table
// of the main window can hold them.
#include "platform/draw/Surface.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"
#include "prepost/results/ArrowQuantity.h"

namespace kv::prepost {

/// Draws the arrow layer of `q` on the main window (`onPage` false) or a printer page, its
/// one failure message (if any) going to `messages`. The layers of stored results (all but
/// current and initial magnetisation) draw nothing while the results are not the model's
/// (resultsBelongToModel).
void drawResultLayer(ArrowQuantity q, const ModelStore& store, draw::Surface& surface, bool onPage,
                     MessageSink& messages);

} // namespace kv::prepost
