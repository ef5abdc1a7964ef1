#pragma once
// The main window's field commands: what each menu item and the graph-line pick sequence
// call. Each shows its dialog modally on the current host and returns when it is closed.
#include "prepost/field/GraphWindowSeam.h"
#include "prepost/model/ModelStore.h"

#include <functional>
#include <span>

namespace kv::prepost {

/// mnuBCal ("磁場計算(&H)..."): the field at a typed point (frmBCal).
void showFieldAtPoint(ModelStore& store);

/// mnuGraph ("グラフ(&G)"): the conditions of the field along a line with empty boxes,
/// cmdCancel "Cancel" and 20 divisions (frmGraphCond).
void showGraphConditions(ModelStore& store);

/// The condition dialog filled by an opener: cmdCancel gets `cancelCaption`.
void showGraphConditions(ModelStore& store, const GraphLineInputs& inputs, const std::string& cancelCaption);

/// mnuGraphCond ("計算条件の設定(&C)..."): starts the graph-line pick sequence (mouse mode
/// 32 and its guide text; the window shows the crosshair pointer).
void startGraphLine(ModelStore& store);

/// The main window's mouse-up in the pick sequence (mouse modes 32 to 35). For the left
/// button, after picking nodes at the point, `picked` holds the node numbers newly picked
/// (the window draws their marks); the right button ignores it. Shows the step's messages,
/// and opens the condition dialog (cmdCancel "Close") at the end of the sequence or on the
/// right button. False when the window is not in the sequence (nothing done).
bool graphLineMouseUp(ModelStore& store, int button, std::span<const std::int32_t> picked);

/// mnuCrossFlux ("断面磁束(&R)..."): the flux through the polygon of the picked nodes
/// (frmCrossSection), only when more than two nodes are picked. Its Exit runs
/// `cancelSelection` (the main window's CancelSelection) and disables mnuCrossFlux.
void showCrossSectionFlux(ModelStore& store, std::function<void(ModelStore&)> cancelSelection);

} // namespace kv::prepost
