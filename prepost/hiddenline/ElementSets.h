#pragma once
// The two element sets the pictures draw: the model's own elements and the mirrored elements
// of the SymmetryImage. Copies of edges and faces are looked for within one set only.
#include "prepost/model/ModelStore.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kv::prepost {

struct ElementSet {
    const ElementTable* elements = nullptr;
    const NodeTable* nodes = nullptr;
    std::int32_t count = 0; ///< highest element number of the set
    bool image = false;     ///< image elements have no live flag; owners are stored negative

    /// Whether element e takes part: live (own set) and displayed.
    bool shown(std::int32_t e) const
    {
        const auto k = static_cast<std::size_t>(e);
        if (k >= elements->displayed.size() || elements->displayed[k] != 1)
            return false;
        return image || (k < elements->live.size() && elements->live[k] == 1);
    }
    int type(std::int32_t e) const
    {
        const auto k = static_cast<std::size_t>(e);
        return k < elements->type.size() ? elements->type[k] : 0;
    }
    std::int32_t owner(std::int32_t e) const { return image ? -e : e; }
    /// Node number in `slot` of element e, checked against the node table.
    std::int32_t node(std::int32_t e, int slot) const
    {
        const std::int32_t n = elements->nodes[static_cast<std::size_t>(e)][static_cast<std::size_t>(slot)];
        if (n < 1 || static_cast<std::size_t>(n) >= nodes->x.size())
            throw std::out_of_range("element " + std::to_string(e) + " names node " + std::to_string(n) +
                                    " outside the node table");
        return n;
    }
};

inline ElementSet ownElements(const ModelStore& s)
{
    const auto n = static_cast<std::int32_t>(s.elements.nodes.size());
    return {&s.elements, &s.nodes, std::min(s.elements.count, n > 0 ? n - 1 : 0), false};
}

inline ElementSet imageElements(const ModelStore& s)
{
    const auto n = static_cast<std::int32_t>(s.image.elements.nodes.size());
    return {&s.image.elements, &s.image.nodes, std::min(s.image.elementCount, n > 0 ? n - 1 : 0), true};
}

/// Whether the image set takes part: shown whole and holding at least one element.
inline bool imageShown(const ModelStore& s) { return s.draw.wholeSymmetricModel == 1 && s.image.elementCount > 0; }

/// Progress of a long build: ShowProgress every tenth item, and the guide text.
void reportProgress(ModelStore& store, double fraction);

} // namespace kv::prepost
