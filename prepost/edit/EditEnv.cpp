#include "prepost/edit/EditEnv.h"

#include "prepost/edit/EditDrawing.h"
#include "prepost/edit/EditTables.h"
#include "prepost/model/ResultsOwnership.h"
#include "prepost/view/Picking.h"

#include <cmath>
#include <limits>

namespace kv::prepost {

using namespace editing;

namespace {
constexpr const char* kFieldCommands[] = {"mnuBCal", "mnuBgraph", "mnuGraph", "mnuGraphCond", "mnuCrossFlux"};
} // namespace

void EditEnv::show(const CodedMessage& m) const
{
    if (messages)
        messages->show(m);
}

void EditEnv::ring() const
{
    if (beep)
        beep();
}

void clearDrawCaches(ModelStore& store)
{
    store.caches = DrawCacheFlags{};
    store.image.valid = 0;
}

void disableFieldCommands(ModelStore& store)
{
    for (const char* m : kFieldCommands)
        store.window.setEnabled(m, false);
}

void clearResultsValid(ModelStore& store)
{
    store.resultsValid = 0;
    if (withdrawResultDisplays(store))
        store.window.redrawAfterCommand = true;
}

void markModelModified(ModelStore& store, const EditEnv& env)
{
    if (env.markModified)
        env.markModified();
    else
        store.file.modelModified = 1;
}

void afterGeometryEdit(ModelStore& store, const EditEnv& env)
{
    clearDrawCaches(store);
    disableFieldCommands(store);
    clearResultsValid(store);
    markModelModified(store, env);
}

void cancelEditSelection(ModelStore& store, const EditEnv& env)
{
    if (env.window) {
        cancelSelection(store, *env.window);
        return;
    }
    store.selection.pickedNodeCount = 0;
    store.selection.pickedElementCount = 0;
    for (const char* menu : kSelectionMenus)
        store.window.setEnabled(menu, false);
}

void dropNodePicks(ModelStore& store, const EditEnv& env)
{
    auto& sel = store.selection;
    Draw d{env, {}};
    for (std::int32_t i = 1; i <= sel.pickedNodeCount && ix(i) < sel.pickedNodes.size(); ++i)
        d.nodeMark(store, sel.pickedNodes[ix(i)]);
    sel.pickedNodeCount = 0;
}

std::optional<std::int32_t> roundedInt32(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = std::nearbyint(v); // the default rounding mode: halves to even
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::optional<std::int16_t> roundedInt16(double v)
{
    const auto r = roundedInt32(v);
    if (!r || *r < std::numeric_limits<std::int16_t>::min() || *r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(*r);
}

} // namespace kv::prepost
