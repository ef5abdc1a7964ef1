#pragma once
// The run's text report (-L), written beside the model with the extension ".LOG", UTF-8,
// columns aligned by display width. Sections in the order of the run: banner, material
// messages, model summary, then the analysis report at the end. A stopped run deletes it.
// Write errors are ignored: the log never ends a run.
#include "Solver/program/RunState.h"
#include "Solver/program/SolverDisplay.h"
#include "Solver/core/ComModul.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kv::solver {

/// Where each material's data came from, as the material reader records it.
struct MaterialSources {
    /// [1..materialCount]: -1 no file named it, 0 the standard file, j the j-th entry
    /// (from 1) of the model's material file list.
    std::vector<int> source;
    std::string standardPath; ///< the standard material file when it could be opened
};

/// Everything the analysis report (sections 4 to 11) reads besides the model.
struct LogReport {
    const ComModul* model = nullptr;
    MaterialSources materials;
    std::array<double, 9> stageTime{};
    double totalTime = 0.0;
    /// Section 10 is written only for a non-linear, not skipped run whose solve named a
    /// matrix scratch file; the history is read from historyPath.
    bool convergenceSection = false;
    std::filesystem::path historyPath;
    /// A line about the iteration (limit reached, tolerance relaxed); empty when none.
    std::string convergenceNotice;
};

class SolverLog {
public:
    SolverLog() = default;
    SolverLog(const SolverLog&) = delete;
    SolverLog& operator=(const SolverLog&) = delete;
    ~SolverLog() { close(); }

    /// Creates or truncates the file; false when it cannot be opened (the run goes on).
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    void close();
    /// Closes and deletes the file (a stopped run leaves no log).
    void discard();

    void writeBanner(const LocalTime& start);          ///< section 1
    void writeMaterialMessage(const std::string& text); ///< section 2, one message
    /// A line about the run itself (where the log went), followed by an empty line.
    void writeNotice(const std::string& text);
    void writeModelSummary(const ModelCounts& counts); ///< section 3
    void writeReport(const LogReport& report);         ///< sections 4 to 11

private:
    void put(const std::string& line);
    void empty(int count = 1);
    std::FILE* file_ = nullptr;
    std::string path_;
};

} // namespace kv::solver
