// The stage driver on real model files: stage order, counts and checks, the coded endings,
// and stops at several stages that must leave nothing behind and change nothing.
#include "Solver/program/CalcThread.h"
#include "Solver/program/CommandLine.h"
#include "Solver/program/Messages.h"
#include "Solver/modelfile/ReadData.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using namespace kv::solver;
using kv::solver::testing::ModelBuilder;
using kv::solver::testing::readText;

namespace {

struct RecordingDisplay : SolverDisplay {
    std::vector<std::string> messages;
    std::vector<std::string> events;
    ModelCounts counts;
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showModelSummary(const ModelCounts& c) override { counts = c; }
    void markStage(int index, bool finished, double, const StageRows&) override
    {
        events.push_back((finished ? "done " : "start ") + std::to_string(index));
    }
};

/// A 2 × 1 × 1 mesh of one material in an external field along z.
ModelBuilder ironModel(const char* material = "IRON-1000")
{
    ModelBuilder b;
    b.boxMesh({0, 0, 0}, {0.2, 0.1, 0.1}, 2, 1, 1, 1, 1, 1);
    b.material(1, material);
    b.externalField(1, {0, 0, 1000}).externalField(2, {0, 0, 1000});
    return b;
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(KV_TEST_TMP) / "driver" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        tmp = dir / "tmp";
        fs::create_directories(tmp);
        // A private temporary folder, so that what a run leaves there can be counted.
        setenv("TMPDIR", tmp.c_str(), 1);
        model = dir / "model.kdf";
    }

    RunState runState(bool log = true)
    {
        RunState run;
        run.modelPath = model.string();
        run.modelNamed = true;
        run.logPath = LogPathFor(run.modelPath);
        run.programFolder = KV_BIN_DIR;
        run.writeLog = log;
        run.startTime = LocalTime{2026, 12, 3, 14, 5, 7};
        return run;
    }

    RunOutcome execute(RunState& run, const StageSet& stages = DefaultStageSet())
    {
        ComModul m;
        return RunSolver(run, m, display, control, stages);
    }

    std::size_t tempFiles() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(tmp), fs::directory_iterator{}));
    }

    fs::path dir, tmp, model;
    RecordingDisplay display;
    RunControl control;
};

TEST_F(DriverTest, LinearRunGoesThroughEveryListedStageAndRewritesTheModel)
{
    ModelBuilder b = ironModel();
    b.cntl->fluxDensityOn = 1;
    b.cntl->total.wanted = 1;
    b.write(model);
    const std::string before = readText(model);
    const fs::path args = dir / "args.txt";
    std::ofstream(args) << "-L\n";
    RunState run = runState();
    run.deleteArgumentFile = true;
    run.argumentFileRead = args.string();

    EXPECT_EQ(execute(run), RunOutcome::Completed);
    EXPECT_TRUE(display.messages.empty());
    EXPECT_EQ(display.events, (std::vector<std::string>{"done 1", "start 2", "done 2", "start 3", "done 3", "start 4",
                                                        "done 4", "start 5", "done 5", "start 8", "done 8"}));
    EXPECT_EQ(display.counts.nodes, 12);
    EXPECT_EQ(display.counts.elements, 2);
    EXPECT_EQ(display.counts.magnetic, 2);
    EXPECT_EQ(display.counts.unknowns, 6);
    EXPECT_EQ(run.stage, kStageFinished);
    EXPECT_TRUE(readText(model) != before);
    ComModul back;
    ASSERT_TRUE(LoadModelData(back, model).ok());
    EXPECT_EQ(back.results.momentCount, 2);
    EXPECT_GT(back.results.moment[1].z, 0.0) << "iron magnetised along the applied field";
    EXPECT_FALSE(fs::exists(args)) << "-K deletes the argument file after a complete run";
    const std::string log = readText(dir / "model.LOG");
    EXPECT_NE(log.find("線型計算"), std::string::npos);
    EXPECT_NE(log.find("IRON-1000"), std::string::npos);
    EXPECT_NE(log.find("(標準材質ファイル)"), std::string::npos);
    EXPECT_EQ(log.find("*** 収束過程 ***"), std::string::npos) << "a linear run has no convergence section";
    back.carry = {};
    EXPECT_EQ(tempFiles(), 0u);
}

TEST_F(DriverTest, CodedEndingsLeaveTheModelAndNoCarryOverFile)
{
    struct Case {
        const char* name;
        ModelBuilder builder;
        const char* message;
        bool summaryInLog;
    };
    ModelBuilder noNodes;
    ModelBuilder noElements;
    noElements.node(1, {0, 0, 0});
    ModelBuilder noSource;
    noSource.boxMesh({0, 0, 0}, {0.1, 0.1, 0.1}, 1, 1, 1).material(1, "IRON-1000");
    noSource.graph = kv::solver::testing::sampleGraph(); // something to carry over
    ModelBuilder badFile = ironModel();
    badFile.head.ident = "NOT A MODEL";
    const Case cases[] = {
        {"no nodes", noNodes, "EA400  節点がありません", false},
        {"no elements", noElements, "EA401  要素がありません", false},
        {"no source", noSource, "EA402  磁場のソースがありません", true},
        {"foreign file", badFile, "EA1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.messages.clear();
        c.builder.write(model);
        const std::string before = readText(model);
        RunState run = runState();
        EXPECT_EQ(execute(run), RunOutcome::Failed);
        ASSERT_EQ(display.messages.size(), 1u);
        EXPECT_EQ(display.messages[0].rfind(c.message, 0), 0u) << display.messages[0];
        EXPECT_TRUE(readText(model) == before) << "the model file is unchanged";
        EXPECT_EQ(tempFiles(), 0u);
        const std::string log = readText(dir / "model.LOG");
        EXPECT_NE(log.find("Started at 12/ 3/2026 14: 5: 7"), std::string::npos);
        EXPECT_EQ(log.find("節点数             = ") != std::string::npos, c.summaryInLog);
        EXPECT_EQ(log.find("*** 計算時間 (s) ***"), std::string::npos);
    }
}

TEST_F(DriverTest, MaterialMessagesAreShownAndLoggedBeforeTheSummary)
{
    ModelBuilder b = ironModel();
    b.materialFile((dir / "gone.kmf").string());
    b.write(model);
    RunState run = runState();
    EXPECT_EQ(execute(run), RunOutcome::Completed);
    // The message carries the first 40 characters of the path.
    const std::string text = "UA303  材質データファイル" + (dir / "gone.kmf").string().substr(0, 40) + "が開けません";
    EXPECT_EQ(display.messages, std::vector<std::string>{text});
    const std::string log = readText(dir / "model.LOG");
    EXPECT_NE(log.find("\n\n\n\n " + text + "\n\n\n\n\n          節点数"), std::string::npos) << log;
}

TEST_F(DriverTest, HalfModelWithASymmetryPlaneMatchesTheWholeModel)
{
    // The whole 2 × 1 × 1 bar, and its left half mirrored in the plane x = 0.1.
    ironModel().write(model);
    RunState whole = runState(false);
    ASSERT_EQ(execute(whole), RunOutcome::Completed);
    ComModul full;
    ASSERT_TRUE(LoadModelData(full, model).ok());

    ModelBuilder half;
    half.boxMesh({0, 0, 0}, {0.1, 0.1, 0.1}, 1, 1, 1, 1, 1, 1).material(1, "IRON-1000");
    half.externalField(1, {0, 0, 1000});
    half.plane(1, 0, {1, 0, 0}, {0.1, 0, 0});
    half.write(model);
    RunState mirrored = runState(false);
    ASSERT_EQ(execute(mirrored), RunOutcome::Completed);
    ComModul back;
    ASSERT_TRUE(LoadModelData(back, model).ok());
    ASSERT_EQ(back.results.momentCount, 1);
    EXPECT_NEAR(back.results.moment[1].z, full.results.moment[1].z, 1e-9 * std::abs(full.results.moment[1].z));
}

TEST_F(DriverTest, SkipWithStoredMomentsListsOnlyResultStages)
{
    ModelBuilder b = ironModel();
    b.moment(1, {0, 0, 1000}).moment(2, {0, 0, 1000});
    b.cntl->skipMomentsOn = 1;
    b.cntl->fluxDensityOn = 1;
    b.write(model);
    RunState run = runState();
    EXPECT_EQ(execute(run), RunOutcome::Completed);
    EXPECT_EQ(display.events, (std::vector<std::string>{"done 1", "start 5", "done 5"}));
    EXPECT_EQ(run.stageTime[2] + run.stageTime[3] + run.stageTime[4], 0.0);
    EXPECT_NE(readText(dir / "model.LOG").find("スキップ"), std::string::npos);
}

// No moments stored, or moments of another mesh (the model edited after its solve), which
// are no stored moments: a skip is ignored with UA400 and the moments are computed. Flux
// densities that name an element the model lacks are not written back beside the new results.
TEST_F(DriverTest, SkipWithoutMomentsOfThisMeshComputesThemWithUA400AndDropsForeignFlux)
{
    struct Case {
        const char* name;
        std::vector<int> momentElements;  ///< elements given a stored moment and flux density
        bool fluxInFile;                  ///< a FLUX record in the file after the run
    };
    const Case cases[] = {{"no stored moments", {}, false},
                          {"an entry for an element the model lacks", {1, 2, 3}, false},
                          {"an element without an entry", {1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display = RecordingDisplay{};
        ModelBuilder b = ironModel();
        for (int e : c.momentElements)
            b.moment(e, {0, 0, 5e5}).flux(e, {0, 0, 0.7});
        b.cntl->skipMomentsOn = 1;
        b.write(model);
        RunState run = runState(false);
        EXPECT_EQ(execute(run), RunOutcome::Completed);
        EXPECT_EQ(display.messages, std::vector<std::string>{ModelMessageText(4)});
        ComModul back;
        ASSERT_TRUE(LoadModelData(back, model).ok());
        EXPECT_EQ(back.analysis.skipMomentsOn, 0);
        ASSERT_EQ(back.results.momentCount, 2);
        EXPECT_LT(std::abs(back.results.moment[1].z), 0.5 * 5e5 * 4e-7 * 3.141592653589793)
            << "the stored moment was kept";
        const std::string bytes = readText(model);
        EXPECT_EQ(bytes.find("FLUX") != std::string::npos, c.fluxInFile);
        EXPECT_FALSE(fs::exists(dir / "model.LOG")) << "no log without -L";
    }
}

TEST_F(DriverTest, NonLinearRunLogsItsConvergence)
{
    ModelBuilder b = ironModel("STEEL-LC");
    b.cntl->linearOn = 0;
    b.write(model);
    RunState run = runState();
    EXPECT_EQ(execute(run), RunOutcome::Completed);
    const std::string log = readText(dir / "model.LOG");
    EXPECT_NE(log.find("非線型計算"), std::string::npos);
    EXPECT_NE(log.find("*** 収束過程 ***"), std::string::npos);
    EXPECT_NE(log.find("     繰り返し  相対誤差\n          1  "), std::string::npos) << log;
    EXPECT_EQ(tempFiles(), 0u) << "matrix scratch and history are gone";
}

/// Stops the run when the driver starts the progress bar of stage `index`.
void stopAtStage(RunControl& control, int index)
{
    control.onStageProgress = [&control, index](int i, long) {
        if (i == index)
            control.stopRequested.store(1);
    };
}

TEST_F(DriverTest, StopAtEachStageLeavesNothingAndChangesNothing)
{
    ModelBuilder b = ironModel("STEEL-LC");
    b.cntl->linearOn = 0;
    b.cntl->fluxDensityOn = 1;
    b.cntl->magnetic.wanted = 1;
    b.graph = kv::solver::testing::sampleGraph();
    b.write(model);
    const std::string before = readText(model);
    const fs::path args = dir / "args.txt";
    for (int stage : {2, 3, 4, 5, 7}) {
        SCOPED_TRACE(stage);
        std::ofstream(args) << "-L\n";
        control.stopRequested.store(0);
        stopAtStage(control, stage);
        RunState run = runState();
        run.detailed = true;
        run.deleteArgumentFile = true;
        run.argumentFileRead = args.string();
        EXPECT_EQ(execute(run), RunOutcome::Stopped);
        EXPECT_TRUE(readText(model) == before) << "the model file is unchanged";
        EXPECT_FALSE(fs::exists(dir / "model.LOG")) << "a stopped run leaves no log";
        EXPECT_EQ(tempFiles(), 0u);
        EXPECT_TRUE(fs::exists(args)) << "-K only after a complete run";
        EXPECT_TRUE(control.scratchFiles().empty());
    }
}

TEST_F(DriverTest, StopInTheMiddleOfAStageLeavesNothing)
{
    ModelBuilder b;
    b.boxMesh({0, 0, 0}, {0.2, 0.2, 0.2}, 3, 3, 3, 1, 1, 1).material(1, "STEEL-LC");
    for (int e = 1; e <= 27; ++e)
        b.externalField(e, {0, 0, 1000});
    b.cntl->linearOn = 0;
    b.write(model);
    const std::string before = readText(model);
    for (int stage : {2, 3, 4}) {
        SCOPED_TRACE(stage);
        control.stopRequested.store(0);
        auto current = std::make_shared<int>(0);
        control.onStageProgress = [current](int i, long) { *current = i; };
        // The first item of the stage's own bar: the stage itself must notice.
        control.onProgressStep = [this, current, stage](long) {
            if (*current == stage)
                control.stopRequested.store(1);
        };
        RunState run = runState();
        EXPECT_EQ(execute(run), RunOutcome::Stopped);
        EXPECT_TRUE(readText(model) == before) << "the model file is unchanged";
        EXPECT_FALSE(fs::exists(dir / "model.LOG"));
        EXPECT_EQ(tempFiles(), 0u);
    }
}

TEST_F(DriverTest, StopDuringThePointListKeepsTheRewrittenModelAndThePointList)
{
    ironModel().write(model);
    const fs::path points = dir / "points.txt";
    std::ofstream(points) << "0 0 0.5\n0 0 0.6\n";
    const std::string pointText = readText(points);
    const std::string before = readText(model);
    StageSet stages = DefaultStageSet();
    auto save = stages.saveModel;
    stages.saveModel = [&](ComModul& m, const RunState& r) {
        const int failed = save(m, r);
        control.stopRequested.store(1); // arrives while the points are evaluated
        return failed;
    };
    RunState run = runState();
    run.pointListWanted = true;
    run.pointListPath = points.string();
    EXPECT_EQ(execute(run, stages), RunOutcome::Stopped);
    EXPECT_TRUE(readText(model) != before) << "the model was rewritten before the stop";
    EXPECT_EQ(readText(points), pointText);
    EXPECT_FALSE(fs::exists(dir / "model.LOG"));
    EXPECT_EQ(tempFiles(), 0u);
}

TEST_F(DriverTest, FailedRewriteStillRunsTheLogAndEndsWithError)
{
    ironModel().write(model);
    StageSet stages = DefaultStageSet();
    stages.saveModel = [](ComModul&, const RunState&) {
        WriteErrorBox(16);
        return 1;
    };
    RunState run = runState();
    EXPECT_EQ(execute(run, stages), RunOutcome::Failed);
    EXPECT_EQ(display.messages, std::vector<std::string>{WriteErrorText(16)});
    EXPECT_NE(readText(dir / "model.LOG").find("*** 計算時間 (s) ***"), std::string::npos);
    EXPECT_EQ(tempFiles(), 0u) << "the carry-over file goes with a failed rewrite";
}

TEST(DriverCounts, MaterialKindsAndElementTypes)
{
    ComModul m;
    m.elements.element.resize(1);
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1};
    for (int k : kinds) {
        Element e;
        e.material = k;
        e.type = 5;
        m.elements.element.push_back(e);
    }
    m.elements.elementCount = static_cast<int>(std::size(kinds));
    const ModelCounts c = CountElements(m, [](const ComModul&, int id) { return id; });
    EXPECT_EQ(c.magnetic, 6);
    EXPECT_EQ(c.nonMagnetic, 5);
    EXPECT_EQ(c.magnets, 4);
    EXPECT_EQ(c.unknowns, 6 * 6);
    EXPECT_EQ(UnknownsOfType(6), 5);
    EXPECT_EQ(UnknownsOfType(7), 4);
    EXPECT_EQ(UnknownsOfType(101), 0);
}

TEST(DriverCounts, StageRowsSourceMaskAndImageCount)
{
    AnalysisSettings a;
    a.fluxDensityOn = 1;
    a.total.mode = 2;
    EXPECT_EQ(ListedStageRows(a, false), (StageRows{0, 1, 2, 3, 4, 5, 0, 0, 6}));
    EXPECT_EQ(ListedStageRows(a, true), (StageRows{0, 1, 0, 0, 0, 2, 0, 0, 3}));

    ComModul m;
    m.elements.element.resize(1);
    for (int i = 1; i <= 4; ++i) {
        Element e;
        e.group = i;
        e.material = 10 + i;
        m.elements.element.push_back(e);
    }
    m.elements.elementCount = 4;
    using Mask = std::vector<std::uint8_t>;
    EXPECT_EQ(BuildSourceMask(m, 1, {2, 4}), (Mask{0, 0, 1, 0, 1}));
    EXPECT_EQ(BuildSourceMask(m, 2, {11}), (Mask{0, 1, 0, 0, 0}));
    EXPECT_EQ(BuildSourceMask(m, 1, {}), (Mask{0, 1, 1, 1, 1}));
    EXPECT_EQ(BuildSourceMask(m, 0, {3}), (Mask{0, 1, 1, 1, 1}));
    EXPECT_EQ(SymmetryImageCount(1), 2);
    EXPECT_EQ(SymmetryImageCount(3), 7);
}

} // namespace
