/*
 * Tests how material name tables are read from files and merged into a model's material list.
 * readMaterialNames reads one file into a status, names and kinds; loadStartupMaterialList reads
 * the standard file and then the user files; rebuildFullMaterialList also reads the model's own
 * files and keeps the names that live elements still use; newModel clears the elements. Unusable
 * files are reported through the sink by code and the next file is read. Lists are 1-based with an
 * unused entry 0.
 */
#include "ModelFixtures.h"

#include "prepost/model/MaterialList.h"

#ifdef KV_HAVE_KMF_WRITER
#include "data/kmfwriter/KmfWriter.h"
#endif

namespace kv::prepost {
namespace {

using namespace test;

// Drops the unused entry 0 so lists compare as plain name sequences; an empty list stays empty.
std::vector<std::string> names(const MaterialList& l)
{
    return {l.name.begin() + (l.name.empty() ? 0 : 1), l.name.end()};
}

// Each test starts from the store state that initialiseApplication sets up.
struct MaterialListTest : ::testing::Test {
    Fixture f;
    ModelStore s;
    void SetUp() override { initialiseApplication(s, f.env); }
    void userFiles(const std::vector<std::string>& paths)
    {
        // userFiles is 1-based like the other lists, so an empty slot 0 goes first and the count
        // leaves it out.
        s.materialFiles.userFiles = {""};
        for (const auto& p : paths)
            s.materialFiles.userFiles.push_back(p);
        s.materialFiles.userFileCount = static_cast<std::int32_t>(paths.size());
    }
};

#ifdef KV_HAVE_KMF_WRITER
TEST(MaterialNames, TheShippedStandardFileAndAWrittenOneAreReadToTheirTableOnly)
{
    const auto standard = readMaterialNames(fs::path(KV_BIN_DIR) / kStandardMaterialFile);
    EXPECT_EQ(standard.status, 0);
    ASSERT_FALSE(standard.names.empty());
    EXPECT_EQ(standard.names[1], "AIR");

    const fs::path dir = freshFolder();
    // Only each material's number and name reach the table: the kinds come back as 1 and 3, and
    // the names as written.
    const std::vector<kmf::KmfMaterial> materials{
        {1, "空気", 1.2566e-6, {}, 0.0}, {3, "IRON", 0.0, {{0, 0}, {100, 1.0}, {1000, 1.5}}, 0.0}};
    kmf::writeMaterialFile(dir / "m.kmf", materials);
    const auto table = readMaterialNames(dir / "m.kmf");
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.names, (std::vector<std::string>{"空気", "IRON"}));
    EXPECT_EQ(table.kinds, (std::vector<std::int16_t>{1, 3}));
}
#endif

TEST(MaterialNames, StatusOfBrokenTables)
{
    const fs::path dir = freshFolder();
    // Each broken file has one status: an empty table, a bad kind after a good row, a count far
    // beyond the file, a count of two whose second row is cut short, and a file that does not
    // exist.
    writeNameTable(dir / "zero.kmf", {});
    writeNameTable(dir / "kind.kmf", {{1, "A"}, {11, "B"}, {1, "C"}});
    io::BinaryWriter huge;
    huge.int32(0x7FFFFFFF);
    io::writeFileAtomically(dir / "huge.kmf", huge.data());
    io::BinaryWriter cut;
    cut.int32(2);
    cut.int16(1);
    cut.cp932Field("A", 20);
    cut.int16(1);
    cut.rawString("BB");
    io::writeFileAtomically(dir / "cut.kmf", cut.data());

    struct Case {
        const char* file;
        int status;
        std::vector<std::string> rows;
    };
    const Case cases[] = {{"zero.kmf", 1, {}},    {"kind.kmf", 2, {"A"}}, {"huge.kmf", 3, {}},
                          {"cut.kmf", 3, {}}, {"none.kmf", 3, {}}}; // a count the file cannot hold: nothing read
    for (const auto& c : cases) {
        const auto t = readMaterialNames(dir / c.file);
        EXPECT_EQ(t.status, c.status) << c.file;
        EXPECT_EQ(t.names, c.rows) << c.file;
    }
    // Reading does not create the missing file.
    EXPECT_FALSE(fs::exists(dir / "none.kmf"));
}

TEST_F(MaterialListTest, LaterFilesWinTheKindAndKeepThePlace)
{
    // A later file sets the kind of a name already listed but not its place: IRON keeps place 2
    // with u1's kind 5, AIR takes u2's 7, MAG's second row gives 6, and iron, which differs in
    // case, is its own entry with kind 1.
    f.writeStandard({{1, "AIR"}, {3, "IRON"}, {1, "iron"}});
    writeNameTable(f.dir / "u1.kmf", {{5, "IRON"}, {2, "MAG"}, {6, "MAG"}});
    writeNameTable(f.dir / "u2.kmf", {{7, "AIR"}});
    userFiles({(f.dir / "u1.kmf").string(), "u2.kmf"}); // the second relative to the program folder
    loadStartupMaterialList(s, f.env, f.sink);
    EXPECT_TRUE(f.sink.messages.empty());
    EXPECT_EQ(names(s.materials), (std::vector<std::string>{"AIR", "IRON", "iron", "MAG"}));
    EXPECT_EQ(s.materials.kind, (std::vector<std::int16_t>{0, 7, 5, 1, 6}));
    EXPECT_EQ(s.materialFiles.standardFile, (f.dir / kStandardMaterialFile).string());
}

TEST_F(MaterialListTest, UnusableFilesAreReportedAndTheNextIsRead)
{
    writeNameTable(f.dir / "empty.kmf", {});
    writeNameTable(f.dir / "badkind.kmf", {{12, "X"}});
    writeNameTable(f.dir / "good.kmf", {{2, "GOOD"}});
    // good.kmf is made owner-read-only, and it is still read; full permissions are restored
    // further down.
    fs::permissions(f.dir / "good.kmf", fs::perms::owner_read, fs::perm_options::replace);
    const std::string missing = (f.dir / "gone.kmf").string();
    userFiles({(f.dir / "empty.kmf").string(), missing, (f.dir / "badkind.kmf").string(), (f.dir / "good.kmf").string()});
    loadStartupMaterialList(s, f.env, f.sink);
    // Reports come in file order: UK701 for the missing standard file, then UK705 for empty.kmf,
    // UK704 for the missing file and UK706 for badkind.kmf, while good.kmf is loaded.
    EXPECT_EQ(f.sink.codes(), (std::vector<std::string>{"UK701", "UK705", "UK704", "UK706"}));
    EXPECT_EQ(f.sink.messages[0].text, "標準材質データファイルが見つかりません");
    EXPECT_EQ(f.sink.messages[1].text, "ユーザ定義材質ファイル " + (f.dir / "empty.kmf").string() + " のフォーマットが異常です");
    EXPECT_EQ(f.sink.messages[2].text, "ユーザ定義材質データが読み込めません");
    EXPECT_EQ(f.sink.messages[3].text,
              "ユーザ定義材質ファイル " + (f.dir / "badkind.kmf").string() + " のデータに異常が見つかりました");
    EXPECT_EQ(names(s.materials), std::vector<std::string>{"GOOD"});
    EXPECT_FALSE(fs::exists(missing));
    fs::permissions(f.dir / "good.kmf", fs::perms::owner_all, fs::perm_options::replace);

    f.sink.messages.clear();
    f.writeStandard({});
    s.materialFiles.userFileCount = 0;
    // The full rebuild also reads the model's own files: the empty standard file gives UK702 and
    // the empty model file UK708.
    s.materialFiles.modelFiles = {"", (f.dir / "empty.kmf").string()};
    s.materialFiles.modelFileCount = 1;
    rebuildFullMaterialList(s, f.env, f.sink);
    EXPECT_EQ(f.sink.codes(), (std::vector<std::string>{"UK702", "UK708"}));
}

TEST_F(MaterialListTest, FullRebuildKeepsEveryElementsName)
{
    f.writeStandard({{1, "AIR"}});
    writeNameTable(f.dir / "u.kmf", {{3, "IRON"}, {2, "MAG"}});
    userFiles({(f.dir / "u.kmf").string()});
    loadStartupMaterialList(s, f.env, f.sink);
    setElement(s, 1, 3, 1, 2, {}); // IRON
    setElement(s, 2, 3, 1, 3, {}); // MAG
    setElement(s, 3, 3, 1, 2, {}); // IRON
    setElement(s, 4, 3, 1, 3, {});
    s.elements.live[4] = 0; // deleted: ignored
    s.materialFiles.userFileCount = 0; // the file that defined IRON and MAG is taken out

    // Names that no file defines any more but live elements use come back with kind 1 and one
    // UK714 each, and the elements are pointed at the new positions.
    rebuildFullMaterialList(s, f.env, f.sink);
    EXPECT_EQ(f.sink.codes(), (std::vector<std::string>{"UK714", "UK714"}));
    EXPECT_EQ(f.sink.messages[0].text, "材質名IRONのデータが定義されていません");
    EXPECT_EQ(f.sink.messages[0].caption, "材質データ");
    EXPECT_EQ(names(s.materials), (std::vector<std::string>{"AIR", "IRON", "MAG"}));
    EXPECT_EQ(s.materials.kind[2], 1);
    EXPECT_EQ(s.elements.material[1], 2);
    EXPECT_EQ(s.elements.material[2], 3);
    EXPECT_EQ(s.elements.material[3], 2);
    EXPECT_TRUE(s.materialFiles.savedElementMaterialNames.empty());

    // No readable file at all: one UK713 and the names come back in element order.
    fs::remove(f.dir / kStandardMaterialFile);
    f.sink.messages.clear();
    rebuildFullMaterialList(s, f.env, f.sink);
    EXPECT_EQ(f.sink.codes(), (std::vector<std::string>{"UK701", "UK713"}));
    EXPECT_EQ(names(s.materials), (std::vector<std::string>{"IRON", "MAG"}));
    // Without AIR, MAG moves to position 2.
    EXPECT_EQ(s.elements.material[2], 2);
}

TEST_F(MaterialListTest, NewModelReportsNothingWithoutElements)
{
    f.writeStandard({{1, "AIR"}});
    setElement(s, 1, 3, 1, 1, {});
    // newModel clears the elements, so no missing-name reports arise and only AIR remains in the
    // list.
    newModel(s, f.env, f.sink);
    EXPECT_TRUE(f.sink.messages.empty());
    EXPECT_EQ(s.materials.count, 1);
    EXPECT_EQ(s.elements.count, 0);
}

} // namespace
} // namespace kv::prepost
