#include "prepost/model/ResultsOwnership.h"

#include <algorithm>

namespace kv::prepost {
namespace {

bool isLive(const ElementTable& el, std::int32_t k)
{
    return k >= 1 && k <= el.count && static_cast<std::size_t>(k) < el.live.size() &&
           el.live[static_cast<std::size_t>(k)] == 1;
}

bool isPresent(const std::vector<std::int16_t>& present, std::int32_t k)
{
    return static_cast<std::size_t>(k) < present.size() && present[static_cast<std::size_t>(k)] == 1;
}

/// No entry of a per-element set names an element that is not live (a deleted one, or one
/// beyond the table: the numbers of another mesh).
bool namesOnlyLiveElements(const ElementTable& el, std::int32_t count, const std::vector<std::int16_t>& present)
{
    for (std::int32_t k = 1; k <= count; ++k)
        if (isPresent(present, k) && !isLive(el, k))
            return false;
    return true;
}

/// Every live element has an entry (the moments of a solve cover the whole mesh; an element
/// made after it has none).
bool coversEveryLiveElement(const ElementTable& el, std::int32_t count, const std::vector<std::int16_t>& present)
{
    for (std::int32_t k = 1; k <= el.count; ++k)
        if (isLive(el, k) && (k > count || !isPresent(present, k)))
            return false;
    return true;
}

} // namespace

bool resultsBelongToModel(const ModelStore& s)
{
    if (s.resultsValid != 1)
        return false;
    const ElementTable& el = s.elements;
    const ResultSets& r = s.results;
    for (const VectorSet* v : {&r.moment, &r.flux, &r.totalForce, &r.emForce, &r.mmForce})
        if (!namesOnlyLiveElements(el, v->count, v->present))
            return false;
    if (!namesOnlyLiveElements(el, r.permeability.count, r.permeability.present) ||
        !namesOnlyLiveElements(el, r.faceCharge.count, r.faceCharge.present))
        return false;
    return r.moment.count == 0 || coversEveryLiveElement(el, r.moment.count, r.moment.present);
}

bool isResultDisplayMenu(std::string_view item)
{
    return std::ranges::any_of(kResultDisplayMenus, [item](const char* m) { return item == m; });
}

bool withdrawResultDisplays(ModelStore& s)
{
    MainWindowModel& w = s.window;
    bool wasShown = false;
    for (const char* item : kResultDisplayMenus) {
        wasShown = wasShown || w.checked(item);
        w.setEnabled(item, false);
        w.setChecked(item, false);
    }
    w.setEnabled("mnuForceInfo", false);
    return wasShown;
}

bool hasMagnetisedElements(const ModelStore& s)
{
    const ElementTable& el = s.elements;
    for (std::int32_t k = 1; k <= el.count; ++k) {
        if (!isLive(el, k) || static_cast<std::size_t>(k) >= el.material.size())
            continue;
        const std::int32_t m = el.material[static_cast<std::size_t>(k)];
        if (m < 1 || m > s.materials.count || static_cast<std::size_t>(m) >= s.materials.kind.size())
            continue;
        const int kind = s.materials.kind[static_cast<std::size_t>(m)];
        if (kind >= 3 && kind <= 10)
            return true;
    }
    return false;
}

} // namespace kv::prepost
