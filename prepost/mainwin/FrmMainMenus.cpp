// frmMain's menus, toolbar and events: the menu bar and toolbar built in one place, each item
// and button connected to its command, and the commands the feature parts bring run through
// the command registry.
#include "prepost/mainwin/FrmMain.h"

#include "platform/ui/UserInput.h"
#include "prepost/mainwin/FrmMainParts.h"
#include "prepost/mainwin/PickMachine.h"
#include "prepost/mainwin/Redraw.h"
#include "prepost/mainwin/ToolbarIcons.h"
#include "prepost/windowapi/CommandRegistry.h"

#include <stdexcept>

namespace kv::mainwin {

using prepost::commandAvailable;
using prepost::laterCommand;
using prepost::LaterCommand;
using prepost::laterCommands;
using namespace frmmain;

// Builds the whole menu bar and records every item by name in menuByName_, which is how menu(),
// connectItem() and the toolbar reach them. The items are owned by menus_ as unique_ptrs, so the
// pointers in the map stay valid while the vector grows.
void FrmMain::createMenus()
{
    auto top = [this](const char* name, const char* cap) -> ui::Menu& {
        menus_.push_back(std::make_unique<ui::Menu>(*this, name, cap));
        menuByName_[name] = menus_.back().get();
        return *menus_.back();
    };
    // A single counter shared by all menus names the separators mnuSep1, mnuSep2 and so on. The
    // File menu takes mnuSep1 to mnuSep4, so Edit's first separator is mnuSep5, and adding a
    // separator shifts the names of every later one.
    int separators = 0;
    auto item = [&](ui::Menu& parent, const char* name, const char* cap, const char* shortcut = "") -> ui::Menu& {
        // A caption of "-" always gets a generated separator name, and whatever name was passed is
        // dropped; sep() passes "" for that reason.
        const std::string n = std::string(cap) == "-" ? "mnuSep" + std::to_string(++separators) : name;
        menus_.push_back(std::make_unique<ui::Menu>(parent, n, cap, shortcut));
        // The map is assigned, not inserted into, so a name used twice would leave only the later
        // item reachable through menu().
        menuByName_[n] = menus_.back().get();
        return *menus_.back();
    };
    auto sep = [&](ui::Menu& parent) { item(parent, "", "-"); };

    ui::Menu& file = top("mnuFile", "ファイル(&F)");
    item(file, "mnuNewModel", "新規作成(&N)", "Ctrl+N");
    item(file, "mnuOpen", "開く(&O)...", "Ctrl+O");
    item(file, "mnuSave", "保存(&S)", "Ctrl+S");
    item(file, "mnuNamedsave", "名前を付けて保存(&A)...", "Ctrl+A");
    sep(file);
    item(file, "mnuClip", "クリップボードへコピー(&T)", "Ctrl+C");
    sep(file);
    item(file, "mnuPrintSetUp", "印刷設定(&U)...");
    item(file, "mnuPrint", "印刷(&P)...");
    item(file, "mnuImgSave", "イメージの保存(&I)");
    sep(file);
    item(file, "mnuSolverImmediate", "編集中モデルの磁気モーメントの計算(&M)");
    item(file, "mnuSolverBackGround", "磁気モーメントバックグランド計算(&B)");
    item(file, "mnuMtrMtn", "材質ファイルの編集(&T)");
    sep(file);
    item(file, "mnuPstop", "終了(&X)");
    // The hidden index-0 element of the recent-file control array, under which recentItem(n) looks
    // up the items with index 1 and up. It is not put into menuByName_, so menu("mnuFileArray")
    // throws.
    ui::Menu& array0 = file.addItem("mnuFileArray", 0, "-");
    array0.visible = false;

    ui::Menu& edit = top("mnuEdit", "編集(&E)");
    item(edit, "mnuNodecri", "節点の作成(&N)...");
    item(edit, "mnuDelete", "削除(&D)", "Del");
    item(edit, "mnuElemcri", "要素の作成(&E)...");
    item(edit, "mnuElemdiv", "要素の細分割(&S)...");
    item(edit, "mnuElemtype", "要素種類の変更(&A)...");
    sep(edit);
    ui::Menu& copymove = item(edit, "mnuCopymove", "コピー／移動(&M)");
    item(copymove, "mnuTrans", "距離の設定(&T)");
    item(copymove, "mnuMirror", "鏡面の設定(&M)");
    item(copymove, "mnuRotate", "回転軸の設定(&R)");
    sep(copymove);
    item(copymove, "mnuCgo", "実行(&G)...", "Ctrl+V");
    sep(edit);
    item(edit, "mnuCurrentin", "電流の入力(&C)");
    item(edit, "mnuMagin", "初期磁化の入力(&M)");
    item(edit, "mnuCurrentedit", "電流の編集(&U)...");
    item(edit, "mnuMagedit", "初期磁化の編集(&G)...");
    item(edit, "mnuAnlcon", "解析条件(&O)...");
    sep(edit);
    item(edit, "mnuBound", "対称面の設定(&B)");
    item(edit, "mnuMirrored", "対称面の編集(&I)...");
    sep(edit);
    item(edit, "mnuCcnsl", "選択のキャンセル(&C)");
    sep(edit);
    item(edit, "mnuModelMaterialFile", "使用する材質ファイル(&T)...");

    ui::Menu& anal = top("mnuAnal", "解析(&A)");
    item(anal, "mnuMomdisp", "モーメントの表示(&M)");
    item(anal, "mnuFlux", "磁束密度の表示(&L)");
    item(anal, "mnuCrosflux", "断面磁束の表示(&C)");
    item(anal, "mnuCurrdisp", "電流の表示(&C)");
    item(anal, "mnuForcedisp", "力の表示(&F)");
    item(anal, "mnuEMForceDisp", "電磁力の表示(&E)");
    item(anal, "mnuMMForceDisp", "磁気力の表示(&N)");
    item(anal, "mnuMagdisp", "初期磁化の表示(&A)");
    item(anal, "mnuContour", "磁力線の表示(&P)");
    sep(anal);
    item(anal, "mnuBabs", "モーメント絶対値(&B)");
    item(anal, "mnuPerm", "透磁率(&P)");
    sep(anal);
    item(anal, "mnuForceInfo", "力の計算結果(&T)...");
    ui::Menu& bgraph = item(anal, "mnuBgraph", "磁場分布(&G)");
    item(bgraph, "mnuGraphCond", "計算条件の設定(&C)...");
    item(bgraph, "mnuGraph", "グラフ(&G)");
    item(anal, "mnuBCal", "磁場計算(&H)...");
    item(anal, "mnuCrossFlux", "断面磁束(&R)...");
    sep(anal);
    item(anal, "mnuArwlen", "矢印スケール設定(&S)...");
    item(anal, "mnuVectLengDisp", "矢印スケール表示(&D)...");

    ui::Menu& disp = top("mnuDisp", "表示(&V)");
    item(disp, "mnuDraw", "描画(&D)");
    item(disp, "mnuFit", "フィット(&F)");
    item(disp, "mnuWindow", "ウィンドウ(&W)");
    item(disp, "mnuScale", "拡大／縮小(&S)");
    sep(disp);
    item(disp, "mnuView", "視点(&V)...");

    ui::Menu& option = top("mnuOption", "オプション(&O)");
    item(option, "mnuSeldisp", "選択表示(&S)...");
    item(option, "mnuDrawopt", "描画(&D)...");
    sep(option);
    item(option, "mnuCustom", "カスタマイズ(&C)...");
    item(option, "mnuIniset", "初期設定(&I)...");

    ui::Menu& help = top("mnuHelp", "ヘルプ(&H)");
    item(help, "mnuManual", "プリ／ポストのヘルプ(&H)", "F1");
    item(help, "mnuNodepos", "節点の位置(&P)...");
    item(help, "mnuElemhlp", "要素の種類(&E)...");
    sep(help);
    item(help, "mnuVerdisp", "バージョン情報(&A)");
}

// Each button uses its key as its image key as well. The scale placeholder is as wide as the two
// text boxes and the up-down together, so that those controls fit over it.
void FrmMain::createToolbar()
{
    auto& t = Toolbar1;
    t.align = ui::Align::Top;
    addToolbarIcons(t.imageList);
    auto button = [&](const char* key, const char* tip, const char* description) {
        t.addButton(key, ui::ToolButtonStyle::Default, key, tip, description);
    };
    t.addSeparator();
    button("close", "終了", "プリ／ポストプロセッサを終了します。");
    t.addSeparator();
    button("open", "開く", "モデルファイルを開き、編集／表示できるようにします。");
    button("save", "保存", "モデルファイルを保存します。");
    button("print", "印刷", "メインウィンドウに表示しているモデルを印刷します。");
    t.addSeparator();
    button("nodecre", "節点の作成", "新たに節点を作成します。");
    button("elemcre", "要素の作成", "新たに要素を作成します。");
    button("copy", "コピー／移動", "節点、要素をコピーまたは移動します。");
    t.addSeparator();
    button("draw", "描画", "モデルを表示します。");
    button("wind", "ウィンドウ", "拡大表示する領域を指定します。");
    t.addSeparator();
    button("moment", "モーメントの表示", "磁気モーメントを表示します。");
    t.addSeparator();
    button("hlp", "プリ／ポストのヘルプ", "プリ／ポストプロセッサのヘルプを表示します。");
    t.addSeparator();
    t.addButton("scale", ui::ToolButtonStyle::Placeholder, {}, "スケール", "モデルの表示スケールを指定します。",
                txtScale2.width + txtScale.width + updScale.width);
    // A button is enabled only when the command of its mapped menu is available. Buttons whose key
    // is missing from kToolKeys keep their default state.
    for (const ToolKey& k : kToolKeys)
        if (ui::ToolButton* b = t.button(k.key))
            b->enabled = commandAvailable(k.menu);
}

// An unknown name throws out_of_range rather than returning null. Callers such as connectItem and
// runToolbarKey therefore rely on every name they use having been created in createMenus.
ui::Menu& FrmMain::menu(const std::string& name) const
{
    const auto it = menuByName_.find(name);
    if (it == menuByName_.end())
        throw std::out_of_range("frmMain has no menu item " + name);
    return *it->second;
}

// Goes through the File menu's control array, so it throws if mnuFile is missing. It returns null
// only when no array item has index n.
ui::Menu* FrmMain::recentItem(int n) const { return menu("mnuFile").item("mnuFileArray", n); }

// Every menu command runs through this wrapper. Clicks are ignored while the solver runs or after
// the exit. CommandScope counts the running command in commandDepth_ for as long as the handler
// runs. finishCommand is skipped once the handler has ended the program.
void FrmMain::connectItem(const std::string& name, std::function<void()> handler)
{
    menu(name).onClick = [this, handler = std::move(handler)] {
        if (solving_ || exited_)
            return;
        const CommandScope running(commandDepth_);
        // A command acts on the selection or leaves it: the band of its rectangle has done
        // its work either way.
        picks_->eraseLeftBand();
        handler();
        if (!exited_)
            finishCommand();
    };
}

// Mouse mode 0 ends any pick sequence that is in progress, and the pointer returns to the arrow to
// match.
void FrmMain::ruleA()
{
    store_.selection.mouseMode = 0;
    mousePointer = ui::MousePointer::Default;
}

// Connecting a name a second time replaces its earlier onClick, so every name is expected to be
// connected here only once.
void FrmMain::connectEvents()
{
    // Top menus and submenus: rule A, except Edit and Copy/Move (rule B: the pointer only).
    for (const char* name : {"mnuFile", "mnuAnal", "mnuBgraph", "mnuDisp", "mnuOption", "mnuHelp"})
        connectItem(name, [this] { ruleA(); });
    for (const char* name : {"mnuEdit", "mnuCopymove"})
        connectItem(name, [this] { mousePointer = ui::MousePointer::Default; });
    connectItem("mnuContour", [this] { ruleA(); });

    connectItem("mnuNewModel", [this] { newModel(); });
    connectItem("mnuOpen", [this] { openModel(); });
    connectItem("mnuSave", [this] { save(); });
    connectItem("mnuNamedsave", [this] { saveAs(); });
    connectItem("mnuSolverImmediate", [this] { solveNow(); });
    connectItem("mnuSolverBackGround", [this] { solveInBackground(); });
    connectItem("mnuMtrMtn", [this] { startMaterialEditor(); });
    connectItem("mnuPstop", [this] { exitProgram(); });
    connectItem("mnuCcnsl", [this] { cancelSelection(); });
    connectItem("mnuDraw", [this] { redraw(); });
    connectItem("mnuFit", [this] { fit(); });
    connectItem("mnuManual", [this] { showHelp(); });
    connectItem("mnuVerdisp", [this] { showVersion(); });
    // F1 anywhere in the window opens the help, as the Help menu's first item does (the
    // item's shortcut where the menu bar sees the key first).
    keyPreview = true;
    // Only an unshifted F1 opens the help. Zeroing the key code consumes the press before the menu
    // item is chosen, so the key is not handled a second time, and the help still goes through the
    // item's guarded click.
    onKeyDown = [this](ui::KeyEvent& e) {
        if (e.keyCode == ui::key::F1 && e.shift == 0) {
            e.keyCode = 0;
            ui::choose(menu("mnuManual"));
        }
    };
    // Each name is captured as a std::string copy, so the handler does not depend on how long the
    // table's string lives.
    for (const auto& l : prepost::kArrowLayersBeforeAxes)
        connectItem(l.menu, [this, n = std::string(l.menu)] { toggleArrowLayer(n); });
    for (const auto& l : prepost::kArrowLayersAfterAxes)
        connectItem(l.menu, [this, n = std::string(l.menu)] { toggleArrowLayer(n); });
    connectItem("mnuBabs", [this] { toggleContour("mnuBabs"); });
    connectItem("mnuPerm", [this] { toggleContour("mnuPerm"); });
    // The registry is asked at click time inside runLaterCommand, so a handler installed after
    // this connection still runs.
    for (const LaterCommand& c : laterCommands())
        connectItem(c.menu, [this, n = std::string(c.menu)] { runLaterCommand(n); });

    // Unlike a menu click, a disabled button is ignored here. The menu onClick that runToolbarKey
    // calls does its own scope and finishCommand, so this wrapper only brings the controls in line
    // with the store afterwards.
    Toolbar1.onButtonClick = [this](ui::ToolButton& b) {
        if (solving_ || exited_ || !b.enabled)
            return;
        const CommandScope running(commandDepth_);
        picks_->eraseLeftBand();
        runToolbarKey(b.key);
        if (!exited_)
            syncFromModel();
    };
    // Return applies the typed scale and is consumed so that it goes no further; other keys edit
    // the box as usual.
    txtScale.onKeyDown = [this](ui::KeyEvent& e) {
        if (e.keyCode == ui::key::Return && !solving_) {
            e.keyCode = 0;
            scaleBoxEnter();
        }
    };
    // The step factors are 1.2 up and 0.8 down. They are not inverses: one step up and one step
    // down together give 1.2 × 0.8 = 0.96.
    updScale.onUpClick = [this] {
        if (!solving_)
            scaleStep(1.2);
    };
    updScale.onDownClick = [this] {
        if (!solving_)
            scaleStep(0.8);
    };
    HScroll1.onChange = [this] { scrolled(true); };
    VScroll1.onChange = [this] { scrolled(false); };
    // Over the status bar and the scale box the pointer returns to the arrow, so a pick mode's
    // pointer only shows over the drawing area.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&pctStatus, &Label1, &Label2, &lblElemnum, &lblNodenum,
                                                              &lblGuide, &txtScale})
        c->onMouseMove = [this](const ui::MouseEvent&) { mousePointer = ui::MousePointer::Default; };

    // The drawing area's mouse; nothing happens while the solver runs.
    onMouseDown = [this](const ui::MouseEvent& e) {
        // A press can start or advance a pick sequence, so it is finished like a command: redraw
        // if asked, then sync the controls.
        if (solving_ || exited_)
            return;
        const CommandScope running(commandDepth_);
        picks_->press(e);
        finishCommand();
    };
    // A move only drives the rubber band. It opens no command scope and calls no finishCommand, so
    // no sync happens on each mouse move.
    onMouseMove = [this](const ui::MouseEvent& e) {
        if (!solving_ && !exited_)
            picks_->move(e);
    };
    // A release can complete a pick and run its command, which may end the program, so exited_ is
    // checked again before finishing.
    onMouseUp = [this](const ui::MouseEvent& e) {
        if (solving_ || exited_)
            return;
        const CommandScope running(commandDepth_);
        picks_->release(e);
        if (!exited_)
            finishCommand();
    };

    // The load step counts as a running command while it opens the command-line model.
    onLoad = [this] {
        const CommandScope running(commandDepth_);
        onLoadStep();
    };
    // Lays the controls out on every size change; the tick of tmrResize then redraws once the size
    // has settled.
    onResize = [this] { layoutForResize(); };
    tmrResize.onTimer = [this] { resizeTick(); };
    // Activation happens many times; laidOut_ limits the first layout and sync to the first
    // activation.
    onActivate = [this] {
        // The resize layout runs once when the window is first shown.
        if (laidOut_)
            return;
        laidOut_ = true;
        layoutForResize();
        syncFromModel();
    };
    onQueryUnload = [this](int& cancel, ui::UnloadMode mode) { queryUnload(cancel, mode); };
    // When exitProgram itself is unloading the window (exiting_), nothing more is done. Otherwise,
    // for example when the window is closed from outside, the exit runs, with inUnload_ telling it
    // that the window is already going.
    onUnload = [this](int&) {
        if (exiting_)
            return;
        inUnload_ = true;  // the window is going already: the exit must not unload it again
        exitProgram();
        inUnload_ = false;
    };
}

// A command marked keepsMode leaves the current pick mode in place; any other command first
// applies rule A.
void FrmMain::runLaterCommand(const std::string& name)
{
    const LaterCommand* c = laterCommand(name);
    if (!c || !c->handler)
        return;  // not reachable: the item is disabled until its handler stands
    if (!c->keepsMode)
        ruleA();
    c->handler(*this);
}

// Only the first entry whose key matches is used, and an unknown key does nothing. Availability is
// checked again here because this path runs whatever state the button shows.
void FrmMain::runToolbarKey(const std::string& key)
{
    for (const ToolKey& k : kToolKeys)
        if (key == k.key) {
            ui::Menu& m = menu(k.menu);
            if (m.onClick && commandAvailable(k.menu))
                m.onClick();
            return;
        }
}

// An empty handler is passed on as nullptr, which disables the command. A non-empty one is wrapped
// so that it receives the FrmMain itself.
bool installMainCommand(std::string_view menu, std::function<void(FrmMain&)> handler)
{
    if (!handler)
        return prepost::installCommandHandler(menu, nullptr);
    // frmMain is the one main window, so the view a command gets is always a FrmMain.
    return prepost::installCommandHandler(
        menu, [h = std::move(handler)](prepost::MainWindow& w) { h(static_cast<FrmMain&>(w)); });
}

} // namespace kv::mainwin
