#include "Solver/moment/CornerField.h"

#include "Solver/core/FaceKernels.h"
#include "Solver/core/Geometry.h"
#include "Solver/core/MaterialLookup.h"
#include "Solver/core/Orientation.h"
#include "Solver/core/PreparedSource.h"
#include "Solver/core/Symmetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>

namespace kv::solver {

namespace {

/// Relative size of the defect still taken as rounding: a corner off its rectangle, an axis
/// off the frame's.
constexpr double kTolerance = 1e-12;
/// Half width of the band around the in-plane limit where the corner sums and the element
/// rule could decide differently (metres).
constexpr double kInPlaneBand = 1e-14;
constexpr double kHalfPi = 1.5707963267948966;

/// One face of a candidate element: its corner nodes, unit normal, one edge direction and
/// its weight c·σ (c the rectangle kernel's constant times the rule's factor).
struct Face {
    std::array<Vec3, 4> at{};
    std::array<int, 4> node{}; ///< corner ids (CornerIndex)
    Vec3 normal, edge;
    double weight = 0.0;
    double edgeLength = 0.0; ///< the longer side
};

bool onRectangle(const CornerPoints& p, const std::array<int, 4>& slot, const Vec3& centre, const Vec3& u,
                 const Vec3& v, const Vec3& n, double a, double b)
{
    const double tol = kTolerance * (a + b);
    for (int s : slot) {
        const Vec3 d = p[s] - centre;
        if (std::fabs(dot(d, n)) > tol || std::fabs(std::fabs(dot(d, u)) - a) > tol ||
            std::fabs(std::fabs(dot(d, v)) - b) > tol)
            return false;
    }
    return true;
}

/// The six faces of a box as its rule takes them, or none when the box is not rectangular
/// to rounding (the rule's mean parallelepiped would then not lie on its nodes).
bool boxFaces(const PreparedSource& s, const CornerPoints& p, const Vec3& m, std::vector<Face>& out)
{
    const auto& e = s.axis;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (std::fabs(dot(e[i], e[j])) > kTolerance)
                return false;
    static constexpr int kSlots[3][2][4] = {{{1, 3, 5, 7}, {2, 4, 6, 8}},
                                            {{1, 2, 5, 6}, {3, 4, 7, 8}},
                                            {{1, 2, 3, 4}, {5, 6, 7, 8}}};
    for (int k = 0; k < 3; ++k) {
        const int u = (k + 1) % 3, v = (k + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            const std::array<int, 4> slot{kSlots[k][side][0], kSlots[k][side][1], kSlots[k][side][2],
                                          kSlots[k][side][3]};
            if (!onRectangle(p, slot, s.boxCentre[2 * k + side], e[u], e[v], e[k], s.half[u], s.half[v]))
                return false;
            const double sign = side == 0 ? -1.0 : 1.0;
            Face f;
            for (int c = 0; c < 4; ++c)
                f.at[c] = p[slot[c]];
            f.normal = e[k] * sign;
            f.edge = e[u];
            f.weight = sign * kInvFourPiSingle * dot(e[k], m);
            f.edgeLength = 2.0 * std::max(s.half[u], s.half[v]);
            out.push_back(f);
        }
    }
    return true;
}

/// The faces of an eight-corner element whose faces are all rectangles.
bool hexaFaces(const PreparedSource& s, const CornerPoints& p, const Vec3& m, std::vector<Face>& out)
{
    // The rectangle kernel stands in for two triangles at the triangles' constant.
    const double c = kInvFourPi / kInvFourPiSingle * kInvFourPiSingle;
    for (int face = 1; face <= 6; ++face) {
        const PreparedFace& pf = s.face[face];
        if (!pf.rectangle)
            return false;
        const FaceCorners& fc = ElementFaceTable(s.type, face);
        const std::array<int, 4> slot{fc.corner[0], fc.corner[1], fc.corner[2], fc.corner[3]};
        if (!onRectangle(p, slot, pf.centre, pf.u, pf.v, pf.normal, pf.a, pf.b))
            return false;
        Face f;
        for (int k = 0; k < 4; ++k)
            f.at[k] = p[slot[k]];
        f.normal = pf.normal;
        f.edge = pf.u;
        f.weight = c * dot(pf.normal, m);
        f.edgeLength = 2.0 * std::max(pf.a, pf.b);
        out.push_back(f);
    }
    return true;
}

bool aligned(const Vec3& a, const Vec3& b)
{
    return std::fabs(dot(a, b)) >= 1.0 - kTolerance;
}

} // namespace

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

CornerField::CornerField(const ComModul& model) : model_(model)
{
    const int count = model.elements.elementCount;
    const auto& mask = model.sourceMask;
    rest_.assign(static_cast<std::size_t>(count) + 1, 0);
    std::vector<std::vector<Face>> faces(static_cast<std::size_t>(count) + 1);
    std::map<std::array<int, 4>, int> shared; // sorted corner ids -> faces
    Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (int k = 1; k <= model.nodes.nodeCount && k < static_cast<int>(model.nodes.nodeXyz.size()); ++k) {
        const Vec3& x = model.nodes.nodeXyz[k];
        lo = {std::min(lo.x, x.x), std::min(lo.y, x.y), std::min(lo.z, x.z)};
        hi = {std::max(hi.x, x.x), std::max(hi.y, x.y), std::max(hi.z, x.z)};
    }
    // Corner positions numbered once: nodes of two elements that coincide without being one
    // node take one number.
    extent_ = lo.x <= hi.x ? norm(hi - lo) : 0.0;
    NearPoints corners(kTolerance * extent_, 1e-7 * extent_);
    int cornerCount = 0;
    auto cornerId = [&](const Vec3& x) {
        const int id = corners.find(x);
        if (id >= 0)
            return id;
        corners.add(x, cornerCount);
        return cornerCount++;
    };
    for (int i = 1; i <= count; ++i) {
        if (i >= static_cast<int>(mask.size()) || mask[i] == 0)
            continue;
        rest_[i] = 1;
        const Element& el = model.elements.element[i];
        if (!isVolumeType(el.type) || isCompoundType(el.type))
            continue;
        const int kind = MaterialKindOf(model.materials, el.material);
        const auto& j = model.sources.current;
        const bool current = kind >= 1 && el.group >= 1 && el.group < static_cast<int>(j.size()) &&
                             !isZero(j[el.group]);
        const int shape = shapeOf(el.type);
        if (kind < 3 || current || (shape != 1 && shape != 4))
            continue;
        const auto& r = model.results;
        const Vec3 m = i <= r.momentCount && i < static_cast<int>(r.moment.size()) ? r.moment[i] : Vec3{};
        const PreparedSource s = PrepareSource(model, i);
        const CornerPoints p = ElementCorners(model, i);
        std::vector<Face> own;
        if (!(shape == 4 ? boxFaces(s, p, m, own) : hexaFaces(s, p, m, own)))
            continue;
        for (Face& f : own) {
            for (int c = 0; c < 4; ++c)
                f.node[c] = cornerId(f.at[c]);
            std::array<int, 4> key = f.node;
            std::sort(key.begin(), key.end());
            ++shared[key];
        }
        faces[i] = std::move(own);
    }

    // An element alone gains nothing from shared corners: it keeps the element rule.
    double longestEdge = 0.0;
    std::vector<std::vector<int>> slotOf; // per frame: corner id -> entry + 1
    for (int i = 1; i <= count; ++i) {
        if (faces[i].empty())
            continue;
        const bool sharesFace = std::any_of(faces[i].begin(), faces[i].end(), [&](const Face& f) {
            std::array<int, 4> key = f.node;
            std::sort(key.begin(), key.end());
            return shared[key] > 1;
        });
        if (!sharesFace)
            continue;
        rest_[i] = 0;
        ++elements_;
        for (const Face& f : faces[i]) {
            longestEdge = std::max(longestEdge, f.edgeLength);
            // The frame whose axes hold the face's normal and edge.
            int fi = -1, k = -1;
            for (std::size_t q = 0; q < frame_.size() && fi < 0; ++q)
                for (int a = 0; a < 3; ++a) {
                    const Vec3* g = frame_[q].axis;
                    if (aligned(f.normal, g[a]) &&
                        (aligned(f.edge, g[(a + 1) % 3]) || aligned(f.edge, g[(a + 2) % 3]))) {
                        fi = static_cast<int>(q);
                        k = a;
                        break;
                    }
                }
            if (fi < 0) {
                Frame nf;
                nf.axis[0] = f.edge;
                nf.axis[1] = cross(f.normal, f.edge);
                nf.axis[2] = f.normal;
                frame_.push_back(std::move(nf));
                slotOf.emplace_back(static_cast<std::size_t>(cornerCount), 0);
                fi = static_cast<int>(frame_.size()) - 1;
                k = 2;
            }
            Frame& fr = frame_[fi];
            const int u = (k + 1) % 3, v = (k + 2) % 3;
            double cu = 0.0, cv = 0.0;
            for (int c = 0; c < 4; ++c) {
                int& slot = slotOf[fi][f.node[c]];
                if (slot == 0) {
                    const Vec3& x = f.at[c];
                    Node n{};
                    for (int a = 0; a < 3; ++a)
                        n.x[a] = dot(x, fr.axis[a]);
                    fr.node.push_back(n);
                    slot = static_cast<int>(fr.node.size());
                }
                cu += fr.node[slot - 1].x[u];
                cv += fr.node[slot - 1].x[v];
            }
            cu *= 0.25;
            cv *= 0.25;
            for (int c = 0; c < 4; ++c) {
                Node& n = fr.node[slotOf[fi][f.node[c]] - 1];
                const double sx = n.x[u] > cu ? 1.0 : -1.0, sy = n.x[v] > cv ? 1.0 : -1.0;
                n.beta[k] += f.weight * sx * sy;
            }
        }
    }
    for (int i = 1; i <= count; ++i)
        hasRest_ = hasRest_ || rest_[i] != 0;
    // Nodes where every face's charges cancel add nothing.
    for (Frame& fr : frame_)
        std::erase_if(fr.node, [](const Node& n) { return n.beta[0] == 0.0 && n.beta[1] == 0.0 && n.beta[2] == 0.0; });
    // Beyond twice the rule's floor from every edge line the floor plays no part.
    const double floor = 2.0 * kEdgeLineFloor * longestEdge;
    lineFloor2_ = floor * floor;
}

bool CornerField::direct(const Vec3& p, Vec3& h) const
{
    for (const Frame& fr : frame_) {
        const double pg[3] = {dot(p, fr.axis[0]), dot(p, fr.axis[1]), dot(p, fr.axis[2])};
        double H[3] = {0.0, 0.0, 0.0};
        for (const Node& n : fr.node) {
            const double d[3] = {pg[0] - n.x[0], pg[1] - n.x[1], pg[2] - n.x[2]};
            const double sq[3] = {d[0] * d[0], d[1] * d[1], d[2] * d[2]};
            const double r = std::sqrt(sq[0] + sq[1] + sq[2]);
            // ℓ_j: the logarithm along the edge line through the node parallel to axis j, in
            // the rectangle kernel's cancellation-free form.
            double ell[3] = {0.0, 0.0, 0.0};
            for (int j = 0; j < 3; ++j) {
                const int a = (j + 1) % 3, b = (j + 2) % 3;
                if (n.beta[a] == 0.0 && n.beta[b] == 0.0)
                    continue;
                const double line = sq[a] + sq[b];
                if (line <= lineFloor2_)
                    return false;
                ell[j] = std::log(d[j] >= -0.5 * r ? d[j] + r : line / (r - d[j]));
            }
            // The angle terms of the three planes through the node add up to ±π/2 (the solid
            // angle of an octant): with all three wanted and none in its plane, the largest
            // one (nearest its plane) is taken from the other two, at no loss of accuracy.
            double z[3];
            for (int k = 0; k < 3; ++k) {
                z[k] = std::fabs(d[k]);
                if (n.beta[k] != 0.0 && std::fabs(z[k] - kRectangleInPlane) <= kInPlaneBand)
                    return false;
            }
            double angle[3] = {0.0, 0.0, 0.0};
            if (n.beta[0] != 0.0 && n.beta[1] != 0.0 && n.beta[2] != 0.0 && z[0] > kRectangleInPlane &&
                z[1] > kRectangleInPlane && z[2] > kRectangleInPlane) {
                const int near = z[0] <= z[1] ? (z[0] <= z[2] ? 0 : 2) : (z[1] <= z[2] ? 1 : 2);
                const int a = (near + 1) % 3, b = (near + 2) % 3;
                angle[a] = std::atan(d[(a + 1) % 3] * d[(a + 2) % 3] / (d[a] * r));
                angle[b] = std::atan(d[(b + 1) % 3] * d[(b + 2) % 3] / (d[b] * r));
                const double octant = d[0] * d[1] * d[2] > 0.0 ? kHalfPi : -kHalfPi;
                angle[near] = octant - angle[a] - angle[b];
            } else {
                for (int k = 0; k < 3; ++k)
                    if (n.beta[k] != 0.0 && z[k] > kRectangleInPlane)
                        angle[k] = std::atan(d[(k + 1) % 3] * d[(k + 2) % 3] / (d[k] * r));
            }
            for (int k = 0; k < 3; ++k) {
                const double beta = n.beta[k];
                if (beta == 0.0)
                    continue;
                const int u = (k + 1) % 3, v = (k + 2) % 3;
                H[u] -= beta * ell[v];
                H[v] -= beta * ell[u];
                H[k] += beta * angle[k];
            }
        }
        h += fr.axis[0] * H[0] + fr.axis[1] * H[1] + fr.axis[2] * H[2];
    }
    return true;
}

bool CornerField::at(const Vec3& p, Vec3& h) const
{
    h = {};
    if (!direct(p, h))
        return false;
    const SymmetryData& s = model_.symmetry;
    if (s.planeCount <= 0 || s.imageCount <= 0)
        return true;
    std::vector<Vec3> images(static_cast<std::size_t>(s.imageCount) + 1);
    ImagePoints(s, p, images);
    for (int m = 1; m <= s.imageCount; ++m) {
        Vec3 f;
        if (!direct(images[m], f))
            return false;
        h += Apply(s.imageTransform[m], f);
    }
    return true;
}

} // namespace kv::solver
