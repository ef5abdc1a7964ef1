// Coefficient matrix of the moment equations: entry (r, c) is minus the field component of
// equation r that a unit value of unknown c produces at r's collocation point, over the real
// model and then once per symmetry image. Rows are filled in parallel; every entry is
// assigned (real pass) or added to (image passes, one after another) by exactly one thread,
// so the result does not depend on the thread count.
#include "Solver/moment/MomentSeam.h"
#include "Solver/moment/MomentStages.h"

#include "Solver/core/PreparedSource.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace kv::solver {

namespace {

/// The sources of one fill pass, prepared once. The faces the batched rectangle kernel takes
/// come first (those of constant elements, each entering three unit fields, then single faces
/// of compound elements); the faces of other shapes are left to the triangle kernels.
struct FillSources {
    std::vector<PreparedSource> prepared; ///< index: block
    RectangleBatch rectangles;
    std::size_t constantRectangles = 0;   ///< the first rectangles, of constant elements
    std::vector<int> column;              ///< per rectangle: first unknown of its element, or its face's unknown
    std::vector<Vec3> weight;             ///< per constant-element rectangle: weights of the three unit fields
    std::vector<int> triangleBlocks;      ///< constant elements with faces left to the triangles
    std::vector<std::pair<int, int>> triangleFaces; ///< compound (block, face) left to the triangles
};

FillSources prepareSources(const ComModul& model, const UnknownLayout& layout)
{
    FillSources out;
    out.prepared.resize(layout.blocks.size());
    const long count = static_cast<long>(layout.blocks.size());
#pragma omp parallel for schedule(static) if (count > 256)
    for (long k = 0; k < count; ++k)
        out.prepared[k] = PrepareSource(model, layout.blocks[k].element);

    std::array<SourceRectangle, 6> rects;
    for (std::size_t k = 0; k < layout.blocks.size(); ++k) {
        const UnknownBlock& blk = layout.blocks[k];
        if (blk.compound)
            continue;
        const int n = SourceRectangles(out.prepared[k], rects);
        for (int j = 0; j < n; ++j) {
            out.rectangles.add(rects[j].rect);
            out.column.push_back(blk.first);
            out.weight.push_back(rects[j].weight);
        }
        if (n < faceCount(out.prepared[k].type))
            out.triangleBlocks.push_back(static_cast<int>(k));
    }
    out.constantRectangles = out.rectangles.size();
    for (std::size_t k = 0; k < layout.blocks.size(); ++k) {
        const UnknownBlock& blk = layout.blocks[k];
        if (!blk.compound)
            continue;
        for (int f = 1; f <= blk.count; ++f) {
            BatchRectangle r;
            if (CompoundFaceRectangle(out.prepared[k], f, r)) {
                out.rectangles.add(r);
                out.column.push_back(blk.first + f - 1);
            } else {
                out.triangleFaces.emplace_back(static_cast<int>(k), f);
            }
        }
    }
    return out;
}

/// One thread's work space: the unit-source fields of every unknown at a point, and the
/// rectangles' fields there.
struct FillScratch {
    std::vector<Vec3> h;
    std::vector<double> gx, gy, gz;
    FillScratch(std::size_t unknowns, std::size_t rectangles)
        : h(unknowns), gx(rectangles), gy(rectangles), gz(rectangles)
    {
    }
};

/// The unit-source fields of every unknown at one point, in unknown order, into `w.h`.
void unitFieldsAt(const ComModul& model, const UnknownLayout& layout, const FillSources& src,
                  const Vec3& p, FillScratch& w)
{
    std::vector<Vec3>& out = w.h;
    std::fill(out.begin(), out.end(), Vec3{});
    src.rectangles.fieldsAt(p, w.gx.data(), w.gy.data(), w.gz.data());
    for (std::size_t j = 0; j < src.constantRectangles; ++j) {
        const Vec3 g{w.gx[j], w.gy[j], w.gz[j]};
        const Vec3& wt = src.weight[j];
        Vec3* o = &out[src.column[j]];
        o[0] += g * wt.x;
        o[1] += g * wt.y;
        o[2] += g * wt.z;
    }
    for (std::size_t j = src.constantRectangles; j < src.rectangles.size(); ++j)
        out[src.column[j]] = {w.gx[j], w.gy[j], w.gz[j]};
    for (int k : src.triangleBlocks) {
        const auto u = PreparedTriangleUnitFields(src.prepared[k], p);
        Vec3* o = &out[layout.blocks[k].first];
        o[0] += u[0];
        o[1] += u[1];
        o[2] += u[2];
    }
    for (const auto& [k, f] : src.triangleFaces) {
        const UnknownBlock& blk = layout.blocks[k];
        out[blk.first + f - 1] = seam::faceChargeField(model, blk.element, f, p, 1.0);
    }
}

double along(const Vec3& n, const Vec3& h) { return n.x * h.x + n.y * h.y + n.z * h.z; }

/// Fills (image 0) or adds to (image m) the rows of element i.
void fillRows(const ComModul& model, MomentSystem& sys, const FillSources& sources, int i, int image,
              FillScratch& w)
{
    const int n = sys.n;
    const int first = sys.layout.firstUnknownOf[i];
    const Element& el = model.elements.element[i];
    if (!isCompoundType(el.type)) {
        const Vec3 p = image == 0 ? el.centroid : seam::imageCentre(model, i, image);
        unitFieldsAt(model, sys.layout, sources, p, w);
        const std::vector<Vec3>& h = w.h;
        double* rx = &sys.at(first, 0);
        double* ry = rx + n;
        double* rz = ry + n;
        for (int c = 0; c < n; ++c) {
            if (image == 0) {
                rx[c] = -h[c].x;
                ry[c] = -h[c].y;
                rz[c] = -h[c].z;
            } else {
                const Vec3 g = seam::imageTransform(model, image, h[c]);
                rx[c] += -g.x;
                ry[c] += -g.y;
                rz[c] += -g.z;
            }
        }
        return;
    }
    for (int f = 1; f <= faceCountOf(el.type); ++f) {
        const Vec3 p = image == 0 ? el.facePoint[f] : seam::imageFacePoint(model, i, f, image);
        const Vec3& normal = el.faceNormal[f];
        const int r = first + f - 1;
        unitFieldsAt(model, sys.layout, sources, p, w);
        const std::vector<Vec3>& h = w.h;
        double* row = &sys.at(r, 0);
        for (int c = 0; c < n; ++c) {
            if (image == 0)
                row[c] = c == r ? 0.0 : -along(normal, h[c]);
            else
                row[c] += -along(normal, seam::imageTransform(model, image, h[c]));
        }
    }
}

void fillPass(const ComModul& model, MomentSystem& sys, RunControl& run, int image)
{
    const int count = model.elements.elementCount;
    const FillSources sources = prepareSources(model, sys.layout);
    long done = 0;
#pragma omp parallel
    {
        FillScratch w(static_cast<std::size_t>(sys.n), sources.rectangles.size());
#pragma omp for schedule(dynamic, 1)
        for (int i = 1; i <= count; ++i) {
            if (run.stopPending())
                continue;
            if (sys.layout.firstUnknownOf[i] >= 0)
                fillRows(model, sys, sources, i, image, w);
            // Counted and shown together, so the bar only moves forward.
#pragma omp critical(kv_moment_progress)
            run.progressStep(++done);
        }
    }
    run.pollStop();
}

} // namespace

void BuildMatrix(const ComModul& model, MomentSystem& sys, RunControl& run)
{
    fillPass(model, sys, run, 0);
}

void AddImageMatrix(const ComModul& model, MomentSystem& sys, RunControl& run)
{
    const int images = seam::imageCount(model);
    for (int k = 1; k <= images; ++k) {
        run.stageProgress(3, model.elements.elementCount);
        fillPass(model, sys, run, k);
    }
}

} // namespace kv::solver
