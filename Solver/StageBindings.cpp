// The routines the stage driver runs in a real run. Entries marked "pending" stand in for
// routines that are not part of the solver yet; each is replaced by the real call when it
// lands.
#include "Solver/CalcThread.h"
#include "Solver/Messages.h"
#include "Solver/Stages.h"

namespace kv::solver {
namespace {

int materialKindFromTable(const ComModul& model, int id)
{
    const MaterialTable& t = model.materials;
    for (int k = 1; k <= t.materialCount && k < static_cast<int>(t.entry.size()); ++k)
        if (t.entry[static_cast<std::size_t>(k)].id == id)
            return t.entry[static_cast<std::size_t>(k)].kind;
    return 0;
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
    // pending: material file reader (no files read: every material stays kind 0).
    s.readMaterials = [](ComModul&, const RunState&) { return 0; };
    // pending: where the material reader found each material.
    s.materialSources = [](const ComModul& m) {
        MaterialSources sources;
        sources.source.assign(static_cast<std::size_t>(m.materials.materialCount) + 1, -1);
        return sources;
    };
    // pending: model file writer.
    s.saveModel = [](ComModul&, const RunState&) { return 0; };
    s.materialKindOf = materialKindFromTable;
    // pending: symmetry images and element frames.
    s.setupSymmetry = [](ComModul&) {};
    s.buildTriangleFrames = [](ComModul&, int) {};

    s.staticField = StaticField;
    s.addExternalField = AddExternalField;
    s.staticFieldImages = StaticFieldImages;
    s.buildMatrix = BuildMatrix;
    s.addImageMatrix = AddImageMatrix;
    s.solveLinear = SolveLinear;
    s.solveNonlinear = SolveNonlinear;
    s.prepareMoments = PrepareMoments;
    s.calcPermeability = CalcPermeability;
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
