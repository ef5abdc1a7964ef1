#include "prepost/edit/Creation.h"

#include "prepost/edit/EditDrawing.h"
#include "prepost/edit/EditTables.h"
#include "prepost/edit/ElementShape.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/ElementGeometry.h"
#include "prepost/model/NodeMaintenance.h"
#include "prepost/view/SelectiveDisplay.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace kv::prepost {

using namespace editing;

std::int32_t addNode(ModelStore& store, const EditEnv& env, const Point3& p)
{
    if (findNodeAt(store, p.x, p.y, p.z) != 0)
        return 0;
    if (store.nodes.count >= kMaxTableEntries) {
        env.show(editmsg::tooMany("節点座標"));
        return 0;
    }
    const std::int32_t n = appendNode(store, p, 0);
    Draw d{env, {}};
    d.nodes(store, n, n);
    store.window.lblNodenum = std::to_string(store.nodes.count);
    clearResultsValid(store);
    markModelModified(store, env);
    paintStatusNow(store);  // the count follows each node while the node dialog stays open
    return n;
}

std::int32_t createElement(ModelStore& store, const EditEnv& env)
{
    auto& sel = store.selection;
    store.window.lblGuide.clear();
    const int type = store.newElement.type;
    const int n = elementNodeCount(type);
    std::int32_t e = 0;
    const auto finish = [&] {
        store.window.lblElemnum = std::to_string(store.elements.count);
        sel.pickedNodeCount = 0;
        return e;
    };
    // A refused element leaves no trace: the picks go, and so do their marks.
    const auto refuse = [&](const CodedMessage& m) {
        dropNodePicks(store, env);
        env.show(m);
        return finish();
    };
    if (n == 0 || sel.pickedNodeCount < n || sel.pickedNodes.size() < ix(n) + 1)
        return finish();
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (sel.pickedNodes[ix(i)] == sel.pickedNodes[ix(j)])
                return refuse(editmsg::UK160);
    if (!isVolumeType(type)) {
        // The surface types have no geometry in this program; a loaded default cannot make one.
        return refuse(editmsg::badShape("要素の作成", ShapeFault::Flat, type));
    }
    if (store.elements.count >= kMaxTableEntries)
        return refuse(editmsg::tooMany("要素の作成"));
    ElementSlots slots{};
    for (int i = 1; i <= n; ++i)
        slots[ix(i)] = sel.pickedNodes[ix(i)];
    if (const ShapeFault fault = slotsShapeFault(store.nodes, type, slots); fault != ShapeFault::None)
        return refuse(editmsg::badShape("要素の作成", fault, type));

    e = store.elements.count + 1;
    growElements(store, e);
    store.elements.count = e;
    auto& el = store.elements;
    el.group[ix(e)] = store.newElement.group;
    el.type[ix(e)] = static_cast<std::int16_t>(type);
    el.material[ix(e)] = store.newElement.material;
    el.nodes[ix(e)] = slots;
    double sx = 0, sy = 0, sz = 0;
    for (int i = 1; i <= n; ++i) {
        const Point3 p = nodePoint(store, slots[ix(i)]);
        sx += p.x, sy += p.y, sz += p.z;
    }
    el.centre[ix(e)] = {sx / n, sy / n, sz / n};
    el.live[ix(e)] = 1;
    el.displayed[ix(e)] = 1;
    fixElementOrientation(store, e);
    Draw d{env, {}};
    for (int i = 1; i <= n; ++i) {
        const std::int32_t k = sel.pickedNodes[ix(i)];
        store.nodes.used[ix(k)] = 1;
        d.nodeMark(store, k);
    }
    computeElementGeometry(store, e);
    updateElementDisplayFlags(store);
    clearDrawCaches(store);
    store.window.setEnabled("mnuCurrentedit", true);
    store.window.setEnabled("mnuMagedit", true);
    disableFieldCommands(store);
    clearResultsValid(store);
    if (!env.programFolder.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(env.programFolder / kSolverProgram, ec))
            store.window.setEnabled("mnuSolverImmediate", true);
    }
    markModelModified(store, env);
    drawNewElement(store, env, d, e);
    return finish();
}

void changePickedElements(ModelStore& store, const EditEnv& env, ElementChange touched)
{
    auto& el = store.elements;
    const auto& sel = store.selection;
    const int family = typeFamily(store.newElement.type);
    for (std::int32_t i = 1; i <= sel.pickedElementCount && ix(i) < sel.pickedElements.size(); ++i) {
        const std::int32_t e = sel.pickedElements[ix(i)];
        if (!validElement(store, e))
            continue;
        if (touched.group)
            el.group[ix(e)] = store.newElement.group;
        if (touched.material)
            el.material[ix(e)] = store.newElement.material;
        if (touched.type && family != 0 && typeFamily(el.type[ix(e)]) == family)
            el.type[ix(e)] = store.newElement.type;
    }
    cancelEditSelection(store, env);
    if (touched.group || touched.material || touched.type) {
        disableFieldCommands(store);
        clearResultsValid(store);
        clearDrawCaches(store);
        markModelModified(store, env);
    }
    if (touched.group || touched.material)
        updateElementDisplayFlags(store);
}


} // namespace kv::prepost
