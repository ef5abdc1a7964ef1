#include "prepost/mainwin/PickSequences.h"

#include "Solver/modelfile/ModelFileFormat.h"
#include "platform/text/Numbers.h"
#include "prepost/edit/ElementShape.h"
#include "prepost/field/GraphLinePick.h"
#include "prepost/mainwin/FrmMain.h"
#include "prepost/model/Defaults.h"
#include "prepost/view/FrmScale.h"
#include "prepost/view/Picking.h"
#include "prepost/windowapi/PickTargets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace kv::mainwin {

namespace {

using prepost::CodedMessage;
using prepost::CurrentInputRequest;
using prepost::ModelStore;
using prepost::pickTargets;
using prepost::Point3;

constexpr const char* kNodePickCaption = "節点の選択";
constexpr const char* kElementPickCaption = "要素の選択";
constexpr const char* kNoNodeNear = "近くに節点がありません";
constexpr const char* kSeveralNodes = "節点が複数選ばれました";
constexpr const char* kNoElementNear = "近くに要素がありません";
constexpr const char* kSeveralElements = "要素が複数選ばれました";

std::string code(int n) { return "UK" + std::to_string(n); }

void show(FrmMain& w, const std::string& c, const char* text, const char* caption)
{
    w.messages().show(CodedMessage{c, text, caption});
}

/// The mode of the window and the pointer that goes with it.
void setMode(FrmMain& w, std::int16_t mode, ui::MousePointer pointer)
{
    w.store().selection.mouseMode = mode;
    w.mousePointer = pointer;
}

/// The end of a sequence: selection mode and the default pointer.
void endSequence(FrmMain& w) { setMode(w, ModeSelect, ui::MousePointer::Default); }

bool isLive(const std::vector<std::int16_t>& flags, std::int32_t n)
{
    return n >= 1 && static_cast<std::size_t>(n) < flags.size() && flags[static_cast<std::size_t>(n)] == 1;
}

Point3 nodePosition(const ModelStore& s, std::int32_t n)
{
    const auto k = static_cast<std::size_t>(n);
    if (n < 0 || k >= s.nodes.x.size() || k >= s.nodes.y.size() || k >= s.nodes.z.size())
        return {};
    return {s.nodes.x[k], s.nodes.y[k], s.nodes.z[k]};
}

Point3 minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double length(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

/// Erases a mark: the same circle in the window's background colour.
void eraseMark(FrmMain& w, prepost::WindowPoint p, double radius)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > FLT_MAX || std::fabs(p.y) > FLT_MAX)
        return;
    draw::Surface& s = w.surface();
    s.circle(static_cast<float>(p.x), static_cast<float>(p.y), radius, s.backColor);
}

void eraseNodeMark(FrmMain& w, std::int32_t node)
{
    if (node >= 1 && node <= w.store().nodes.count)
        eraseMark(w, w.services().nodeToWindow(w.store(), node), prepost::kNodeMarkRadius);
}

void eraseElementMark(FrmMain& w, std::int32_t element)
{
    if (element >= 1 && element <= w.store().elements.count)
        eraseMark(w, w.services().elementCentreToWindow(w.store(), element), prepost::kElementMarkRadius);
}

/// The last `n` entries of a 1-based pick list.
std::span<const std::int32_t> lastEntries(const std::vector<std::int32_t>& list, std::int32_t count, std::int32_t n)
{
    if (n <= 0 || count < n || static_cast<std::size_t>(count) >= list.size())
        return {};
    return std::span<const std::int32_t>(list).subspan(static_cast<std::size_t>(count - n + 1),
                                                       static_cast<std::size_t>(n));
}

std::int32_t lastPicked(const std::vector<std::int32_t>& list, std::int32_t count)
{
    return count >= 1 && static_cast<std::size_t>(count) < list.size() ? list[static_cast<std::size_t>(count)] : 0;
}

/// Takes the last `n` picks out of a pick list again (their marks stay drawn).
void dropPicks(std::int32_t& count, std::int32_t n) { count = std::max(0, count - std::max(0, n)); }

/// Takes the last `n` picks out of the node pick list again and erases their marks: a
/// refused step leaves nothing behind.
void dropNewNodePicks(FrmMain& w, std::int32_t n)
{
    auto& sel = w.store().selection;
    for (std::int32_t node : lastEntries(sel.pickedNodes, sel.pickedNodeCount, n))
        eraseNodeMark(w, node);
    dropPicks(sel.pickedNodeCount, n);
}

void dropNewElementPicks(FrmMain& w, std::int32_t n)
{
    auto& sel = w.store().selection;
    for (std::int32_t e : lastEntries(sel.pickedElements, sel.pickedElementCount, n))
        eraseElementMark(w, e);
    dropPicks(sel.pickedElementCount, n);
}

/// The commands that need picked nodes or elements go off when none are left.
void disableEmptySelectionCommands(FrmMain& w)
{
    auto& sel = w.store().selection;
    auto& win = w.store().window;
    if (sel.pickedNodeCount < 1)
        win.setEnabled("mnuNodepos", false);
    if (sel.pickedElementCount < 1)
        for (const char* m : {"mnuElemdiv", "mnuElemtype", "mnuElemhlp"})
            win.setEnabled(m, false);
    if (sel.pickedNodeCount < 1 && sel.pickedElementCount < 1)
        for (const char* m : {"mnuDelete", "mnuCgo", "mnuCcnsl"})
            win.setEnabled(m, false);
}

/// The node pick list emptied where a sequence ends so: the marks go with the picks.
void dropNodeSelection(FrmMain& w)
{
    dropNewNodePicks(w, w.store().selection.pickedNodeCount);
    disableEmptySelectionCommands(w);
}

void dropElementSelection(FrmMain& w)
{
    dropNewElementPicks(w, w.store().selection.pickedElementCount);
    disableEmptySelectionCommands(w);
}

/// The one-node step: picks at (x, y); exactly one new node is returned and stays the last
/// pick-list entry until the caller drops it. None or several are reported with the step's
/// codes (odd: none near, next even: several) and leave the list as before the click.
std::optional<std::int32_t> oneNode(FrmMain& w, double x, double y, int noneCode)
{
    ModelStore& s = w.store();
    const std::int32_t n = w.services().pickNodes(s, w.surface(), x, y);
    if (n == 1)
        return lastPicked(s.selection.pickedNodes, s.selection.pickedNodeCount);
    dropNewNodePicks(w, n);
    show(w, code(n == 0 ? noneCode : noneCode + 1), n == 0 ? kNoNodeNear : kSeveralNodes, kNodePickCaption);
    return std::nullopt;
}

std::string numberText(double v) { return text::generalDouble(v); }

// ---- select, element nodes, zoom ------------------------------------------------------------

void selectRelease(FrmMain& w, const Release& r)
{
    ModelStore& s = w.store();
    auto& sv = w.services();
    if (r.rectangle) {
        sv.boxSelectNodes(s, w.surface());
        sv.boxSelectElements(s, w.surface());
    } else {
        sv.pickNodes(s, w.surface(), r.x, r.y);
        sv.pickElements(s, w.surface(), r.x, r.y);
    }
    auto& win = s.window;
    if (s.selection.pickedNodeCount >= 1)
        for (const char* m : {"mnuDelete", "mnuCgo", "mnuCcnsl", "mnuNodepos"})
            win.setEnabled(m, true);
    if (s.selection.pickedNodeCount >= 3)
        win.setEnabled("mnuCrossFlux", true);
    if (s.selection.pickedElementCount >= 1)
        for (const char* m : {"mnuDelete", "mnuElemdiv", "mnuElemtype", "mnuCgo", "mnuCcnsl", "mnuElemhlp"})
            win.setEnabled(m, true);
}

void elementNodesRelease(FrmMain& w, const Release& r)
{
    ModelStore& s = w.store();
    if (r.button == ui::button::Right) {
        endSequence(w);  // the nodes picked so far stay selected
        return;
    }
    const std::int32_t n = w.services().pickNodes(s, w.surface(), r.x, r.y);
    s.window.lblGuide = kGuideElementNodes;
    if (n == 1) {
        if (s.selection.pickedNodeCount != prepost::elementNodeCount(s.newElement.type))
            return;
        if (!pickTargets().createElement) {
            endSequence(w);
            return;
        }
        pickTargets().createElement(s, w.surface(), w.messages());
        return;
    }
    dropNewNodePicks(w, n);
    show(w, code(n == 0 ? 105 : 106), n == 0 ? kNoNodeNear : kSeveralNodes, kNodePickCaption);
}

void zoomWindowRelease(FrmMain& w, const Release& r)
{
    if (!r.rectangle)
        return;
    ModelStore& s = w.store();
    const auto& b = s.selection.rubberBand;
    const double x1 = b[0], y1 = b[1], x2 = b[2], y2 = b[3];
    if (x1 == x2 || y1 == y2)
        return;
    const double width = w.clientWidth(), height = w.clientHeight();
    if (!(width > 0) || !(height > 0) || !std::isfinite(s.view.zoom) || !(s.view.zoom > 0))
        return;  // a view of no size has nothing to fit the rectangle into
    s.window.lblGuide.clear();
    const float fx = static_cast<float>(width / (x2 - x1));
    const double fy = height / (y2 - y1);
    double f, tx, ty;
    if (static_cast<float>(fy) < fx) {
        f = fy;
        ty = -fy * y1;
        tx = width * 0.5 - (x2 + x1) * (fy * 0.5);
    } else {
        f = fx;
        tx = -static_cast<double>(fx) * x1;
        ty = height * 0.5 - (y2 + y1) * (static_cast<double>(fx) * 0.5);
    }
    s.view.zoom *= f;
    s.window.txtScale = prepost::singleText(s.view.zoom);
    s.view.offsetX = s.view.offsetX * f + tx;
    s.view.offsetY = s.view.offsetY * f + ty;
    w.redraw();
    w.updateExtentAndScrollBars();
}

void zoomCentreRelease(FrmMain& w, const Release& r)
{
    ModelStore& s = w.store();
    if (!(w.clientWidth() > 0) || !(w.clientHeight() > 0) || !std::isfinite(s.view.zoom) || !(s.view.zoom > 0))
        return;
    s.window.lblGuide.clear();
    prepost::showScaleDialog(s, w.messages(), r.x, r.y);
    w.redraw();
    w.updateExtentAndScrollBars();
}

// ---- translation, mirror plane, rotation --------------------------------------------------

const char* copyMoveCaption(std::int16_t mode)
{
    if (mode <= ModeTranslationSecond)
        return "平行移動距離の設定";
    if (mode <= ModeMirrorThird)
        return "鏡面の設定";
    return "回転軸の設定";
}

/// The no-node code of each step 14 to 22 (the several-nodes code is the next number).
int transformNoneCode(std::int16_t mode)
{
    static constexpr int codes[] = {107, 109, 111, 113, 115, 118, 120, 123, 125};
    return codes[mode - ModeTranslationFirst];
}

void transformRelease(FrmMain& w, const Release& r)
{
    ModelStore& s = w.store();
    auto& t = s.transform;
    const std::int16_t mode = s.selection.mouseMode;
    if (mode == ModeTranslationFirst)
        t.transformKind = 0;
    else if (mode == ModeMirrorFirst)
        t.transformKind = 1;
    else if (mode == ModeRotationAxisFirst)
        t.transformKind = 2;

    if (r.button == ui::button::Right) {
        // The numeric input: the dialog sees the sequence's mode, so Ok only stores values.
        if (pickTargets().showCopyMove)
            pickTargets().showCopyMove(s, copyMoveCaption(mode));
        s.window.lblGuide.clear();
        endSequence(w);
        return;
    }
    const std::optional<std::int32_t> node = oneNode(w, r.x, r.y, transformNoneCode(mode));
    if (!node)
        return;
    auto& nodes = t.transformNodes;
    const Point3 a = nodePosition(s, nodes[0]);
    switch (mode) {
    case ModeTranslationFirst:
    case ModeMirrorFirst:
    case ModeRotationAxisFirst:
        nodes[0] = *node;
        s.window.lblGuide = kGuideSecondNode;
        s.selection.mouseMode = static_cast<std::int16_t>(mode + 1);
        break;
    case ModeTranslationSecond:
        nodes[1] = *node;
        s.window.lblGuide.clear();
        endSequence(w);
        t.translation = minus(nodePosition(s, nodes[1]), a);
        eraseNodeMark(w, nodes[0]);
        eraseNodeMark(w, nodes[1]);
        break;
    case ModeMirrorSecond:
        nodes[1] = *node;
        s.window.lblGuide = kGuideThirdNode;
        s.selection.mouseMode = ModeMirrorThird;
        break;
    case ModeMirrorThird: {
        nodes[2] = *node;
        s.window.lblGuide.clear();
        const Point3 p = minus(nodePosition(s, nodes[1]), a), q = minus(nodePosition(s, nodes[2]), a);
        const Point3 n{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
        const double l = length(n);
        if (l != 0 && std::isfinite(l)) {
            endSequence(w);
            t.mirrorNormal = {n.x / l, n.y / l, n.z / l};
        } else {
            t.mirrorNormal = {};
            show(w, "UK117", "鏡面が設定できません", "鏡面の設定");
        }
        t.mirrorPoint = a;
        for (int i = 0; i < 3; ++i)
            eraseNodeMark(w, nodes[static_cast<std::size_t>(i)]);
        break;
    }
    case ModeRotationAxisSecond: {
        nodes[1] = *node;
        const Point3 e = minus(nodePosition(s, nodes[1]), a);
        const double l = length(e);
        if (l != 0 && std::isfinite(l)) {
            s.window.lblGuide = kGuideNodeOrNumeric;
            s.selection.mouseMode = ModeRotationAngleFirst;
            t.rotationAxisDirection = {e.x / l, e.y / l, e.z / l};
            t.rotationAxisPoint = a;
            eraseNodeMark(w, nodes[0]);
            eraseNodeMark(w, nodes[1]);
        } else {
            show(w, "UK122", "回転軸が定義できません", "回転軸の設定");
        }
        break;
    }
    case ModeRotationAngleFirst:
        nodes[2] = *node;
        s.window.lblGuide = kGuideSecondNode;
        s.selection.mouseMode = ModeRotationAngleSecond;
        break;
    default:  // ModeRotationAngleSecond
        nodes[3] = *node;
        s.window.lblGuide.clear();
        endSequence(w);
        if (pickTargets().computeRotationAngle)
            pickTargets().computeRotationAngle(s, w.messages());
        eraseNodeMark(w, nodes[2]);
        eraseNodeMark(w, nodes[3]);
        break;
    }
    dropPicks(s.selection.pickedNodeCount, 1);
}

// ---- current and magnetisation input ------------------------------------------------------

struct SourceSequence {
    bool current;
    std::int16_t first;      ///< mode of the first node
    int firstNoneCode;       ///< codes: first node, second node (+2), element (+4)
    const char* caption;
    const char* displayItem; ///< the arrow display of the table
};
constexpr SourceSequence kCurrent{true, ModeCurrentFirst, 127, "電流入力", "mnuCurrdisp"};
constexpr SourceSequence kMagnetisation{false, ModeMagnetisationFirst, 133, "初期磁化の入力", "mnuMagdisp"};

Point3& inputVector(ModelStore& s, const SourceSequence& q)
{
    return q.current ? s.newElement.currentInputVector : s.newElement.magnetisationInputVector;
}

/// The numeric dialog, and on Ok the vector written into the group's table entry.
void sourceDialog(FrmMain& w, const SourceSequence& q, std::int32_t group)
{
    ModelStore& s = w.store();
    s.window.lblGuide.clear();
    const Point3 v = inputVector(s, q);
    const double l = length(v);
    // A vector of length 0 (a magnitude of 0 typed earlier) has no direction to show.
    const double k = l > 0 && std::isfinite(l) ? 1.0 / l : 0.0;
    CurrentInputRequest req;
    req.caption = q.caption;
    req.magnitudeShown = q.current;
    req.txtGroup = std::to_string(group);
    if (q.current)
        req.txtAbs = numberText(l);
    req.txtX = numberText(v.x * k), req.txtY = numberText(v.y * k), req.txtZ = numberText(v.z * k);
    if (!pickTargets().showCurrentInput)
        return;
    s.exchangeValue = 1;  // anything but an Ok leaves the tables alone
    pickTargets().showCurrentInput(s, req);
    if (s.exchangeValue != 0)
        return;
    const std::int32_t g = s.newElement.currentInputGroup;
    if (g < 1 || g > solver::modelfile::kMaxGroupNumber) {
        // The tables are numbered from 1; a group outside them would write nowhere or grow
        // the tables without bound.
        show(w, "UK906", "グループ番号には1以上の整数を指定して下さい。", q.caption);
        return;
    }
    prepost::VectorSet& t = q.current ? s.results.current : s.results.magnet;
    if (g > t.count) {
        const auto size = static_cast<std::size_t>(g) + 1;
        t.x.resize(size, 0.0), t.y.resize(size, 0.0), t.z.resize(size, 0.0);
        t.present.resize(size, 0);
        t.count = g;
        s.window.setEnabled(q.displayItem, true);
    }
    const auto i = static_cast<std::size_t>(g);
    const Point3 now = inputVector(s, q);
    t.x[i] = now.x, t.y[i] = now.y, t.z[i] = now.z;
    t.present[i] = 1;
}

/// After the dialog: selection mode, and the table's arrows shown.
void endSourceSequence(FrmMain& w, const SourceSequence& q)
{
    ModelStore& s = w.store();
    endSequence(w);
    if (s.window.checked(q.displayItem)) {
        w.redraw();
        return;
    }
    if (s.draw.wholeSymmetricModel == 1) {
        w.mousePointer = ui::MousePointer::Hourglass;
        w.services().buildSymmetryImages(s);
        s.image.valid = 1;
        w.mousePointer = ui::MousePointer::Default;
    }
    w.toggleArrowLayer(q.displayItem);
}

void sourceRelease(FrmMain& w, const Release& r, const SourceSequence& q)
{
    ModelStore& s = w.store();
    const int step = s.selection.mouseMode - q.first;  // 0, 1, 2
    auto& dirNodes = q.current ? s.newElement.currentInputNodes : s.newElement.magnetisationInputNodes;
    if (r.button == ui::button::Right) {
        if (step == 1)
            eraseNodeMark(w, dirNodes[0]);
        sourceDialog(w, q, s.newElement.currentInputGroup);
        dropNodeSelection(w);
        endSourceSequence(w, q);
        return;
    }
    if (step < 2) {
        const std::optional<std::int32_t> node = oneNode(w, r.x, r.y, q.firstNoneCode + 2 * step);
        if (!node)
            return;
        if (step == 0) {
            dirNodes[0] = *node;
            s.window.lblGuide = kGuideSecondNode;
            s.selection.mouseMode = static_cast<std::int16_t>(q.first + 1);
        } else {
            dirNodes[1] = *node;
            s.window.lblGuide = kGuideGroup;
            s.selection.mouseMode = static_cast<std::int16_t>(q.first + 2);
            Point3& v = inputVector(s, q);
            const double l = length(v);
            const Point3 d = minus(nodePosition(s, dirNodes[1]), nodePosition(s, dirNodes[0]));
            const double dl = length(d);
            // Two nodes at one position give no direction: the previous one is kept.
            if (dl > 0 && std::isfinite(dl))
                v = {d.x * (l / dl), d.y * (l / dl), d.z * (l / dl)};
            eraseNodeMark(w, dirNodes[0]);
            eraseNodeMark(w, dirNodes[1]);
        }
        dropPicks(s.selection.pickedNodeCount, 1);
        return;
    }
    const std::int32_t n = w.services().pickElements(s, w.surface(), r.x, r.y);
    if (n != 1) {
        const int c = q.firstNoneCode + 4 + (n == 0 ? 0 : 1);
        dropNewElementPicks(w, n);
        show(w, code(c), n == 0 ? kNoElementNear : kSeveralElements, kElementPickCaption);
        return;
    }
    s.window.lblGuide.clear();
    const std::int32_t e = lastPicked(s.selection.pickedElements, s.selection.pickedElementCount);
    eraseElementMark(w, e);
    const auto k = static_cast<std::size_t>(e);
    const std::int32_t group = k < s.elements.group.size() ? s.elements.group[k] : 0;
    (q.current ? s.newElement.currentInputGroup : s.newElement.magnetisationInputGroup) = group;
    sourceDialog(w, q, group);
    dropElementSelection(w);
    endSourceSequence(w, q);
}

// ---- symmetry plane -------------------------------------------------------------------------

void mirrorDialog(FrmMain& w)
{
    ModelStore& s = w.store();
    s.window.lblGuide.clear();
    if (pickTargets().showMirror)
        pickTargets().showMirror(s, mirrorCaption(s.symmetry.nextPlaneSlot));
}

void symmetryRelease(FrmMain& w, const Release& r)
{
    ModelStore& s = w.store();
    auto& sym = s.symmetry;
    const std::int16_t mode = s.selection.mouseMode;
    if (mode == ModeSymmetryThird) {
        eraseNodeMark(w, sym.pickNodes[0]);
        eraseNodeMark(w, sym.pickNodes[1]);
    }
    if (r.button == ui::button::Right) {
        if (mode == ModeSymmetrySecond)
            eraseNodeMark(w, sym.pickNodes[0]);
        mirrorDialog(w);
        dropNodeSelection(w);
        endSequence(w);
        return;
    }
    const std::optional<std::int32_t> node = oneNode(w, r.x, r.y, 139 + 2 * (mode - ModeSymmetryFirst));
    if (!node)
        return;
    if (mode != ModeSymmetryThird) {
        sym.pickNodes[static_cast<std::size_t>(mode - ModeSymmetryFirst)] = *node;
        s.window.lblGuide = mode == ModeSymmetryFirst ? kGuideSecondNode : kGuideThirdNode;
        s.selection.mouseMode = static_cast<std::int16_t>(mode + 1);
        dropPicks(s.selection.pickedNodeCount, 1);
        return;
    }
    s.window.lblGuide.clear();
    sym.pickNodes[2] = *node;
    eraseNodeMark(w, *node);
    if (pickTargets().setSymmetryPlaneFromNodes) {
        const int result = pickTargets().setSymmetryPlaneFromNodes(s, sym.pickNodes[0], sym.pickNodes[1],
                                                                   sym.pickNodes[2], sym.nextPlaneSlot);
        if (result == 0)
            mirrorDialog(w);
        else
            show(w, "UK145", "対称面が定義できません", "対称面の設定");
    }
    endSequence(w);
    dropPicks(s.selection.pickedNodeCount, 1);
    dropElementSelection(w);
}

// ---- graph line -----------------------------------------------------------------------------

void graphLineRelease(FrmMain& w, const Release& r)
{
    ModelStore& s = w.store();
    const std::int16_t mode = s.selection.mouseMode;
    auto& lineNodes = s.graph.lineNodes;
    // The step's earlier node loses its mark on every release of the step.
    if (mode == ModeGraphEnd)
        eraseNodeMark(w, lineNodes[0]);
    else if (mode == ModeDirectionEnd)
        eraseNodeMark(w, lineNodes[2]);

    prepost::GraphPickStep step;
    if (r.button == ui::button::Right) {
        step = prepost::graphLinePickRightClick(s);
    } else {
        const std::int32_t n = w.services().pickNodes(s, w.surface(), r.x, r.y);
        const auto picked = lastEntries(s.selection.pickedNodes, s.selection.pickedNodeCount, n);
        step = prepost::graphLinePickClick(s, picked);
        if (n == 1 && (mode == ModeGraphEnd || mode == ModeDirectionEnd))
            eraseNodeMark(w, lastPicked(s.selection.pickedNodes, s.selection.pickedNodeCount));
        if (n == 1)
            dropPicks(s.selection.pickedNodeCount, 1);  // its mark stays until the step that uses it
        else
            dropNewNodePicks(w, n);
    }
    if (step.message)
        w.messages().show(*step.message);
    if (step.openDialog) {
        s.window.lblGuide.clear();
        if (pickTargets().showGraphConditions)
            pickTargets().showGraphConditions(s, *step.openDialog);
        if (r.button == ui::button::Right)
            dropNodeSelection(w);
        endSequence(w);
    }
}

} // namespace

void handleRelease(FrmMain& w, const Release& r)
{
    const std::int16_t mode = w.store().selection.mouseMode;
    if (mode == ModeSelect)
        selectRelease(w, r);
    else if (mode == ModeElementNodes)
        elementNodesRelease(w, r);
    else if (mode == ModeZoomWindow)
        zoomWindowRelease(w, r);
    else if (mode == ModeZoomCentre)
        zoomCentreRelease(w, r);
    else if (mode >= ModeTranslationFirst && mode <= ModeRotationAngleSecond)
        transformRelease(w, r);
    else if (mode >= ModeCurrentFirst && mode <= ModeCurrentGroup)
        sourceRelease(w, r, kCurrent);
    else if (mode >= ModeMagnetisationFirst && mode <= ModeMagnetisationGroup)
        sourceRelease(w, r, kMagnetisation);
    else if (mode >= ModeSymmetryFirst && mode <= ModeSymmetryThird)
        symmetryRelease(w, r);
    else if (mode >= ModeGraphStart && mode <= ModeDirectionEnd)
        graphLineRelease(w, r);
}

// ---- commands -----------------------------------------------------------------------------

namespace {
void startMode(FrmMain& w, std::int16_t mode, const char* guide)
{
    setMode(w, mode, ui::MousePointer::Cross);
    w.store().window.lblGuide = guide;
}
} // namespace

void startElementCreation(FrmMain& w)
{
    ModelStore& s = w.store();
    s.exchangeFlag = 0;
    if (pickTargets().showElementDialog)
        pickTargets().showElementDialog(s);
    // Nodes picked before the command are the first nodes of the new element.
    startMode(w, ModeElementNodes, kGuideElementNodes);
}

void startZoomWindow(FrmMain& w) { startMode(w, ModeZoomWindow, kGuideZoomWindow); }
void startZoomCentre(FrmMain& w) { startMode(w, ModeZoomCentre, kGuideZoomCentre); }
void startTranslationPick(FrmMain& w) { startMode(w, ModeTranslationFirst, kGuideNodeOrNumeric); }
void startMirrorPick(FrmMain& w) { startMode(w, ModeMirrorFirst, kGuideNodeOrNumeric); }
void startRotationPick(FrmMain& w) { startMode(w, ModeRotationAxisFirst, kGuideNodeOrNumeric); }
void startCurrentInput(FrmMain& w) { startMode(w, ModeCurrentFirst, kGuideCurrent); }
void startMagnetisationInput(FrmMain& w) { startMode(w, ModeMagnetisationFirst, kGuideMagnetisation); }

void startSymmetryPlanePick(FrmMain& w)
{
    auto& sym = w.store().symmetry;
    if (sym.planeSlotCount <= 0) {
        sym.nextPlaneSlot = 1;
    } else {
        sym.nextPlaneSlot = sym.planeSlotCount + 1;
        for (std::int32_t k = 1; k <= sym.planeSlotCount; ++k)
            if (!isLive(sym.planeDefined, k)) {
                sym.nextPlaneSlot = k;
                break;
            }
    }
    startMode(w, ModeSymmetryFirst, kGuideSymmetry);
}

void startGraphLine(FrmMain& w)
{
    prepost::startGraphLinePick(w.store());
    w.mousePointer = ui::MousePointer::Cross;
}

std::string mirrorCaption(std::int32_t slot) { return "対称面 " + std::to_string(slot) + " の設定"; }

} // namespace kv::mainwin
