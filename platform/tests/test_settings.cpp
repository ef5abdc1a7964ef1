/*
 * Tests for the INI-style settings store. They cover where its default file lies, and that a save
 * and a load reproduce section order, the first spelling of names and the values exactly. They
 * also check that sections and keys match without regard to case, which names are refused, how a
 * hand-edited file is read, that a failed save leaves existing files alone, and that load discards
 * unsaved changes. Each test works in its own folder made by freshFolder.
 */
#include "platform/io/BinaryStream.h"
#include "platform/settings/Settings.h"
#include "platform/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace kv::settings;
namespace fs = std::filesystem;

namespace {

using kv::testing::EnvOverride;
using kv::testing::readText;

// Each test names its own folder under "settings", so no test reads another test's files.
fs::path freshFolder(const std::string& name) { return kv::testing::freshTestFolder("settings", name); }

} // namespace

TEST(Settings, DefaultPathFollowsXdgThenHome)
{
    EnvOverride home("HOME", "/home/someone");
    {
        EnvOverride xdg("XDG_CONFIG_HOME", "/cfg");
        // An absolute XDG_CONFIG_HOME is used as the configuration root.
        EXPECT_EQ(Settings::defaultPath(), fs::path("/cfg/VOREL04/settings.ini"));
    }
    // Unset, empty and relative values are all ignored, and the path falls back to $HOME/.config.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
        EnvOverride xdg("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(Settings::defaultPath(), fs::path("/home/someone/.config/VOREL04/settings.ini"));
    }
}

TEST(Settings, RoundTripKeepsOrderSpellingAndValuesExactly)
{
    // The "sub" folder does not exist yet; save is expected to create it.
    const fs::path file = freshFolder("roundtrip") / "sub" / "settings.ini";
    Settings s(file);
    ASSERT_TRUE(s.load()) << "a missing file is an empty store";
    s.set("WindowState", "Zoom", "12.5");
    s.set("WindowState", "ToolBar", "1");
    s.set("RecentFileName", "2", "/data/磁石 モデル.kmf");
    s.set("RecentFileName", "1", "C:\\old\\a=b.kmf");
    s.set("Element", "Property", "ネオジム磁石N48     ");   // blank filling kept
    s.set("Element", "Empty", "");
    // The match updates the existing entry: the first spelling and position stay, and only the
    // value becomes 0.25.
    s.set("WINDOWSTATE", "zoom", "0.25");                    // same key, other case
    s.save();

    Settings r(file);
    ASSERT_TRUE(r.load());
    // Sections come back in the order they were first written.
    EXPECT_EQ(r.sections(), (std::vector<std::string> {"WindowState", "RecentFileName", "Element"}));
    EXPECT_EQ(r.listSection("WindowState"), (std::vector<KeyValue> {{"Zoom", "0.25"}, {"ToolBar", "1"}}));
    EXPECT_EQ(r.listSection("recentfilename"),
              (std::vector<KeyValue> {{"2", "/data/磁石 モデル.kmf"}, {"1", "C:\\old\\a=b.kmf"}}));
    EXPECT_EQ(r.get("Element", "Property"), "ネオジム磁石N48     ");
    EXPECT_TRUE(r.contains("Element", "Empty"));
    // An empty value counts as present, so the default is not used.
    EXPECT_EQ(r.get("Element", "Empty", "x"), "");
    EXPECT_EQ(r.get("Element", "Missing", "dflt"), "dflt");
    EXPECT_EQ(r.get("NoSection", "Zoom", "7"), "7");

    r.save();
    // A second save writes "[Section]" headers, "key=value" lines ended by "\n" and one blank line
    // between sections; a value keeps any '=' after the first.
    EXPECT_EQ(readText(file), "[WindowState]\nZoom=0.25\nToolBar=1\n\n[RecentFileName]\n2=/data/磁石 モデル.kmf\n"
                              "1=C:\\old\\a=b.kmf\n\n[Element]\nProperty=ネオジム磁石N48     \nEmpty=\n");
}

TEST(Settings, DeletingSectionsAndKeys)
{
    Settings s(freshFolder("delete") / "settings.ini");
    s.set("MaterialFileNumber", "StartUpNumber", "2");
    s.set("MaterialFileName", "1", "a.mat");
    s.set("MaterialFileName", "2", "b.mat");
    EXPECT_TRUE(s.deleteSection("materialfilename"));
    // Section names match without regard to case, so the earlier deletion already removed this
    // one.
    EXPECT_FALSE(s.deleteSection("MaterialFileName")) << "a missing section is reported";
    EXPECT_TRUE(s.listSection("MaterialFileName").empty());
    // Written again after deletion: the section comes back at the end, in the new order.
    s.set("MaterialFileName", "1", "c.mat");
    EXPECT_EQ(s.sections(), (std::vector<std::string> {"MaterialFileNumber", "MaterialFileName"}));
    EXPECT_TRUE(s.deleteKey("MaterialFileNumber", "StartUpNumber"));
    EXPECT_FALSE(s.deleteKey("MaterialFileNumber", "StartUpNumber"));
    EXPECT_EQ(s.get("MaterialFileNumber", "StartUpNumber", "0"), "0");
}

TEST(Settings, NamesThatCouldNotBeReadBackAreRefused)
{
    Settings s(freshFolder("names") / "settings.ini");
    // Refused: empty names, a "]" or line break in a section, a '=' or line break in a key or a
    // leading ';' or '[', and a leading blank in either.
    const std::pair<const char*, const char*> bad[] = {
        {"", "k"}, {"a]b", "k"}, {"a\nb", "k"}, {" pad", "k"},
        {"S", ""}, {"S", "a=b"}, {"S", "a\nb"}, {"S", ";k"}, {"S", "[k"}, {"S", " k"},
    };
    for (const auto& [section, key] : bad)
        EXPECT_THROW(s.set(section, key, "v"), std::invalid_argument) << section << "\\" << key;
    s.set("S", "k", "line1\nline2\r\n");
    // Line breaks in values are not refused: each '\r' and '\n' becomes a blank, so "\r\n" leaves
    // two blanks.
    EXPECT_EQ(s.get("S", "k"), "line1 line2  ");
}

TEST(Settings, ReadsAHandEditedFile)
{
    const fs::path file = freshFolder("handmade") / "settings.ini";
    // The BOM, the ';' and '#' comments, a key before any section and a line without '=' are
    // skipped, and CRLF line ends are read.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF; comment\r\n"
                                             "orphan=ignored\r\n"
                                             "[ View ]\r\n"
                                             "  AngleX=30\r\n"
                                             "# another comment\r\n"
                                             "no equals sign\r\n"
                                             "AngleX=45\r\n"
                                             "Title=a = b\r\n";
    Settings s(file);
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.sections(), (std::vector<std::string> {"View"}));
    // Blanks around the section name and before a key are trimmed; the later AngleX wins, and a
    // value keeps its inner '=' and blanks.
    EXPECT_EQ(s.listSection("View"), (std::vector<KeyValue> {{"AngleX", "45"}, {"Title", "a = b"}}));
}

TEST(Settings, FailedSaveLeavesTheOldFile)
{
    const fs::path dir = freshFolder("failsave");
    const fs::path file = dir / "blocker" / "settings.ini";
    // A plain file where the folder should be: nothing can be created below it.
    std::ofstream(dir / "blocker") << "x";
    Settings s(file);
    s.set("A", "b", "c");
    EXPECT_THROW(s.save(), kv::io::IoError);
    // The blocking file is untouched by the failed save.
    EXPECT_EQ(readText(dir / "blocker"), "x");

    const fs::path good = dir / "settings.ini";
    Settings g(good);
    g.set("A", "b", "c");
    g.save();
    fs::create_directory(dir / "settings.ini.d");
    Settings h(dir / "settings.ini.d");   // a folder cannot be replaced by a file
    h.set("A", "b", "changed");
    EXPECT_THROW(h.save(), kv::io::IoError);
    EXPECT_EQ(readText(good), "[A]\nb=c\n");
    // Only blocker, settings.ini and settings.ini.d remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3) << "no temporary file left";
}

TEST(Settings, LoadReplacesTheContents)
{
    const fs::path file = freshFolder("reload") / "settings.ini";
    Settings s(file);
    s.set("A", "k", "1");
    s.save();
    s.set("B", "k", "2");
    ASSERT_TRUE(s.load());
    // The unsaved section B is discarded by load.
    EXPECT_EQ(s.sections(), (std::vector<std::string> {"A"}));
    fs::remove(file);
    // Once the file is gone, load still succeeds and empties the store.
    ASSERT_TRUE(s.load());
    EXPECT_TRUE(s.sections().empty());
}
