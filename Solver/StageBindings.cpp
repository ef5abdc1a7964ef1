// The routines the stage driver runs in a real run. Entries marked "pending" stand in for
// routines that are not part of the solver yet; each is replaced by the real call when it
// lands.
#include "Solver/CalcThread.h"
#include "Solver/Matread.h"
#include "Solver/Messages.h"
#include "Solver/MomentStages.h"
#include "Solver/Stages.h"
#include "Solver/core/MaterialLookup.h"

namespace kv::solver {
namespace {

/// A moment stage that reports a status: anything but Ok ends the run with its message.
void check(MomentStatus status)
{
    if (status != MomentStatus::Ok)
        throw StageFailed{momentStatusMessage(status)};
}

/// Reads the material files; shows (and logs) every notice in the order raised.
int readMaterials(ComModul& model, const RunState& run)
{
    const MaterialReadOutcome outcome = ReadMaterialFiles(model, run.programFolder);
    for (const MaterialNotice& notice : outcome.notices)
        MaterialMessageBox(notice.index, notice.detail);
    return outcome.failed ? 1 : 0;
}

MaterialSources materialSources(const ComModul& model)
{
    MaterialSources s;
    const MaterialTable& t = model.materials;
    s.source.assign(static_cast<std::size_t>(t.materialCount) + 1, -1);
    for (int k = 1; k <= t.materialCount && k < static_cast<int>(t.entry.size()); ++k)
        s.source[static_cast<std::size_t>(k)] = t.entry[static_cast<std::size_t>(k)].source;
    s.standardPath = t.standardMaterialPath;
    return s;
}

} // namespace

StageSet DefaultStageSet()
{
    StageSet s;
    // pending: model file reader.
    s.loadModel = [](ComModul&, const RunState&) {
        ReadErrorBox(0);
        return 1;
    };
    s.readMaterials = readMaterials;
    s.materialSources = materialSources;
    // pending: model file writer.
    s.saveModel = [](ComModul&, const RunState&) { return 0; };
    s.materialKindOf = [](const ComModul& m, int id) { return MaterialKindOf(m.materials, id); };
    // pending: symmetry images and element frames.
    s.setupSymmetry = [](ComModul&) {};
    s.buildTriangleFrames = [](ComModul&, int) {};

    s.allocateSystem = [](ComModul& m, MomentSystem& sys, RunControl&) {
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

    // pending: point list and single-point field.
    s.evaluatePointList = [](ComModul&, const std::string&, RunControl&) {};
    s.fieldDialogCalc = [](ComModul&, const std::array<std::string, 3>& entries) {
        FieldDialogAnswer answer;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto first = entries[i].find_first_not_of(' ');
            const auto last = entries[i].find_last_not_of(' ');
            answer.entries[i] = first == std::string::npos ? std::string() : entries[i].substr(first, last - first + 1);
            answer.field[i].assign(1, '0');
        }
        return answer;
    };
    return s;
}

} // namespace kv::solver
