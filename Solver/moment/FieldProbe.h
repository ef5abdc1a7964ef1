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
#include "Solver/moment/RunControl.h"
#include "Solver/core/ComModul.h"
#include "Solver/core/FieldAtPoint.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kv::solver {

class FieldProbe {
public:
    /// A probe that evaluates at once. `model` (and `run`, when given) must outlive the probe;
    /// with `run`, direct evaluations poll its stop flag.
    explicit FieldProbe(const ComModul& model, const RunControl* run = nullptr) : model_(model), run_(run) {}

    /// μ0·H of every source and symmetry image at p (FieldAtPoint).
    Vec3 all(const Vec3& p) { return at(p, false); }
    /// μ0·H of the sources marked in the model's SourceMask (SourceFieldAtPoint).
    Vec3 masked(const Vec3& p) { return at(p, true); }

    /// Forgets the points of the last batch and notes new ones (every call returns zero), at
    /// most `limit` of them: beyond it the probe only notes that it overflowed.
    void record(std::size_t limit = static_cast<std::size_t>(-1));
    /// True when more points were asked for than the recording could hold.
    bool overflowed() const { return overflowed_; }
    /// Drops the points noted after the first `count` and the overflow mark.
    void truncate(std::size_t count);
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

    const PreparedModel& prepared();

    const ComModul& model_;
    const RunControl* run_;
    std::optional<PreparedModel> prepared_; ///< made at the first evaluation
    Mode mode_ = Mode::Direct;
    std::vector<Vec3> points_;
    std::vector<std::uint8_t> masked_;
    std::vector<Vec3> values_;
    std::size_t next_ = 0;
    std::size_t limit_ = 0;
    bool overflowed_ = false;
};

/// Points noted per batch before it is evaluated: enough to keep every thread busy, few enough
/// that the progress bar moves and memory stays small.
std::size_t BatchPointBudget();

/// The most points one batch records (about 100 MB). An element that needs more (absurd
/// division counts) is computed alone, by direct evaluation on one thread.
inline constexpr std::size_t kRecordLimit = std::size_t{1} << 21;

/// Runs `compute(e, probe)` (returning a Vec3) for the element indices `elements`, in order,
/// batch by batch with the given probe (a FieldProbe or another with its record, evaluate,
/// replay and direct modes): record up to `budget` points, evaluate them in parallel, replay.
/// out[k] is the result for elements[k]. Polls the stop flag before each batch and steps the
/// progress bar to the last element of each batch.
template <class Probe, class Compute>
void RunProbeBatches(Probe& probe, RunControl& run, std::span<const int> elements, Compute&& compute,
                     std::vector<Vec3>& out, std::size_t budget, std::size_t recordLimit = kRecordLimit)
{
    out.assign(elements.size(), Vec3{});
    std::size_t begin = 0;
    while (begin < elements.size()) {
        run.pollStop();
        probe.record(recordLimit);
        std::size_t end = begin;
        bool alone = false;
        do {
            const std::size_t before = probe.pointCount();
            compute(elements[end], probe);
            if (probe.overflowed()) {
                // Too many points to record: leave this element to a batch of its own, and
                // when it is alone already, compute it directly.
                alone = end == begin;
                if (alone)
                    ++end;
                else
                    probe.truncate(before);
                break;
            }
            ++end;
        } while (end < elements.size() && probe.pointCount() < budget);
        if (alone) {
            probe.direct();
            out[begin] = compute(elements[begin], probe);
        } else {
            if (probe.pointCount() > 0)
                probe.evaluate(run);
            probe.replay();
            for (std::size_t k = begin; k < end; ++k)
                out[k] = compute(elements[k], probe);
        }
        run.progressStep(elements[end - 1]);
        begin = end;
    }
}

/// RunProbeBatches with a FieldProbe of the model and the batch size of BatchPointBudget.
template <class Compute>
void RunInBatches(const ComModul& model, RunControl& run, std::span<const int> elements,
                  Compute&& compute, std::vector<Vec3>& out, std::size_t recordLimit = kRecordLimit)
{
    FieldProbe probe(model, &run);
    RunProbeBatches(probe, run, elements, std::forward<Compute>(compute), out, BatchPointBudget(), recordLimit);
}

} // namespace kv::solver
