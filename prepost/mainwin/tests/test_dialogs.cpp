// The information, material-file and customisation dialogs through the main window's menus
// on the headless host.
#include "data/kmfwriter/KmfWriter.h"
#include "MainWindowFixture.h"
#include "prepost/mainwin/DialogsCommands.h"
#include "prepost/mainwin/FrmCustom.h"
#include "prepost/mainwin/FrmInfoDialogs.h"
#include "prepost/mainwin/FrmIniset.h"
#include "prepost/mainwin/VersionBox.h"
#include "prepost/model/MaterialList.h"
#include "prepost/model/RecentFiles.h"
#include "prepost/model/Settings.h"
#include "prepost/windowapi/CommandRegistry.h"

#include <cmath>

using namespace kv;
using namespace kv::mainwin;
using namespace kv::mainwin::testing;

namespace {

constexpr const char* kDialogCommands[] = {"mnuElemhlp", "mnuNodepos", "mnuModelMaterialFile", "mnuIniset",
                                           "mnuCustom"};

struct DialogsTest : MainWindowTest {
    DialogsTest() { installDialogsCommands(); }
    ~DialogsTest() override
    {
        // The handler table is global: leave it as the other tests expect it.
        for (const char* name : kDialogCommands)
            prepost::installCommandHandler(name, {});
        colourSettingsDialog() = {};
    }
    void startWithModel()
    {
        writeSmallModel(dir / "m.kdf");
        start({(dir / "m.kdf").string()});
        ASSERT_EQ(store.elements.count, 2);
        store.file.modelModified = 0;
    }
    void run(const char* item)
    {
        store.window.setEnabled(item, true);
        w->syncFromModel();
        choose(item);
    }
    void pickElement(std::int32_t e, std::int32_t nodes = 0)
    {
        auto& s = store.selection;
        s.pickedElements = {0, e};
        s.pickedElementCount = 1;
        s.pickedNodes.assign(1, 0);
        for (std::int32_t n = 1; n <= nodes; ++n)
            s.pickedNodes.push_back(n);
        s.pickedNodeCount = nodes;
    }
    std::string kmf(const char* file, const char* material)
    {
        const std::vector<kmf::KmfMaterial> m{{1, material, 0.001, {}, 0}};
        kmf::writeMaterialFile(dir / file, m);
        return (dir / file).string();
    }
    void choosesFile(const std::string& path) { host.respondToFileDialog(ui::FileDialogResult{{path}, 1}); }
};

void setVector(prepost::VectorSet& s, std::int32_t count, std::int32_t e, double x, double y, double z)
{
    s.count = count;
    s.x.assign(static_cast<std::size_t>(count) + 1, 0.0);
    s.y = s.z = s.x;
    s.present.assign(static_cast<std::size_t>(count) + 1, 0);
    if (e <= count) {
        s.x[static_cast<std::size_t>(e)] = x;
        s.y[static_cast<std::size_t>(e)] = y;
        s.z[static_cast<std::size_t>(e)] = z;
        s.present[static_cast<std::size_t>(e)] = 1;
    }
}

} // namespace

// ---- element and node information --------------------------------------------------------------

TEST_F(DialogsTest, elementInfoShowsStoredResultsGreysMissingOnesAndCancelsTheSelection)
{
    startWithModel();
    pickElement(2, 3);  // one element with some nodes
    store.elements.type[2] = 101;
    // Results of this model: the flag set and a moment for each of its two elements.
    store.resultsValid = 1;
    setVector(store.results.moment, 2, 2, 1.0 / 3.0, -2e6, 1e-12);
    store.results.moment.present[1] = 1;
    setVector(store.results.totalForce, 2, 2, 0.5, 0, -4);
    setVector(store.results.flux, 2, 1, 1, 1, 1);   // element 1 only: 2 has no flux value
    setVector(store.results.emForce, 1, 1, 1, 1, 1); // count below the element
    store.results.permeability.count = 2;
    store.results.permeability.value = {0, 0, 1.2566370614e-6};
    store.results.permeability.present = {0, 0, 1};
    bool shown = false;
    host.respondTo<FrmEleinf>("frmEleinf", [&](FrmEleinf& d) {
        shown = true;
        EXPECT_EQ(d.caption, "要素種類");
        EXPECT_EQ(d.lblElemnum.caption, "2");
        EXPECT_EQ(d.lblGroup.caption, "2");
        EXPECT_EQ(d.lblProp.caption, "COPPER              ");  // 20 characters, as stored
        EXPECT_EQ(d.lbltype.caption, "四角形一定要素");
        EXPECT_EQ(d.lblMomx.caption, "0.3333333");
        EXPECT_EQ(d.lblMomy.caption, "-2000000");
        EXPECT_EQ(d.lblMomz.caption, "1E-12");
        EXPECT_EQ(d.lblPermeability.caption, "1.256637E-06");
        EXPECT_EQ(d.lblForcez.caption, "-4");
        const auto blocks = d.blocks();
        const bool expectOn[6] = {true, true, false, false, false, true};
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].heading->enabled, expectOn[i]) << blocks[i].heading->name();
            for (ui::Label* a : blocks[i].axes) {
                if (a) {
                    EXPECT_EQ(a->enabled, expectOn[i]) << a->name();
                }
            }
            for (ui::Label* v : blocks[i].values) {
                if (v && !expectOn[i]) {
                    EXPECT_EQ(v->caption, "") << v->name();
                }
            }
        }
        EXPECT_FALSE(d.lblFlux.enabled);
        EXPECT_TRUE(d.Command1.isDefault);
        ui::click(d.Command1);
    });
    calls().clear();
    run("mnuElemhlp");
    EXPECT_TRUE(shown);
    EXPECT_EQ(store.selection.pickedElementCount, 0);
    EXPECT_EQ(store.selection.pickedNodeCount, 0) << "the node picks go too";
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "CancelSelection"), 1);
}

TEST_F(DialogsTest, nodeInfoShowsTheCoordinatesInSinglePrecision)
{
    startWithModel();
    store.selection.pickedNodes = {0, 2};
    store.selection.pickedNodeCount = 1;
    store.nodes.x[2] = 0.1;
    store.nodes.y[2] = 123456789.0;
    store.nodes.z[2] = -0.000001;
    host.respondTo<FrmNodeinf>("frmNodeinf", [&](FrmNodeinf& d) {
        EXPECT_EQ(d.caption, "節点位置");
        EXPECT_EQ(d.lblNodenum.caption, "2");
        EXPECT_EQ(d.lblNodex.caption, "0.1");
        EXPECT_EQ(d.lblNodey.caption, "1.234568E+08");
        EXPECT_EQ(d.lblNodez.caption, "-1E-06");
        ui::click(d.Command1);
    });
    store.selection.mouseMode = 10;
    run("mnuNodepos");
    EXPECT_EQ(store.selection.pickedNodeCount, 0);
    EXPECT_EQ(store.selection.mouseMode, 10) << "the information commands leave the mouse mode";
}

TEST_F(DialogsTest, aSelectionOtherThanOneGivesTheHintAndKeepsThePicks)
{
    startWithModel();
    struct Case {
        bool elements;
        std::int32_t count;
        bool statusBar;
        const char* code;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {true, 0, true, "UK148", "要素が選択されていません", "要素の種類"},
        {true, 0, false, "UK148", "要素が選択されていません", "要素の種類"},
        {true, 2, false, "UK149", "複数の要素が選ばれました", "要素の種類"},
        {false, 0, false, "UK151", "節点が選ばれていません", "節点の位置"},
        {false, 2, true, "UK152", "節点が複数選ばれました", "節点の位置"},
        {false, 2, false, "UK152", "節点が複数選ばれました", "節点の位置"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + std::string(c.statusBar ? " bar" : " box"));
        messages.messages.clear();
        store.window.lblGuide.clear();
        store.app.statusBarShown = c.statusBar ? 1 : 0;
        auto& s = store.selection;
        s.pickedElements = {0, 1, 2};
        s.pickedNodes = {0, 1, 2};
        s.pickedElementCount = c.elements ? c.count : 0;
        s.pickedNodeCount = c.elements ? 0 : c.count;
        int cancels = 0;
        if (c.elements)
            showElementInfo(store, messages, [&] { ++cancels; });
        else
            showNodeInfo(store, messages, [&] { ++cancels; });
        EXPECT_EQ(cancels, 0);
        EXPECT_EQ(c.elements ? s.pickedElementCount : s.pickedNodeCount, c.count);
        if (c.statusBar) {
            EXPECT_EQ(store.window.lblGuide, c.text);
            EXPECT_TRUE(messages.messages.empty());
        } else {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0], (prepost::CodedMessage{c.code, c.text, c.caption}));
        }
    }
}

// Results that are not the model's (flag cleared by an edit, or moments that miss an element)
// are shown as none: every block greyed and empty.
TEST_F(DialogsTest, elementInfoShowsNoResultsOfAnotherMesh)
{
    struct Case {
        const char* name;
        std::int16_t flag;
        bool momentOfElementOne;
    };
    const Case cases[] = {{"flag cleared", 0, true}, {"an element without a moment", 1, false}};
    startWithModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pickElement(2);
        store.resultsValid = c.flag;
        setVector(store.results.moment, 2, 2, 1, 2, 3);
        store.results.moment.present[1] = c.momentOfElementOne ? 1 : 0;
        setVector(store.results.totalForce, 2, 2, 0.5, 0, -4);
        bool shown = false;
        host.respondTo<FrmEleinf>("frmEleinf", [&](FrmEleinf& d) {
            shown = true;
            for (const auto& b : d.blocks()) {
                EXPECT_FALSE(b.heading->enabled) << b.heading->name();
                for (ui::Label* v : b.values) {
                    if (v) {
                        EXPECT_EQ(v->caption, "") << v->name();
                    }
                }
            }
            ui::click(d.Command1);
        });
        run("mnuElemhlp");
        EXPECT_TRUE(shown);
    }
}

TEST_F(DialogsTest, aPickBeyondTheTablesShowsOnlyItsNumber)
{
    startWithModel();
    pickElement(7);
    host.respondTo<FrmEleinf>("frmEleinf", [&](FrmEleinf& d) {
        EXPECT_EQ(d.lblElemnum.caption, "7");
        EXPECT_EQ(d.lblGroup.caption, "");
        EXPECT_EQ(d.lbltype.caption, "");
        EXPECT_FALSE(d.lblMoment.enabled);
        ui::click(d.Command1);
    });
    run("mnuElemhlp");
}

// ---- material-file dialogs ---------------------------------------------------------------------

TEST(StrCmpTest, trimsBothInPlaceAndIgnoresLetterCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        const char* trimmedA;
    };
    const Case cases[] = {{"  /a/Std.KMF ", "/a/std.kmf", true, "/a/Std.KMF"},
                          {"/a/b", "/a/bc", false, "/a/b"},
                          {"", "   ", true, ""},
                          {"x ", " X", true, "x"}};
    for (const Case& c : cases) {
        std::string a = c.a, b = c.b;
        EXPECT_EQ(StrCmp(a, b), c.equal) << c.a << " | " << c.b;
        EXPECT_EQ(a, c.trimmedA);
        EXPECT_EQ(b.find(' '), std::string::npos);
    }
}

TEST_F(DialogsTest, modelMaterialFilesOkRebuildsTheListAndMarksTheModelOnlyWhenChanged)
{
    startWithModel();
    const std::string extra = kmf("extra.kmf", "EXTRA-MAT");
    // Ok without a change: nothing to save.
    host.respondTo<FrmMdlMtrl>("frmMdlMtrl", [&](FrmMdlMtrl& d) {
        EXPECT_FALSE(d.editor.lstMaterial.enabled);
        EXPECT_FALSE(d.cmdOk.isDefault || d.cmdCancel.isDefault);
        ui::click(d.cmdOk);
    });
    run("mnuModelMaterialFile");
    EXPECT_EQ(store.file.modelModified, 0);

    host.respondTo<FrmMdlMtrl>("frmMdlMtrl", [&](FrmMdlMtrl& d) {
        choosesFile(extra);
        ui::click(d.editor.cmdMatAdd);
        EXPECT_TRUE(d.editor.lstMaterial.enabled);
        EXPECT_EQ(d.editor.lstMaterial.listIndex(), 0);
        ui::click(d.cmdOk);
    });
    run("mnuModelMaterialFile");
    EXPECT_EQ(store.materialFiles.modelFileCount, 1);
    ASSERT_EQ(store.materialFiles.modelFiles.size(), 2u);
    EXPECT_EQ(store.materialFiles.modelFiles[1], extra);
    EXPECT_GT(prepost::findMaterialFirst(store.materials, "EXTRA-MAT"), 0);
    EXPECT_EQ(store.file.modelModified, 1) << "the list goes into the model file";
    EXPECT_EQ(w->caption.back(), '*');

    // Cancel after deleting leaves the list and the material list as they were.
    const auto materials = store.materials.name;
    host.respondTo<FrmMdlMtrl>("frmMdlMtrl", [&](FrmMdlMtrl& d) {
        d.editor.lstMaterial.clickItem(0);
        ui::click(d.editor.cmdMatDel);
        EXPECT_FALSE(d.editor.lstMaterial.enabled || d.editor.cmdMatDel.enabled || d.editor.cmdUp.enabled ||
                     d.editor.cmdDown.enabled);
        EXPECT_TRUE(d.editor.cmdMatAdd.enabled);
        ui::click(d.cmdCancel);
    });
    run("mnuModelMaterialFile");
    EXPECT_EQ(store.materialFiles.modelFileCount, 1);
    EXPECT_EQ(store.materials.name, materials);
}

TEST_F(DialogsTest, theStandardFileAndAListedFileAreRefusedWithEachDialogsCode)
{
    startWithModel();
    const std::string a = kmf("a.kmf", "A-MAT");
    // The standard file is recognised whatever the letter case of its path.
    const std::string standardOtherCase = kmf("standard.kmf", "S-MAT");
    store.materialFiles.standardFile = (dir / "STANDARD.KMF").string();
    for (const bool model : {true, false}) {
        SCOPED_TRACE(model ? "frmMdlMtrl" : "frmIniset");
        messages.messages.clear();
        const auto edit = [&](MaterialListEditor& e) {
            choosesFile(a);
            ui::click(e.cmdMatAdd);
            choosesFile(kmf("b.kmf", "B-MAT"));
            ui::click(e.cmdMatAdd);
            choosesFile(standardOtherCase);
            ui::click(e.cmdMatAdd);
            choosesFile(a);
            ui::click(e.cmdMatAdd);
            EXPECT_EQ(e.lstMaterial.listIndex(), 0) << "the listed copy is selected";
            EXPECT_EQ(e.entries(), (std::vector<std::string>{a, (dir / "b.kmf").string()}));
            host.respondToFileDialog(std::nullopt);  // cancelled: nothing happens
            ui::click(e.cmdMatAdd);
            EXPECT_EQ(e.lstMaterial.listCount(), 2);
        };
        if (model) {
            host.respondTo<FrmMdlMtrl>("frmMdlMtrl", [&](FrmMdlMtrl& d) {
                edit(d.editor);
                ui::click(d.cmdCancel);
            });
            run("mnuModelMaterialFile");
        } else {
            host.respondTo<FrmIniset>("frmIniset", [&](FrmIniset& d) {
                edit(d.editor);
                ui::click(d.cmdCacel);
            });
            run("mnuIniset");
        }
        const std::vector<prepost::CodedMessage> expected{
            {model ? "UK715" : "UK710", "このファイルはすでに読み込まれた標準材質ファイルです", "ファイル"},
            {model ? "UK716" : "UK711", "このファイルはすでに読み込まれています", "ファイル"}};
        EXPECT_EQ(messages.messages, expected);
    }
}

TEST_F(DialogsTest, startUpFilesAreSavedAtOnceAndTheNoticeComesAtEveryOkWithTheBoxTicked)
{
    startWithModel();
    const std::string a = kmf("a.kmf", "A-MAT"), b = kmf("b.kmf", "B-MAT"), c = kmf("c.kmf", "C-MAT");
    int flushes = 0;
    w->flushSettings = [&] { ++flushes; };
    host.respondTo<FrmIniset>("frmIniset", [&](FrmIniset& d) {
        EXPECT_EQ(d.chkSaveSettings.value(), 0);
        EXPECT_TRUE(d.cmdCacel.isDefault) << "Enter cancels";
        choosesFile(a);
        ui::click(d.editor.cmdMatAdd);
        choosesFile(c);
        ui::click(d.editor.cmdMatAdd);
        d.editor.lstMaterial.clickItem(1);
        choosesFile(b);
        ui::click(d.editor.cmdMatInsert);  // takes the second place
        EXPECT_EQ(d.editor.entries(), (std::vector<std::string>{a, b, c}));
        d.editor.lstMaterial.clickItem(0);
        EXPECT_FALSE(d.editor.cmdUp.enabled);
        d.editor.lstMaterial.clickItem(2);
        EXPECT_FALSE(d.editor.cmdDown.enabled);
        ui::click(d.chkSaveSettings);
        ui::click(d.cmdOK);
    });
    run("mnuIniset");
    EXPECT_EQ(store.app.saveSettingsOnExit, 1);
    EXPECT_EQ(messages.codes(), std::vector<std::string>{"IK102"});
    EXPECT_EQ(messages.messages[0].caption, "初期設定");
    EXPECT_EQ(flushes, 1);
    prepost::ModelStore read;
    prepost::loadMaterialFileList(read, settings);
    EXPECT_EQ(read.materialFiles.userFileCount, 3);
    EXPECT_EQ(read.materialFiles.userFiles, (std::vector<std::string>{"", a, b, c}));
    EXPECT_GT(prepost::findMaterialFirst(store.materials, "B-MAT"), 0);

    // Ok again with the box still ticked: the notice again.
    host.respondTo<FrmIniset>("frmIniset", [&](FrmIniset& d) {
        EXPECT_EQ(d.chkSaveSettings.value(), 1);
        ui::click(d.cmdOK);
    });
    run("mnuIniset");
    EXPECT_EQ(messages.codes(), (std::vector<std::string>{"IK102", "IK102"}));

    // Enter cancels: nothing stored.
    host.respondTo<FrmIniset>("frmIniset", [&](FrmIniset& d) {
        ui::click(d.chkSaveSettings);
        d.editor.lstMaterial.clickItem(0);
        ui::click(d.editor.cmdMatDel);
        ui::focus(d.editor.lstMaterial);
        ui::pressKey(d, 13);
    });
    run("mnuIniset");
    EXPECT_EQ(store.app.saveSettingsOnExit, 1);
    EXPECT_EQ(store.materialFiles.userFileCount, 3);

    // Cleared box: no notice, no saving at exit.
    host.respondTo<FrmIniset>("frmIniset", [&](FrmIniset& d) {
        ui::click(d.chkSaveSettings);
        ui::click(d.cmdOK);
    });
    run("mnuIniset");
    EXPECT_EQ(store.app.saveSettingsOnExit, 0);
    EXPECT_EQ(messages.codes().size(), 2u);
}

// ---- customisation -----------------------------------------------------------------------------

namespace {

struct CustomTest : DialogsTest {
    void recentFiles(int n)
    {
        store.recent.enabled = 1;
        store.recent.maximum = 9;
        store.recent.paths.assign(1, "");
        for (int i = 1; i <= n; ++i)
            store.recent.paths.push_back("/m/" + std::to_string(i) + ".kdf");
        store.recent.count = n;
        prepost::buildRecentMenu(store);
        w->syncFromModel();
    }
    int recentItemsShown() const
    {
        int n = 0;
        for (int k = 1; w->recentItem(k); ++k)
            n += w->recentItem(k)->visible ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(CustomTest, okWithoutChangesKeepsSevenSignificantDigitsOfTheTolerance)
{
    start();
    store.selection.nodeTolerance = 1.23456789e-12;
    host.respondTo<FrmCustom>("frmCustom", [&](FrmCustom& d) {
        EXPECT_EQ(d.caption, "カスタマイズ");
        EXPECT_EQ(d.txtTrelance.text(), "1.234568E-12");
        EXPECT_EQ(d.txtRecentFileNumb.text(), "9");
        EXPECT_EQ(d.chkTool.value(), 1);
        EXPECT_FALSE(d.cmdColor.enabled) << "no colour dialog connected";
        ui::click(d.Command1);
    });
    run("mnuCustom");
    EXPECT_DOUBLE_EQ(store.selection.nodeTolerance, 1.234568e-12);
}

TEST_F(CustomTest, aRefusedToleranceKeepsTheDialogOpenAndTheOldValue)
{
    start();
    store.selection.nodeTolerance = 1e-10;
    for (const char* bad : {"0", "-1", "abc", "1e999"}) {
        SCOPED_TRACE(bad);
        messages.messages.clear();
        host.respondTo<FrmCustom>("frmCustom", [&](FrmCustom& d) {
            ui::click(d.chkStatus);  // applied before the check
            d.txtTrelance.setText(bad);
            ui::click(d.Command1);
            EXPECT_TRUE(d.isLoaded()) << "the dialog stays open";
            ui::click(d.Command2);
        });
        run("mnuCustom");
        EXPECT_EQ(messages.messages,
                  (std::vector<prepost::CodedMessage>{
                      {"UK921", "トレランスには正の数を指定して下さい。", "カスタマイズ"}}));
        EXPECT_EQ(store.selection.nodeTolerance, 1e-10);
    }
    EXPECT_EQ(store.app.statusBarShown, 1) << "toggled four times";
}

TEST_F(CustomTest, theFileCountCutsOrWidensTheRecentList)
{
    start();
    struct Case {
        const char* text;
        std::int32_t maximum;
        std::int32_t count;
    };
    for (const Case c : {Case{"3", 3, 3}, Case{"12", 12, 5}, Case{"2.5", 2, 2}, Case{"3.5", 4, 4}}) {
        SCOPED_TRACE(c.text);
        recentFiles(5);
        host.respondTo<FrmCustom>("frmCustom", [&](FrmCustom& d) {
            d.txtRecentFileNumb.setText(c.text);
            ui::click(d.Command1);
        });
        run("mnuCustom");
        EXPECT_EQ(store.recent.maximum, c.maximum);
        EXPECT_EQ(store.recent.count, c.count);
        EXPECT_EQ(recentItemsShown(), c.count);
        EXPECT_EQ(store.recent.paths[1], "/m/1.kdf") << "the most recent stay";
    }
    // Later updates keep at most the maximum.
    recentFiles(5);
    store.recent.maximum = 3;
    store.recent.count = 3;
    store.recent.paths.resize(4);
    prepost::updateRecentFileList(store, "/m/new.kdf");
    EXPECT_EQ(store.recent.count, 3);
}

TEST_F(CustomTest, switchingTheListOffEmptiesItAndOnAgainNeedsAPositiveCount)
{
    start();
    recentFiles(4);
    host.respondTo<FrmCustom>("frmCustom", [&](FrmCustom& d) {
        ui::click(d.chkRecentFile);
        EXPECT_FALSE(d.txtRecentFileNumb.enabled);
        ui::click(d.Command1);
    });
    run("mnuCustom");
    EXPECT_EQ(store.recent.enabled, 0);
    EXPECT_EQ(store.recent.maximum, 0);
    EXPECT_EQ(store.recent.count, 0);
    EXPECT_EQ(recentItemsShown(), 0);

    host.respondTo<FrmCustom>("frmCustom", [&](FrmCustom& d) {
        EXPECT_EQ(d.chkRecentFile.value(), 0);
        ui::click(d.chkRecentFile);
        EXPECT_TRUE(d.txtRecentFileNumb.enabled);
        EXPECT_EQ(d.txtRecentFileNumb.text(), "0");
        ui::click(d.Command1);
        EXPECT_TRUE(d.isLoaded());
        d.txtRecentFileNumb.setText("1e300");  // beyond a 32-bit count
        ui::click(d.Command1);
        EXPECT_TRUE(d.isLoaded());
        d.txtRecentFileNumb.setText("6");
        ui::click(d.Command1);
    });
    run("mnuCustom");
    EXPECT_EQ(messages.codes(), (std::vector<std::string>{"UK937", "UK937"}));
    EXPECT_EQ(store.recent.enabled, 1);
    EXPECT_EQ(store.recent.maximum, 6);
    prepost::updateRecentFileList(store, "/m/x.kdf");
    EXPECT_EQ(store.recent.count, 1);
    EXPECT_EQ(recentItemsShown(), 0) << "the window mirrors it after the next command";
}

TEST_F(CustomTest, barsAndSolverOptionsApplyAndTheScrollBarsAreRecomputed)
{
    start();
    int colourDialogs = 0;
    colourSettingsDialog() = [&](FrmMain&) { ++colourDialogs; };
    calls().clear();
    host.respondTo<FrmCustom>("frmCustom", [&](FrmCustom& d) {
        EXPECT_TRUE(d.cmdColor.enabled);
        ui::click(d.cmdColor);
        ui::click(d.chkTool);
        ui::click(d.chkStatus);
        ui::click(d.chkDetail);
        ui::click(d.chkLog);
        ui::click(d.Command1);
    });
    run("mnuCustom");
    EXPECT_EQ(colourDialogs, 1);
    EXPECT_EQ(store.app.toolbarShown, 0);
    EXPECT_EQ(store.app.statusBarShown, 0);
    EXPECT_FALSE(w->Toolbar1.visible);
    EXPECT_FALSE(w->pctStatus.visible);
    EXPECT_EQ(store.app.solverDetailWanted, 1);
    EXPECT_EQ(store.app.solverLogWanted, 1);
    EXPECT_NE(std::find(calls().begin(), calls().end(), "UpdateScrollBars"), calls().end());
    EXPECT_DOUBLE_EQ(w->VScroll1.top, 0.0) << "the drawing area starts at the top without the toolbar";
}

// ---- help files ------------------------------------------------------------------------------------

TEST_F(DialogsTest, theHelpFileShipsAndNamesEveryMenuCommandOfTheWindow)
{
    start();
    const fs::path help = fs::path(KV_BIN_DIR) / "Vorel.html";
    ASSERT_TRUE(fs::is_regular_file(help)) << "the build copies it into the program folder";
    EXPECT_EQ(helpFilePath(KV_BIN_DIR), help);
    const std::string html = fileText(help);
    int named = 0;
    std::function<void(const ui::Menu&)> visit = [&](const ui::Menu& m) {
        for (const ui::Menu* item : m.items()) {
            // Hidden items are none of the user's business: the help leaves them out.
            if (item->isSeparator() || item->name() == "mnuFileArray" || !item->visible)
                continue;
            // The caption without its access key and dots: "開く(&O)..." -> "開く".
            std::string c = item->caption;
            if (const auto paren = c.find("(&"); paren != std::string::npos)
                c.erase(paren);
            EXPECT_NE(html.find(c), std::string::npos) << item->name() << " " << c;
            ++named;
            visit(*item);
        }
    };
    for (const ui::Menu* top : w->menus())
        visit(*top);
    EXPECT_GT(named, 60);
    for (const char* part : {"<meta charset=\"utf-8\">", "id=\"tutorial\"", "計算", "</html>"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
}

TEST_F(DialogsTest, aModelMaterialPathTooLongForTheModelFileIsRefusedNotCut)
{
    startWithModel();
    fs::create_directories(dir / std::string(200, 'd'));
    const std::string longPath = kmf((std::string(200, 'd') + "/" + std::string(80, 'm') + ".kmf").c_str(), "L-MAT");
    ASSERT_GT(longPath.size(), 256u);
    host.respondTo<FrmMdlMtrl>("frmMdlMtrl", [&](FrmMdlMtrl& d) {
        choosesFile(longPath);
        ui::click(d.editor.cmdMatAdd);
        EXPECT_EQ(d.editor.lstMaterial.listCount(), 0);
        ui::click(d.cmdOk);
    });
    run("mnuModelMaterialFile");
    EXPECT_EQ(messages.messages,
              (std::vector<prepost::CodedMessage>{{"UK717", "材質ファイルの読み込みに失敗しました", "ファイル"}}));
    EXPECT_EQ(store.file.modelModified, 0);
    // The start-up list lives in the settings, which take any path.
    host.respondTo<FrmIniset>("frmIniset", [&](FrmIniset& d) {
        choosesFile(longPath);
        ui::click(d.editor.cmdMatAdd);
        EXPECT_EQ(d.editor.entries(), std::vector<std::string>{longPath});
        ui::click(d.cmdCacel);
    });
    run("mnuIniset");
    EXPECT_EQ(messages.messages.size(), 1u);
}
