#pragma once
// The stage display without a window: the status lines as text on stderr, message boxes as
// one stderr line each (they do not wait), the field dialog on standard input and output.
#include "Solver/program/SolverDisplay.h"

#include <cstdio>
#include <mutex>

namespace kv::solver {

class ConsoleDisplay : public SolverDisplay {
public:
    explicit ConsoleDisplay(std::FILE* out = stderr, std::FILE* in = stdin, std::FILE* results = stdout)
        : out_(out), in_(in), results_(results)
    {
    }

    void setTitle(const std::string& title) override;
    void writeBanner(const LocalTime& start) override;
    void showModelSummary(const ModelCounts& counts) override;
    void markStage(int index, bool finished, double seconds, const StageRows& rows) override;
    void stageProgress(int index, long total) override;
    void progressStep(long k) override;
    void showIteration(int iteration, double relativeError) override;
    void showMessage(const std::string& text) override;
    /// Reads "X Y Z" lines from the input until its end and answers each with one line
    /// "Hx Hy Hz" on the results stream.
    void runFieldDialog(const FieldDialogCalcFn& calc) override;
    void stopNoticed() override;
    void note(const std::string& text) override { line(text); }

private:
    void line(const std::string& text);
    std::FILE* out_;
    std::FILE* in_;
    std::FILE* results_;
    std::mutex mutex_;
    long total_ = 0;
    int lastTenth_ = 0;
};

} // namespace kv::solver
