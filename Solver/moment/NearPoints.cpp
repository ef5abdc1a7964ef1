#include "Solver/moment/NearPoints.h"

#include <cmath>

namespace kv::solver {

std::size_t NearPoints::CellHash::operator()(const Cell& c) const
{
    std::size_t h = static_cast<std::size_t>(c[0]) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::size_t>(c[1]) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::size_t>(c[2]) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return h;
}

NearPoints::Cell NearPoints::cellOf(const Vec3& p, std::array<int, 3>* near) const
{
    const double c[3] = {p.x, p.y, p.z};
    Cell key{};
    for (int a = 0; a < 3; ++a) {
        // Borders shifted by an irrational fraction of a cell, so that round coordinates do
        // not sit on them.
        const double t = cell_ > 0.0 ? c[a] / cell_ + 0.3183098861837907 : 0.0;
        const double f = std::floor(t);
        key[a] = static_cast<long long>(f);
        if (near) {
            const double rel = (t - f) * cell_;
            (*near)[a] = cell_ > 0.0 && rel <= tol_ ? -1 : (cell_ > 0.0 && cell_ - rel <= tol_ ? 1 : 0);
        }
    }
    return key;
}

int NearPoints::find(const Vec3& p) const
{
    std::array<int, 3> near{};
    const Cell key = cellOf(p, &near);
    for (int dx = 0; dx <= (near[0] != 0); ++dx)
        for (int dy = 0; dy <= (near[1] != 0); ++dy)
            for (int dz = 0; dz <= (near[2] != 0); ++dz) {
                const auto it = cells_.find({key[0] + dx * near[0], key[1] + dy * near[1], key[2] + dz * near[2]});
                if (it == cells_.end())
                    continue;
                for (const Entry& e : it->second)
                    if (norm(e.at - p) <= tol_)
                        return e.id;
            }
    return -1;
}

void NearPoints::add(const Vec3& p, int id)
{
    cells_[cellOf(p, nullptr)].push_back({p, id});
}

} // namespace kv::solver
