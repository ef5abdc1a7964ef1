// The routines the stage driver runs in a real run.
#include "Solver/program/CalcThread.h"
#include "Solver/program/FieldDialogCalc.h"
#include "Solver/modelfile/Matread.h"
#include "Solver/program/Messages.h"
#include "Solver/moment/MomentStages.h"
#include "Solver/program/PointList.h"
#include "Solver/modelfile/ReadData.h"
#include "Solver/moment/Stages.h"
#include "Solver/modelfile/Wrtedata.h"
#include "Solver/core/Orientation.h"
#include "Solver/core/Symmetry.h"
#include "Solver/core/MaterialLookup.h"

namespace kv::solver {
namespace {

/// A moment stage that reports a status: anything but Ok ends the run with its message.
void check(MomentStatus status)
{
    // A status other than Ok becomes StageFailed carrying momentStatusMessage's text, so the
    // wrapping stage lambdas below return normally only on success.
    if (status != MomentStatus::Ok)
        throw StageFailed{momentStatusMessage(status)};
}

/// Shows the coded message of a failed read or write; 0 on success, 1 after a failure.
int showOutcome(const ModelFileStatus& status)
{
    // A failed status with an empty code still counts as a failure (returns 1) but shows no box;
    // otherwise the box names the file when one is recorded, or else the `where` text.
    if (status.ok())
        return 0;
    if (!status.code.empty())
        CodedMessageBox(status.code, status.file.empty() ? status.where : status.file);
    return 1;
}

/// Reads the material files; shows (and logs) every notice in the order raised.
int readMaterials(ComModul& model, const RunState& run, RunControl& control)
{
    // The callback lets the material reader poll the stop flag during the read. Notices are shown
    // only after the read returns, in outcome order, and notices alone do not make the result 1:
    // only `failed` does.
    const MaterialReadOutcome outcome = ReadMaterialFiles(model, run.programFolder, [&control] { control.pollStop(); });
    for (const MaterialNotice& notice : outcome.notices)
        MaterialMessageBox(notice.index, notice.detail);
    return outcome.failed ? 1 : 0;
}

MaterialSources materialSources(const ComModul& model)
{
    MaterialSources s;
    const MaterialTable& t = model.materials;
    // One slot per material plus the unused [0], all -1 until copied. The loop also stops at
    // entry.size(), so with materialCount 3 but only 3 entries (indices 0..2) material 3 stays -1.
    s.source.assign(static_cast<std::size_t>(t.materialCount) + 1, -1);
    for (int k = 1; k <= t.materialCount && k < static_cast<int>(t.entry.size()); ++k)
        s.source[static_cast<std::size_t>(k)] = t.entry[static_cast<std::size_t>(k)].source;
    s.standardPath = t.standardMaterialPath;
    return s;
}

} // namespace

// Fills every routine of the stage set with the real one; the lambdas adapt signatures, dropping
// the RunControl where a stage does not poll, turning a ModelFileStatus into 0/1 through
// showOutcome and a MomentStatus into a throw through check.
StageSet DefaultStageSet()
{
    StageSet s;
    s.loadModel = [](ComModul& m, const RunState& run) {
        return showOutcome(LoadModelData(m, run.modelPath));
    };
    s.readMaterials = readMaterials;
    s.materialSources = materialSources;
    s.saveModel = [](ComModul& m, const RunState& run) { return showOutcome(SaveModelData(m, run.modelPath)); };
    s.checkModelWritable = [](const RunState& run) { return showOutcome(CheckModelWritable(run.modelPath)); };
    s.materialKindOf = [](const ComModul& m, int id) { return MaterialKindOf(m.materials, id); };
    s.setupSymmetry = SetUpSymmetry;
    s.buildTriangleFrames = [](ComModul& m, int e) { BuildTriangleFrames(m, e); };

    s.allocateSystem = [](ComModul& m, MomentSystem& sys, RunControl&) {
        // The system is sized by numberUnknowns(m); a failed allocation throws through check
        // before any stage uses the system.
        check(allocateMomentSystem(sys, numberUnknowns(m)));
    };
    s.staticField = [](ComModul& m, MomentSystem& sys, RunControl& r) { StaticField(m, sys, r); };
    s.addExternalField = [](ComModul& m, MomentSystem& sys, RunControl& r) { AddExternalField(m, sys, r); };
    s.staticFieldImages = [](ComModul& m, MomentSystem& sys, RunControl& r) { StaticFieldImages(m, sys, r); };
    s.buildMatrix = [](ComModul& m, MomentSystem& sys, RunControl& r) { BuildMatrix(m, sys, r); };
    s.addImageMatrix = [](ComModul& m, MomentSystem& sys, RunControl& r) { AddImageMatrix(m, sys, r); };
    s.solveLinear = [](ComModul& m, MomentSystem& sys, RunControl& r) { check(SolveLinear(m, sys, r)); };
    s.solveNonlinear = [](ComModul& m, MomentSystem& sys, RunControl& r, const NonlinearOptions& options,
                          ConvergenceReport& report) { check(SolveNonlinear(m, sys, r, options, report)); };
    s.prepareMoments = [](ComModul& m, MomentSystem& sys, RunControl&) { PrepareMoments(m, sys); };
    s.calcPermeability = [](ComModul& m, MomentSystem& sys, RunControl&) { CalcPermeability(m, sys); };
    s.calcFluxDensity = CalcFluxDensity;
    s.calcEmForce = CalcEmForce;
    s.calcMagneticForce = CalcMagneticForce;
    s.calcForce = CalcForce;

    // A point list that cannot be used is left as it was, and the user is told why.
    s.evaluatePointList = [](ComModul& m, const std::string& path, RunControl& r) {
        // Set only when the outcome is NotNumbers; otherwise PointListFailureText receives 0.
        int badLine = 0;
        const PointListOutcome outcome = EvaluatePointList(m, r, path, &badLine);
        if (outcome == PointListOutcome::Rewritten)
            return 0;
        // Any outcome but Rewritten ends the run with a one-line reason, and EvaluatePointList has
        // left the file unchanged in each of those cases.
        throw StageFailed{PointListFailureText(outcome, path, badLine)};
    };
    s.fieldDialogCalc = [](ComModul& m, const std::array<std::string, 3>& e) {
        // The three edit texts go in unparsed; the answer repacks the point, field and
        // invalid-edit indicator for the dialog.
        const FieldDialogResult r = FieldDialogCalc(m, e[0], e[1], e[2]);
        return FieldDialogAnswer{r.point, r.field, r.invalidEdit};
    };
    return s;
}

} // namespace kv::solver
