// The current and magnetisation input as the program runs it: the pick sequence of the main
// window ends in the numeric input dialog of the editing code, wired as the program wires
// them, and writes the group's entry.
#include "prepost/edit/GroupSources.h"
#include "prepost/mainwin/tests/ProgramWindowFixture.h"
#include "testsupport/ModelBuilder.h"

#include <array>

using namespace kv;
using namespace kv::mainwin;
namespace fs = std::filesystem;

namespace {

/// The program's window (ProgramWindowFixture.h) with a small model of groups 1 and 2 open.
struct ProgramSources : kv::mainwin::testing::ProgramWindowTest {
    ProgramSources()
    {
        const fs::path model = dir / "coil.kdf";
        solver::testing::ModelBuilder b;
        b.box({0, 0, 0}, {0.1, 0.1, 0.1}, 1, 1, 1).box({0.2, 0, 0}, {0.3, 0.1, 0.1}, 1, 2, 2);
        b.material(1, "IRON-1000").material(2, "COPPER").current(2, {0, 0, 1e6});
        b.write(model);
        startProgram({model.string()});
    }
    /// Runs the sequence of `menu` and answers its dialog with the texts given.
    void input(const std::string& menu, const std::string& group, const std::string& magnitude,
               const std::array<std::string, 3>& direction)
    {
        host.respondTo<prepost::FrmCurmagin>("frmCurmagin", [&](prepost::FrmCurmagin& d) {
            d.txtGroup.setText(group);
            if (d.txtAbs.visible)
                d.txtAbs.setText(magnitude);
            d.txtX.setText(direction[0]);
            d.txtY.setText(direction[1]);
            d.txtZ.setText(direction[2]);
            ui::click(d.Command1);
            if (d.isLoaded())
                ui::click(d.Command2);  // refused: the user gives up
        });
        choose(menu);
        rightClick();
    }
    static prepost::Point3 entry(const prepost::VectorSet& t, std::int32_t g)
    {
        const auto k = static_cast<std::size_t>(g);
        return {t.x.at(k), t.y.at(k), t.z.at(k)};
    }
};

} // namespace

TEST_F(ProgramSources, aZeroCurrentOrMagnetisationIsStoredAsTheGroupsZeroEntry)
{
    // A zero current is how a group's current is switched off; a zero direction stores zero.
    ASSERT_EQ(store.elements.count, 2);
    input("mnuCurrentin", "2", "0", {"0", "0", "1"});
    EXPECT_TRUE(messages.messages.empty()) << messages.codes().front();
    ASSERT_EQ(store.results.current.present.at(2), 1);
    EXPECT_EQ(entry(store.results.current, 2), (prepost::Point3{0, 0, 0}));

    input("mnuCurrentin", "1", "5000", {"0", "0", "0"});
    EXPECT_TRUE(messages.messages.empty()) << messages.codes().front();
    ASSERT_EQ(store.results.current.present.at(1), 1);
    EXPECT_EQ(entry(store.results.current, 1), (prepost::Point3{0, 0, 0}));

    input("mnuMagin", "1", "", {"0", "0", "0"});
    EXPECT_TRUE(messages.messages.empty()) << messages.codes().front();
    ASSERT_EQ(store.results.magnet.present.at(1), 1);
    EXPECT_EQ(entry(store.results.magnet, 1), (prepost::Point3{0, 0, 0}));
}

TEST_F(ProgramSources, numbersBeyondTheDoubleRangeAreRefusedAndChangeNothing)
{
    struct Case {
        const char* name;
        const char* menu;
        const char* magnitude;
        std::array<std::string, 3> direction;
        const char* code;
    };
    const Case cases[] = {{"magnitude", "mnuCurrentin", "1e999", {"0", "0", "1"}, "UK100"},
                          {"current direction", "mnuCurrentin", "5", {"1e999", "0", "1"}, "UK101"},
                          {"magnetisation direction", "mnuMagin", "", {"0", "-1e999", "0"}, "UK102"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        const prepost::VectorSet current = store.results.current, magnet = store.results.magnet;
        input(c.menu, "2", c.magnitude, c.direction);
        EXPECT_EQ(messages.codes(), std::vector<std::string>{c.code});
        EXPECT_EQ(store.results.current.x, current.x);
        EXPECT_EQ(store.results.current.z, current.z);
        EXPECT_EQ(store.results.magnet.count, magnet.count);
    }
}
