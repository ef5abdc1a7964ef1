#pragma once
// What the computing stages see of the run: the stop flag, the progress display and the
// scratch files they own. The run shell fills the display hooks (window or console); tests
// leave them empty.
//
// Stopping: a computing loop calls PollStop() at its poll points. When a stop was requested
// it throws StopRequested; the stage driver catches it, deletes the carry-over file, the log
// and every file registered here, and ends the run. Inside an OpenMP region, poll with
// stopPending() and throw after the region instead (an exception must not leave it).
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

namespace kv::solver {

/// Unwinds the computing thread after a stop request.
struct StopRequested {};

struct RunControl {
    /// Set by the window thread, the stop button or a signal; read at poll points.
    std::atomic<int> stopRequested{0};

    /// StageProgress(index, total): index > 0 starts a bar over `total` items, 0 removes it.
    std::function<void(int index, long total)> onStageProgress;
    /// ProgressStep(k): fills the bar up to item k (1..total).
    std::function<void(long k)> onProgressStep;
    /// ShowIteration(iteration, relative error) of the non-linear solution.
    std::function<void(int iteration, double relError)> onShowIteration;
    std::function<void()> onShowIterationHeader;

    bool stopPending() const { return stopRequested.load(std::memory_order_relaxed) != 0; }
    /// Throws StopRequested when a stop was requested.
    void pollStop() const
    {
        if (stopPending())
            throw StopRequested{};
    }
    /// Starting or removing a bar also restarts the item count, so the next bar's steps show.
    void stageProgress(int index, long total) const
    {
        {
            std::lock_guard lock(progressMutex_);
            lastStep_ = 0;
        }
        if (onStageProgress)
            onStageProgress(index, total);
    }
    /// Safe to call from several threads: the display sees monotone item numbers.
    void progressStep(long k)
    {
        if (!onProgressStep)
            return;
        std::lock_guard lock(progressMutex_);
        if (k > lastStep_ || k <= 1) {
            lastStep_ = k;
            onProgressStep(k);
        }
    }
    void showIteration(int iteration, double relError) const
    {
        if (onShowIteration)
            onShowIteration(iteration, relError);
    }
    void showIterationHeader() const
    {
        if (onShowIterationHeader)
            onShowIterationHeader();
    }

    /// Scratch files of the current stage (matrix scratch, convergence history, point-list
    /// scratch): deleted by the stop handler. A stage removes its entry when it has deleted
    /// the file itself.
    void registerScratch(const std::filesystem::path& p)
    {
        std::lock_guard lock(progressMutex_);
        scratch_.push_back(p);
    }
    void forgetScratch(const std::filesystem::path& p)
    {
        std::lock_guard lock(progressMutex_);
        std::erase(scratch_, p);
    }
    std::vector<std::filesystem::path> scratchFiles() const
    {
        std::lock_guard lock(progressMutex_);
        return scratch_;
    }

private:
    mutable std::mutex progressMutex_;
    mutable long lastStep_ = 0;
    std::vector<std::filesystem::path> scratch_;
};

} // namespace kv::solver
