#pragma once
// A spatial hash of nodes for the coincidence search of the editing commands. It answers
// what findNodeAt answers (the lowest-numbered indexed node within the node tolerance) by
// looking only at the cells the tolerance ball around the point reaches (cells eight times
// as wide as the tolerance distance, so mostly one), so a copy or a subdivision of many
// elements stays linear in their number.
//
// The cells live in one flat open-addressing table (power-of-two capacity, linear probing)
// of 8-byte slots: a 32-bit fingerprint of the cell's hash and the last node added to the
// cell. The cell itself is not stored: a fingerprint match is confirmed by recomputing the
// cell of that node, whose coordinates the search reads next anyway. Keeping the slots this
// small matters more than it seems: fresh memory is costly to touch, and the table is
// touched all over.
#include "prepost/model/ModelStore.h"

#include <cstdint>
#include <vector>

namespace kv::prepost {

class NodeIndex {
public:
    /// Indexes every live node of the table with the tolerance (a squared distance, m²). The
    /// table must outlive the index, and indexed nodes must keep their coordinates while it
    /// lives; nodes are read from it by number. `expectedNodes` is the highest node number
    /// the index is expected to hold (the nodes an edit may add included): room for it (up to
    /// about two million nodes) is made once; beyond it the index still grows.
    NodeIndex(const NodeTable& nodes, double tolerance, std::int64_t expectedNodes = 0);
    /// Adds node n (already stored in the table) to the index.
    void add(std::int32_t n);
    /// The lowest-numbered indexed node whose squared distance from p is not above the
    /// tolerance; 0 when there is none (always for a point with a NaN coordinate).
    std::int32_t find(double x, double y, double z) const;
    /// Whether node n lies within the tolerance of p (never for a NaN coordinate).
    bool covers(std::int32_t n, double x, double y, double z) const { return within(n, x, y, z); }
    /// The indexed nodes within the tolerance of p, in no particular order.
    template <class F>
    void forEachNear(double x, double y, double z, F&& f) const;

    /// Occupied cells and the slots of the table (for tests: the table grows and rehashes).
    std::size_t cellCount() const { return used_; }
    std::size_t slotCount() const { return slots_.size(); }

private:
    struct Cell {
        std::int64_t i, j, k;
        bool operator==(const Cell&) const = default;
    };
    struct Slot {
        std::uint32_t tag;  ///< high half of the cell's hash
        std::int32_t head;  ///< last node added to the cell; 0 = empty slot
    };
    static std::uint64_t hash(const Cell& c) noexcept;
    std::int64_t cell(double v) const;
    Cell cellOf(std::int32_t n) const;
    /// The cells along one axis that points within the tolerance distance of v can lie in.
    void range(double v, std::int64_t& lo, std::int64_t& hi) const;
    bool within(std::int32_t n, double x, double y, double z) const;
    /// The slot of cell c: its own, or the empty one where it would go.
    std::size_t probe(const Cell& c, std::uint64_t h) const;
    /// The last node added to cell c; 0 when the cell is empty.
    std::int32_t head(const Cell& c) const;
    void rehash(std::size_t slots);

    const NodeTable& nodes_;
    double tolerance_;
    double width_;
    double reach_;                 ///< the tolerance distance in cell widths
    std::vector<Slot> slots_;      ///< power-of-two size, at most half full
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
    std::vector<std::int32_t> next_; ///< per node: the cell's node added before it, 0 at the end
};

template <class F>
void NodeIndex::forEachNear(double x, double y, double z, F&& f) const
{
    if (x != x || y != y || z != z)
        return;
    // Only the cells the tolerance ball reaches: one per axis unless the point lies near a
    // cell's border.
    std::int64_t lo[3], hi[3];
    const double q[3] = {x, y, z};
    for (int a = 0; a < 3; ++a)
        range(q[a], lo[a], hi[a]);
    for (std::int64_t a = lo[0]; a <= hi[0]; ++a)
        for (std::int64_t b = lo[1]; b <= hi[1]; ++b)
            for (std::int64_t c = lo[2]; c <= hi[2]; ++c)
                for (std::int32_t n = head(Cell{a, b, c}); n != 0; n = next_[static_cast<std::size_t>(n)])
                    if (within(n, x, y, z))
                        f(n);
}

} // namespace kv::prepost
