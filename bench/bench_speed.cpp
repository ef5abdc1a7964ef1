// The solver's speed in one command: the elimination against LAPACK dgetrf of the same
// order (in this process, alternating, best of several runs), then Torvane runs in console
// mode, stage by stage, on iron cubes of n × n × n boxes and hexahedra (linear and
// non-linear) and on the example electromagnet refined two and three times, and the magnetic
// force on a tenth of the model (--only forces), and all three forces with a finely divided
// coil (--only coil).
//
//   build/bench/bench_speed                 everything (a few minutes on a quiet machine)
//   build/bench/bench_speed --max-n 12      cubes up to n = 12 only
//   build/bench/bench_speed --only elimination|cubes|example|forces|coil|team13  [--repeat 3]
//   build/bench/bench_speed --write DIR     only write the models (cube-<n>-<box|hex>-<lin|nonlin>.kdf,
//                                           electromagnet-<r>.kdf, force-cube-…, force-electromagnet-<r>.kdf,
//                                           coil-forces.kdf, team13.kdf)
//                                           into DIR, for runs by hand
//   build/bench/bench_speed --program PATH  start another Torvane build (figures before a change)
//   build/bench/bench_speed --only coil --baseline PATH [--busy-core]
//                                           that Torvane and this build in turn on the divided coil,
//                                           with the largest difference of their results (and a busy
//                                           loop on one core meanwhile)
//   build/bench/bench_speed --under-load    the Torvane models on one thread and on the default count in
//                                           turn while a busy loop holds one core
//
// Not a Google Benchmark: each case is long, and Torvane runs as the user runs it.
#include "Solver/moment/DenseSolve.h"
#include "bench/Team13Model.h"
#include "testsupport/ExampleModel.h"
#include "testsupport/ModelBuilder.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <lapacke.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kv::solver::Vec3;
using kv::solver::testing::exampleElectromagnet;
using kv::solver::testing::ModelBuilder;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// ---------------------------------------------------------------------------------------
// Elimination against dgetrf.

std::vector<double> testMatrix(int n)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (double& v : a)
        v = d(gen);
    for (int i = 0; i < n; ++i)
        a[static_cast<std::size_t>(i) * n + i] += 0.5 * n; // the moment matrices are dominant
    return a;
}

void eliminationAgainstDgetrf(const std::vector<int>& orders, int repeat)
{
    std::printf("\nElimination against LAPACK dgetrf of the same order (best of %d, seconds)\n",
                repeat);
    std::printf("%8s %10s %10s %8s %12s\n", "N", "ours", "dgetrf", "ratio", "max |diff|");
    for (const int n : orders) {
        const std::vector<double> a0 = testMatrix(n);
        std::vector<double> b0(n);
        for (int i = 0; i < n; ++i)
            b0[i] = std::sin(0.1 * i);
        double best = 1e300, bestLapack = 1e300, diff = 0.0;
        std::vector<double> a, x, y;
        std::vector<int> ipiv(n);
        for (int r = 0; r < repeat; ++r) {
            a = a0;
            x = b0;
            kv::solver::RunControl run;
            auto t = Clock::now();
            kv::solver::GaussJordan(a, x, n, run);
            best = std::min(best, seconds(t));

            a = a0;
            y = b0;
            t = Clock::now();
            {
                kv::solver::BlasThreads blas;
                LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, a.data(), n, ipiv.data());
                LAPACKE_dgetrs_work(LAPACK_COL_MAJOR, 'T', n, 1, a.data(), n, ipiv.data(), y.data(), n);
            }
            bestLapack = std::min(bestLapack, seconds(t));
        }
        for (int i = 0; i < n; ++i)
            diff = std::max(diff, std::fabs(x[i] - y[i]));
        std::printf("%8d %10.3f %10.3f %8.3f %12.2e\n", n, best, bestLapack, best / bestLapack, diff);
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------------------------------
// Torvane runs.

struct RunResult {
    int exitCode = -1;
    double wall = 0.0;
    std::vector<std::string> stageLines;
};

/// The Torvane the runs start (--program, else the one built beside this benchmark).
std::string gProgram = std::string(KV_BIN_DIR) + "/Torvane";

/// Runs `program` on `model` in console mode, its log and error stream in `dir`; with
/// `threads` > 0 under OMP_NUM_THREADS=threads, else with the threads it chooses itself.
RunResult runTorvane(const fs::path& model, const fs::path& dir, const std::string& program = gProgram,
                     int threads = 0)
{
    std::vector<std::string> args{program, "-F" + (model.parent_path() / model.stem()).string(), "-L"};
    std::vector<char*> argv;
    for (auto& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const fs::path err = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    setenv("KV_CONSOLE", "1", 1);
    const char* inherited = std::getenv("OMP_NUM_THREADS");
    const std::optional<std::string> savedThreads = inherited ? std::optional<std::string>(inherited) : std::nullopt;
    if (threads > 0)
        setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    RunResult r;
    pid_t pid = -1;
    const auto t = Clock::now();
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    r.wall = seconds(t);
    if (threads > 0 && savedThreads)
        setenv("OMP_NUM_THREADS", savedThreads->c_str(), 1);
    else if (threads > 0)
        unsetenv("OMP_NUM_THREADS");
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(err);
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 3 && line.compare(line.size() - 2, 2, " s") == 0)
            r.stageLines.push_back(line);
    return r;
}

void report(const std::string& title, const RunResult& r)
{
    std::printf("\n%s: exit %d, wall %.2f s\n", title.c_str(), r.exitCode, r.wall);
    for (const std::string& s : r.stageLines)
        std::printf("  %s\n", s.c_str());
    std::fflush(stdout);
}

ModelBuilder ironCube(int n, int type, bool linear)
{
    ModelBuilder b;
    b.boxMesh({0, 0, 0}, {0.1, 0.1, 0.1}, n, n, n, type, 1, 1);
    b.material(1, linear ? "IRON-1000" : "STEEL-LC");
    const double h = linear ? 1000.0 : 200000.0;
    for (int e = 1; e <= n * n * n; ++e)
        b.externalField(e, {0, 0, h});
    b.cntl->linearOn = linear ? 1 : 0;
    b.cntl->maxIterations = 50;
    return b;
}

/// The layers a force target takes from the top of an n-layer cube: a tenth, at least one.
int targetLayers(int n)
{
    return std::max(1, (n + 5) / 10);
}

/// The iron cube with the magnetic force asked for on its top tenth of layers (group 2), in
/// the field of the whole model.
ModelBuilder ironCubeWithForce(int n, int type, bool linear)
{
    ModelBuilder b = ironCube(n, type, linear);
    const int first = n * n * (n - targetLayers(n)); // elements are numbered layer by layer from the bottom
    for (std::size_t e = first; e < b.elements.size(); ++e)
        b.elements[e].group = 2;
    b.cntl->magnetic.wanted = 1;
    b.cntl->magnetic.targets = {2};
    return b;
}

/// The example electromagnet with its force target cut to about a tenth of the model: the
/// first armature elements (a strip of its lowest layer) form group 7, the target.
ModelBuilder electromagnetWithSmallTarget(int refine)
{
    ModelBuilder b = exampleElectromagnet(refine);
    const int armature = b.cntl->magnetic.targets.at(0);
    const std::size_t wanted = (b.elements.size() + 9) / 10;
    std::size_t taken = 0;
    for (auto& el : b.elements)
        if (el.group == armature && taken < wanted) {
            el.group = 7;
            ++taken;
        }
    b.cntl->magnetic.targets = {7};
    return b;
}

/// The file name of an iron cube written by --write: cube-<n>-<box|hex>-<lin|nonlin>.kdf.
std::string cubeFileName(int n, int type, bool linear)
{
    return "cube-" + std::to_string(n) + (type == 4 ? "-box" : "-hex") + (linear ? "-lin" : "-nonlin") + ".kdf";
}

/// "<boxes|hexahedra>, <linear, 1 kA/m|non-linear, 200 kA/m>": the cube's kind in a title.
std::string cubeKind(int type, bool linear)
{
    return std::string(type == 4 ? "boxes" : "hexahedra") + ", " + (linear ? "linear, 1 kA/m" : "non-linear, 200 kA/m");
}

// ---------------------------------------------------------------------------------------
// Forces with a finely divided coil (--only coil).

/// The example electromagnet refined three times with its coil bars divided into 2.5 mm
/// cubes (5,176 elements, 4,096 of them current-carrying), the total, electromagnetic and
/// magnetic force asked on every group from every element.
ModelBuilder electromagnetWithDividedCoil()
{
    ModelBuilder b = exampleElectromagnet(3, 4);
    const std::vector<std::int16_t> groups{1, 2, 3, 4, 5, 6};
    for (auto* f : {&b.cntl->total, &b.cntl->em, &b.cntl->magnetic}) {
        f->wanted = 1;
        f->targetsAreMaterials = 0;
        f->targets = groups;
        f->sources.clear();
    }
    return b;
}

constexpr const char* kDividedCoilFile = "coil-forces.kdf";

/// The one-minute load average, as /proc/loadavg gives it.
std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string l1;
    in >> l1;
    return l1;
}

/// The stage times of one run, by the names its console lines give them (seconds; −1 when a
/// stage is not listed).
struct StageTimes {
    double source = -1, matrix = -1, solve = -1, flux = -1, em = -1, magnetic = -1, total = -1;

    double forces() const { return em + magnetic + total; }
    double moments() const { return source + matrix + solve; }
};

StageTimes stageTimes(const RunResult& r)
{
    StageTimes t;
    const std::pair<const char*, double StageTimes::*> names[] = {
        {"静磁場の計算", &StageTimes::source}, {"係数行列の作成", &StageTimes::matrix},
        {"連立方程式の計算", &StageTimes::solve}, {"磁束密度の計算", &StageTimes::flux},
        {"電磁力の計算", &StageTimes::em},       {"磁気力の計算", &StageTimes::magnetic},
        {"力の計算", &StageTimes::total}};
    for (const std::string& line : r.stageLines) {
        std::istringstream in(line);
        std::string name, value;
        in >> name >> value;
        for (const auto& [label, field] : names)
            if (name == label)
                t.*field = std::atof(value.c_str());
    }
    return t;
}

/// The largest difference between two runs' entries of a vector record, relative to the
/// largest entry of the first; −1 when the records do not list the same elements.
double largestDifference(const fs::path& a, const fs::path& b, std::string_view tag)
{
    const auto x = kv::solver::testing::readVectorRecord(a, tag), y = kv::solver::testing::readVectorRecord(b, tag);
    if (x.size() != y.size())
        return -1.0;
    double largest = 0.0, diff = 0.0;
    for (const auto& [e, v] : x) {
        const auto it = y.find(e);
        if (it == y.end())
            return -1.0;
        const Vec3 p{v[0], v[1], v[2]}, q{it->second[0], it->second[1], it->second[2]};
        largest = std::max(largest, norm(p));
        diff = std::max(diff, norm(p - q));
    }
    return largest > 0.0 ? diff / largest : diff;
}

/// The force stages against the source field, matrix and solution on that model, `repeat`
/// times; with a `baseline` program, that program and this build in turn (A B A B ...), and
/// the largest difference of their flux densities and forces.
void dividedCoilForces(const fs::path& dir, int repeat, const std::string& baseline)
{
    const ModelBuilder b = electromagnetWithDividedCoil();
    std::printf("\nExample electromagnet refined 3 times, coil in 2.5 mm cubes (%zu elements), all three forces on "
                "every group from every element\n",
                b.elements.size());
    struct Side {
        std::string name, program;
        fs::path model;
    };
    std::vector<Side> sides;
    if (!baseline.empty())
        sides.push_back({"baseline", baseline, dir / "baseline" / kDividedCoilFile});
    sides.push_back({"this build", gProgram, dir / "this" / kDividedCoilFile});
    for (int k = 1; k <= repeat; ++k) {
        std::vector<StageTimes> times;
        std::string loads;
        for (const Side& side : sides) {
            fs::create_directories(side.model.parent_path());
            b.write(side.model);
            loads += (loads.empty() ? "" : ", ") + side.name + " " + loadAverage();
            const RunResult r = runTorvane(side.model, side.model.parent_path(), side.program);
            if (r.exitCode != 0)
                std::printf("  %s: exit %d\n", side.name.c_str(), r.exitCode);
            times.push_back(stageTimes(r));
        }
        std::printf("\nrun %d (load average at the start: %s)\n  %-26s", k, loads.c_str(), "stage, seconds");
        for (const Side& side : sides)
            std::printf(" %12s", side.name.c_str());
        const std::pair<const char*, double StageTimes::*> rows[] = {
            {"source field", &StageTimes::source},     {"coefficient matrix", &StageTimes::matrix},
            {"moments (solve)", &StageTimes::solve},   {"flux density", &StageTimes::flux},
            {"electromagnetic force", &StageTimes::em}, {"magnetic force", &StageTimes::magnetic},
            {"total force", &StageTimes::total}};
        for (const auto& [label, field] : rows) {
            std::printf("\n  %-26s", label);
            for (const StageTimes& t : times)
                std::printf(" %12.2f", t.*field);
        }
        std::printf("\n  %-26s", "forces together");
        for (const StageTimes& t : times)
            std::printf(" %12.2f", t.forces());
        std::printf("\n  %-26s", "source + matrix + solve");
        for (const StageTimes& t : times)
            std::printf(" %12.2f", t.moments());
        std::printf("\n  %-26s", "ratio");
        for (const StageTimes& t : times)
            std::printf(" %12.2f", t.moments() > 0.0 ? t.forces() / t.moments() : 0.0);
        std::printf("\n");
        if (sides.size() == 2) {
            std::printf("  largest difference, relative to the largest entry:");
            for (const char* tag : {"FLUX", "ELFC", "MGFC", "FORC"})
                std::printf(" %s %.1e", tag, largestDifference(sides[0].model, sides[1].model, tag));
            std::printf("\n");
        }
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------------------------------
// Under load (--under-load): one thread against the default count while a busy loop holds a
// core.

/// A thread spinning on one processor for its lifetime, the last one this process may use:
/// the browser or the build that runs beside the solver on a user's machine.
class BusyCore {
public:
    BusyCore()
    {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        if (sched_getaffinity(0, sizeof mask, &mask) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &mask))
                    cpu_ = c;
        thread_ = std::thread([this] { spin(); });
    }
    ~BusyCore()
    {
        stop_.store(true);
        thread_.join();
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;
    int cpu() const { return cpu_; }

private:
    void spin()
    {
        if (cpu_ >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu_, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        }
        volatile std::uint64_t count = 0;
        while (!stop_.load(std::memory_order_relaxed))
            count = count + 1;
    }

    int cpu_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct LoadModel {
    std::string title;
    ModelBuilder builder;
};

/// Each model run `repeat` times on one thread and on the default count, in turn, while one
/// core is busy: medians of the moment stage and of the whole run, their ratios, and how far
/// the default count's moments are from the one thread's.
void underLoad(const std::vector<LoadModel>& models, int repeat, const fs::path& dir)
{
    BusyCore busy;
    std::printf("\nUnder load: a busy loop on processor %d; one thread against the default count, median of %d\n",
                busy.cpu(), repeat);
    std::printf("%-44s %9s %9s %7s %9s %9s %7s %10s %6s\n", "model", "stage 1", "stage def", "ratio", "wall 1",
                "wall def", "ratio", "moments", "load");
    for (const LoadModel& m : models) {
        std::vector<double> stageOne, stageAll, wallOne, wallAll;
        double diff = 0.0;
        for (int r = 0; r < repeat; ++r) {
            for (int threads : {1, 0}) {
                const fs::path sub = dir / (threads == 1 ? "one" : "default");
                fs::create_directories(sub);
                const fs::path model = sub / "model.kdf";
                m.builder.write(model);
                const RunResult run = runTorvane(model, sub, gProgram, threads);
                if (run.exitCode != 0)
                    std::printf("  %s, %s: exit %d\n", m.title.c_str(), threads == 1 ? "one thread" : "default",
                                run.exitCode);
                (threads == 1 ? stageOne : stageAll).push_back(stageTimes(run).solve);
                (threads == 1 ? wallOne : wallAll).push_back(run.wall);
            }
            diff = std::max(diff, largestDifference(dir / "one" / "model.kdf", dir / "default" / "model.kdf", "MOME"));
        }
        const double s1 = median(stageOne), sd = median(stageAll), w1 = median(wallOne), wd = median(wallAll);
        std::printf("%-44s %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f %10.1e %6s\n", m.title.c_str(), s1, sd, s1 / sd, w1,
                    wd, w1 / wd, diff, loadAverage().c_str());
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------------------------------
// The workshop problem 13 model: thin saturating steel, a dozen Newton steps.

/// The benchmarks' material file its models name (BENCH.KMF, built beside this program).
const std::string gBenchMaterials = KV_BENCH_KMF;

const char* const kTeam13Title = "Workshop problem 13 model (948 steel boxes, 2844 unknowns), non-linear, 1000 ampere-turns";

/// Writes the model into `dir` with a copy of the material file it names, for runs by hand.
void writeTeam13(const fs::path& dir)
{
    const fs::path materials = fs::absolute(dir) / fs::path(gBenchMaterials).filename();
    fs::copy_file(gBenchMaterials, materials, fs::copy_options::overwrite_existing);
    kv::bench::team13Model(materials.string()).write(dir / "team13.kdf");
}

void runTeam13(const fs::path& dir)
{
    const fs::path model = dir / "team13.kdf";
    kv::bench::team13Model(gBenchMaterials).write(model);
    report(kTeam13Title, runTorvane(model, dir));
}

/// The models of --under-load among those --only selects: the iron cubes of boxes (linear
/// and non-linear), the example electromagnet refined two and three times, the workshop
/// problem 13 model.
std::vector<LoadModel> modelsUnderLoad(const std::string& only, const std::vector<int>& sizes)
{
    std::vector<LoadModel> models;
    if (only.empty() || only == "cubes")
        for (bool linear : {true, false})
            for (int n : sizes)
                models.push_back({"cube n = " + std::to_string(n) + ", " + cubeKind(4, linear), ironCube(n, 4, linear)});
    if (only.empty() || only == "example")
        for (int r : {2, 3})
            models.push_back({"electromagnet refined " + std::to_string(r) + " times", exampleElectromagnet(r)});
    if (only.empty() || only == "team13")
        models.push_back({"workshop problem 13 model", kv::bench::team13Model(gBenchMaterials)});
    return models;
}

} // namespace

int main(int argc, char** argv)
{
    std::string only, writeDir, baseline;
    int maxN = 16, repeat = 3;
    bool loaded = false, repeatGiven = false, busyCore = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--max-n" && i + 1 < argc)
            maxN = std::atoi(argv[++i]);
        else if (a == "--write" && i + 1 < argc)
            writeDir = argv[++i];
        else if (a == "--program" && i + 1 < argc)
            gProgram = argv[++i];
        else if (a == "--baseline" && i + 1 < argc)
            baseline = argv[++i];
        else if (a == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
            repeatGiven = true;
        } else if (a == "--under-load")
            loaded = true;
        else if (a == "--busy-core")
            busyCore = true;
        else {
            std::fprintf(stderr, "usage: bench_speed [--only elimination|cubes|example|forces|coil|team13] [--max-n N] [--repeat R] [--under-load] [--write DIR] [--program PATH] [--baseline PATH] [--busy-core]\n");
            return 2;
        }
    }
    const std::vector<int> sizes = [&] {
        std::vector<int> s;
        for (int n : {10, 12, 14, 16})
            if (n <= maxN)
                s.push_back(n);
        return s;
    }();
    if (!writeDir.empty()) {
        fs::create_directories(writeDir);
        for (int n : sizes)
            for (int type : {4, 1})
                for (bool linear : {true, false})
                    ironCube(n, type, linear).write(fs::path(writeDir) / cubeFileName(n, type, linear));
        for (int r : {2, 3})
            exampleElectromagnet(r).write(fs::path(writeDir) / ("electromagnet-" + std::to_string(r) + ".kdf"));
        for (int n : sizes)
            if (n >= 12)
                for (int type : {4, 1})
                    for (bool linear : {true, false})
                        ironCubeWithForce(n, type, linear)
                            .write(fs::path(writeDir) / ("force-" + cubeFileName(n, type, linear)));
        for (int r : {2, 3})
            electromagnetWithSmallTarget(r).write(fs::path(writeDir) /
                                                  ("force-electromagnet-" + std::to_string(r) + ".kdf"));
        electromagnetWithDividedCoil().write(fs::path(writeDir) / kDividedCoilFile);
        writeTeam13(writeDir);
        return 0;
    }
    std::printf("bench_speed: %ld processors, load average %s at the start\n", sysconf(_SC_NPROCESSORS_ONLN),
                loadAverage().c_str());
    const fs::path dir = fs::temp_directory_path() / ("bench_speed." + std::to_string(getpid()));
    if (loaded) {
        fs::create_directories(dir);
        underLoad(modelsUnderLoad(only, sizes), repeatGiven ? repeat : 1, dir);
        fs::remove_all(dir);
        return 0;
    }
    if (only.empty() || only == "elimination") {
        std::vector<int> orders;
        for (int n : sizes)
            orders.push_back(3 * n * n * n);
        eliminationAgainstDgetrf(orders, repeat);
    }
    fs::create_directories(dir);
    if (only.empty() || only == "cubes") {
        for (bool linear : {true, false})
            for (int n : sizes)
                for (int type : {4, 1}) {
                    const fs::path model = dir / "cube.kdf";
                    ironCube(n, type, linear).write(model);
                    std::ostringstream title;
                    title << "Iron cube n = " << n << " (" << 3 * n * n * n << " unknowns), " << cubeKind(type, linear);
                    report(title.str(), runTorvane(model, dir));
                }
    }
    if (only.empty() || only == "example") {
        for (int r : {2, 3}) {
            const fs::path model = dir / "electromagnet.kdf";
            exampleElectromagnet(r).write(model);
            report("Example electromagnet refined " + std::to_string(r) + " times", runTorvane(model, dir));
        }
    }
    if (only.empty() || only == "forces") {
        // The magnetic force on a tenth of the model: the force stage should not be the
        // largest of the run.
        for (bool linear : {true, false})
            for (int n : sizes)
                if (n >= 12)
                    for (int type : {4, 1}) {
                        const fs::path model = dir / "force-cube.kdf";
                        ironCubeWithForce(n, type, linear).write(model);
                        std::ostringstream title;
                        title << "Force on the top " << targetLayers(n) << " of " << n << " layers, iron cube n = " << n
                              << ", " << cubeKind(type, linear);
                        report(title.str(), runTorvane(model, dir));
                    }
        for (int r : {2, 3}) {
            const fs::path model = dir / "force-electromagnet.kdf";
            const ModelBuilder b = electromagnetWithSmallTarget(r);
            b.write(model);
            report("Example electromagnet refined " + std::to_string(r) + " times, force on " +
                       std::to_string((b.elements.size() + 9) / 10) + " of " + std::to_string(b.elements.size()) +
                       " elements",
                   runTorvane(model, dir));
        }
    }
    if (only.empty() || only == "coil") {
        std::optional<BusyCore> busy;
        if (busyCore) {
            busy.emplace();
            std::printf("\nA busy loop holds processor %d during the divided-coil runs\n", busy->cpu());
        }
        dividedCoilForces(dir, repeat, baseline);
    }
    if (only.empty() || only == "team13")
        runTeam13(dir);
    fs::remove_all(dir);
    return 0;
}
