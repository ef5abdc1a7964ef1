// Per-element results from the solution: magnetisation and face charge densities
// (μ0·M, μ0·σ in tesla) and the permeability (H/m).
#include "Solver/moment/MomentSeam.h"
#include "Solver/moment/MomentStages.h"

#include <array>

namespace kv::solver {

namespace {

/// det of the rows a, b, c, in the expansion the solver uses everywhere.
double tripleProduct(const Vec3& a, const Vec3& b, const Vec3& c)
{
    // Expands a·(b × c), the determinant of the 3 × 3 matrix whose rows are a, b and c.
    // CornerMoment calls it four times for one Cramer's-rule solve.
    return a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) +
           a.z * (b.x * c.y - b.y * c.x);
}

// The magnet table entry of the element's group, scaled by its material's value. Group 0, a
// negative group or one past the table's end gives zero remanence.
Vec3 remanenceOf(const ComModul& model, const Element& el)
{
    const auto& table = model.sources.magnet;
    if (el.group < 1 || el.group >= static_cast<int>(table.size()))
        return {};
    const double value = seam::materialValue(model, el.material);
    const Vec3& d = table[el.group];
    return {value * d.x, value * d.y, value * d.z};
}

// Each corner of a shape lies on three faces.
using CornerFaces = std::array<int, 3>;
// Entries are face numbers, 1-based as faceNormal and faceCharge are indexed. Each triple names
// the three faces that meet at one corner.
constexpr std::array<CornerFaces, 8> kHexaCorners{{
    {1, 4, 5}, {1, 4, 6}, {1, 3, 5}, {1, 3, 6}, {2, 4, 5}, {2, 4, 6}, {2, 3, 5}, {2, 3, 6}}};
constexpr std::array<CornerFaces, 6> kPrismCorners{{
    {1, 3, 5}, {1, 3, 4}, {1, 4, 5}, {2, 3, 5}, {2, 3, 4}, {2, 4, 5}}};
constexpr std::array<CornerFaces, 4> kTetraCorners{{{1, 2, 3}, {1, 3, 4}, {1, 2, 4}, {2, 3, 4}}};

// Sums the corner moments over every triple in the list and scales the sum by `factor`. With 8
// corners and 0.125, or 4 corners and 0.25, the result is their mean.
template <std::size_t N>
Vec3 cornerMean(const ComModul& model, int e, const std::array<CornerFaces, N>& corners, double factor)
{
    Vec3 sum;
    for (const CornerFaces& c : corners)
        sum += CornerMoment(model, e, c[0], c[1], c[2]);
    return sum * factor;
}

} // namespace

// Solves na·m = σa, nb·m = σb and nc·m = σc by Cramer's rule. Each component is the determinant
// with that column replaced by the charges, divided by the determinant of the normals. With
// normals (1,0,0), (0,1,0) and (0,0,1), d = 1 and m = (σa, σb, σc). Coplanar normals give zero
// instead of a division.
Vec3 CornerMoment(const ComModul& model, int e, int fa, int fb, int fc)
{
    const Element& el = model.elements.element[e];
    const Vec3& na = el.faceNormal[fa];
    const Vec3& nb = el.faceNormal[fb];
    const Vec3& nc = el.faceNormal[fc];
    const auto& sigma = model.results.faceCharge[e];
    const double sa = sigma[fa], sb = sigma[fb], sc = sigma[fc];
    const double d = tripleProduct(na, nb, nc);
    if (d == 0.0)
        return {};
    const double inv = 1.0 / d;
    const double mx = tripleProduct({sa, na.y, na.z}, {sb, nb.y, nb.z}, {sc, nc.y, nc.z});
    const double my = tripleProduct({na.x, sa, na.z}, {nb.x, sb, nb.z}, {nc.x, sc, nc.z});
    const double mz = tripleProduct({na.x, na.y, sa}, {nb.x, nb.y, sb}, {nc.x, nc.y, sc});
    return {mx * inv, my * inv, mz * inv};
}

void CompoundMoment(ComModul& model, int e)
{
    Vec3 m;
    // Shapes 1 and 4 share the hexahedral corners. Any other shape returns without writing, so the
    // element keeps the zero moment PrepareMoments gave it.
    switch (shapeOf(model.elements.element[e].type)) {
    case 1:
    case 4:
        m = cornerMean(model, e, kHexaCorners, 0.125);
        break;
    case 2:
        m = cornerMean(model, e, kPrismCorners, 0.1666666716337204);
        break;
    case 3:
        m = cornerMean(model, e, kTetraCorners, 0.25);
        break;
    default:
        return;
    }
    model.results.moment[e] = m;
}

void PrepareMoments(ComModul& model, const MomentSystem& sys)
{
    const int count = model.elements.elementCount;
    SolverResults& res = model.results;
    // Each array has count + 1 slots, so element numbers 1…count index it directly. Slot 0 and
    // every skipped element stay zero.
    res.moment.assign(static_cast<std::size_t>(count) + 1, Vec3{});
    res.faceCharge.assign(static_cast<std::size_t>(count) + 1, std::array<double, 7>{});
    for (int i = 1; i <= count; ++i) {
        const Element& el = model.elements.element[i];
        const int kind = sys.layout.kindOf[i];
        if (kind < 3 || kind > 10)
            continue;
        // A negative first unknown means the element has no unknowns of its own, so its result is
        // the remanence alone.
        const int first = sys.layout.firstUnknownOf[i];
        const bool owns = first >= 0;
        const int faces = faceCountOf(el.type);
        const Vec3 remanence = kind >= 7 ? remanenceOf(model, el) : Vec3{};
        // A plain element's unknowns are its three moment components, and each face charge follows
        // as n·m. A compound element's unknowns are one charge per face, and its moment is rebuilt
        // from those charges.
        if (!isCompoundType(el.type)) {
            Vec3 m = remanence;
            if (owns)
                m += Vec3{sys.x[first], sys.x[first + 1], sys.x[first + 2]};
            res.moment[i] = m;
            for (int f = 1; f <= faces; ++f)
                res.faceCharge[i][f] = dot(el.faceNormal[f], m);
            continue;
        }
        for (int f = 1; f <= faces; ++f) {
            double sigma = kind >= 7 ? dot(el.faceNormal[f], remanence) : 0.0;
            if (owns)
                sigma += sys.x[first + f - 1];
            res.faceCharge[i][f] = sigma;
        }
        // Must come after the loop above, because CornerMoment reads the face charges just stored
        // in res.faceCharge.
        CompoundMoment(model, i);
    }
    res.momentCount = count;
    res.chargeCount = count;
}

void CalcPermeability(ComModul& model, const MomentSystem& sys)
{
    const int count = model.elements.elementCount;
    SolverResults& res = model.results;
    res.permeability.assign(static_cast<std::size_t>(count) + 1, 0.0);
    const bool linear = model.analysis.linearOn != 0;
    for (int i = 1; i <= count; ++i) {
        const Element& el = model.elements.element[i];
        const int kind = sys.layout.kindOf[i];
        if (kind < 0 || kind > 10)
            continue;
        const int first = sys.layout.firstUnknownOf[i];
        // Non-magnetic kinds and elements without unknowns get kMu0.
        if (!isMagneticKind(kind) || first < 0) {
            res.permeability[i] = kMu0;
            continue;
        }
        // A linear analysis evaluates the curve at s = 1 whatever the solution holds. Otherwise s
        // is the squared moment, |m|² for a plain element.
        double s = 1.0;
        if (!linear) {
            if (isCompoundType(el.type)) {
                s = FaceChargeMoment(model, i, first, sys.x);
            } else {
                const double* v = &sys.x[first];
                s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            }
        }
        double c = 0.0, dc = 0.0;
        seam::materialCurve(model, el.material, s, c, dc);
        // μ = μ0·(1/c + 1), so c = 0.5 gives 3·μ0. A zero coefficient falls back to μ0 rather than
        // dividing.
        res.permeability[i] = c == 0.0 ? kMu0 : kMu0 * (1.0 / c + 1.0);
    }
    res.permeabilityCount = count;
}

} // namespace kv::solver
