#include "prepost/view/SelectiveDisplay.h"

#include <algorithm>

namespace kv::prepost {

namespace {

template <class NumberOf>
PresentNumbers presentBy(const ModelStore& store, NumberOf numberOf)
{
    const ElementTable& t = store.elements;
    std::int32_t bound = 0;
    for (std::int32_t e = 1; e <= t.count; ++e)
        if (t.live[static_cast<std::size_t>(e)] == 1)
            bound = std::max(bound, numberOf(t, static_cast<std::size_t>(e)));
    PresentNumbers p;
    p.bound = std::max(bound, 1);
    p.present.assign(static_cast<std::size_t>(p.bound) + 1, 0);
    for (std::int32_t e = 1; e <= t.count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        const std::int32_t n = numberOf(t, k);
        if (t.live[k] == 1 && n >= 1)
            p.present[static_cast<std::size_t>(n)] = 1;
    }
    return p;
}

std::int32_t groupOf(const ElementTable& t, std::size_t e) { return t.group[e]; }
std::int32_t materialOf(const ElementTable& t, std::size_t e) { return t.material[e]; }

bool flagSet(const std::vector<std::int16_t>& flags, std::int32_t n)
{
    return n >= 1 && static_cast<std::size_t>(n) < flags.size() && flags[static_cast<std::size_t>(n)] == 1;
}

/// Step 3 (and 4) of the update: the list follows the highest number while something is
/// chosen; numbers that appeared since the last choice are shown.
void followHighest(std::vector<std::int16_t>& flags, std::int32_t& selected, std::int32_t highest)
{
    if (selected <= 0)
        return;
    // Live elements with no valid number leave nothing to resize to: keep the list.
    if (highest < 1)
        return;
    resizeFlags(flags, highest, 1);
    selected = static_cast<std::int32_t>(std::count(flags.begin() + 1, flags.end(), std::int16_t{1}));
}

} // namespace

PresentNumbers presentGroups(const ModelStore& store) { return presentBy(store, groupOf); }
PresentNumbers presentMaterials(const ModelStore& store) { return presentBy(store, materialOf); }

void resizeFlags(std::vector<std::int16_t>& flags, std::int32_t bound, std::int16_t fill)
{
    if (flags.empty())
        flags.push_back(0);
    flags.resize(static_cast<std::size_t>(std::max(bound, 0)) + 1, fill);
}

void invalidateForSelectiveDisplay(ModelStore& store)
{
    store.caches = DrawCacheFlags{};
    store.image.valid = 0;
}

void applyDisplayedFlags(ModelStore& store)
{
    ElementTable& t = store.elements;
    const SelectiveDisplay& sel = store.selective;
    for (std::int32_t e = 1; e <= t.count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        if (sel.mode == 0) {
            t.displayed[k] = 1;
            continue;
        }
        const bool shown = sel.mode == 1 ? flagSet(sel.groupFlags, t.group[k]) : flagSet(sel.materialFlags, t.material[k]);
        t.displayed[k] = (t.live[k] == 1 && shown) ? 1 : 0;
    }
}

void updateElementDisplayFlags(ModelStore& store)
{
    SelectiveDisplay& sel = store.selective;
    ElementTable& t = store.elements;
    if (t.count <= 0) {
        sel.groupFlags.assign(2, 0);
        sel.materialFlags.assign(2, 0);
        sel.groupFlagCount = 0;
        sel.materialFlagCount = 0;
        return;
    }
    std::int32_t highestGroup = 0, highestMaterial = 0;
    for (std::int32_t e = 1; e <= t.count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        if (t.live[k] != 1)
            continue;
        highestGroup = std::max(highestGroup, t.group[k]);
        highestMaterial = std::max(highestMaterial, t.material[k]);
    }
    followHighest(sel.groupFlags, sel.groupFlagCount, highestGroup);
    followHighest(sel.materialFlags, sel.materialFlagCount, highestMaterial);

    switch (sel.mode) {
    case 0:
        for (std::int32_t e = 1; e <= t.count; ++e)
            if (t.live[static_cast<std::size_t>(e)] == 1)
                t.displayed[static_cast<std::size_t>(e)] = 1;
        break;
    case 1:
    case 2: applyDisplayedFlags(store); break;
    default: break;
    }
}

} // namespace kv::prepost
