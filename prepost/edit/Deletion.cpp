#include "prepost/edit/Deletion.h"

#include "prepost/edit/EditDrawing.h"
#include "prepost/edit/EditTables.h"
#include "prepost/edit/ElementShape.h"
#include "prepost/view/SelectiveDisplay.h"

#include <unordered_set>
#include <vector>

namespace kv::prepost {

using namespace editing;

void deleteSelection(ModelStore& store, const EditEnv& env)
{
    auto& sel = store.selection;
    auto& el = store.elements;
    auto& nd = store.nodes;
    Draw d{env, {}};
    if (d.on() && sel.rectanglePick == 1) {
        auto& w = *env.window;
        w.drawMode = draw::DrawMode::XorPen;
        w.box(sel.rubberBand[0], sel.rubberBand[1], sel.rubberBand[2], sel.rubberBand[3], rgb(128, 0, 128));
        w.drawMode = draw::DrawMode::CopyPen;
        sel.rectanglePick = 0;  // erased: nothing may draw it back
    }
    if (sel.pickedElementCount > 0) {
        std::vector<std::int32_t> freed;
        for (std::int32_t i = 1; i <= sel.pickedElementCount && ix(i) < sel.pickedElements.size(); ++i) {
            const std::int32_t e = sel.pickedElements[ix(i)];
            if (!validElement(store, e))
                continue;
            d.elementMark(store, e);
            d.elements(store, e, e, false);
            if (el.live[ix(e)] != 1)
                continue;
            el.live[ix(e)] = 0;
            el.displayed[ix(e)] = 0;
            for (int k = 1; k <= usedSlotCount(el.type[ix(e)]); ++k)
                freed.push_back(el.nodes[ix(e)][ix(k)]);
        }
        // A node stays used while a live element holds it in one of its used slots; one pass
        // over the live elements settles every freed node at once.
        std::unordered_set<std::int32_t> stillUsed;
        if (!freed.empty()) {
            std::unordered_set<std::int32_t> candidates(freed.begin(), freed.end());
            for (std::int32_t e = 1; e <= el.count; ++e) {
                if (el.live[ix(e)] != 1)
                    continue;
                for (int k = 1; k <= usedSlotCount(el.type[ix(e)]); ++k)
                    if (candidates.contains(el.nodes[ix(e)][ix(k)]))
                        stillUsed.insert(el.nodes[ix(e)][ix(k)]);
            }
            for (std::int32_t k : freed)
                if (k >= 1 && k <= nd.count)
                    nd.used[ix(k)] = stillUsed.contains(k) ? 1 : 0;
        }
        clearDrawCaches(store);
        bool anyLive = false;
        for (std::int32_t e = 1; e <= el.count && !anyLive; ++e)
            anyLive = el.live[ix(e)] == 1;
        if (!anyLive) {
            store.window.setEnabled("mnuCurrentedit", false);
            store.window.setEnabled("mnuMagedit", false);
        }
        disableFieldCommands(store);
        clearResultsValid(store);
        updateElementDisplayFlags(store);
        markModelModified(store, env);
    }
    if (sel.pickedNodeCount > 0) {
        if (d.on())
            env.window->drawWidth = 2;
        for (std::int32_t i = 1; i <= sel.pickedNodeCount && ix(i) < sel.pickedNodes.size(); ++i) {
            const std::int32_t k = sel.pickedNodes[ix(i)];
            if (k < 1 || k > nd.count)
                continue;
            const WindowPoint p = d.on() ? nodeToWindow(store, k) : WindowPoint{};
            d.circle(p, kNodeMarkRadius);
            if (nd.used[ix(k)] == 0 && nd.live[ix(k)] == 1) {
                nd.live[ix(k)] = 0;
                markModelModified(store, env);
            }
            if (d.on() && std::isfinite(p.x) && std::isfinite(p.y))
                env.window->pset(p.x, p.y, env.window->backColor);
        }
        if (d.on())
            env.window->drawWidth = 1;
        clearResultsValid(store);
    }
    cancelEditSelection(store, env);
}

} // namespace kv::prepost
