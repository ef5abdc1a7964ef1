#pragma once
// The stage driver: everything one run of the solver does, in order, on the computing
// thread. Reads the model and the material files, checks and counts, sets up symmetry and
// element frames, runs the computing stages, rewrites the model file, runs the point list
// and the field dialog, writes the log. A stop request unwinds it (StopRequested) into the
// stop handler, which removes the files of the current stage and leaves the model file as
// it was.
//
// The routines it calls come in a StageSet so that tests can replace any of them;
// DefaultStageSet() binds the solver's own.
#include "Solver/program/FieldDialog.h"
#include "Solver/moment/MomentStages.h"
#include "Solver/moment/MomentSystem.h"
#include "Solver/moment/RunControl.h"
#include "Solver/program/RunState.h"
#include "Solver/program/SolverDisplay.h"
#include "Solver/program/SolverLog.h"
#include "Solver/core/ComModul.h"

#include <array>
#include <functional>
#include <string>

namespace kv::solver {

/// Thrown by a stage that cannot go on; the driver shows the message and ends the run as
/// after a coded message (the model file stays as it was).
struct StageFailed {
    std::string message;
};

/// How a run ended: the program's exit code.
enum class RunOutcome : int {
    Completed = 0, ///< the run went through (the model file was rewritten)
    Failed = 1,    ///< an "EA" message ended it, or the model could not be rewritten
    Stopped = 2,   ///< the user stopped it (stop button, window close, SIGINT/SIGTERM, cancelled file dialog)
};

struct StageSet {
    /// Model reader: fills the model from run.modelPath; 0 on success, 1 after a failure
    /// (its message shown). Leaves the carry-over file named in model.carry.carryPath.
    std::function<int(ComModul&, const RunState&)> loadModel;
    /// Material reader: standard file of run.programFolder, then model.materialFilePaths;
    /// 0 on success, 1 when the run must end (its messages shown). Polls the stop flag.
    std::function<int(ComModul&, const RunState&, RunControl&)> readMaterials;
    /// Where each material's data came from, for the log.
    std::function<MaterialSources(const ComModul&)> materialSources;
    /// Model writer: rewrites run.modelPath; 0 on success, 1 after a failure (message shown).
    std::function<int(ComModul&, const RunState&)> saveModel;
    /// Before anything is computed: could the writer replace run.modelPath? 0 when so, 1
    /// after its write message. Unset: not checked.
    std::function<int(const RunState&)> checkModelWritable;
    /// MaterialKind of a material number; 0 when the model has no such material.
    std::function<int(const ComModul&, int)> materialKindOf;
    /// Symmetry images (run only when the model has planes).
    std::function<void(ComModul&)> setupSymmetry;
    /// Surface-triangle frames of one element (1..elementCount).
    std::function<void(ComModul&, int)> buildTriangleFrames;

    using NumericStage = std::function<void(ComModul&, MomentSystem&, RunControl&)>;
    /// Numbers the unknowns and allocates the moment system (StageFailed when it does not fit).
    NumericStage allocateSystem;
    NumericStage staticField, addExternalField, staticFieldImages;
    NumericStage buildMatrix, addImageMatrix;
    NumericStage solveLinear;
    /// The non-linear solve: -D in options.detailed, the history file of -L in
    /// options.history; fills the report the log reads.
    std::function<void(ComModul&, MomentSystem&, RunControl&, const NonlinearOptions&, ConvergenceReport&)>
        solveNonlinear;
    NumericStage prepareMoments, calcPermeability;
    NumericStage calcFluxDensity, calcEmForce, calcMagneticForce, calcForce;

    /// -B: evaluates and rewrites the point-list file (registers its scratch file in
    /// RunControl and polls the stop flag once per point). 0 when rewritten; a file it
    /// cannot use is left as it was and StageFailed says which file (and line) failed.
    std::function<int(ComModul&, const std::string&, RunControl&)> evaluatePointList;
    /// -C: one press of "Calc." of the field dialog.
    std::function<FieldDialogAnswer(ComModul&, const std::array<std::string, 3>&)> fieldDialogCalc;
};

/// The solver's own routines.
StageSet DefaultStageSet();

/// MaterialKind counting: unknowns a magnetic element adds by its ElementType.
int UnknownsOfType(int elementType);
/// Counts the elements by material kind and the unknowns of the moment system.
ModelCounts CountElements(const ComModul& model, const std::function<int(const ComModul&, int)>& kindOf);
/// Display rows of the listed stages (0 = not listed).
StageRows ListedStageRows(const AnalysisSettings& settings, bool momentsSkipped);
/// The force-integration source mask [1..elementCount] of a source mode and id list.
std::vector<std::uint8_t> BuildSourceMask(const ComModul& model, int sourceMode, const std::vector<int>& ids);
/// Image count of the symmetry arrays for n planes (2 for one plane, 2^n - 1 otherwise).
int SymmetryImageCount(int planeCount);

/// Runs the whole computation on the calling thread and tells how it ended. Installs the
/// display as the message presenter for the run.
RunOutcome RunSolver(RunState& run, ComModul& model, SolverDisplay& display, RunControl& control,
                     const StageSet& stages);

} // namespace kv::solver
