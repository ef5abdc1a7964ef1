#pragma once
// Where the flux-density and force routines take the field from.
//
// Each routine is written once, as a plain serial sum, and asks a FieldProbe for the field at
// every point it needs. A probe either evaluates at once (Direct), or lets the stages run a
// batch of elements in three passes: Record (the points are noted and zeros returned),
// Evaluate (all noted points in parallel) and Replay (the routines run again and get the
// values back in the order they asked for them). Every sum is formed in the same order in
// both modes, so results do not depend on the thread count and match the serial routines
// bit for bit.
#include "Solver/RunControl.h"
#include "Solver/core/ComModul.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv::solver {

class FieldProbe {
public:
    /// A probe that evaluates at once. `model` must outlive the probe.
    explicit FieldProbe(const ComModul& model) : model_(model) {}

    /// μ0·H of every source and symmetry image at p (FieldAtPoint).
    Vec3 all(const Vec3& p) { return at(p, false); }
    /// μ0·H of the sources marked in the model's SourceMask (SourceFieldAtPoint).
    Vec3 masked(const Vec3& p) { return at(p, true); }

    /// Forgets the points of the last batch and notes new ones (every call returns zero).
    void record();
    /// Evaluates the noted points, in parallel over the points. When a stop is requested the
    /// remaining points are skipped and StopRequested is thrown after the parallel region.
    void evaluate(const RunControl& run);
    /// Hands the evaluated values back in the order the points were noted.
    void replay();
    /// Evaluates at once again.
    void direct();

    /// Points noted since record().
    std::size_t pointCount() const { return points_.size(); }

private:
    enum class Mode { Direct, Record, Replay };
    Vec3 at(const Vec3& p, bool masked);

    const ComModul& model_;
    Mode mode_ = Mode::Direct;
    std::vector<Vec3> points_;
    std::vector<std::uint8_t> masked_;
    std::vector<Vec3> values_;
    std::size_t next_ = 0;
};

/// Points noted per batch before it is evaluated: enough to keep every thread busy, few enough
/// that the progress bar moves and memory stays small.
std::size_t BatchPointBudget();

/// Runs `compute(e, probe)` (returning a Vec3) for the element indices `elements`, in order,
/// batch by batch: record, evaluate in parallel, replay. out[k] is the result for
/// elements[k]. Polls the stop flag before each batch and steps the progress bar to the last
/// element of each batch.
template <class Compute>
void RunInBatches(const ComModul& model, RunControl& run, std::span<const int> elements,
                  Compute&& compute, std::vector<Vec3>& out)
{
    out.assign(elements.size(), Vec3{});
    FieldProbe probe(model);
    const std::size_t budget = BatchPointBudget();
    std::size_t begin = 0;
    while (begin < elements.size()) {
        run.pollStop();
        probe.record();
        std::size_t end = begin;
        do
            compute(elements[end++], probe);
        while (end < elements.size() && probe.pointCount() < budget);
        if (probe.pointCount() > 0)
            probe.evaluate(run);
        probe.replay();
        for (std::size_t k = begin; k < end; ++k)
            out[k] = compute(elements[k], probe);
        run.progressStep(elements[end - 1]);
        begin = end;
    }
}

} // namespace kv::solver
