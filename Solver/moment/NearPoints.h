#pragma once
// Points found again within a distance, through a hash of cells.
#include "Solver/core/Vec3.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace kv::solver {

/// Points found again within a distance: each added point carries the caller's id, and a
/// point within `tolerance` of one added before finds its id. For corners and field points
/// that two elements compute apart by rounding.
class NearPoints {
public:
    /// `cell` (much larger than `tolerance`) sizes the hash cells; 0 puts every point in one.
    NearPoints(double tolerance, double cell) : tol_(tolerance), cell_(cell) {}
    /// The id of a point added within the tolerance of p, or −1.
    int find(const Vec3& p) const;
    void add(const Vec3& p, int id);
    void clear() { cells_.clear(); }

private:
    using Cell = std::array<long long, 3>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };
    struct Entry {
        Vec3 at;
        int id;
    };
    Cell cellOf(const Vec3& p, std::array<int, 3>* near) const;

    double tol_, cell_;
    std::unordered_map<Cell, std::vector<Entry>, CellHash> cells_;
};

} // namespace kv::solver
