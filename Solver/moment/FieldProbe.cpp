#include "Solver/moment/FieldProbe.h"

#include "Solver/core/FieldAtPoint.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kv::solver {

Vec3 FieldProbe::at(const Vec3& p, bool masked)
{
    switch (mode_) {
    case Mode::Direct:
        if (run_)
            run_->pollStop();
        return masked ? SourceFieldAtPoint(model_, prepared(), p) : FieldAtPoint(model_, prepared(), p);
    case Mode::Record:
        if (points_.size() >= limit_) {
            overflowed_ = true;
            return {};
        }
        points_.push_back(p);
        masked_.push_back(masked ? 1 : 0);
        return {};
    case Mode::Replay:
        // A routine that asks for other points on replay than it did while recording would
        // silently pair fields with the wrong points.
        if (next_ >= values_.size() || std::memcmp(&points_[next_], &p, sizeof p) != 0 ||
            (masked_[next_] != 0) != masked)
            throw std::logic_error("field probe replayed out of step with its recording");
        return values_[next_++];
    }
    return {};
}

const PreparedModel& FieldProbe::prepared()
{
    if (!prepared_)
        prepared_ = PrepareModel(model_);
    return *prepared_;
}

std::size_t BatchPointBudget()
{
    return static_cast<std::size_t>(std::max(1, omp_get_max_threads())) * 128;
}

void FieldProbe::record(std::size_t limit)
{
    mode_ = Mode::Record;
    limit_ = limit;
    overflowed_ = false;
    points_.clear();
    masked_.clear();
    values_.clear();
    next_ = 0;
}

void FieldProbe::truncate(std::size_t count)
{
    if (count < points_.size()) {
        points_.resize(count);
        masked_.resize(count);
    }
    overflowed_ = false;
}

void FieldProbe::evaluate(const RunControl& run)
{
    const long n = static_cast<long>(points_.size());
    values_.assign(points_.size(), Vec3{});
    const PreparedModel& ready = prepared();
    bool stopped = false;
#pragma omp parallel for schedule(dynamic, 2) reduction(|| : stopped)
    for (long k = 0; k < n; ++k) {
        if (stopped || run.stopPending()) {
            stopped = true;
            continue;
        }
        values_[k] = masked_[k] ? SourceFieldAtPoint(model_, ready, points_[k])
                                : FieldAtPoint(model_, ready, points_[k]);
    }
    if (stopped)
        throw StopRequested{};
}

void FieldProbe::replay()
{
    mode_ = Mode::Replay;
    next_ = 0;
}

void FieldProbe::direct()
{
    mode_ = Mode::Direct;
    overflowed_ = false;
    points_.clear();
    masked_.clear();
    values_.clear();
    next_ = 0;
}

} // namespace kv::solver
