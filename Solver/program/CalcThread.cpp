#include "Solver/program/CalcThread.h"

#include "Solver/program/CommandLine.h"
#include "Solver/program/Messages.h"
#include "Solver/moment/MomentScratch.h"
#include "Solver/moment/ThreadRuntime.h"
#include "Solver/modelfile/Util.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace kv::solver {
namespace {

void removeFile(const std::filesystem::path& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

/// Shows the display's messages and feeds material messages to the log for one run, and
/// puts the previous hooks back afterwards.
class MessageRouting {
public:
    MessageRouting(SolverDisplay& display, SolverLog& log)
    {
        previousPresenter_ = SetMessagePresenter([&display](const std::string& text) { display.showMessage(text); });
        previousLogHook_ = SetMessageLogHook([&log](const std::string& text) { log.writeMaterialMessage(text); });
    }
    ~MessageRouting()
    {
        SetMessagePresenter(std::move(previousPresenter_));
        SetMessageLogHook(std::move(previousLogHook_));
    }

private:
    MessagePresenter previousPresenter_;
    MessageLogHook previousLogHook_;
};

/// Routes the stages' progress to the display, keeping hooks the caller installed.
class ProgressRouting {
public:
    ProgressRouting(RunControl& control, SolverDisplay& display) : control_(control)
    {
        stage_ = control.onStageProgress;
        step_ = control.onProgressStep;
        iteration_ = control.onShowIteration;
        control.onStageProgress = [&display, hook = stage_](int index, long total) {
            display.stageProgress(index, total);
            if (hook)
                hook(index, total);
        };
        control.onProgressStep = [&display, hook = step_](long k) {
            display.progressStep(k);
            if (hook)
                hook(k);
        };
        control.onShowIteration = [&display, hook = iteration_](int iteration, double error) {
            display.showIteration(iteration, error);
            if (hook)
                hook(iteration, error);
        };
    }
    ~ProgressRouting()
    {
        control_.onStageProgress = std::move(stage_);
        control_.onProgressStep = std::move(step_);
        control_.onShowIteration = std::move(iteration_);
    }

private:
    RunControl& control_;
    std::function<void(int, long)> stage_;
    std::function<void(long)> step_;
    std::function<void(int, double)> iteration_;
};

class Driver {
public:
    Driver(RunState& run, ComModul& model, SolverDisplay& display, RunControl& control, const StageSet& stages)
        : run_(run), model_(model), display_(display), control_(control), stages_(stages)
    {
    }

    RunOutcome execute()
    {
        MessageRouting messages(display_, log_);
        ProgressRouting progress(control_, display_);
        try {
            return computeAll();
        } catch (const StopRequested&) {
            return stopCalculation();
        } catch (const StageFailed& failure) {
            display_.showMessage(failure.message);
            return endAfterError();
        } catch (const std::bad_alloc&) {
            display_.showMessage("メモリが不足しています");
            return endAfterError();
        } catch (const std::exception& e) {
            display_.showMessage(std::string("計算を続けられません: ") + e.what());
            return endAfterError();
        }
    }

private:
    void stage(int value) { run_.stage = value; }

    void markStart(int k)
    {
        AdaptTeams();
        display_.markStage(k, false, 0.0, rows_);
    }
    void markFinish(int k)
    {
        const double t = clock_.lap();
        run_.totalTime += t;
        run_.stageTime[static_cast<std::size_t>(k)] = t;
        display_.markStage(k, true, t, rows_);
    }

    void deleteCarryOver() { removeFile(model_.carry.carryPath); }

    /// The scratch files of the stages (matrix scratch, convergence history, point-list
    /// scratch), each registered with the run control while it exists.
    void removeScratch()
    {
        if (history_)
            history_->remove();
        for (const auto& path : control_.scratchFiles()) {
            removeFile(path);
            control_.forgetScratch(path);
        }
    }

    /// The run ends after a coded message: the log keeps what it holds, the carry-over file
    /// goes, the model file is untouched.
    RunOutcome endAfterError()
    {
        log_.close();
        deleteCarryOver();
        removeScratch();
        return RunOutcome::Failed;
    }

    /// Removes exactly the files this run has created so far; the model file stays as it
    /// was (it is rewritten only after the last poll before the write-back).
    RunOutcome stopCalculation()
    {
        display_.stopNoticed();
        deleteCarryOver();
        log_.discard();
        removeScratch();
        return RunOutcome::Stopped;
    }

    /// Makes sure a model file is known; false when the run must end without one.
    bool chooseModel()
    {
        while (!run_.modelNamed) {
            if (!display_.interactive()) {
                // Nobody to ask: the model named cannot be opened.
                if (!run_.modelPath.empty())
                    display_.note(run_.modelPath);
                ReadErrorBox(0);
                return false;
            }
            const auto name = display_.askModelFile();
            if (!name)
                return false;
            const auto completed = CompleteModelPath(*name);
            if (!completed)
                continue;
            std::error_code ec;
            if (std::filesystem::is_regular_file(*completed, ec)) {
                run_.modelPath = *completed;
                run_.logPath = LogPathFor(*completed);
                run_.modelNamed = true;
            }
        }
        return true;
    }

    bool noFieldSource() const
    {
        const FieldSources& s = model_.sources;
        return s.magnetCount == 0 && s.currentCount == 0 && model_.results.momentCount == 0 &&
               s.externalFieldCount == 0;
    }

    /// The run, stage by stage, in its fixed order. A stage that returns false has shown the
    /// coded message that ends the run.
    RunOutcome computeAll()
    {
        // 1. Start.
        stage(0);
        clock_.lap();
        // 2. Model choice.
        if (!chooseModel())
            return display_.interactive() ? RunOutcome::Stopped : RunOutcome::Failed;
        showTitle();
        if (!readModelAndMaterials())
            return endAfterError();
        // The results must have somewhere to go before anything is computed.
        if (stages_.checkModelWritable && stages_.checkModelWritable(run_) != 0)
            return endAfterError();
        if (!countAndCheckModel())
            return endAfterError();
        const bool skipped = model_.analysis.skipMomentsOn == 1;
        listStages(skipped);
        setUpSymmetryAndFrames();
        if (skipped) {
            // 15. Stored moments are kept; no system, no solve.
            run_.stageTime[2] = run_.stageTime[3] = run_.stageTime[4] = 0.0;
            stage(4);
        } else {
            allocateSystem();
            sourceFieldStage();
            coefficientMatrixStage();
            solutionStage();
            elementResultsStage();
        }
        resultStages();
        bool extraFailed = false;
        const int writeFailed = writeBackAndExtras(extraFailed);
        writeLogAndCleanUp(writeFailed);
        // 27. End.
        stage(kStageFinished);
        if (run_.deleteArgumentFile && !run_.argumentFileRead.empty())
            removeFile(run_.argumentFileRead);
        return writeFailed != 0 || extraFailed ? RunOutcome::Failed : RunOutcome::Completed;
    }

    /// The files this run reads, which the log must never replace: the model, the argument
    /// file, the material files ("-U" and the model's own) and the point list.
    std::vector<std::string> filesRead() const
    {
        std::vector<std::string> read{run_.modelPath, run_.argumentFileRead,
                                      (std::filesystem::path(run_.programFolder) / "STANDARD.KMF").string()};
        read.insert(read.end(), model_.materialFilePaths.begin(), model_.materialFilePaths.end());
        if (run_.pointListWanted)
            read.push_back(run_.pointListPath);
        return read;
    }

    /// 3. Title and banner.
    void showTitle()
    {
        display_.setTitle(WindowTitle(run_));
        display_.writeBanner(run_.startTime);
    }

    /// 4. The log, opened once the model has been read, so that every file the run reads
    /// is known and none of them is replaced by it. False when it cannot be opened (its
    /// message shown unless `quiet`).
    bool openLog(bool quiet)
    {
        if (!run_.writeLog)
            return true;
        const std::string usual = run_.logPath;
        run_.logPath = LogPathAvoiding(usual, filesRead());
        if (!log_.open(run_.logPath)) {
            if (!quiet)
                CodedMessageBox("EA200", run_.logPath);
            return false;
        }
        log_.writeBanner(run_.startTime);
        if (run_.logPath != usual) {
            const std::string where = "ログは " + usual + " が計算で読むファイルのため " + run_.logPath + " に書きます";
            log_.writeNotice(where);
            display_.note(where);
        }
        return true;
    }

    /// 5. Model read and checks; 6. material files.
    bool readModelAndMaterials()
    {
        model_.materialFilePaths = run_.materialFiles;
        // The read comes before the log is opened; what it says is kept for the log too.
        std::vector<std::string> readMessages;
        const MessagePresenter shown = SetMessagePresenter([this, &readMessages](const std::string& text) {
            readMessages.push_back(text);
            display_.showMessage(text);
        });
        int failed = stages_.loadModel(model_, run_);
        SetMessagePresenter(shown);
        // After a failed read the log still gets its banner, but the read's message is the
        // one that ends the run.
        if (!openLog(failed != 0))
            return false;
        for (const std::string& text : readMessages)
            log_.writeNotice(text);
        if (failed == 0 && model_.nodes.nodeCount <= 0) {
            ModelMessageBox(1);
            failed = 1;
        }
        if (failed == 0 && model_.elements.elementCount <= 0) {
            ModelMessageBox(2);
            failed = 1;
        }
        if (failed != 0)
            return false;
        return stages_.readMaterials(model_, run_, control_) == 0;
    }

    /// 7, 8. Counting and model summary; 9. something must produce a field; 10. skipping
    /// needs stored moments.
    bool countAndCheckModel()
    {
        stage(1);
        counts_ = CountElements(model_, stages_.materialKindOf);
        display_.showModelSummary(counts_);
        if (run_.writeLog)
            log_.writeModelSummary(counts_);
        if (noFieldSource()) {
            ModelMessageBox(3);
            return false;
        }
        // Moments of another mesh count as none: used, they would give this mesh's flux
        // densities and forces from that mesh's magnetisation.
        const bool stored = model_.results.momentCount > 0 && model_.results.momentsFitMesh;
        if (!stored && model_.analysis.skipMomentsOn == 1) {
            ModelMessageBox(4);
            model_.analysis.skipMomentsOn = 0;
        }
        return true;
    }

    /// 11, 12. The stage list.
    void listStages(bool skipped)
    {
        control_.pollStop();
        rows_ = ListedStageRows(model_.analysis, skipped);
        display_.showStageList(rows_);
        markFinish(1);
    }

    /// 13, 14. Symmetry images and element frames.
    void setUpSymmetryAndFrames()
    {
        if (model_.symmetry.planeCount >= 1)
            stages_.setupSymmetry(model_);
        for (int e = 1; e <= model_.elements.elementCount; ++e)
            stages_.buildTriangleFrames(model_, e);
    }

    /// 16. The moment system.
    void allocateSystem()
    {
        stages_.allocateSystem(model_, system_, control_);
        control_.pollStop();
    }

    /// 17. Source field.
    void sourceFieldStage()
    {
        const long elementCount = model_.elements.elementCount;
        markStart(2);
        control_.stageProgress(2, elementCount);
        stages_.staticField(model_, system_, control_);
        control_.stageProgress(0, elementCount);
        stages_.addExternalField(model_, system_, control_);
        control_.pollStop();
        control_.stageProgress(2, elementCount);
        stages_.staticFieldImages(model_, system_, control_);
        control_.stageProgress(0, elementCount);
        stage(2);
        markFinish(2);
    }

    /// 18. Coefficient matrix.
    void coefficientMatrixStage()
    {
        const long elementCount = model_.elements.elementCount;
        markStart(3);
        control_.stageProgress(3, elementCount);
        stages_.buildMatrix(model_, system_, control_);
        control_.stageProgress(0, elementCount);
        if (model_.symmetry.planeCount >= 1) {
            stages_.addImageMatrix(model_, system_, control_);
            control_.stageProgress(0, elementCount);
        }
        stage(3);
        markFinish(3);
    }

    /// 19. Solution, linear or non-linear.
    void solutionStage()
    {
        markStart(4);
        if (model_.analysis.linearOn == 0) {
            NonlinearOptions options;
            options.detailed = run_.detailed;
            if (run_.writeLog) {
                history_ = ConvergenceHistoryFile::create(control_);
                if (history_)
                    options.history = &*history_;
            }
            if (run_.detailed)
                display_.showIterationHeader(1);
            stages_.solveNonlinear(model_, system_, control_, options, convergence_);
            if (run_.detailed)
                display_.showIterationHeader(0);
        } else {
            control_.stageProgress(4, counts_.unknowns);
            stages_.solveLinear(model_, system_, control_);
            control_.stageProgress(0, counts_.unknowns);
        }
        stage(4);
        markFinish(4);
    }

    /// 20. Per-element results.
    void elementResultsStage()
    {
        stages_.prepareMoments(model_, system_, control_);
        stages_.calcPermeability(model_, system_, control_);
    }

    /// 21. Flux density; 22 to 24. forces. Each runs only when the analysis conditions switch
    /// it on.
    void resultStages()
    {
        const AnalysisSettings& a = model_.analysis;
        optionalResultStage(5, a.fluxDensityOn >= 1, stages_.calcFluxDensity, nullptr);
        optionalResultStage(6, a.em.mode > 0, stages_.calcEmForce, nullptr);
        optionalResultStage(7, a.magnetic.mode > 0, stages_.calcMagneticForce, &a.magnetic);
        optionalResultStage(8, a.total.mode > 0, stages_.calcForce, &a.total);
    }

    void optionalResultStage(int k, bool on, const StageSet::NumericStage& work, const ForceSetting* sources)
    {
        if (on)
            runResultStage(k, work, sources);
        else
            run_.stageTime[static_cast<std::size_t>(k)] = 0.0;
        stage(k);
    }

    /// 25. Write-back, then the point list and the field dialog. Returns the write-back's
    /// failure flag; `extraFailed` tells that the point list could not be used.
    int writeBackAndExtras(bool& extraFailed)
    {
        control_.pollStop();
        const int writeFailed = stages_.saveModel(model_, run_);
        if (run_.pointListWanted) {
            // The model is written by now: a point list that fails ends nothing else.
            try {
                extraFailed = stages_.evaluatePointList(model_, run_.pointListPath, control_) != 0;
            } catch (const StageFailed& failure) {
                display_.showMessage(failure.message);
                extraFailed = true;
            }
        }
        if (run_.fieldDialogWanted)
            display_.runFieldDialog([this](const std::array<std::string, 3>& entries) {
                return stages_.fieldDialogCalc(model_, entries);
            });
        stage(9);
        return writeFailed;
    }

    /// 26. Log, then the files only this run needed.
    void writeLogAndCleanUp(int writeFailed)
    {
        if (run_.writeLog) {
            LogReport report;
            report.model = &model_;
            report.materials = stages_.materialSources(model_);
            report.stageTime = run_.stageTime;
            report.totalTime = run_.totalTime;
            report.convergenceSection = convergence_.ran;
            if (history_)
                report.historyPath = history_->path();
            report.convergenceNotice = convergence_.noticeLine();
            log_.writeReport(report);
            log_.close();
        }
        if (writeFailed != 0)
            deleteCarryOver();
        if (history_)
            history_->remove(); // the convergence history is only for the log
        if (!convergence_.noticeLine().empty())
            display_.note(convergence_.noticeLine());
    }

    void runResultStage(int k, const StageSet::NumericStage& work, const ForceSetting* sources)
    {
        markStart(k);
        control_.stageProgress(k, model_.elements.elementCount);
        if (sources)
            model_.sourceMask = BuildSourceMask(model_, sources->sourceMode, sources->sourceIds);
        work(model_, system_, control_);
        markFinish(k);
        control_.stageProgress(0, model_.elements.elementCount);
    }

    RunState& run_;
    ComModul& model_;
    SolverDisplay& display_;
    RunControl& control_;
    const StageSet& stages_;
    SolverLog log_;
    MomentSystem system_;
    StageRows rows_{};
    ModelCounts counts_;
    LapClock clock_;
    std::optional<ConvergenceHistoryFile> history_;
    ConvergenceReport convergence_;
};

} // namespace

int UnknownsOfType(int elementType)
{
    switch (elementType) {
    case 1: case 2: case 3: case 4: return 3;
    case 5: return 6;
    case 6: return 5;
    case 7: return 4;
    case 8: return 6;
    default: return 0;
    }
}

ModelCounts CountElements(const ComModul& model, const std::function<int(const ComModul&, int)>& kindOf)
{
    ModelCounts c;
    c.nodes = model.nodes.nodeCount;
    c.elements = model.elements.elementCount;
    for (int i = 1; i <= model.elements.elementCount && i < static_cast<int>(model.elements.element.size()); ++i) {
        const Element& e = model.elements.element[static_cast<std::size_t>(i)];
        const int kind = kindOf(model, e.material);
        if (kind >= 0 && kind <= 2) {
            ++c.nonMagnetic;
        } else if (kind == 7 || kind == 8) {
            ++c.nonMagnetic;
            ++c.magnets;
        } else if (kind >= 3 && kind <= 6) {
            ++c.magnetic;
            c.unknowns += UnknownsOfType(e.type);
        } else if (kind == 9 || kind == 10) {
            ++c.magnetic;
            ++c.magnets;
            c.unknowns += UnknownsOfType(e.type);
        }
    }
    return c;
}

StageRows ListedStageRows(const AnalysisSettings& a, bool momentsSkipped)
{
    StageRows rows{};
    int row = 1;
    rows[1] = row;
    for (int k = 2; k <= 4; ++k)
        rows[static_cast<std::size_t>(k)] = momentsSkipped ? 0 : ++row;
    const bool listed[] = {a.fluxDensityOn >= 1, a.em.mode > 0, a.magnetic.mode > 0, a.total.mode > 0};
    for (int k = 5; k <= 8; ++k)
        rows[static_cast<std::size_t>(k)] = listed[k - 5] ? ++row : 0;
    return rows;
}

std::vector<std::uint8_t> BuildSourceMask(const ComModul& model, int sourceMode, const std::vector<int>& ids)
{
    const int n = model.elements.elementCount;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(n) + 1, 0);
    const bool all = ids.empty() || sourceMode == 0;
    for (int i = 1; i <= n && i < static_cast<int>(model.elements.element.size()); ++i) {
        const Element& e = model.elements.element[static_cast<std::size_t>(i)];
        const int key = sourceMode == 1 ? e.group : e.material;
        bool on = all;
        if (!all && (sourceMode == 1 || sourceMode == 2))
            on = std::find(ids.begin(), ids.end(), key) != ids.end();
        mask[static_cast<std::size_t>(i)] = on ? 1 : 0;
    }
    return mask;
}

int SymmetryImageCount(int planeCount)
{
    if (planeCount < 1)
        return 0;
    return planeCount == 1 ? 2 : (1 << planeCount) - 1;
}

RunOutcome RunSolver(RunState& run, ComModul& model, SolverDisplay& display, RunControl& control,
                     const StageSet& stages)
{
    BeginAdaptiveTeams();
    Driver driver(run, model, display, control, stages);
    return driver.execute();
}

} // namespace kv::solver
