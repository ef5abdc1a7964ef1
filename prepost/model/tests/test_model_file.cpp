/*
 * Tests writing and reading the model file, a run of four-character tagged records that starts
 * with HEAD and closes with END: encodeModelFile and writeModelFile produce it, and openModelFile,
 * readModelFile and readModelBytes parse it into a ModelStore. FileBuilder assembles hand-made
 * files record by record, and patched, patch16 and findTag change written bytes at known offsets,
 * so each refusal is tied to one field and its UK5xx code. The tests check a refused read against
 * savedForm to show it left the store as before, and a failed write against the old file and the
 * modified mark. Version-3 files are read and then saved in the version-4 form.
 */
#include "ModelFixtures.h"

#include "prepost/model/ModelRecords.h"

#include <cmath>
#include <functional>
#include <sys/stat.h>

namespace kv::prepost {
namespace {

using namespace test;

struct ModelFileTest : StartedStoreTest {
    // writeModelFile returns a ModelWriteResult that converts to bool.
    bool write(ModelStore& s) { return static_cast<bool>(writeModelFile(s, path, f.ctx)); }
    bool writeBytes(const std::vector<std::uint8_t>& b)
    {
        io::writeFileAtomically(path, b);
        return true;
    }
    /// Opens `path` the way the Open command does.
    bool open(ModelStore& s) { return openModelFile(s, path, f.ctx); }
    // Takes the store by value, so the caller's store and its modified mark are untouched by the
    // write; returns a fresh store opened from the written file.
    ModelStore reread(ModelStore s)
    {
        EXPECT_TRUE(write(s));
        ModelStore back = f.startedStore();
        EXPECT_TRUE(open(back));
        return back;
    }
};

TEST_F(ModelFileTest, EveryRecordSurvivesWriteAndRead)
{
    buildRichModel(store);
    // A successful write clears the modified mark.
    store.file.modelModified = 1;
    ASSERT_TRUE(write(store));
    EXPECT_EQ(store.file.modelModified, 0);
    ModelStore back = f.startedStore();
    ASSERT_TRUE(open(back));
    EXPECT_TRUE(f.sink.messages.empty()) << f.sink.messages.front().code;

    EXPECT_EQ(back.nodes.count, 10);
    EXPECT_EQ(back.nodes.live[9], 0);
    EXPECT_DOUBLE_EQ(back.nodes.z[10], 0.02);
    EXPECT_EQ(back.elements.count, 3);
    EXPECT_EQ(back.elements.live[2], 0);
    EXPECT_EQ(back.elements.type[3], 3);
    EXPECT_EQ(back.elements.group[3], 2);
    EXPECT_EQ(back.materials.name[back.elements.material[1]], "IRON");
    EXPECT_EQ(back.materials.name[back.elements.material[3]], "磁石");
    EXPECT_EQ(back.elements.nodes[3], (ElementSlots{0, 5, 6, 7, 10, 1, 1, 1, 1})); // unused slots become node 1
    EXPECT_NEAR(back.elements.centre[1].x, 0.005, 1e-15);
    // Use marks are worked out again on open, so the deleted node 9 is not marked used.
    EXPECT_EQ(back.nodes.used[10], 1);
    EXPECT_EQ(back.nodes.used[9], 0);

    const auto& a = back.analysis;
    EXPECT_EQ(a.analysisMethod, 2);
    EXPECT_EQ(a.magneticForceDivisions, 12);
    EXPECT_EQ(a.maxIterations, 0);
    EXPECT_DOUBLE_EQ(a.convergenceValue, 1e-5);
    EXPECT_EQ(a.emForce, store.analysis.emForce);
    EXPECT_EQ(a.totalForce, store.analysis.totalForce);
    EXPECT_EQ(a.mmForce, store.analysis.mmForce);
    EXPECT_EQ(a.emForceResults.present, 1);
    // The EM force results name the same groups as the targets written.
    EXPECT_EQ(a.emForceResults.groups, store.analysis.emForce.targets);

    EXPECT_EQ(back.results.moment.count, 3);
    EXPECT_EQ(back.results.moment.present[2], 0);
    EXPECT_DOUBLE_EQ(back.results.moment.y[1], 2e5);
    EXPECT_DOUBLE_EQ(back.results.flux.z[3], 0.3);
    EXPECT_DOUBLE_EQ(back.results.current.z[2], 1e6);
    EXPECT_DOUBLE_EQ(back.results.mmForce.x[3], 7);
    EXPECT_EQ(back.results.permeability.count, 3);
    EXPECT_DOUBLE_EQ(back.results.permeability.value[3], 2e-3);
    EXPECT_EQ(back.resultsValid, 1);

    // The empty slot 2 is closed up: the solver takes plane numbers 1..count only.
    EXPECT_EQ(back.symmetry.planeSlotCount, 2);
    EXPECT_EQ(back.symmetry.definedPlaneCount, 2);
    // Entry 0 of planeDefined is the unused slot.
    EXPECT_EQ(back.symmetry.planeDefined, (std::vector<std::int16_t>{0, 1, 1}));
    EXPECT_EQ(back.symmetry.planeType[2], 1);
    EXPECT_EQ(back.symmetry.planeNormal[2], (Point3{1, 0, 0}));
    EXPECT_EQ(back.symmetry.planePoint[2], (Point3{0.5, 0, 0}));

    EXPECT_EQ(back.draw.drawMethod, 3);
    EXPECT_EQ(back.colours.background, rgb(1, 2, 3));
    EXPECT_EQ(back.colours.groupPalette[7], rgb(9, 8, 7));
    EXPECT_DOUBLE_EQ(back.view.angleY, -20);
    EXPECT_DOUBLE_EQ(back.view.zoom, 1234.5);
    EXPECT_DOUBLE_EQ(back.selection.nodeTolerance, 1e-10);
    EXPECT_EQ(back.transform.translation, (Point3{1, 2, 3}));
    EXPECT_EQ(back.newElement.group, 7);
    EXPECT_EQ(back.newElement.material, 3);
    EXPECT_EQ(back.newElement.type, 2);
    EXPECT_EQ(back.selective.groupFlagCount, 2);
    EXPECT_EQ(back.selective.groupFlags, (std::vector<std::int16_t>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(back.elements.displayed[1], 0); // group 1 not selected
    EXPECT_EQ(back.elements.displayed[3], 1);
    EXPECT_EQ(back.print.printMode, 2);
    EXPECT_DOUBLE_EQ(back.print.legendInsetLeft, 80);
    EXPECT_EQ(back.graph.title, "磁場分布のグラフ");
    EXPECT_EQ(back.graph.styleC, store.graph.styleC);
    EXPECT_EQ(back.graph.styleA, store.graph.styleA);
    EXPECT_EQ(back.graph.sheetBox, store.graph.sheetBox);
    // The view matrix is rebuilt from the angles on open: the expected value is −sin(−20 ×
    // 0.017453293), about 0.342, from angleY −20.
    EXPECT_NEAR(back.view.matrix[2][0], -std::sin(-20 * 0.017453293), 1e-15);

    EXPECT_TRUE(back.window.enabled("mnuMomdisp"));
    EXPECT_TRUE(back.window.enabled("mnuPerm"));
    EXPECT_TRUE(back.window.enabled("mnuForceInfo"));
    EXPECT_TRUE(back.window.enabled("mnuBCal")); // group 2 has a current and a live element
    EXPECT_TRUE(back.window.enabled("mnuCurrentedit"));
    // The label shows 3, the element count, although element 2 is deleted.
    EXPECT_EQ(back.window.lblElemnum, "3");
    EXPECT_EQ(back.displayLayers[2], 1);
    EXPECT_EQ(back.displayLayers[12], 1);

    // Written again, the file is byte for byte what was read (the dates are fixed).
    EXPECT_EQ(savedForm(back, f.ctx), fileBytes(path));
}

TEST_F(ModelFileTest, NewEmptyModelHasHeadConditionsDisplayAndEndOnly)
{
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encodeModelFile(store, f.ctx, bytes));
    io::BinaryReader r(bytes);
    std::vector<std::string> tags;
    // Walks the records by their known widths and collects each tag until END.
    while (!r.atEnd()) {
        const std::string tag = r.rawString(4);
        tags.push_back(tag);
        if (tag == "END ")
            break;
        if (tag == "HEAD") {
            // HEAD has no count-and-size header of the usual kind, so the 122 bytes after its tag
            // are skipped by their field widths.
            r.skip(6 + 50 + 2 + 4 + 19 + 4 + 19 + 2 + 16);
        } else {
            const auto h = mf::readRecordHeaderAfterTag(r);
            if (tag == "GRPH") {
                // A model with no selected materials has a GRPH count of 113 (one selected
                // material makes it 114, as a later test shows); the skip leaves just the last
                // four bytes, the END tag.
                EXPECT_EQ(h.count, 113);
                r.skip(r.remaining() - 4);
            } else if (tag == "CNTL") {
                // Skips CNTL's 128-byte body by its field widths.
                r.skip(2 + 2 + 5 * 2 + 2 + 5 * 2 + 2 + 8 + 2 + 5 * 2 + 2 + 3 * 2 + 9 * 8);
            }
        }
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"HEAD", "CNTL", "GRPH", "END "}));
    EXPECT_TRUE(r.atEnd());
}

TEST_F(ModelFileTest, CreatorIsTheSaveUntilAFileWasReadAndThenKept)
{
    // Fixes the date text so the creator date in the written header can be checked.
    f.ctx.dateText = [] { return std::string("2026/05/06 07:08:09"); };
    ASSERT_TRUE(write(store));
    auto bytes = fileBytes(path);
    // Creator date at 4+4+2+50+2+2+2, writer at +19+2+2.
    const std::size_t creatorDate = 66;
    EXPECT_EQ(std::string(bytes.begin() + creatorDate, bytes.begin() + creatorDate + 19), "2026/05/06 07:08:09");

    // A file whose header names creator kind 2 and version 3: once it is read, creatorKept is set
    // and the save writes that creator back unchanged, with this side (kind 1, version 4) and the
    // fixed date as writer.
    writeBytes(FileBuilder(4, 3).end().bytes());
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s));
    EXPECT_EQ(s.file.creatorKept, 1);
    EXPECT_EQ(s.file.creatorKind, 2);
    EXPECT_EQ(s.file.creatorVersion, 3);
    ASSERT_TRUE(write(s));
    bytes = fileBytes(path);
    io::BinaryReader r(bytes);
    // Skips tag, count, item size, identification and the Int16 after it, to reach the creator
    // kind at offset 62.
    r.skip(4 + 4 + 2 + 50 + 2);
    EXPECT_EQ(r.int16(), 2);
    EXPECT_EQ(r.int16(), 3);
    EXPECT_EQ(r.rawString(19), "1999/12/31 23:59:58");
    EXPECT_EQ(r.int16(), 1);
    EXPECT_EQ(r.int16(), 4);
    EXPECT_EQ(r.rawString(19), "2026/05/06 07:08:09");
}

TEST_F(ModelFileTest, HeaderRefusalsNameTheFieldAndChangeNothing)
{
    buildSmallModel(store);
    store.file.modelModified = 1;
    struct Case {
        std::size_t offset;
        int width;
        std::int32_t value;
        const char* code;
    };
    // Offsets in the HEAD record: tag 0, count 4, item size 8, identification 10, one 60,
    // creator kind 62, version 64, date 66, writer kind 85, version 87.
    const Case cases[] = {{0, 4, 0x44414548 + 1, "UK563"}, {4, 4, 12, "UK564"}, {8, 2, 1, "UK565"},
                          {10, 2, 0x4141, "UK566"},        {60, 2, 2, "UK567"},  {62, 2, 3, "UK568"},
                          {64, 2, 5, "UK569"},             {85, 2, 0, "UK570"},  {87, 2, 5, "UK571"}};
    // A valid node-only file is the base; each case writes one refused value into one header field
    // of a copy, and the codes rise with the field's offset.
    const auto good = FileBuilder().nodes(cubeNodes()).end().bytes();
    // The store's saved form before any attempt, compared after each refusal.
    const auto before = savedForm(store, f.ctx);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto bytes = patched(good, c.offset, c.width, c.value);
        writeBytes(bytes);
        f.sink.messages.clear();
        // Refused: the file on disk, the store and its modified mark must all stay as they were.
        EXPECT_FALSE(open(store));
        ASSERT_EQ(f.sink.codes(), std::vector<std::string>{c.code});
        EXPECT_EQ(f.sink.messages[0].caption, "ファイル");
        EXPECT_EQ(savedForm(store, f.ctx), before);
        EXPECT_EQ(fileBytes(path), bytes);
        EXPECT_EQ(store.file.modelModified, 1);
    }
    // The refusal names the file on its last line.
    EXPECT_EQ(f.sink.messages[0].text, "このファイルは他のバージョンよって作られたものです\n" + path.string());
}

// The user learns which file failed: a read of a file names it on the message's last line,
// for a file that cannot be opened as for one that is refused; a read the user did not ask
// for (failureNamesFile off) and a read from memory name none.
TEST_F(ModelFileTest, AFailedReadNamesItsFileUnlessItIsNotTheUsers)
{
    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'};
    writeBytes(junk);
    const fs::path missing = f.dir / "missing.kdf";
    ModelFileContext quiet = f.ctx;
    quiet.failureNamesFile = false;
    struct Case {
        const char* what;
        std::function<bool(ModelStore&)> read;
        std::string code, lastLine;
    };
    // The file-naming cases differ only in how the read is made: openModelFile and readModelFile
    // with the usual context name the file, the quiet context and bytes in memory do not.
    const Case cases[] = {
        {"refused file", [&](ModelStore& s) { return openModelFile(s, path, f.ctx); }, "UK563", path.string()},
        {"refused file, plain read", [&](ModelStore& s) { return readModelFile(s, path, f.ctx); }, "UK563",
         path.string()},
        {"missing file", [&](ModelStore& s) { return openModelFile(s, missing, f.ctx); }, "UK501", missing.string()},
        {"not the user's file", [&](ModelStore& s) { return readModelFile(s, path, quiet); }, "UK563", ""},
        {"bytes in memory", [&](ModelStore& s) { return readModelBytes(s, junk, f.ctx); }, "UK563", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.sink.messages.clear();
        ModelStore s = f.startedStore();
        EXPECT_FALSE(c.read(s));
        ASSERT_EQ(f.sink.codes(), std::vector<std::string>{c.code});
        const std::string& text = f.sink.messages[0].text;
        const auto newline = text.find('\n');
        // An empty expected last line means the message must be a single line.
        if (c.lastLine.empty()) {
            EXPECT_EQ(newline, std::string::npos) << text;
        } else {
            ASSERT_NE(newline, std::string::npos) << text;
            EXPECT_EQ(text.substr(newline + 1), c.lastLine);
            // When the file is named, the line before it must still carry the message.
            EXPECT_FALSE(text.substr(0, newline).empty());
        }
    }
}

TEST_F(ModelFileTest, VersionsAndResultsFlagOfTheHeader)
{
    struct Case {
        int writerVersion, resultsFlag;
        std::int16_t fileVersion, resultsValid;
    };
    // The file version is the writer version whatever its sign, and resultsValid is 1 for results
    // flag 1 while flag 2 reads as 0.
    for (const Case c : {Case{4, 1, 4, 1}, Case{0, 2, 0, 0}, Case{-3, 1, -3, 1}}) {
        writeBytes(FileBuilder(c.writerVersion, 4, c.resultsFlag).end().bytes());
        ModelStore s = f.startedStore();
        ASSERT_TRUE(open(s)) << c.writerVersion;
        EXPECT_EQ(s.file.fileVersion, c.fileVersion);
        EXPECT_EQ(s.resultsValid, c.resultsValid);
    }
}

TEST_F(ModelFileTest, EveryTruncationIsRefusedAndLeavesTheModel)
{
    buildRichModel(store);
    ASSERT_TRUE(write(store));
    const auto full = fileBytes(path);
    ModelStore current = f.startedStore();
    setNode(current, 1, 7, 7, 7);
    const auto before = savedForm(current, f.ctx);
    // Tries every length below 200 and then every seventh length, up to one byte short of the full
    // file.
    for (std::size_t len = 0; len < full.size(); len += (len < 200 ? 1 : 7)) {
        f.sink.messages.clear();
        ASSERT_FALSE(readModelBytes(current, {full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len)}, f.ctx))
            << len;
        // Each truncated read gives exactly one UK5xx report and leaves the store unchanged.
        ASSERT_EQ(f.sink.messages.size(), 1u) << len;
        ASSERT_EQ(f.sink.messages[0].code.substr(0, 3), "UK5") << len;
        ASSERT_EQ(savedForm(current, f.ctx), before) << len;
    }
}

TEST_F(ModelFileTest, MissingEndAndUnknownRecords)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* code; // empty: read
    };
    // An unknown EFLD record of two 28-byte items, 56 bytes, is skipped by its declared size, so
    // the file still reads.
    auto efld = FileBuilder().nodes(cubeNodes());
    efld.header("EFLD", 2, 28);
    for (int i = 0; i < 56; ++i)
        efld.w.byte(0xEE);
    // XYZW with item size 0 gets the same UK547 as a file that lacks END; POTE claims 2^30 items
    // of 2^14 bytes, 2^44 bytes in all, and gets UK546.
    auto zeroSize = FileBuilder();
    zeroSize.header("XYZW", 3, 0);
    auto hugeSkip = FileBuilder();
    hugeSkip.header("POTE", 1 << 30, 1 << 14);
    const Case cases[] = {{FileBuilder().nodes(cubeNodes()).bytes(), "UK547"},
                          {efld.end().bytes(), ""},
                          {zeroSize.end().bytes(), "UK547"},
                          {hugeSkip.end().bytes(), "UK546"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        writeBytes(c.bytes);
        f.sink.messages.clear();
        ModelStore s = f.startedStore();
        EXPECT_EQ(open(s), std::string(c.code).empty());
        EXPECT_EQ(f.sink.codes(), std::string(c.code).empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.code});
        if (std::string(c.code).empty()) {
            EXPECT_EQ(s.nodes.count, 8);
        }
    }
}

TEST_F(ModelFileTest, VectorRecordsKeepGapsOrderAndSizes)
{
    // Nodes are listed as 5, 2, 1: the table grows to the highest number, and the unlisted 3 and 4
    // are dead entries.
    auto b = FileBuilder().nodes({{5, {5, 0, 0}}, {2, {2, 0, 0}}, {1, {1, 0, 0}}});
    // A MOME record with count 0 means no moments, so the moment menu stays disabled.
    b.header("MOME", 0, 28);
    b.end();
    writeBytes(b.bytes());
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s));
    EXPECT_EQ(s.nodes.count, 5);
    EXPECT_EQ(s.nodes.live, (std::vector<std::int16_t>{0, 1, 1, 0, 0, 1}));
    EXPECT_EQ(s.results.moment.count, 0);
    EXPECT_FALSE(s.window.enabled("mnuMomdisp"));

    struct Bad {
        const char* tag;
        std::int16_t itemSize;
        const char* code;
    };
    // Each tag refuses an item size it does not take, with its own code.
    for (const Bad& c : {Bad{"CURR", 30, "UK551"}, Bad{"CHRG", 48, "UK583"}, Bad{"PERM", 28, "UK549"},
                         Bad{"MGFC", 27, "UK579"}, Bad{"NODE", 0, "UK559"}}) {
        auto bad = FileBuilder();
        bad.header(c.tag, 1, c.itemSize).end();
        writeBytes(bad.bytes());
        f.sink.messages.clear();
        EXPECT_FALSE(open(s));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{c.code});
    }
    // A count far beyond what the file holds, and an index below 1.
    auto huge = FileBuilder();
    // 0x7FFFFFFF items of 28 bytes, far beyond what the file holds.
    huge.header("FLUX", 0x7FFFFFFF, 28).end();
    writeBytes(huge.bytes());
    f.sink.messages.clear();
    EXPECT_FALSE(open(s));
    EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"UK552"});
    // Node number 0 is below the 1-based range.
    writeBytes(FileBuilder().nodes({{0, {0, 0, 0}}}).end().bytes());
    f.sink.messages.clear();
    EXPECT_FALSE(open(s));
    EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"UK558"});
}

TEST_F(ModelFileTest, FaceChargesAreReadButNeverWritten)
{
    // A solved one-element model (results flag 1), so that its charges are its own.
    auto b = FileBuilder(4, 4, 1).nodes(cubeNodes()).mtrl({{1, "IRON"}});
    b.header("ELEM", 1, 46);
    b.element(1, 1, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    // 52 bytes per item: an Int32 element number and six Doubles, one charge per face.
    b.header("CHRG", 1, 52);
    b.w.int32(1);
    for (int i = 1; i <= 6; ++i)
        b.w.float64(i);
    b.end();
    writeBytes(b.bytes());
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s)) << (f.sink.messages.empty() ? "" : f.sink.messages.front().code);
    EXPECT_EQ(s.results.faceCharge.count, 1);
    EXPECT_DOUBLE_EQ(s.results.faceCharge.value[1][6], 6.0);
    EXPECT_TRUE(s.window.enabled("mnuMomdisp"));
    EXPECT_TRUE(s.window.enabled("mnuBabs"));
    ASSERT_TRUE(write(s));
    const auto bytes = fileBytes(path);
    const std::string_view tag = "CHRG";
    // The CHRG tag must not appear anywhere in the saved bytes.
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end()), bytes.end());
}

TEST_F(ModelFileTest, ConditionValuesAreCheckedInOrder)
{
    buildRichModel(store);
    ASSERT_TRUE(write(store));
    const auto good = fileBytes(path);
    // The CNTL body starts 10 bytes after the tag's start: the 4-byte tag, an Int32 count and an
    // Int16 item size.
    const std::size_t body = findTag(good, "CNTL") + 10;
    struct Case {
        std::size_t offset;
        std::int16_t value;
        const char* code;
    };
    // Method, divisions, EM wanted, EM by material, EM target count (negative).
    const Case cases[] = {{0, 4, "UK505"}, {2, 0, "UK506"}, {4, 2, "UK507"}, {6, -1, "UK508"}, {8, -1, "UK509"}};
    for (const auto& c : cases) {
        auto bytes = good;
        patch16(bytes, body + c.offset, c.value);
        writeBytes(bytes);
        f.sink.messages.clear();
        ModelStore s = f.startedStore();
        EXPECT_FALSE(open(s));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{c.code});
        EXPECT_EQ(f.sink.messages[0].text, "データに異常が見つかりました\n" + path.string());
    }
    // The three reserved flags share their code; they sit just before the nine Doubles.
    const std::size_t reserved = findTag(good, "GRPH") - 9 * 8 - 3 * 2;
    // Setting any one of the three flags to 2 is refused with UK526.
    for (int k = 0; k < 3; ++k) {
        auto bytes = good;
        patch16(bytes, reserved + 2 * static_cast<std::size_t>(k), 2);
        writeBytes(bytes);
        f.sink.messages.clear();
        ModelStore s = f.startedStore();
        EXPECT_FALSE(open(s));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"UK526"});
    }
}

TEST_F(ModelFileTest, ElementsInAnyOrderAndTheOlderItemForm)
{
    auto b = FileBuilder().nodes(cubeNodes()).mtrl({{1, "IRON"}});
    b.header("ELEM", 2, 46);
    // Element 3 comes before element 1, and element 2 never appears, so it stays dead; element 1
    // is type 3 with four nodes.
    b.element(3, 5, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8}).element(1, 6, 3, 1, {1, 2, 3, 5, 0, 0, 0, 0});
    writeBytes(b.end().bytes());
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s));
    EXPECT_EQ(s.elements.count, 3);
    EXPECT_EQ(s.elements.live, (std::vector<std::int16_t>{0, 1, 0, 1}));
    EXPECT_EQ(s.elements.group[3], 5);
    EXPECT_EQ(s.materials.name[s.elements.material[1]], "IRON");

    // Version 3 uses 42-byte element items, 4 bytes fewer than version 4's 46, and its group −1 is
    // read as it is.
    auto v3 = FileBuilder(3).nodes(cubeNodes()).mtrl({{1, "IRON"}});
    v3.header("ELEM", 1, 42);
    v3.element(1, -1, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8}, true);
    writeBytes(v3.end().bytes());
    ASSERT_TRUE(open(s));
    EXPECT_EQ(s.elements.group[1], -1);
    EXPECT_EQ(s.file.fileVersion, 3);

    struct Bad {
        int version;
        std::int16_t itemSize;
        int element;
        const char* code;
    };
    // An item size that does not match the file version gives UK529, and element number 0 gives
    // UK528.
    for (const Bad& c : {Bad{4, 42, 1, "UK529"}, Bad{3, 46, 1, "UK529"}, Bad{4, 46, 0, "UK528"}}) {
        auto bad = FileBuilder(c.version).nodes(cubeNodes());
        bad.header("ELEM", 1, c.itemSize);
        bad.element(c.element, 1, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8}, c.itemSize == 42);
        writeBytes(bad.end().bytes());
        f.sink.messages.clear();
        EXPECT_FALSE(open(s));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{c.code});
    }
}

TEST_F(ModelFileTest, ElementsNamingMissingNodesOrDegenerateFacesAreRefused)
{
    // One element names node 9, which the 8-node cube lacks; the other repeats node 1 over a whole
    // face. Both fail the open with UK501.
    for (std::array<int, 8> nodes : {std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 9}, std::array<int, 8>{1, 1, 1, 1, 5, 6, 7, 8}}) {
        auto b = FileBuilder().nodes(cubeNodes()).mtrl({{1, "IRON"}});
        b.header("ELEM", 1, 46);
        b.element(1, 1, 1, 1, nodes);
        writeBytes(b.end().bytes());
        f.sink.messages.clear();
        ModelStore s = f.startedStore();
        EXPECT_FALSE(open(s));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"UK501"});
    }
}

TEST_F(ModelFileTest, MaterialNamesAreResolvedAndReported)
{
    // Element 1 names a material no file defines, element 2 the same, element 3 a number
    // above the listed ones.
    auto b = FileBuilder().nodes(cubeNodes()).mtrl({{2, "COPPER"}, {4, "IRON"}}, 24);
    b.header("ELEM", 4, 46);
    b.element(1, 1, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8})
        .element(2, 1, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8})
        .element(3, 1, 4, 9, {1, 2, 3, 4, 5, 6, 7, 8})
        .element(4, 1, 4, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    writeBytes(b.end().bytes());
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s));
    // COPPER is defined anew with kind 1 at position 4 and reported once, though two elements use
    // it; element 3's unlisted number falls back to material 1 with UK575, and IRON resolves to
    // position 2.
    ASSERT_EQ(f.sink.codes(), (std::vector<std::string>{"WK500", "UK575"}));
    EXPECT_EQ(f.sink.messages[0].text, "COPPER が材質ファイルにありません。新たに定義しました。");
    EXPECT_EQ(f.sink.messages[1].text, "未定義の材質が使われています");
    EXPECT_EQ(s.materials.count, 4);
    EXPECT_EQ(s.materials.name[4], "COPPER");
    EXPECT_EQ(s.materials.kind[4], 1);
    EXPECT_EQ(s.elements.material[1], 4);
    EXPECT_EQ(s.elements.material[2], 4);
    EXPECT_EQ(s.elements.material[3], 1);
    EXPECT_EQ(s.elements.material[4], 2);

    // Number 3 is not listed while 4 is: the read's own failure.
    auto unlisted = FileBuilder().nodes(cubeNodes()).mtrl({{4, "IRON"}});
    unlisted.header("ELEM", 1, 46);
    unlisted.element(1, 1, 4, 3, {1, 2, 3, 4, 5, 6, 7, 8});
    writeBytes(unlisted.end().bytes());
    f.sink.messages.clear();
    EXPECT_FALSE(open(s));
    EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"UK501"});

    // No MTRL record and an empty list: "NoName".
    fs::remove(f.dir / kStandardMaterialFile);
    auto none = FileBuilder().nodes(cubeNodes());
    none.header("ELEM", 1, 46);
    none.element(1, 1, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    writeBytes(none.end().bytes());
    f.sink.messages.clear();
    ModelStore empty = f.startedStore();
    // Start-up reports are cleared, yet the open reports UK701 again while it rebuilds the list.
    f.sink.messages.clear();
    ASSERT_TRUE(open(empty));
    EXPECT_EQ(f.sink.codes(), (std::vector<std::string>{"UK701", "UK575"}));
    EXPECT_EQ(empty.materials.count, 1);
    // With no list at all, the element's material becomes a single entry named NoName.
    EXPECT_EQ(empty.materials.name[1], "NoName");

    // An empty name.
    auto blank = FileBuilder().nodes(cubeNodes()).mtrl({{1, "   "}});
    blank.header("ELEM", 1, 46);
    blank.element(1, 1, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    writeBytes(blank.end().bytes());
    f.sink.messages.clear();
    ASSERT_TRUE(open(s)) << f.sink.codes().back();
    // A blank name is accepted but reported with UK574.
    EXPECT_EQ(f.sink.codes().back(), "UK574");

    // The standard file is restored before the item-size check.
    f.writeStandard({{1, "AIR"}});
    auto badSize = FileBuilder().mtrl({{1, "IRON"}}, 23);
    writeBytes(badSize.end().bytes());
    f.sink.messages.clear();
    EXPECT_FALSE(open(s));
    EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"UK573"});
}

TEST_F(ModelFileTest, MaterialRecordListsOnlyMaterialsOfLiveElements)
{
    buildSmallModel(store);
    store.elements.material[2] = 1; // deleted element: not listed
    ASSERT_TRUE(write(store));
    auto bytes = fileBytes(path);
    io::BinaryReader r(bytes);
    // MTRL here holds count 2 and an Int16 of 0, then items of an Int32 number and a 20-byte name:
    // only numbers 2 and 3, the materials of live elements.
    r.skip(findTag(bytes, "MTRL") + 4);
    EXPECT_EQ(r.int32(), 2);
    EXPECT_EQ(r.int16(), 0);
    EXPECT_EQ(r.int32(), 2);
    r.skip(20);
    EXPECT_EQ(r.int32(), 3);

    // All elements deleted: ELEM and MTRL of count 0 that read back as an empty model.
    store.elements.live = {0, 0, 0, 0};
    ASSERT_TRUE(write(store));
    bytes = fileBytes(path);
    io::BinaryReader e(bytes);
    e.skip(findTag(bytes, "ELEM") + 4);
    EXPECT_EQ(e.int32(), 0);
    // An ELEM record of count 0 has no items, so MTRL follows straight after its Int16.
    e.skip(2);
    EXPECT_EQ(e.rawString(4), "MTRL");
    EXPECT_EQ(e.int32(), 0);
    ModelStore back = f.startedStore();
    ASSERT_TRUE(open(back));
    EXPECT_EQ(back.elements.count, 0);
}

TEST_F(ModelFileTest, DisplayRecordCorrectionsAndRefusals)
{
    buildRichModel(store);
    // Out-of-range print values and an unlisted new-element material are corrected on read: mode 7
    // to 0, scale 0 to 1, inset position −1 to 0 and material 0 to 1.
    store.print.printMode = 7;
    store.print.printScale = 0;
    store.print.legendInsetPosition = -1;
    store.newElement.material = 0; // names no entry: written as blanks
    ModelStore back = reread(store);
    EXPECT_EQ(back.print.printMode, 0);
    EXPECT_DOUBLE_EQ(back.print.printScale, 1.0);
    EXPECT_EQ(back.print.legendInsetPosition, 0);
    EXPECT_EQ(back.newElement.material, 1);

    // drawMethod 7 is kept as written; with it the moment menu is off while the permeability menu
    // stays on.
    store.draw.drawMethod = 7;
    back = reread(store);
    EXPECT_EQ(back.draw.drawMethod, 7);
    EXPECT_FALSE(back.window.enabled("mnuMomdisp"));
    EXPECT_TRUE(back.window.enabled("mnuPerm"));

    ASSERT_TRUE(write(store));
    const auto good = fileBytes(path);
    const std::size_t grph = findTag(good, "GRPH");
    struct Case {
        std::size_t offset;
        int width;
        std::int32_t value;
        const char* code;
    };
    // Body offsets: toolbar 0, status bar 2, copy/move 308, new-element group 334 and the
    // type after the 20-character material name.
    const std::size_t body = grph + 10;
    // grph + 4 is the count and grph + 8 the item size; the rest patch body fields at the offsets
    // listed above.
    const Case cases[] = {{grph + 4, 4, 112, "UK531"}, {grph + 8, 2, 1, "UK532"}, {body, 2, 2, "UK533"},
                          {body + 2, 2, -1, "UK534"},   {body + 308, 2, 3, "UK535"}, {body + 338 + 20, 2, 9, "UK536"},
                          {body + 338 + 22, 2, 8, "UK537"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        writeBytes(patched(good, c.offset, c.width, c.value));
        f.sink.messages.clear();
        ModelStore s = f.startedStore();
        EXPECT_FALSE(open(s));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{c.code});
    }
}

TEST_F(ModelFileTest, SelectedMaterialsAndTheNewElementMaterialOfTheModelsOwnFiles)
{
    // The model's own material file defines "SPECIAL", which is not in the standard list.
    writeNameTable(f.dir / "own.kmf", {{4, "SPECIAL"}});
    buildSmallModel(store);
    store.materialFiles.modelFiles = {"", (f.dir / "own.kmf").string()};
    store.materialFiles.modelFileCount = 1;
    loadModelMaterialFiles(store, f.env, f.sink);
    ASSERT_EQ(store.materials.name[4], "SPECIAL");
    store.newElement.material = 4;
    store.selective.mode = 2;
    // Flags 3 and 4 are set with count 2, and with selective mode 2 the display follows these
    // material flags.
    store.selective.materialFlags = {0, 0, 0, 1, 1};
    store.selective.materialFlagCount = 2;
    store.elements.material[3] = 4;
    ModelStore back = reread(store);
    EXPECT_TRUE(f.sink.messages.empty());
    EXPECT_EQ(back.materials.name[back.newElement.material], "SPECIAL");
    EXPECT_EQ(back.selective.materialFlagCount, 2);
    // The flag is looked up by the name SPECIAL, wherever that name now sits in the list.
    EXPECT_EQ(back.selective.materialFlags[static_cast<std::size_t>(findMaterialFirst(back.materials, "SPECIAL"))], 1);
    EXPECT_EQ(back.elements.displayed[1], 0); // IRON not selected
    EXPECT_EQ(back.elements.displayed[3], 1);
    EXPECT_EQ(back.materialFiles.modelFileCount, 1);
}

TEST_F(ModelFileTest, ASelectedMaterialThatTheListLacksIsDropped)
{
    buildSmallModel(store);
    // GONE exists only in this store's list, so after the reread its flag is gone and the count
    // falls to 1, which puts the GRPH count at 114.
    appendMaterial(store.materials, "GONE", 1);
    store.selective.materialFlags = {0, 1, 0, 0, 1};
    store.selective.materialFlagCount = 2;
    ModelStore back = reread(store);
    EXPECT_EQ(back.selective.materialFlagCount, 1);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encodeModelFile(back, f.ctx, bytes));
    io::BinaryReader r(bytes);
    r.skip(findTag(bytes, "GRPH") + 4);
    EXPECT_EQ(r.int32(), 114);
}

TEST_F(ModelFileTest, SymmetryRecordForms)
{
    // Version 3: slot numbers as Int16, listed 2 then 1.
    auto v3 = FileBuilder(3);
    v3.header("SYMM", 2, 52);
    // Each item is an Int16 slot, an Int16 type and six Doubles, 52 bytes; the last Double is the
    // point's z and equals the slot.
    for (std::int16_t slot : {2, 1}) {
        v3.w.int16(slot);
        v3.w.int16(slot == 2 ? 1 : 0);
        for (double v : {0.0, 0.0, 1.0, 0.0, 0.0, static_cast<double>(slot)})
            v3.w.float64(v);
    }
    writeBytes(v3.end().bytes());
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s));
    EXPECT_EQ(s.symmetry.planeSlotCount, 2);
    EXPECT_EQ(s.symmetry.planeType[2], 1);
    EXPECT_DOUBLE_EQ(s.symmetry.planePoint[1].z, 1.0);
    // Saved in the version-4 form: the slot becomes an Int32 and the item size 54.
    ASSERT_TRUE(write(s));
    auto bytes = fileBytes(path);
    io::BinaryReader r(bytes);
    r.skip(findTag(bytes, "SYMM") + 4);
    EXPECT_EQ(r.int32(), 2);
    EXPECT_EQ(r.int16(), 54);

    struct Bad {
        int version;
        std::int32_t count;
        std::int16_t itemSize;
        const char* code;
    };
    // Each version refuses the other version's item size with UK545, and a negative count gives
    // UK544.
    for (const Bad& c : {Bad{4, 1, 52, "UK545"}, Bad{3, 1, 54, "UK545"}, Bad{4, -1, 54, "UK544"}}) {
        auto bad = FileBuilder(c.version);
        bad.header("SYMM", c.count, c.itemSize);
        writeBytes(bad.end().bytes());
        f.sink.messages.clear();
        EXPECT_FALSE(open(s));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{c.code});
    }
}

TEST_F(ModelFileTest, OwnMaterialFilesThatAreMissingAreReportedAndDropped)
{
    writeNameTable(f.dir / "c.kmf", {{2, "OWN"}});
    // MATF items are an Int32 index and a 256-byte NUL-padded path, 260 bytes; only c.kmf exists,
    // so a.kmf and b.kmf are each reported with UK589 and dropped.
    auto b = FileBuilder();
    b.header("MATF", 3, 260);
    for (int i = 1; i <= 3; ++i) {
        b.w.int32(i);
        std::string p = (f.dir / (std::string(1, static_cast<char>('a' + i - 1)) + ".kmf")).string();
        p.resize(256, '\0');
        b.w.rawString(p);
    }
    writeBytes(b.end().bytes());
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s));
    EXPECT_EQ(f.sink.codes(), (std::vector<std::string>{"UK589", "UK589"}));
    EXPECT_EQ(f.sink.messages[0].text, "材質ファイル" + (f.dir / "a.kmf").string() + "が見つかりません");
    EXPECT_EQ(s.materialFiles.modelFileCount, 1);
    EXPECT_EQ(s.materials.name[4], "OWN");

    // Item size 259 is refused with UK588, and a count of 0 with UK587.
    for (auto [count, size, code] : {std::tuple{1, 259, "UK588"}, std::tuple{0, 260, "UK587"}}) {
        auto bad = FileBuilder();
        bad.header("MATF", count, static_cast<std::int16_t>(size));
        writeBytes(bad.end().bytes());
        f.sink.messages.clear();
        EXPECT_FALSE(open(s));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{code});
    }
}

TEST_F(ModelFileTest, MaterialFilePathsAreCutToTheirField)
{
    // Paths are cut to the 256-byte field: the 255-character path keeps a NUL in its last byte,
    // and the 300-character path fills all 256 bytes with none.
    store.materialFiles.modelFiles = {"", std::string(255, 'p'), std::string(300, 'q')};
    store.materialFiles.modelFileCount = 2;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encodeModelFile(store, f.ctx, bytes));
    io::BinaryReader r(bytes);
    // Skips the tag, count and item size to reach the first item.
    r.skip(findTag(bytes, "MATF") + 10);
    r.int32();
    const auto first = r.rawString(256);
    EXPECT_EQ(first.substr(0, 255), std::string(255, 'p'));
    EXPECT_EQ(first[255], '\0');
    r.int32();
    EXPECT_EQ(r.rawString(256), std::string(256, 'q'));
}

TEST_F(ModelFileTest, AFailedWriteKeepsTheOldFileAndTheModifiedMark)
{
    buildSmallModel(store);
    ASSERT_TRUE(write(store));
    const auto old = fileBytes(path);

    // A name without a CP932 form cannot be written.
    ModelStore s = store;
    s.materials.name[2] = "IRON\xF0\x9F\x98\x80";
    s.analysis.emForce.targets = {{0, 40000}, 1, 0}; // a group number beyond the Int16 field
    s.file.modelModified = 1;
    EXPECT_FALSE(write(s));
    // Both problems are reported, UK602 and then UK615 for the failed write; exchangeFlag is set
    // and the old file stays in place.
    EXPECT_EQ(f.sink.codes(), (std::vector<std::string>{"UK602", "UK615"}));
    EXPECT_EQ(f.sink.messages[1].text, "ファイルの書き込みに失敗しました");
    EXPECT_EQ(s.exchangeFlag, 1);
    EXPECT_EQ(s.file.modelModified, 1);
    EXPECT_EQ(fileBytes(path), old);

    // A folder that cannot take the file.
    f.sink.messages.clear();
    ModelStore t = store;
    t.file.modelModified = 1;
    // The command that saved reports it with its own code; the write names the file.
    const ModelWriteResult missing = writeModelFile(t, f.dir / "no" / "such" / "m.kdf", f.ctx);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(f.sink.codes().empty());
    // The write's fileError carries the path it could not write.
    EXPECT_NE(missing.fileError.find((f.dir / "no" / "such" / "m.kdf").string()), std::string::npos);
    EXPECT_EQ(t.file.modelModified, 1);
}

TEST_F(ModelFileTest, AReadOnlyModelIsNotReplaced)
{
    buildSmallModel(store);
    ASSERT_TRUE(write(store));
    const auto old = fileBytes(path);
    ::chmod(path.c_str(), 0444);

    // With the file made read-only, the save must fail without a report and leave the file, its
    // 0444 mode and the modified mark as they were.
    ModelStore s = store;
    s.nodes.x[1] = 42.0;  // something to save
    s.file.modelModified = 1;
    EXPECT_FALSE(write(s));
    EXPECT_TRUE(f.sink.codes().empty());
    EXPECT_EQ(s.file.modelModified, 1);
    EXPECT_EQ(fileBytes(path), old);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(ModelFileTest, SavingOverALinkReplacesTheFileItNames)
{
    // A model kept in one folder and linked into another: the link must survive a save.
    buildSmallModel(store);
    fs::create_directories(f.dir / "shared");
    const fs::path real = f.dir / "shared" / "model.kdf";
    ASSERT_TRUE(writeModelFile(store, real, f.ctx));
    const fs::path link = f.dir / "linked.kdf";
    // A relative link into shared/: saving through it must write the target and leave the link in
    // place.
    fs::create_symlink(fs::path("shared") / "model.kdf", link);

    ModelStore s = store;
    s.nodes.x[1] = 42.0;
    EXPECT_TRUE(writeModelFile(s, link, f.ctx));
    EXPECT_TRUE(f.sink.codes().empty());
    EXPECT_TRUE(fs::is_symlink(link));
    ModelStore back = f.startedStore();
    ASSERT_TRUE(openModelFile(back, real, f.ctx));
    EXPECT_DOUBLE_EQ(back.nodes.x[1], 42.0);
}

TEST_F(ModelFileTest, VersionThreeFileIsReadAndSavedInTheCurrentForm)
{
    // A version-3 file with creator version 3, a 42-byte element item and a 74-item GRPH record
    // laid out field by field.
    auto b = FileBuilder(3, 3).nodes(cubeNodes()).mtrl({{1, "IRON"}});
    b.header("ELEM", 1, 42);
    b.element(1, 2, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8}, true);
    b.header("GRPH", 74, 0);
    auto& w = b.w;
    w.int16(0); // toolbar hidden
    w.int16(1);
    for (int i = 0; i < 6; ++i)
        w.int16(static_cast<std::int16_t>(i + 1));
    for (std::int16_t c : {12, 2, 3, 4, 5, 5, 5, 5, 6, 4})
        w.int16(c);
    w.int16(0);
    for (int i = 0; i < 27; ++i)
        w.float64(i == 15 ? 45.0 : 0.5); // field 35 of the Doubles: view angle X
    w.int16(1);
    for (int i = 0; i < 3; ++i)
        w.float64(0.25);
    w.int16(3);  // new-element group
    w.int16(9);  // new-element material number outside the list: 1
    w.int16(11); // type 11 is accepted in this form
    w.int16(6);
    w.float64(0.7);
    for (int i = 0; i < 4; ++i)
        w.int16(1);
    w.int16(0);
    w.int16(15);
    for (const char* t : {"OLD TITLE", "CAP", "COMMENT"})
        w.cp932Field(t, 80);
    for (int i = 0; i < 4; ++i)
        w.int16(1);
    for (int i = 0; i < 12; ++i)
        w.int16(9);
    for (int i = 0; i < 9; ++i)
        w.int16(2);
    w.int16(1);
    for (int i = 0; i < 6; ++i)
        w.float64(3.0);
    writeBytes(b.end().bytes());

    // Values that the version-3 display record does not carry, such as the background and the left
    // margin, keep the store's own.
    ModelStore s = f.startedStore();
    s.colours.background = rgb(7, 7, 7);
    s.print.leftMargin = 33;
    ASSERT_TRUE(open(s));
    EXPECT_TRUE(f.sink.messages.empty());
    EXPECT_EQ(s.app.toolbarShown, 0);
    EXPECT_FALSE(s.window.toolbarVisible);
    // The old record's palette numbers come back as RGB colours.
    EXPECT_EQ(s.colours.moment, rgb(255, 0, 0));
    EXPECT_EQ(s.colours.groupPalette[6], rgb(128, 128, 0));
    EXPECT_EQ(s.colours.background, rgb(7, 7, 7));
    EXPECT_DOUBLE_EQ(s.print.leftMargin, 33);
    EXPECT_DOUBLE_EQ(s.view.angleX, 45.0);
    EXPECT_EQ(s.newElement.group, 3);
    EXPECT_EQ(s.newElement.material, 1);
    EXPECT_EQ(s.newElement.type, 1);  // 11 has no version-4 form: the start-up type
    EXPECT_EQ(s.draw.drawMethod, 6);
    EXPECT_EQ(s.graph.title, "OLD TITLE");
    EXPECT_EQ(s.graph.styleColour, rgb(0, 0, 255));
    EXPECT_EQ(s.graph.sheetOption, 1);

    ASSERT_TRUE(write(s));
    const auto bytes = fileBytes(path);
    io::BinaryReader r(bytes);
    r.skip(findTag(bytes, "ELEM") + 8);
    // The element item is written again at version 4's 46 bytes.
    EXPECT_EQ(r.int16(), 46);
    // Offset 62 is the creator kind, which stays 2.
    r.seek(62);
    EXPECT_EQ(r.int16(), 2);
    EXPECT_EQ(r.int16(), 3); // the creator keeps its version
    ModelStore back = f.startedStore();
    EXPECT_TRUE(open(back)) << "what was saved opens again";
}

TEST_F(ModelFileTest, VersionThreeDisplayRefusals)
{
    auto b = FileBuilder(3);
    // A version-3 GRPH needs 74 items, so 73 is refused with UK531; palette number 16 in the third
    // field is refused with UK530.
    b.header("GRPH", 73, 0);
    writeBytes(b.end().bytes());
    ModelStore s = f.startedStore();
    EXPECT_FALSE(open(s));
    EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"UK531"});

    auto colour = FileBuilder(3);
    colour.header("GRPH", 74, 0);
    colour.w.int16(1);
    colour.w.int16(1);
    colour.w.int16(16);
    writeBytes(colour.end().bytes());
    f.sink.messages.clear();
    EXPECT_FALSE(open(s));
    EXPECT_EQ(f.sink.codes(), std::vector<std::string>{"UK530"});
}

// One hasFieldSources case: current and magnet vectors by group, elements as group and live flag,
// and the expected answer.
struct Sources {
    std::vector<std::pair<int, Point3>> current, magnet;
    std::vector<std::pair<int, std::int16_t>> elements; // group, live
    bool expected;
};

TEST(FieldSources, NeedALiveElementOfASourceGroup)
{
    // A source counts only with a non-zero vector and a live element in its group; group 40000,
    // beyond the Int16 range, still counts.
    const Sources cases[] = {
        {{{1, {0, 0, 0}}}, {}, {{1, 1}}, false},
        {{{2, {0, 0, 1e6}}}, {}, {{1, 1}, {2, 1}}, true},
        {{{2, {0, 0, 1e6}}}, {}, {{1, 1}, {2, 0}}, false},
        {{}, {{3, {0, 1, 0}}}, {{3, 1}}, true},
        {{{1, {0, 0, 1}}}, {}, {}, false},
        {{{40000, {1, 0, 0}}}, {}, {{40000, 1}}, true},
    };
    for (const auto& c : cases) {
        ModelStore s;
        for (const auto& [g, v] : c.current)
            setVector(s.results.current, g, v.x, v.y, v.z);
        for (const auto& [g, v] : c.magnet)
            setVector(s.results.magnet, g, v.x, v.y, v.z);
        int e = 0;
        for (const auto& [g, live] : c.elements) {
            setElement(s, ++e, 3, g, 1, {});
            s.elements.live[static_cast<std::size_t>(e)] = live;
        }
        EXPECT_EQ(hasFieldSources(s), c.expected) << e;
    }
}

TEST_F(ModelFileTest, ARepeatedRecordIsReadAgainAndReplacesTheFirst)
{
    // The second NODE record replaces the first: only node 2 at (9, 9, 9) remains and node 1 is
    // dead.
    auto b = FileBuilder().nodes(cubeNodes()).nodes({{2, {9, 9, 9}}});
    writeBytes(b.end().bytes());
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s));
    EXPECT_EQ(s.nodes.count, 2);
    EXPECT_EQ(s.nodes.live[1], 0);
    EXPECT_DOUBLE_EQ(s.nodes.x[2], 9);
}

TEST_F(ModelFileTest, NulBytesBeforeATagAreNotPassedOver)
{
    auto b = FileBuilder().nodes(cubeNodes());
    // A zero byte where the next tag should start makes the open fail with a single report.
    b.w.byte(0);
    writeBytes(b.end().bytes());
    ModelStore s = f.startedStore();
    EXPECT_FALSE(open(s));
    EXPECT_EQ(f.sink.messages.size(), 1u);
}

TEST_F(ModelFileTest, ANumberFarBeyondTheItemsIsRefusedBeforeTablesGrow)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* code;
    };
    // Numbers far beyond the count of items are refused before the tables grow to them: node 2e9,
    // element 16e6, symmetry slot 1e6 and material 70000.
    auto elem = FileBuilder().nodes(cubeNodes());
    elem.header("ELEM", 1, 46);
    elem.element(16'000'000, 1, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    auto symm = FileBuilder();
    symm.header("SYMM", 1, 54);
    symm.w.int32(1'000'000);
    symm.w.int16(0);
    for (int i = 0; i < 6; ++i)
        symm.w.float64(1);
    const Case cases[] = {{FileBuilder().nodes({{2'000'000'000, {0, 0, 0}}}).end().bytes(), "UK558"},
                          {elem.end().bytes(), "UK528"},
                          {symm.end().bytes(), "UK543"},
                          {FileBuilder().mtrl({{70000, "A"}}).end().bytes(), "UK572"}};
    for (const auto& c : cases) {
        writeBytes(c.bytes);
        f.sink.messages.clear();
        ModelStore s = f.startedStore();
        EXPECT_FALSE(open(s));
        EXPECT_EQ(f.sink.codes(), std::vector<std::string>{c.code});
    }
    // Gaps within reason are a model with deleted entries.
    writeBytes(FileBuilder().nodes({{60000, {1, 0, 0}}}).end().bytes());
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s));
    EXPECT_EQ(s.nodes.count, 60000);
}

TEST_F(ModelFileTest, AFileWithoutDisplayRecordIsSavedReadably)
{
    auto b = FileBuilder().nodes(cubeNodes()).mtrl({{1, "IRON"}});
    b.header("ELEM", 1, 46);
    b.element(1, 1, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    writeBytes(b.end().bytes());
    ModelStore s = f.startedStore();
    s.draw.drawMethod = 5; // kept: no record brings another
    ASSERT_TRUE(open(s));
    EXPECT_EQ(s.draw.drawMethod, 5);
    // Without GRPH, the new-element type and group keep their start-up value of 1, and the save
    // still opens again.
    EXPECT_EQ(s.newElement.type, 1);
    EXPECT_EQ(s.newElement.group, 1);
    ModelStore back = reread(s);
    EXPECT_EQ(back.elements.count, 1);
}

TEST_F(ModelFileTest, ACreatorDateOfDoubleByteCharactersKeepsTheHeaderLayout)
{
    auto bytes = FileBuilder().end().bytes();
    for (std::size_t i = 66; i < 66 + 19; ++i)
        bytes[i] = 0x82; // lead bytes only
    writeBytes(bytes);
    ModelStore s = f.startedStore();
    ASSERT_TRUE(open(s));
    ModelStore back = reread(s);
    // The 19 bytes of the date go through read and write unchanged, so the fields after it stay at
    // their offsets.
    EXPECT_EQ(back.file.creatorDate, std::string(19, '\x82'));
}

} // namespace
} // namespace kv::prepost
