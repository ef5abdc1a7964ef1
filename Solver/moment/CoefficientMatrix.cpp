// Coefficient matrix of the moment equations: entry (r, c) is minus the field component of
// equation r that a unit value of unknown c produces at r's collocation point, over the real
// model and then once per symmetry image. Rows are filled in parallel; every entry is
// assigned (real pass) or added to (image passes, one after another) by exactly one thread,
// so the result does not depend on the thread count.
#include "Solver/moment/MomentSeam.h"
#include "Solver/moment/MomentStages.h"

#include "Solver/core/PreparedSource.h"

#include <vector>

namespace kv::solver {

namespace {

/// The constant elements' sources, prepared once per fill pass (index: block).
using PreparedSources = std::vector<PreparedSource>;

PreparedSources prepareSources(const ComModul& model, const UnknownLayout& layout)
{
    PreparedSources out(layout.blocks.size());
    const long count = static_cast<long>(layout.blocks.size());
#pragma omp parallel for schedule(static) if (count > 256)
    for (long k = 0; k < count; ++k)
        if (!layout.blocks[k].compound)
            out[k] = PrepareSource(model, layout.blocks[k].element);
    return out;
}

/// The unit-source fields of every unknown at one point, in unknown order.
void unitFieldsAt(const ComModul& model, const UnknownLayout& layout, const PreparedSources& sources,
                  const Vec3& p, std::vector<Vec3>& out)
{
    for (std::size_t k = 0; k < layout.blocks.size(); ++k) {
        const UnknownBlock& blk = layout.blocks[k];
        if (blk.compound) {
            for (int s = 1; s <= blk.count; ++s)
                out[blk.first + s - 1] = seam::faceChargeField(model, blk.element, s, p, 1.0);
        } else {
            const auto u = PreparedUnitFields(sources[k], p);
            out[blk.first] = u[0];
            out[blk.first + 1] = u[1];
            out[blk.first + 2] = u[2];
        }
    }
}

double along(const Vec3& n, const Vec3& h) { return n.x * h.x + n.y * h.y + n.z * h.z; }

/// Fills (image 0) or adds to (image m) the rows of element i.
void fillRows(const ComModul& model, MomentSystem& sys, const PreparedSources& sources, int i, int image,
              std::vector<Vec3>& h)
{
    const int n = sys.n;
    const int first = sys.layout.firstUnknownOf[i];
    const Element& el = model.elements.element[i];
    if (!isCompoundType(el.type)) {
        const Vec3 p = image == 0 ? el.centroid : seam::imageCentre(model, i, image);
        unitFieldsAt(model, sys.layout, sources, p, h);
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
        unitFieldsAt(model, sys.layout, sources, p, h);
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
    const PreparedSources sources = prepareSources(model, sys.layout);
    long done = 0;
#pragma omp parallel
    {
        std::vector<Vec3> h(static_cast<std::size_t>(sys.n));
#pragma omp for schedule(dynamic, 1)
        for (int i = 1; i <= count; ++i) {
            if (run.stopPending())
                continue;
            if (sys.layout.firstUnknownOf[i] >= 0)
                fillRows(model, sys, sources, i, image, h);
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
