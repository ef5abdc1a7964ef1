/*
 * Steps the user through picking the nodes of a graph line with the mouse: a start node, an end
 * node, then two nodes that give a direction. Each accepted click stores one node in the store's
 * graph line nodes and moves the mouse mode and guide text on to the next step. A click on no node
 * or on more than one only yields a notice and keeps the step. The last click, or a right click at
 * any step, ends picking, clears the mode and guide, and hands back the line dialog's inputs
 * filled from the nodes known so far.
 */
#include "prepost/field/GraphLinePick.h"

#include "platform/text/Numbers.h"
#include "prepost/field/FieldMessages.h"

#include <cmath>
#include <string>

namespace kv::prepost {
namespace {

// A negative index, or one past any of the three coordinate columns, gives a default Point3
// instead of reading out of range.
Point3 nodeAt(const ModelStore& store, std::int32_t node)
{
    const NodeTable& t = store.nodes;
    const auto k = static_cast<std::size_t>(node);
    if (node < 0 || k >= t.x.size() || k >= t.y.size() || k >= t.z.size())
        return {};
    return {t.x[k], t.y[k], t.z[k]};
}

std::string numberText(double v) { return text::generalDouble(v); }

/// The dialog's boxes from the nodes known at `mode` (the next node to be picked).
GraphLineInputs knownInputs(const ModelStore& store, std::int16_t mode, bool withDirection)
{
    GraphLineInputs in;
    const auto& nodes = store.graph.lineNodes;
    // The mode is the step about to be picked, so only earlier steps have stored nodes. Past the
    // start step the start boxes are filled; past the end step the stop boxes are filled too.
    if (mode > kModeGraphStart) {
        const Point3 s = nodeAt(store, nodes[0]);
        in.startX = numberText(s.x), in.startY = numberText(s.y), in.startZ = numberText(s.z);
    }
    if (mode > kModeGraphEnd) {
        const Point3 e = nodeAt(store, nodes[1]);
        in.stopX = numberText(e.x), in.stopY = numberText(e.y), in.stopZ = numberText(e.z);
    }
    if (withDirection) {
        const Point3 a = nodeAt(store, nodes[2]), b = nodeAt(store, nodes[3]);
        const Point3 d{b.x - a.x, b.y - a.y, b.z - a.z};
        // The direction boxes get the unit vector from the third node to the fourth. For example,
        // nodes at (0,0,0) and (3,0,4) give 0.6, 0, 0.8.
        const double r = 1.0 / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        in.vectX = numberText(d.x * r), in.vectY = numberText(d.y * r), in.vectZ = numberText(d.z * r);
    }
    // The point-count box always starts at 20.
    in.pointNumb = "20";
    return in;
}

double squaredDistance(const Point3& a, const Point3& b)
{
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

CodedMessage pickMessage(std::int16_t mode, bool none)
{
    // 32: UK183/UK184, 33: UK185/UK186, 34: UK187/UK188, 35: UK189/UK190.
    const int code = 183 + 2 * (mode - kModeGraphStart) + (none ? 0 : 1);
    return {"UK" + std::to_string(code), none ? fieldmsg::UK183.text : fieldmsg::UK184.text, kPickCaption};
}

void setMode(ModelStore& store, std::int16_t mode, const char* guide)
{
    store.selection.mouseMode = mode;
    store.window.lblGuide = guide;
}

} // namespace

bool inGraphLinePick(const ModelStore& store)
{
    const std::int16_t m = store.selection.mouseMode;
    return m >= kModeGraphStart && m <= kModeGraphDirTo;
}

void startGraphLinePick(ModelStore& store)
{
    // Clears the nodes of any earlier pick before the first step.
    store.graph.lineNodes = {};
    setMode(store, kModeGraphStart, kGuideGraphStart);
}

GraphPickStep graphLinePickClick(ModelStore& store, std::span<const std::int32_t> picked)
{
    GraphPickStep step;
    const std::int16_t mode = store.selection.mouseMode;
    if (!inGraphLinePick(store))
        return step;
    // Nothing is stored and the mode stays put, so the user repeats this step.
    if (picked.size() != 1) {
        step.message = pickMessage(mode, picked.empty());
        return step;
    }
    const std::int32_t node = picked[0];
    auto& nodes = store.graph.lineNodes;
    switch (mode) {
    case kModeGraphStart:
        nodes[0] = node;
        setMode(store, kModeGraphEnd, kGuideGraphEnd);
        break;
    case kModeGraphEnd:
        // The node is stored even when it lies on the start node, but the mode stays at the end
        // step, so the next click overwrites it.
        nodes[1] = node;
        if (squaredDistance(nodeAt(store, nodes[0]), nodeAt(store, node)) == 0.0) {
            step.message = fieldmsg::UK191;
            break;
        }
        setMode(store, kModeGraphDirFrom, kGuideGraphDirFrom);
        break;
    case kModeGraphDirFrom:
        nodes[2] = node;
        setMode(store, kModeGraphDirTo, kGuideGraphDirTo);
        break;
    default:
        // As with the end node, a direction node on top of the third node is stored, but the step
        // is not left.
        nodes[3] = node;
        if (squaredDistance(nodeAt(store, nodes[2]), nodeAt(store, node)) == 0.0) {
            step.message = fieldmsg::UK192;
            break;
        }
        step.openDialog = knownInputs(store, mode, true);
        store.selection.mouseMode = 0;
        store.window.lblGuide.clear();
        break;
    }
    return step;
}

GraphPickStep graphLinePickRightClick(ModelStore& store)
{
    GraphPickStep step;
    if (!inGraphLinePick(store))
        return step;
    // An early end leaves the direction boxes empty; only the boxes of the nodes picked so far are
    // filled.
    step.openDialog = knownInputs(store, store.selection.mouseMode, false);
    store.selection.mouseMode = 0;
    store.window.lblGuide.clear();
    return step;
}

} // namespace kv::prepost
