// Models at the edges of what the two programs take, through the real solver and this side's
// reader. The solver refuses, with its coded message (exit code 1, the message in its log),
// a model it cannot solve soundly or could not write back in a form this side opens; what it
// solves and writes back, this side opens.
#include "platform/process/Process.h"
#include "prepost/mainwin/tests/MainWindowFixture.h"
#include "prepost/model/ModelFile.h"

#include <functional>

using namespace kv;
using namespace kv::mainwin::testing;
using solver::testing::ModelBuilder;

namespace {

/// An iron block beside a copper block carrying current; the copper block is element 2,
/// nodes 9 to 16.
ModelBuilder twoBlocks()
{
    ModelBuilder b;
    b.box({0, 0, 0}, {0.1, 0.1, 0.1}, 1, 1, 1);
    b.box({0.2, 0, 0}, {0.3, 0.1, 0.1}, 1, 2, 2);
    b.material(1, "IRON-1000");
    b.material(2, "COPPER");
    b.current(2, {0, 0, 1e6});
    return b;
}

} // namespace

TEST_F(MainWindowTest, theSolverRefusesWhatItCannotSolveOrWriteBackAndThisSideOpensWhatItWrites)
{
    struct Case {
        const char* name;
        std::function<void(ModelBuilder&)> change;
        const char* solverMessage;  ///< the start of the message that ends the run; nullptr: it solves
        bool inputOpensHere;
    };
    const Case cases[] = {
        {"two sound blocks", [](ModelBuilder&) {}, nullptr, true},
        {"all corners of an element at one point",
         [](ModelBuilder& b) {
             for (int k = 8; k < 16; ++k)
                 b.nodes[static_cast<std::size_t>(k)].xyz = {0.25, 0.05, 0.05};
         },
         "EA175  体積または面積のない要素があります  要素 2", false},
        // Its faces have area, so this side opens it and a user can mend it there.
        {"a flat tetrahedron",
         [](ModelBuilder& b) {
             b.elements[1].type = 3;
             b.elements[1].nodes = {9, 10, 11, 12, 0, 0, 0, 0};
         },
         "EA175  体積または面積のない要素があります  要素 2", true},
        {"a face pinched to a line",
         [](ModelBuilder& b) {
             b.nodes[13].xyz = b.nodes[12].xyz;
             b.nodes[15].xyz = b.nodes[14].xyz;
         },
         "EA175  体積または面積のない要素があります  要素 2", false},
        {"coordinates near the largest double",
         [](ModelBuilder& b) {
             for (int k = 8; k < 16; ++k)
                 b.nodes[static_cast<std::size_t>(k)].xyz.x *= 1.7e307;
         },
         "EA147  ファイルフォーマットが異常です", false},
        {"element number 2^31 - 1", [](ModelBuilder& b) { b.elements[1].number = 0x7FFFFFFF; },
         "EA127  ファイルフォーマットが異常です", false},
        {"node number beyond the limit of its count",
         [](ModelBuilder& b) {
             b.nodes[15].number = 70000;
             b.elements[1].nodes[7] = 70000;
         },
         "EA147  ファイルフォーマットが異常です", false},
        {"element and node numbers at the limit of their counts",
         [](ModelBuilder& b) {
             b.elements[1].number = 65536;
             b.nodes[15].number = 65536;
             b.elements[1].nodes[7] = 65536;
         },
         nullptr, true},
    };
    const prepost::ModelFileContext ctx{messages, prepost::ProgramEnvironment{programFolder}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelBuilder b = twoBlocks();
        c.change(b);
        const fs::path model = dir / "edge.kdf";
        b.write(model);
        fs::remove(dir / "edge.LOG");

        messages.messages.clear();
        prepost::ModelStore before;
        EXPECT_EQ(prepost::openModelFile(before, model, ctx), c.inputOpensHere)
            << (messages.messages.empty() ? "" : messages.messages.back().code);

        process::ChildProcess solver = process::startProgram(programFolder / "Torvane", {model.string(), "-L"});
        const int exitCode = solver.wait();
        if (!c.solverMessage) {
            ASSERT_EQ(exitCode, 0);
            messages.messages.clear();
            prepost::ModelStore after;
            EXPECT_TRUE(prepost::openModelFile(after, model, ctx))
                << "what the solver wrote opens here: " << (messages.messages.empty() ? "" : messages.messages.back().code);
            EXPECT_GT(after.results.moment.count, 0);
            continue;
        }
        EXPECT_EQ(exitCode, 1) << "an EA message ends the run";
        const std::string log = fileText(dir / "edge.LOG");
        EXPECT_NE(log.find(c.solverMessage), std::string::npos) << log;
    }
}
