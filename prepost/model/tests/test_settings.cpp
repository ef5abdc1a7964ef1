/*
 * Tests the loading and saving of settings and the recent-file list, against an in-memory store
 * and a real INI file. Each test starts from started(), changes fields of a ModelStore, and calls
 * the save, load or recent-list functions. It then checks the store's keys or the model and its
 * recent-file menu items. Paths lists are 1-based: slot 0 holds an empty string and count gives
 * how many entries follow it. Two tests load a file that claims far more paths than it holds, and
 * one of them runs the load in a child process with limited memory.
 */
#include "TestSupport.h"

#include "prepost/model/IniSettingsStore.h"
#include "prepost/model/RecentFiles.h"
#include "prepost/model/Settings.h"

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::prepost {
namespace {

using test::Fixture;
namespace fs = std::filesystem;

// Gives each test the program's start-up state, so default expectations such as a recent maximum
// of 9 are measured against what initialiseApplication sets.
ModelStore started()
{
    ModelStore s;
    initialiseApplication(s, ProgramEnvironment{"/nonexistent"});
    return s;
}

// A started program whose recent-file list holds `paths` (numbered from 1) and its menu.
ModelStore withRecentList(const std::vector<std::string>& paths, std::int32_t maximum)
{
    ModelStore s = started();
    s.recent.maximum = maximum;
    // Slot 0 is a blank placeholder so that paths[k] is the k-th entry; count leaves it out.
    s.recent.paths = {""};
    s.recent.paths.insert(s.recent.paths.end(), paths.begin(), paths.end());
    s.recent.count = static_cast<std::int32_t>(paths.size());
    // Rebuilds the menu so recentItems match the list before the test changes it.
    buildRecentMenu(s);
    return s;
}

// With an empty store, start-up loading overwrites fields changed after start (toolbar 0 back to
// 1, angleX 10 back to 0) and applies the toolbar flag to the window.
TEST(Settings, FirstRunGivesTheDefaultsAndAppliesThem)
{
    MemorySettingsStore store;
    ModelStore s = started();
    s.app.toolbarShown = 0;
    s.view.angleX = 10;
    loadStartupSettings(s, store);
    // A second fresh state supplies the default colours to compare against.
    const ModelStore fresh = started();
    EXPECT_EQ(s.app.toolbarShown, 1);
    EXPECT_TRUE(s.window.toolbarVisible);
    EXPECT_DOUBLE_EQ(s.selection.nodeTolerance, 1e-12);
    EXPECT_EQ(s.colours.groupPalette, fresh.colours.groupPalette);
    EXPECT_EQ(s.colours.node, fresh.colours.node);
    EXPECT_EQ(s.colours.moment, fresh.colours.moment);
    EXPECT_DOUBLE_EQ(s.scales.momentArrow, 1e-9);
    EXPECT_DOUBLE_EQ(s.view.angleX, 0);
    EXPECT_DOUBLE_EQ(s.view.matrix[0][0], 1.0);
    EXPECT_EQ(s.recent.enabled, 1);
    EXPECT_EQ(s.recent.maximum, 9);
    EXPECT_EQ(s.recent.count, 0);
    EXPECT_EQ(s.newElement.material, 1);
}

// Saves through IniSettingsStore and writes to disk, then reads back with a separate Settings
// object, so the values must survive the text form.
TEST(Settings, EveryKeyRoundTripsThroughTheIniFile)
{
    Fixture f;
    settings::Settings ini(f.dir / "settings.ini");
    IniSettingsStore store(ini);
    ModelStore s = started();
    // Two materials are added so that newElement.material 2 refers to a named entry, which is
    // saved by name.
    appendMaterial(s.materials, "AIR", 1);
    appendMaterial(s.materials, "鉄", 3);
    s.app.toolbarShown = 0;
    s.app.statusBarShown = 0;
    s.selection.nodeTolerance = 1.234567890123456789e-13;
    s.recent.enabled = 0;
    s.recent.maximum = 4;
    s.colours.background = rgb(1, 2, 3);
    s.colours.groupPalette[10] = 77;
    s.colours.mmForce = 5;
    s.scales.permeabilityContourStep = 0.1 + 0.2; // needs 17 digits
    s.view.angleZ = 33.3;
    s.draw.drawMethod = 6;
    s.draw.shrinkRatio = 0.65;
    s.draw.wholeSymmetricModel = 1;
    s.newElement.group = 12;
    s.newElement.type = 3;
    s.newElement.material = 2;
    s.app.solverDetailWanted = 1;
    s.app.solverLogWanted = 1;
    saveSettings(s, store);
    ini.save();
    // The material name is stored padded with trailing spaces, 19 of them here.
    EXPECT_EQ(ini.get("ElementOption", "Property"), "鉄" + std::string(19, ' '));
    EXPECT_EQ(ini.get("WindowState", "ToolBar"), "0");
    EXPECT_EQ(ini.get("Color", "Group1"), "8388608");

    settings::Settings again(f.dir / "settings.ini");
    ASSERT_TRUE(again.load());
    IniSettingsStore reread(again);
    ModelStore t = started();
    // The reader needs the same materials so the saved Property name resolves back to material 2.
    t.materials = s.materials;
    loadSettings(t, reread);
    EXPECT_EQ(t.app.toolbarShown, 0);
    // Reading back applies the flags to the window as well as storing them.
    EXPECT_FALSE(t.window.toolbarVisible);
    EXPECT_FALSE(t.window.statusVisible);
    EXPECT_EQ(t.selection.nodeTolerance, s.selection.nodeTolerance);
    EXPECT_EQ(t.scales.permeabilityContourStep, s.scales.permeabilityContourStep);
    EXPECT_EQ(t.recent.enabled, 0);
    EXPECT_EQ(t.recent.maximum, 4);
    EXPECT_EQ(t.colours.background, rgb(1, 2, 3));
    EXPECT_EQ(t.colours.groupPalette[10], 77);
    EXPECT_EQ(t.colours.mmForce, 5);
    EXPECT_DOUBLE_EQ(t.view.angleZ, 33.3);
    EXPECT_EQ(t.draw.drawMethod, 6);
    EXPECT_EQ(t.draw.wholeSymmetricModel, 1);
    EXPECT_EQ(t.newElement.group, 12);
    EXPECT_EQ(t.newElement.type, 3);
    EXPECT_EQ(t.newElement.material, 2);
    EXPECT_EQ(t.app.solverDetailWanted, 1);
    EXPECT_EQ(t.app.solverLogWanted, 1);
}

// Tolerance fails to parse. ToolBar, read earlier, still lands in the model, but the window keeps
// its toolbar. RecentFileNumber and Color, which come after the fault, keep their start-up values
// of 9 and 0xFFFFFF.
TEST(Settings, AValueThatIsNoNumberStopsTheReadingAndNothingIsApplied)
{
    MemorySettingsStore store;
    store.set("WindowState", "ToolBar", "0");
    store.set("WindowState", "Tolerance", "abc");
    store.set("WindowState", "RecentFileNumber", "3");
    store.set("Color", "Background", "0");
    ModelStore s = started();
    loadSettings(s, store);
    EXPECT_EQ(s.app.toolbarShown, 0);     // read before the fault
    EXPECT_TRUE(s.window.toolbarVisible); // but not applied
    EXPECT_EQ(s.recent.maximum, 9);
    EXPECT_EQ(s.colours.background, 0xFFFFFF);
}

// Material 5 names no listed material, so Property is written empty, and the keys after it
// (SolverOption Log) are still written.
TEST(Settings, NewElementMaterialOutsideTheListStillSavesTheSolverOptions)
{
    MemorySettingsStore store;
    ModelStore s = started();
    s.newElement.material = 5;
    s.app.solverLogWanted = 1;
    saveSettings(s, store);
    EXPECT_EQ(store.get("ElementOption", "Property", "?"), "");
    EXPECT_EQ(store.get("SolverOption", "Log", "?"), "1");
}

// The recent list is written on every exit, but the full settings only when saveSettingsOnExit is
// set.
TEST(Settings, ExitWritesTheSettingsOnlyWhenAsked)
{
    MemorySettingsStore store;
    ModelStore s = started();
    s.recent.paths = {"", "/a.kdf"};
    s.recent.count = 1;
    saveExitSettings(s, store);
    EXPECT_FALSE(store.has("WindowState", "ToolBar"));
    EXPECT_EQ(store.get("RecentFileName", "1", ""), "/a.kdf");
    s.app.saveSettingsOnExit = 1;
    saveExitSettings(s, store);
    EXPECT_TRUE(store.has("WindowState", "ToolBar"));
    EXPECT_FALSE(store.has("SaveSettingsOnExit", "x"));
}

// StartUpNumber 3 bounds the keys read: 1 and 2 are taken, 3 is missing, and 5 lies above the
// count. The result holds two files with no empty slot for the gap.
TEST(MaterialFileList, KeysAboveTheCountAndGapsAreLeftOut)
{
    MemorySettingsStore store;
    store.set("MaterialFileNumber", "StartUpNumber", "3");
    store.set("MaterialFileName", "1", "/one.kmf");
    store.set("MaterialFileName", "5", "/five.kmf");
    store.set("MaterialFileName", "2", "/two.kmf");
    ModelStore s = started();
    loadMaterialFileList(s, store);
    EXPECT_EQ(s.materialFiles.userFileCount, 2);
    EXPECT_EQ(s.materialFiles.userFiles, (std::vector<std::string>{"", "/one.kmf", "/two.kmf"}));

    s.materialFiles.userFiles = {"", "/x.kmf"};
    s.materialFiles.userFileCount = 1;
    // Saving rewrites the section whole, so the old keys 2 and 5 are gone and only key 1 remains.
    saveMaterialFileList(s, store);
    EXPECT_EQ(store.listSection("MaterialFileName"), (std::vector<std::pair<std::string, std::string>>{{"1", "/x.kmf"}}));
    EXPECT_EQ(store.get("MaterialFileNumber", "StartUpNumber", ""), "1");
}

TEST(RecentFiles, MoveToTheTopAndDropTheOldest)
{
    struct Case {
        std::vector<std::string> before;
        std::int32_t maximum;
        std::string opened;
        std::vector<std::string> after;
    };
    // The cases cover reopening the first entry (no change), moving a middle one up, and a full
    // list of 9 dropping "9". They also check that "A" counts as different from "a", and that
    // maximum 1 replaces the only entry. An empty list gains one entry, and a list of 3 with
    // maximum 2 is cut to "d", "a".
    const Case cases[] = {
        {{"a", "b", "c"}, 9, "a", {"a", "b", "c"}},
        {{"a", "b", "c", "d", "e"}, 9, "c", {"c", "a", "b", "d", "e"}},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 9, "new", {"new", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {{"a", "b"}, 9, "A", {"A", "a", "b"}},
        {{"a"}, 1, "b", {"b"}},
        {{}, 9, "a", {"a"}},
        {{"a", "b", "c"}, 2, "d", {"d", "a"}},
    };
    for (const auto& c : cases) {
        ModelStore s = withRecentList(c.before, c.maximum);
        updateRecentFileList(s, c.opened);
        // Copies entries 1..count, skipping the blank slot 0.
        std::vector<std::string> got(s.recent.paths.begin() + 1, s.recent.paths.begin() + 1 + s.recent.count);
        EXPECT_EQ(got, c.after) << c.opened;
        for (std::size_t k = 1; k <= c.after.size(); ++k) {
            // Captions are "&k path"; in the second case item 1 reads "&1 c".
            EXPECT_EQ(s.window.recentItems.at(k).caption, "&" + std::to_string(k) + " " + c.after[k - 1]);
            EXPECT_TRUE(s.window.recentItems.at(k).visible);
        }
        // Item 0 is the "-" separator, shown while the list has entries.
        EXPECT_TRUE(s.window.recentItems[0].visible);
        EXPECT_EQ(s.window.recentItems[0].caption, "-");
        // Items past the new list stay in place but are hidden.
        for (std::size_t k = c.after.size() + 1; k < s.window.recentItems.size(); ++k)
            EXPECT_FALSE(s.window.recentItems[k].visible);
    }
}

TEST(RecentFiles, AnEntryTakenOutLetsTheOnesBelowMoveUp)
{
    struct Case {
        std::vector<std::string> before;
        std::int32_t maximum, k;
        std::vector<std::string> after;
    };
    // Removing k = 0 or k beyond the count leaves the list unchanged.
    const Case cases[] = {
        {{"a", "b", "c"}, 9, 1, {"b", "c"}},
        {{"a", "b", "c"}, 9, 3, {"a", "b"}},
        {{"a"}, 9, 1, {}},
        {{"a", "b"}, 9, 0, {"a", "b"}},
        {{"a", "b"}, 9, 3, {"a", "b"}},
        // A stored list longer than the maximum: no item beyond the maximum is made.
        {{"a", "b", "c", "d"}, 2, 1, {"b", "c", "d"}},
    };
    for (const auto& c : cases) {
        // Labels the case as entries times 10 plus k; three entries with k = 1 give 31.
        SCOPED_TRACE(c.before.size() * 10 + static_cast<std::size_t>(c.k));
        ModelStore s = withRecentList(c.before, c.maximum);
        const std::size_t items = s.window.recentItems.size();
        removeRecentEntry(s, c.k);
        std::vector<std::string> got(s.recent.paths.begin() + 1, s.recent.paths.begin() + 1 + s.recent.count);
        EXPECT_EQ(got, c.after);
        // Removal hides items rather than deleting them, so the item count stays fixed.
        EXPECT_EQ(s.window.recentItems.size(), items);
        // Only the first `maximum` entries have menu items; in the last case 3 entries remain but
        // only 2 are shown.
        const std::size_t shown = std::min(c.after.size(), static_cast<std::size_t>(c.maximum));
        for (std::size_t k = 1; k < s.window.recentItems.size(); ++k) {
            EXPECT_EQ(s.window.recentItems[k].visible, k <= shown) << k;
            if (k <= shown) {
                EXPECT_EQ(s.window.recentItems[k].caption, "&" + std::to_string(k) + " " + c.after[k - 1]);
            }
        }
        // The separator is hidden once the list becomes empty.
        EXPECT_EQ(s.window.recentItems[0].visible, !c.after.empty());
    }
}

// With the list disabled, opening a file adds nothing. Saving writes FileNumber 0 and clears the
// RecentFileName section, including the stale /old.kdf.
TEST(RecentFiles, TurnedOffAddsNothingAndExitWritesZero)
{
    MemorySettingsStore store;
    store.set("RecentFileName", "1", "/old.kdf");
    ModelStore s = started();
    s.recent.enabled = 0;
    updateRecentFileList(s, "/a.kdf");
    EXPECT_EQ(s.recent.count, 0);
    saveRecentFiles(s, store);
    EXPECT_EQ(store.get("RecentFileNumber", "FileNumber", ""), "0");
    EXPECT_TRUE(store.listSection("RecentFileName").empty());
}

TEST(RecentFiles, LoadKeepsTheKeysWithinTheCountAndTheMenuTheMaximum)
{
    // FileNumber 4 admits keys 1, 2 and 4, with 3 missing and 7 above the count, giving 3 paths.
    // WindowState RecentFileNumber 2 sets the maximum, so only the separator and two items are
    // made.
    MemorySettingsStore store;
    store.set("RecentFileNumber", "FileNumber", "4");
    for (const char* k : {"1", "2", "4", "7"})
        store.set("RecentFileName", k, std::string("/m") + k + ".kdf");
    store.set("WindowState", "RecentFileNumber", "2");
    ModelStore s = started();
    loadStartupSettings(s, store);
    EXPECT_EQ(s.recent.count, 3);
    EXPECT_EQ(s.recent.paths, (std::vector<std::string>{"", "/m1.kdf", "/m2.kdf", "/m4.kdf"}));
    // Items exist for the first RecentMaximum paths only.
    ASSERT_EQ(s.window.recentItems.size(), 3u);
    EXPECT_EQ(s.window.recentItems[2].caption, "&2 /m2.kdf");
    // Adding a path trims the list to the maximum: /new.kdf and /m1.kdf remain, so count drops
    // from 3 to 2.
    updateRecentFileList(s, "/new.kdf");
    EXPECT_EQ(s.recent.count, 2);
    EXPECT_EQ(s.window.recentItems[1].caption, "&1 /new.kdf");
    // A path that stood beyond the maximum counts as new and makes no third item.
    updateRecentFileList(s, "/m4.kdf");
    EXPECT_EQ(s.recent.paths, (std::vector<std::string>{"", "/m4.kdf", "/new.kdf"}));
    EXPECT_EQ(s.window.recentItems.size(), 3u);
}

/// Runs `body` in a child process whose address space may grow by only `headroom` bytes
/// beyond what the test already holds; true when it returned true there. A table sized by a
/// count the file merely claims fails to allocate (or the child dies) instead of passing
/// slowly.
bool withinMemory(std::size_t headroom, const std::function<bool()>& body)
{
    // The child sets its limit and runs the body. The parent only waits for the result, so its own
    // address space is never limited.
    const pid_t child = ::fork();
    if (child == 0) {
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        // The first statm field is the current address-space size in pages. For example, 50,000
        // pages of 4096 bytes plus 256 MiB gives a limit of 473,235,456 bytes.
        const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom;
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_AS, &r);
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal did not exit normally, so it also counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Settings, ACountFarAboveThePathsPresentSizesNothing)
{
    // A 70-byte settings file that claims 100,000,000 recent files and as many start-up
    // material files, loaded as start-up loads it.
    Fixture f;
    const fs::path file = f.dir / "settings.ini";
    std::ofstream(file) << "[RecentFileNumber]\nFileNumber=100000000\n[RecentFileName]\n1=/m/a.kdf\n"
                           "[MaterialFileNumber]\nStartUpNumber=100000000\n[MaterialFileName]\n1=/m/u.kmf\n";
    // 256 << 20 is 268,435,456 bytes. A table of 100,000,000 entries at even 8 bytes each would
    // need 800,000,000 bytes and fail.
    EXPECT_TRUE(withinMemory(256u << 20, [&] {
        settings::Settings ini(file);
        IniSettingsStore store(ini);
        ModelStore s = started();
        // The comma expression runs loadStartupSettings for its effect and yields true, keeping it
        // inside the && chain.
        return ini.load() && (loadStartupSettings(s, store), true) && s.recent.count == 1 &&
               s.recent.paths == std::vector<std::string>{"", "/m/a.kdf"} && s.materialFiles.userFileCount == 1 &&
               s.materialFiles.userFiles == std::vector<std::string>{"", "/m/u.kmf"};
    }));
}

TEST(Settings, ANewElementGroupBeyondTheFilesLimitTakesItsStartUpValue)
{
    // 2000000000, 32768 and 0 are all rejected and give 1 rather than keeping the prior 5, while
    // 32767, checked below, is kept.
    for (const char* group : {"2000000000", "32768", "0"}) {
        SCOPED_TRACE(group);
        MemorySettingsStore store;
        store.set("ElementOption", "Group", group);
        ModelStore s = started();
        s.newElement.group = 5;
        loadSettings(s, store);
        EXPECT_EQ(s.newElement.group, 1);
    }
    MemorySettingsStore store;
    store.set("ElementOption", "Group", "32767");
    ModelStore s = started();
    loadSettings(s, store);
    EXPECT_EQ(s.newElement.group, 32767);
}

TEST(Settings, AListLongerThanTheLimitKeepsItsFirstPaths)
{
    Fixture f;
    const fs::path file = f.dir / "settings.ini";
    {
        std::ofstream out(file);
        // Writes kMaxListedPaths + 5 numbered paths with a matching count.
        out << "[RecentFileNumber]\nFileNumber=" << kMaxListedPaths + 5 << "\n[RecentFileName]\n";
        for (int k = 1; k <= kMaxListedPaths + 5; ++k)
            out << k << "=/m" << k << "\n";
    }
    settings::Settings ini(file);
    ASSERT_TRUE(ini.load());
    IniSettingsStore store(ini);
    ModelStore s = started();
    loadStartupSettings(s, store);
    EXPECT_EQ(s.recent.count, kMaxListedPaths);
    // Only the first kMaxListedPaths paths are kept, plus the blank slot 0.
    ASSERT_EQ(s.recent.paths.size(), static_cast<std::size_t>(kMaxListedPaths) + 1);
    EXPECT_EQ(s.recent.paths[1], "/m1");
    EXPECT_EQ(s.recent.paths.back(), "/m" + std::to_string(kMaxListedPaths));
}

// Counts menu-change notifications.
struct CountingListener : RecentMenuListener {
    int calls = 0;
    void recentMenuChanged(const MainWindowModel&) override { ++calls; }
};

TEST(RecentFiles, ListenerHearsOfEveryChange)
{
    ModelStore s = started();
    CountingListener l;
    updateRecentFileList(s, "/a", &l);
    updateRecentFileList(s, "/b", &l);
    // Reopening the path that is already first changes nothing, so no notice is sent and the total
    // stays 2.
    updateRecentFileList(s, "/b", &l); // already first: no change
    EXPECT_EQ(l.calls, 2);
}

} // namespace
} // namespace kv::prepost
