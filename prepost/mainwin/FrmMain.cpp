#include "prepost/mainwin/FrmMain.h"

#include "platform/io/Files.h"
#include "platform/ui/Host.h"
#include "prepost/mainwin/FrmMainParts.h"
#include "prepost/mainwin/PickMachine.h"
#include "prepost/mainwin/Question.h"
#include "prepost/mainwin/Redraw.h"
#include "prepost/mainwin/SolveFiles.h"
#include "prepost/mainwin/VersionBox.h"
#include "prepost/model/MaterialList.h"
#include "prepost/model/RecentFiles.h"
#include "prepost/model/Settings.h"
#include "prepost/windowapi/CommandRegistry.h"
#include "prepost/windowapi/FrmInf.h"

#include <algorithm>

namespace kv::mainwin {

namespace fs = std::filesystem;
using prepost::commandAvailable;
using prepost::kMainCaption;
using prepost::laterCommand;
using prepost::LaterCommand;
using prepost::ModelStore;
using prepost::setMessagePointerOwner;
using namespace frmmain;

namespace {

constexpr const char* kDiscardText = "モデルが変更されています。保存せずに終了しますか。";
constexpr const char* kStopQuestion = "磁気モーメント計算中です。計算を中止しますか。";
constexpr double kStatusHeight = 255.0;
constexpr double kProgressWidth = 1215.0;
/// The resize redraw waits until the size has not changed for this long, looking this often.
constexpr std::int64_t kResizeRestMs = 150;
constexpr int kResizeTickMs = 100;

} // namespace

// ---- construction ---------------------------------------------------------------------------

FrmMain::FrmMain(ModelStore& store, prepost::ProgramEnvironment env, prepost::SettingsStore& settings,
                 prepost::DrawServices services)
    : MainWindow("frmMain"), store_(store), env_(std::move(env)), settings_(settings), services_(std::move(services)),
      picks_(std::make_unique<PickMachine>(*this))
{
    caption = kMainCaption;
    setClientSize(8025, 4170);
    createMenus();
    createToolbar();

    txtScale2.locked = true;
    txtScale2.border = false;
    txtScale2.setText("スケール");
    txtScale2.width = 1020;
    txtScale.width = 1260;  // the zoom in general format ("1.234568E-05") is read whole
    updScale.width = 255;
    updScale.min = -32768;
    updScale.max = 32767;

    pctStatus.align = ui::Align::Bottom;
    pctStatus.height = kStatusHeight;
    pctStatus.border = false;
    Label1.caption = "要素";
    Label1.move(60, 15, 360, 225);
    lblElemnum.move(420, 15, 720, 225);
    Label2.caption = "節点";
    Label2.move(1200, 15, 360, 225);
    lblNodenum.move(1560, 15, 720, 225);
    lblGuide.move(2340, 15, 3855, 225);
    Shape1.move(6255, 30, kProgressWidth, 195);
    shpTimind.move(6255, 30, 0, 195);
    shpTimind.fillStyle = draw::FillStyle::Solid;
    shpTimind.fillColor = draw::rgb(0, 0, 128);
    shpTimind.visible = false;
    // Design sizes: UpdateScrollBars places them along the bottom and the right edge.
    HScroll1.move(0, 0, 255, 255);
    VScroll1.move(0, 0, 255, 255);
    HScroll1.visible = VScroll1.visible = false;
    HScroll1.min = VScroll1.min = 0;
    HScroll1.max = VScroll1.max = 32767;
    pctCorner.border = false;
    pctCorner.visible = false;
    tmrResize.setInterval(kResizeTickMs);
    tmrResize.setEnabled(false);

    connectEvents();
    store_.window.paintNow = [this] { paintNow(); };
}

FrmMain::~FrmMain()
{
    store_.window.paintNow = nullptr;
    // Later messages must not reset the pointer of a window that is gone.
    setMessagePointerOwner(nullptr);
}

// ---- load, layout, the mirror of the store ----------------------------------------------------

prepost::WindowGeometry FrmMain::geometry() const
{
    return {clientWidth(), clientHeight(), store_.app.toolbarShown ? Toolbar1.height : 0.0,
            store_.app.statusBarShown ? pctStatus.height : 0.0};
}

void FrmMain::onLoadStep()
{
    setMessagePointerOwner(this);
    auto& m = store_.window.metrics;
    m.scaleHeight = clientHeight();
    m.scaleWidth = clientWidth();
    m.toolbarHeight = Toolbar1.height;
    m.statusHeight = pctStatus.height;
    prepost::initialiseApplication(store_, env_);
    try {
        prepost::loadStartupSettings(store_, settings_);
    } catch (const std::exception&) {
        // A settings store that fails leaves the start-up values.
    }
    prepost::loadStartupMaterialList(store_, env_, messages());
    setBackColor(static_cast<draw::Color>(store_.colours.background));
    syncFromModel();

    // Absolute at once: the caption, the model path and the recent list must name the same
    // file whatever folder the program runs in later.
    const std::string path = prepost::absoluteFilePath(prepost::commandLinePath(arguments));
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec))
        return;
    caption = path;
    if (readShowingProgress(path, "UK584", false)) {
        store_.file.modelPath = path;
        lastDialogName_ = path;
        prepost::updateRecentFileList(store_, path);
    }
    caption = store_.file.modelPath.empty() ? std::string(kMainCaption) : store_.file.modelPath;
    if (store_.file.modelModified == 1)
        caption += "*";
    syncFromModel();
}

void FrmMain::layoutForResize()
{
    auto& m = store_.window.metrics;
    // What the window shows beyond its former size was never drawn: the picture is drawn
    // again for the new size. A smaller window shows a part of the picture it has.
    if (isLoaded() && (clientWidth() > m.scaleWidth || clientHeight() > m.scaleHeight))
        redrawWhenResized();
    m.scaleHeight = clientHeight();
    m.scaleWidth = clientWidth();
    alignDocked();
    if (const ui::ToolButton* b = Toolbar1.button("scale")) {
        const double textHeight = surface().textHeight("スケール") * 1.0;
        txtScale2.left = b->left;
        txtScale2.height = textHeight;
        txtScale2.top = b->top + (b->height - txtScale2.height) * 0.5;
        txtScale.left = b->left + txtScale2.width;
        txtScale.height = surface().textHeight("0123") + 90;
        txtScale.top = b->top + (b->height - txtScale.height) * 0.5;
        updScale.top = b->top;
        updScale.left = b->left + txtScale2.width + txtScale.width;
        updScale.height = b->height;
    }
    if (isLoaded())
        updateExtentAndScrollBars();
}

void FrmMain::updateExtentAndScrollBars()
{
    services_.computeModelExtent(store_);
    services_.updateScrollBars(store_, geometry(), HScroll1, VScroll1);
    placeCorner();
}

void FrmMain::placeCorner()
{
    pctCorner.visible = HScroll1.visible && VScroll1.visible;
    if (pctCorner.visible)
        pctCorner.move(VScroll1.left, HScroll1.top, VScroll1.width, HScroll1.height);
}

void FrmMain::redrawWhenResized()
{
    resizedAtMs_ = ui::host().nowMs();
    tmrResize.setEnabled(true);
}

void FrmMain::resizeTick()
{
    if (exited_) {
        tmrResize.setEnabled(false);
        return;
    }
    // Not in the middle of a command (its dialog open, the solver running): the command
    // leaves the picture as it wants it, and the redraw follows on a later tick.
    if (commandDepth_ > 0 || solving_ || ui::host().nowMs() - resizedAtMs_ < kResizeRestMs)
        return;
    tmrResize.setEnabled(false);
    // Only a picture that a redraw repeats: the blank window of the start or of New stays blank.
    const auto& layers = store_.displayLayers;
    if (std::none_of(layers.begin(), layers.end(), [](auto on) { return on != 0; }))
        return;
    // A pick sequence under way goes on after the redraw, with its pointer.
    const std::int16_t mode = store_.selection.mouseMode;
    const ui::MousePointer pointer = mousePointer;
    prepost::fullRedraw(store_, services_, surface());
    store_.selection.mouseMode = mode;
    mousePointer = pointer;
    syncFromModel();
}

void FrmMain::syncFromModel()
{
    const auto& w = store_.window;
    for (auto& [name, m] : menuByName_) {
        if (m->isSeparator())
            continue;
        const prepost::MenuItemState& s = w.menu(name);
        m->enabled = s.enabled && commandAvailable(name);
        m->checked = s.checked;
        m->visible = s.visible;
    }
    for (const char* name : {"mnuFile", "mnuEdit", "mnuAnal", "mnuDisp", "mnuOption", "mnuHelp"})
        menu(name).enabled = !solving_;
    Toolbar1.enabled = w.toolbarEnabled && !solving_;
    // The program installs the later commands after building the window: their buttons
    // follow here.
    for (const ToolKey& k : kToolKeys)
        if (ui::ToolButton* b = Toolbar1.button(k.key))
            b->enabled = commandAvailable(k.menu);
    Toolbar1.visible = w.toolbarVisible && store_.app.toolbarShown == 1;
    pctStatus.enabled = w.statusEnabled;
    pctStatus.visible = w.statusVisible && store_.app.statusBarShown == 1;
    lblElemnum.caption = w.lblElemnum;
    lblNodenum.caption = w.lblNodenum;
    lblGuide.caption = w.lblGuide;
    if (txtScale.text() != w.txtScale)
        txtScale.setText(w.txtScale);
    const double p = w.progress;
    shpTimind.visible = p > 0.01;
    shpTimind.width = p > 0.01 ? kProgressWidth * p : 0.0;
    // The hourglass of a busy command goes again when the command is done, unless the
    // command has set a pointer of its own meanwhile.
    if (w.busyPointer && !busyShown_) {
        pointerBeforeBusy_ = mousePointer == ui::MousePointer::Hourglass ? ui::MousePointer::Default : mousePointer;
        mousePointer = ui::MousePointer::Hourglass;
        busyShown_ = true;
    } else if (!w.busyPointer && busyShown_) {
        if (mousePointer == ui::MousePointer::Hourglass)
            mousePointer = pointerBeforeBusy_;
        busyShown_ = false;
    }
    syncRecentItems();
    placeCorner();
}

void FrmMain::paintNow()
{
    if (!isLoaded() || exited_)
        return;
    // A long build reports its progress often; painting each would cost more than the build.
    // The first step of a bar and its end always show.
    const std::int64_t now = ui::host().nowMs();
    const bool running = store_.window.progress > 0;
    if (running && paintedRunning_ && now - lastPaintMs_ < 40)
        return;
    lastPaintMs_ = now;
    paintedRunning_ = running;
    syncFromModel();
    refresh();
}

void FrmMain::syncRecentItems()
{
    const auto& items = store_.window.recentItems;
    if (items == shownRecent_)
        return;
    ui::Menu& file = menu("mnuFile");
    for (int n = 1;; ++n) {
        ui::Menu* old = file.item("mnuFileArray", n);
        if (!old)
            break;
        file.removeItem(*old);
    }
    ui::Menu* after = file.item("mnuFileArray", 0);
    if (!items.empty())
        after->visible = items[0].visible;
    for (std::size_t n = 1; n < items.size(); ++n) {
        ui::Menu& it = file.addItem("mnuFileArray", static_cast<int>(n), items[n].caption, after);
        it.visible = items[n].visible;
        it.onClick = [this, n] {
            if (solving_ || exited_)
                return;
            const CommandScope running(commandDepth_);
            openRecent(static_cast<int>(n));
            if (!exited_)
                syncFromModel();
        };
        after = &it;
    }
    shownRecent_ = items;
}

// ---- small commands --------------------------------------------------------------------------

void FrmMain::markModelModified()
{
    if (store_.file.modelModified != 0)
        return;
    store_.file.modelModified = 1;
    caption += "*";
}

void FrmMain::showHelp()
{
    ruleA();
    helpOpener.open(helpFilePath(env_.programFolder));
}

void FrmMain::showVersion()
{
    ruleA();
    showVersionBox();
}

// ---- exit ------------------------------------------------------------------------------------

void FrmMain::queryUnload(int& cancel, ui::UnloadMode mode)
{
    if (exiting_)
        return;
    if (solving_) {
        // The close box during a solve asks, as the solver's stop button does.
        cancel = 1;
        if (!stopAsked_ && askQuestion("IK108", kStopQuestion) && solver_) {
            stopAsked_ = true;
            solver_->terminate();
        }
        return;
    }
    if (mode == ui::UnloadMode::Code)
        return;
    if (store_.file.modelModified == 1) {
        if (!askQuestion("IK104", kDiscardText)) {
            cancel = 1;
            return;
        }
        store_.file.modelModified = 0;
    }
}

void FrmMain::exitProgram()
{
    if (exiting_ || solving_)
        return;
    if (store_.file.modelModified == 1 && !askQuestion("IK103", kDiscardText))
        return;
    if (store_.file.pendingLogFlag == 1)
        io::deleteFile(trimmed(store_.file.pendingLogPath));
    try {
        prepost::saveExitSettings(store_, settings_);
        if (flushSettings)
            flushSettings();
    } catch (const std::exception&) {
        // Settings that cannot be saved do not keep the program from ending.
    }
    // Modeless tool windows close with the program; their unload clears their item's tick.
    for (const char* name : {"mnuView", "mnuVectLengDisp"})
        if (store_.window.checked(name))
            if (const LaterCommand* c = laterCommand(name); c && c->closer)
                c->closer(*this);
    exiting_ = true;
    exited_ = true;
    setMessagePointerOwner(nullptr);
    if (isLoaded() && !inUnload_)
        unload();
    if (onExit)
        onExit();
}

} // namespace kv::mainwin
