#pragma once
// The graph-line pick sequence of the main window: start node, end node, then two nodes
// giving the analysis direction, each picked by a click; the right button at any step
// opens the condition dialog with what is known so far.
#include "prepost/field/GraphWindowSeam.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"

#include <optional>
#include <span>

namespace kv::prepost {

/// Mouse modes of the sequence: the start, end, first and second direction node.
inline constexpr std::int16_t kModeGraphStart = 32, kModeGraphEnd = 33, kModeGraphDirFrom = 34,
                              kModeGraphDirTo = 35;

/// Guide texts of the status bar at each step.
inline constexpr const char* kGuideGraphStart = "グラフ始点：右クリックで数値入力";
inline constexpr const char* kGuideGraphEnd = "終点選択：右クリックで数値入力";
inline constexpr const char* kGuideGraphDirFrom = "解析方向始点：右クリックで数値入力";
inline constexpr const char* kGuideGraphDirTo = "解析方向終点：右クリックで数値入力";

/// What a step asks of the window: a message to show, or the condition dialog to open
/// filled with these inputs (the caller then returns the mouse mode to selection).
struct GraphPickStep {
    std::optional<CodedMessage> message;
    std::optional<GraphLineInputs> openDialog;
};

/// mnuGraphCond: mouse mode 32 and its guide text (the window shows the crosshair pointer).
void startGraphLinePick(ModelStore& store);

/// A left click in modes 32 to 35, after the window's node pick at the clicked point:
/// `picked` holds the node numbers newly picked there. One node advances the sequence; none
/// or several leave the step as it was with UK183..UK190. Coincident end points (UK191) or
/// direction nodes (UK192) keep the step. The fourth node opens the dialog, with the unit
/// direction in the direction boxes, and the mode returns to 0.
GraphPickStep graphLinePickClick(ModelStore& store, std::span<const std::int32_t> picked);

/// The right button in modes 32 to 35: the dialog with the points known so far; mode 0.
GraphPickStep graphLinePickRightClick(ModelStore& store);

/// True in modes 32 to 35.
bool inGraphLinePick(const ModelStore& store);

} // namespace kv::prepost
