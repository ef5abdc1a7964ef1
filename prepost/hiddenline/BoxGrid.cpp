#include "prepost/hiddenline/BoxGrid.h"

#include <algorithm>
#include <cmath>

namespace kv::prepost {

BoxGrid::BoxGrid(const std::vector<Box2>& boxes, const std::vector<char>& use)
    : stamp_(boxes.size(), 0)
{
    const auto used = [&](std::size_t i) { return use.empty() || use[i]; };
    double u1 = 0, v1 = 0, sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!used(i))
            continue;
        const Box2& b = boxes[i];
        if (n == 0) {
            u0_ = b.uMin, v0_ = b.vMin, u1 = b.uMax, v1 = b.vMax;
        } else {
            u0_ = std::min(u0_, b.uMin), v0_ = std::min(v0_, b.vMin);
            u1 = std::max(u1, b.uMax), v1 = std::max(v1, b.vMax);
        }
        sum += std::max(b.uMax - b.uMin, b.vMax - b.vMin);
        ++n;
    }
    const double width = std::max(u1 - u0_, v1 - v0_);
    // Cells about as large as a typical box, but never more than a few per box.
    cell_ = n > 0 ? sum / double(n) : 1.0;
    if (!(cell_ > 0) || !std::isfinite(cell_))
        cell_ = width > 0 ? width : 1.0;
    const double maxCells = 4.0 * double(n) + 16.0;
    while (std::ceil((u1 - u0_) / cell_ + 1) * std::ceil((v1 - v0_) / cell_ + 1) > maxCells)
        cell_ *= 1.5;
    nu_ = std::max(1, int(std::ceil((u1 - u0_) / cell_)) + 1);
    nv_ = std::max(1, int(std::ceil((v1 - v0_) / cell_)) + 1);

    std::vector<std::int32_t> counts(std::size_t(nu_) * nv_ + 1, 0);
    const auto forCells = [&](const Box2& b, auto&& f) {
        const int a0 = cellU(b.uMin), a1 = cellU(b.uMax), c0 = cellV(b.vMin), c1 = cellV(b.vMax);
        for (int j = c0; j <= c1; ++j)
            for (int i = a0; i <= a1; ++i)
                f(std::size_t(j) * nu_ + i);
    };
    for (std::size_t k = 0; k < boxes.size(); ++k)
        if (used(k))
            forCells(boxes[k], [&](std::size_t c) { ++counts[c + 1]; });
    for (std::size_t c = 1; c < counts.size(); ++c)
        counts[c] += counts[c - 1];
    start_ = counts;
    items_.resize(std::size_t(counts.back()));
    for (std::size_t k = 0; k < boxes.size(); ++k)
        if (used(k))
            forCells(boxes[k], [&](std::size_t c) { items_[std::size_t(counts[c]++)] = std::int32_t(k); });
}

int BoxGrid::cellU(double u) const
{
    const double c = std::floor((u - u0_) / cell_);
    return !(c > 0) ? 0 : c >= nu_ ? nu_ - 1 : int(c);
}

int BoxGrid::cellV(double v) const
{
    const double c = std::floor((v - v0_) / cell_);
    return !(c > 0) ? 0 : c >= nv_ ? nv_ - 1 : int(c);
}

void BoxGrid::query(const Box2& q, std::vector<std::int32_t>& out)
{
    out.clear();
    if (items_.empty())
        return;
    if (++round_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        round_ = 1;
    }
    const int a0 = cellU(q.uMin), a1 = cellU(q.uMax), c0 = cellV(q.vMin), c1 = cellV(q.vMax);
    for (int j = c0; j <= c1; ++j)
        for (int i = a0; i <= a1; ++i) {
            const std::size_t c = std::size_t(j) * nu_ + i;
            for (std::int32_t k = start_[c]; k < start_[c + 1]; ++k) {
                const std::int32_t id = items_[std::size_t(k)];
                if (stamp_[std::size_t(id)] != round_) {
                    stamp_[std::size_t(id)] = round_;
                    out.push_back(id);
                }
            }
        }
    std::sort(out.begin(), out.end());
}

} // namespace kv::prepost
