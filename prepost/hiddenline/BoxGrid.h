#pragma once
// A uniform grid over projected boxes, so that the boxes that may overlap a query box are
// found without looking at every box. Queries return box numbers in increasing order, which
// keeps the results of the callers the same as a scan over all boxes in order.
#include <cstdint>
#include <vector>

namespace kv::prepost {

struct Box2 {
    double uMin = 0, vMin = 0, uMax = 0, vMax = 0;
};

class BoxGrid {
public:
    /// Indexes boxes[i] for every i with use[i] true (use empty: all of them).
    BoxGrid(const std::vector<Box2>& boxes, const std::vector<char>& use);
    /// Indices i of indexed boxes whose cells meet the query box (a superset of the boxes
    /// that touch or overlap it), ascending and without repeats.
    void query(const Box2& q, std::vector<std::int32_t>& out);

private:
    int cellU(double u) const;
    int cellV(double v) const;
    double u0_ = 0, v0_ = 0, cell_ = 1;
    int nu_ = 1, nv_ = 1;
    std::vector<std::int32_t> start_; ///< CSR: cell c holds items_[start_[c] .. start_[c + 1])
    std::vector<std::int32_t> items_;
    std::vector<std::uint32_t> stamp_;
    std::uint32_t round_ = 0;
};

} // namespace kv::prepost
