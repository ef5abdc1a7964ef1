// The main window on the headless host: start-up with a model on the command line, the file
// commands with their questions and the pending log, the exit, the menus and toolbar with
// their rules, and the scale box.
#include "platform/draw/RecordingSurface.h"
#include "prepost/mainwin/FrmStartUp.h"
#include "prepost/mainwin/tests/MainWindowFixture.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/ModelFile.h"
#include "prepost/windowapi/CommandRegistry.h"
#include "testsupport/FakeOpener.h"

#include <chrono>

using namespace kv;
using namespace kv::mainwin;
using namespace kv::mainwin::testing;

// The model sits in a folder and file whose names hold blanks and Japanese characters, so start-up
// must take the command-line path whole. Loading it leaves the caption as the bare path with no
// star, shows 16 nodes and 2 elements, and puts the path first in the recent list with the "&1 "
// prefix.
TEST_F(MainWindowTest, startUpLoadsTheCommandLineModelWithBlanksAndJapanese)
{
    fs::create_directories(dir / "磁石 モデル");
    const fs::path model = dir / "磁石 モデル" / "my coil.kdf";
    writeSmallModel(model);
    start({model.string()});
    EXPECT_EQ(w->caption, model.string());
    EXPECT_EQ(store.file.modelPath, model.string());
    EXPECT_EQ(store.file.modelModified, 0);
    EXPECT_EQ(w->lblNodenum.caption, "16");
    EXPECT_EQ(w->lblElemnum.caption, "2");
    EXPECT_EQ(w->lblGuide.caption, "");
    ASSERT_EQ(store.recent.count, 1);
    EXPECT_EQ(store.recent.paths[1], model.string());
    ASSERT_NE(w->recentItem(1), nullptr);
    EXPECT_EQ(w->recentItem(1)->caption, "&1 " + model.string());
    EXPECT_NE(std::find(calls().begin(), calls().end(), "DrawMeshWireframe"), calls().end());
    EXPECT_TRUE(w->menu("mnuSolverImmediate").enabled);  // Torvane stands in the program folder
    EXPECT_TRUE(messages.messages.empty());
}

// A path to a file that does not exist is passed over without any message. With no model loaded,
// the immediate-solver item stays disabled, unlike after the load in the test above.
TEST_F(MainWindowTest, aCommandLineNamingNoFileOpensNothingAndSaysNothing)
{
    start({(dir / "missing.kdf").string()});
    EXPECT_EQ(w->caption, prepost::kMainCaption);
    EXPECT_TRUE(store.file.modelPath.empty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(w->menu("mnuSolverImmediate").enabled);
}

// A file that fails to read raises a message but never becomes the model path or a recent entry.
// The second half checks that a failed open over a good model leaves the good model, its 16 nodes,
// its caption and its path in place.
TEST_F(MainWindowTest, aFailedReadNeverBecomesTheModelPath)
{
    const fs::path broken = dir / "broken.kdf";
    writeText(broken, "not a model file at all, just text");
    start({broken.string()});
    EXPECT_FALSE(messages.messages.empty());
    EXPECT_TRUE(store.file.modelPath.empty());
    EXPECT_EQ(w->caption, prepost::kMainCaption);
    EXPECT_EQ(store.recent.count, 0);

    // Opened over a good model: Save must still write the good model's file, not the broken one.
    const fs::path good = dir / "good.kdf";
    writeSmallModel(good);
    host.respondToFileDialog(ui::FileDialogResult{{good.string()}, 1});
    choose("mnuOpen");
    ASSERT_EQ(store.file.modelPath, good.string());
    // The messages from the first failed read are cleared so that the next check sees only what
    // the second open reports.
    messages.messages.clear();
    host.respondToFileDialog(ui::FileDialogResult{{broken.string()}, 1});
    choose("mnuOpen");
    EXPECT_FALSE(messages.messages.empty());
    EXPECT_EQ(store.file.modelPath, good.string());
    EXPECT_EQ(w->caption, good.string());
    EXPECT_EQ(store.nodes.count, 16);
    // Marking the model modified makes Save write; modelModified dropping back to 0 shows that it
    // did, while the broken file keeps its text.
    w->markModelModified();
    choose("mnuSave");
    EXPECT_EQ(fileText(broken), "not a model file at all, just text");
    EXPECT_EQ(store.file.modelModified, 0);
}

// Marking the model modified twice still adds only one star, so the mark is idempotent.
TEST_F(MainWindowTest, markModelModifiedAppendsOneStar)
{
    start();
    w->markModelModified();
    w->markModelModified();
    EXPECT_EQ(w->caption, std::string(prepost::kMainCaption) + "*");
}

// Exiting a modified model asks IK103. No keeps the window, the pending log file and the unwritten
// settings. The kept log path ends in two blanks, and the Yes branch still deletes the file.
TEST_F(MainWindowTest, exitAsksWhenModifiedAndNoKeepsEverything)
{
    start();
    const fs::path pending = dir / "pending.LOG";
    writeText(pending, "log");
    store.file.pendingLogFlag = 1;
    store.file.pendingLogPath = pending.string() + "  ";
    w->markModelModified();
    answer("IK103", false);
    choose("mnuPstop");
    EXPECT_FALSE(w->exited());
    EXPECT_TRUE(fs::exists(pending));
    EXPECT_FALSE(settings.has("RecentFileNumber", "RecentFileNumber"));

    // Both exit hooks are replaced so the test can see that the Yes branch flushes the settings
    // and calls onExit; allResponsesUsed then proves that both queued answers were consumed.
    bool flushed = false, ended = false;
    w->flushSettings = [&] { flushed = true; };
    w->onExit = [&] { ended = true; };
    answer("IK103", true);
    clickTool("close");
    EXPECT_TRUE(w->exited());
    EXPECT_TRUE(ended);
    EXPECT_TRUE(flushed);
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_FALSE(w->isLoaded());
    EXPECT_TRUE(host.allResponsesUsed());
}

// The close box asks IK104 rather than IK103, and closeByUser returns false when the user refuses.
// After Yes, exactly two boxes have been shown in all, one for each attempt.
TEST_F(MainWindowTest, closeBoxAsksOnceWithItsOwnCode)
{
    start();
    w->markModelModified();
    answer("IK104", false);
    EXPECT_FALSE(ui::closeByUser(*w));
    EXPECT_FALSE(w->exited());
    answer("IK104", true);
    ui::closeByUser(*w);
    EXPECT_TRUE(w->exited());
    EXPECT_EQ(host.messageBoxes().size(), 2u);  // no IK103 after the IK104
}

// New asks IK106. No leaves the 16 nodes, the starred caption and the pending log untouched. Yes
// empties the model, resets the caption, path and modified flag, and deletes the pending log along
// with its flag.
TEST_F(MainWindowTest, newAsksAndNoLeavesModelCaptionAndPendingLog)
{
    const fs::path model = dir / "coil.kdf";
    writeSmallModel(model);
    start({model.string()});
    const fs::path pending = dir / "p.LOG";
    writeText(pending, "log");
    store.file.pendingLogFlag = 1;
    store.file.pendingLogPath = pending.string();
    w->markModelModified();
    answer("IK106", false);
    choose("mnuNewModel");
    EXPECT_EQ(store.nodes.count, 16);
    EXPECT_EQ(w->caption, model.string() + "*");
    EXPECT_TRUE(fs::exists(pending));

    answer("IK106", true);
    choose("mnuNewModel");
    EXPECT_EQ(store.nodes.count, 0);
    EXPECT_EQ(w->caption, prepost::kMainCaption);
    EXPECT_TRUE(store.file.modelPath.empty());
    EXPECT_EQ(store.file.modelModified, 0);
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_EQ(store.file.pendingLogFlag, 0);
}

// The IK105 Yes discards the modification and the pending log before the file dialog opens, so
// cancelling the dialog (nullopt) still leaves them gone. The dialog's title and filter are
// checked as well.
TEST_F(MainWindowTest, openYesThenCancelReadsNothingButDropsThePendingLog)
{
    start();
    const fs::path pending = dir / "p.LOG";
    writeText(pending, "log");
    store.file.pendingLogFlag = 1;
    store.file.pendingLogPath = pending.string();
    w->markModelModified();
    answer("IK105", true);
    host.respondToFileDialog(std::nullopt);
    choose("mnuOpen");
    EXPECT_EQ(store.file.modelModified, 0);
    EXPECT_FALSE(fs::exists(pending));
    ASSERT_EQ(host.fileDialogs().size(), 1u);
    EXPECT_EQ(host.fileDialogs()[0].title, "ファイルを開く");
    EXPECT_EQ(host.fileDialogs()[0].filter, "KAVRO Data Files (*.kdf)|*.kdf|All Files (*.*)|*.*");
}

// Save with an empty model path falls back to Save As. The folder "ver.2" holds a dot, yet the
// typed name "saved" still gets ".kdf" appended rather than being treated as already having an
// extension. The pending log moves beside the model as saved.LOG, and its flag clears.
TEST_F(MainWindowTest, saveOfAnUnnamedModelRunsSaveAsAndMovesThePendingLog)
{
    fs::create_directories(dir / "ver.2");
    const fs::path source = dir / "ver.2" / "coil.kdf";
    writeSmallModel(source);
    start({source.string()});
    store.file.modelPath.clear();  // as if solved before it was ever saved
    const fs::path pending = dir / "PP2x.LOG";
    writeText(pending, "solver log");
    store.file.pendingLogFlag = 1;
    store.file.pendingLogPath = pending.string();
    w->markModelModified();

    const fs::path target = dir / "ver.2" / "saved";
    host.respondToFileDialog(ui::FileDialogResult{{target.string()}, 1});
    choose("mnuSave");
    ASSERT_EQ(host.fileDialogs().size(), 1u);
    const auto& req = host.fileDialogs()[0];
    EXPECT_EQ(req.title, "名前を付けて保存");
    EXPECT_TRUE(req.overwritePrompt);
    EXPECT_EQ(req.fileName, source.string());  // the dialog's last name, extension kept
    const fs::path saved = dir / "ver.2" / "saved.kdf";
    EXPECT_EQ(store.file.modelPath, saved.string());
    EXPECT_EQ(w->caption, saved.string());
    EXPECT_EQ(store.file.modelModified, 0);
    EXPECT_EQ(fileText(dir / "ver.2" / "saved.LOG"), "solver log");
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_EQ(store.file.pendingLogFlag, 0);
    EXPECT_EQ(store.recent.paths[1], saved.string());
}

// The model is itself named run.LOG, so the pending log must not overwrite it and goes to
// run-1.LOG instead. Each pass starts a fresh window, because w.reset() runs at the end of the
// pass. Removing run-1.LOG makes the second command create it anew.
TEST_F(MainWindowTest, theLogOfAModelNamedLikeALogGoesBesideItNotOverIt)
{
    // Saved under its own name and under a new one: each time the model stays a model.
    for (const char* command : {"mnuSave", "mnuNamedsave"}) {
        SCOPED_TRACE(command);
        const fs::path model = dir / "run.LOG";
        writeSmallModel(model);
        start({model.string()});
        const fs::path pending = dir / "PP2x.LOG";
        writeText(pending, "solver log");
        store.file.pendingLogFlag = 1;
        store.file.pendingLogPath = pending.string();
        w->markModelModified();
        if (std::string(command) == "mnuNamedsave")
            host.respondToFileDialog(ui::FileDialogResult{{model.string()}, 1});
        choose(command);
        EXPECT_TRUE(messages.messages.empty()) << messages.codes().front();
        EXPECT_EQ(fileText(dir / "run-1.LOG"), "solver log");
        EXPECT_FALSE(fs::exists(pending));
        // Reading the saved file back into a copy of the store proves it is still a model with the
        // same node count.
        prepost::ModelStore back = store;
        prepost::RecordingMessageSink readMessages;
        ASSERT_TRUE(prepost::readModelFile(back, model, {readMessages, {}, nullptr, {}})) << readMessages.codes().front();
        EXPECT_EQ(back.nodes.count, store.nodes.count);
        w.reset();
        fs::remove(dir / "run-1.LOG");
    }
}

// A read-only model file makes Save fail with UK601. The message has the caption "ファイル", a fixed
// first line and the path, while the file and the starred caption stay unchanged. Save As into a
// folder that does not exist gives UK600 and keeps the old model path.
TEST_F(MainWindowTest, aModelThatCannotBeWrittenGivesTheCommandsOwnCode)
{
    const fs::path model = dir / "coil.kdf";
    writeSmallModel(model);
    const std::string before = fileText(model);
    start({model.string()});
    ::chmod(model.c_str(), 0444);
    w->markModelModified();
    choose("mnuSave");
    ASSERT_EQ(messages.codes(), std::vector<std::string>{"UK601"});
    EXPECT_EQ(messages.messages[0].caption, "ファイル");
    EXPECT_EQ(messages.messages[0].text.rfind("ファイルの書き込みに失敗しました\n", 0), 0u) << messages.messages[0].text;
    EXPECT_NE(messages.messages[0].text.find(model.string()), std::string::npos);
    EXPECT_EQ(fileText(model), before);
    EXPECT_EQ(w->caption, model.string() + "*");

    messages.messages.clear();
    host.respondToFileDialog(ui::FileDialogResult{{(dir / "no" / "such" / "coil.kdf").string()}, 1});
    choose("mnuNamedsave");
    EXPECT_EQ(messages.codes(), std::vector<std::string>{"UK600"});
    EXPECT_EQ(store.file.modelPath, model.string());
    ::chmod(model.c_str(), 0644);
}

// An existing read-only coil.LOG blocks placing the pending log. The model itself is still
// written, so modelModified is 0, but UK601 names the log. The pending flag stays 1 and the
// pending file keeps its text. No markModelModified call is needed here for Save to run.
TEST_F(MainWindowTest, aPendingLogThatCannotBePlacedIsReportedAndStaysPending)
{
    const fs::path model = dir / "coil.kdf";
    writeSmallModel(model);
    start({model.string()});
    writeText(dir / "coil.LOG", "an older log the user keeps read-only");
    ::chmod((dir / "coil.LOG").c_str(), 0444);
    const fs::path pending = dir / "PP2x.LOG";
    writeText(pending, "solver log");
    store.file.pendingLogFlag = 1;
    store.file.pendingLogPath = pending.string();
    choose("mnuSave");
    ASSERT_EQ(messages.codes(), std::vector<std::string>{"UK601"});
    EXPECT_NE(messages.messages[0].text.find((dir / "coil.LOG").string()), std::string::npos);
    EXPECT_EQ(fileText(dir / "coil.LOG"), "an older log the user keeps read-only");
    EXPECT_EQ(store.file.pendingLogFlag, 1);
    EXPECT_EQ(fileText(pending), "solver log");  // not orphaned: still the pending log
    EXPECT_EQ(store.file.modelModified, 0);      // the model itself was saved
    ::chmod((dir / "coil.LOG").c_str(), 0644);
}

// Right after a plain start-up, no model name has been seen, so Save As proposes an empty file
// name.
TEST_F(MainWindowTest, saveAsRightAfterStartUpProposesNoName)
{
    start();
    host.respondToFileDialog(std::nullopt);
    choose("mnuNamedsave");
    ASSERT_EQ(host.fileDialogs().size(), 1u);
    EXPECT_EQ(host.fileDialogs()[0].fileName, "");
}

// The queued Yes answers the question that the modified model raises before the recent file is
// opened. The file deleted in the meantime then gives UK585, and opening it creates nothing at
// that path.
TEST_F(MainWindowTest, aRecentFileThatWasDeletedReportsAndCreatesNothing)
{
    const fs::path model = dir / "gone.kdf";
    writeSmallModel(model);
    start({model.string()});
    answer("IK107", true);
    w->markModelModified();
    fs::remove(model);
    ui::Menu* item = w->recentItem(1);
    ASSERT_NE(item, nullptr);
    ui::choose(*item);
    EXPECT_EQ(messages.codes(), std::vector<std::string>{"UK585"});
    EXPECT_FALSE(fs::exists(model));
}

// Every later command has a menu item. Once enabled in the store and synced, an item stays enabled
// only when a handler exists. At start, the toolbar buttons for print, node and element creation,
// copy and window are disabled, and the rest are enabled.
TEST_F(MainWindowTest, commandsOfLaterSubsystemsAreDisabledNeverInert)
{
    start();
    for (const prepost::LaterCommand& c : prepost::laterCommands()) {
        SCOPED_TRACE(c.menu);
        ui::Menu& m = w->menu(c.menu);  // present in the menus
        store.window.setEnabled(c.menu, true);
        w->syncFromModel();
        EXPECT_EQ(m.enabled, c.handler != nullptr);
    }
    for (const char* key : {"print", "nodecre", "elemcre", "copy", "wind"})
        EXPECT_FALSE(Toolbar().button(key)->enabled) << key;
    for (const char* key : {"close", "open", "save", "draw", "moment", "hlp"})
        EXPECT_TRUE(Toolbar().button(key)->enabled) << key;
}

// Separators are recorded as "|" so that the whole order, with the scale placeholder last, can be
// compared at once. The scale text box sits just right of its label inside that placeholder: its
// left equals the placeholder's left plus the label's width.
TEST_F(MainWindowTest, toolbarButtonsAreMadeInOrderWithTheScalePlaceholderLast)
{
    start();
    std::vector<std::string> keys;
    for (const auto& b : Toolbar().buttons())
        keys.push_back(b.style == ui::ToolButtonStyle::Separator ? "|" : b.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"|", "close", "|", "open", "save", "print", "|", "nodecre", "elemcre",
                                              "copy", "|", "draw", "wind", "|", "moment", "|", "hlp", "|", "scale"}));
    EXPECT_EQ(Toolbar().button("open")->toolTipText, "開く");
    EXPECT_EQ(w->txtScale2.text(), "スケール");
    EXPECT_DOUBLE_EQ(w->txtScale.left, Toolbar().button("scale")->left + w->txtScale2.width);
}

// The toolbar button toggles the moment layer even though its menu item is disabled. The first
// click checks the item, sets layer 3 and draws the arrows. The second click only unchecks and
// draws nothing.
TEST_F(MainWindowTest, momentButtonTogglesTheLayerEvenWhileItsItemIsDisabled)
{
    start();
    ASSERT_FALSE(w->menu("mnuMomdisp").enabled);
    calls().clear();
    clickTool("moment");
    EXPECT_TRUE(store.window.checked("mnuMomdisp"));
    EXPECT_EQ(store.displayLayers[3], 1);
    EXPECT_EQ(calls(), std::vector<std::string>{"DrawMomentArrows"});
    calls().clear();
    clickTool("moment");
    EXPECT_FALSE(store.window.checked("mnuMomdisp"));
    EXPECT_TRUE(calls().empty());  // the arrows stay until the next redraw
}

// In the filled view (drawMethod 7), three choices of the contour item turn it on, off and on
// again. The polygon list is built only on the first, so the calls are one build and two paints.
// With drawMethod 0, mnuBabs draws outlines, and the pointer ends as Default.
TEST_F(MainWindowTest, contourToggleBuildsThePolygonListOnce)
{
    start();
    store.draw.drawMethod = 7;
    store.window.setEnabled("mnuPerm", true);
    w->syncFromModel();
    calls().clear();
    choose("mnuPerm");
    choose("mnuPerm");
    choose("mnuPerm");
    EXPECT_EQ(calls(), (std::vector<std::string>{"BuildPolygonList", "PaintPermeability", "PaintPermeability"}));
    EXPECT_TRUE(w->menu("mnuPerm").checked);
    store.draw.drawMethod = 0;
    store.window.setEnabled("mnuBabs", true);
    w->syncFromModel();
    calls().clear();
    choose("mnuBabs");
    EXPECT_EQ(calls(), std::vector<std::string>{"DrawMomentMagnitudeOutlines"});
    EXPECT_EQ(w->mousePointer, ui::MousePointer::Default);
}

// Mode 21 stands for a running pick sequence. Opening Edit keeps it, while opening File resets the
// mouse mode to 0.
TEST_F(MainWindowTest, openingAMenuEndsAPickSequenceButEditKeepsIt)
{
    start();
    store.selection.mouseMode = 21;
    choose("mnuEdit");
    EXPECT_EQ(store.selection.mouseMode, 21);
    choose("mnuFile");
    EXPECT_EQ(store.selection.mouseMode, 0);
}

// The draw button redraws the wireframe once. Fit hides both scroll bars and writes the new zoom
// into the scale box in singleText form.
TEST_F(MainWindowTest, drawAndFitRedrawAndFitHidesTheScrollBars)
{
    const fs::path model = dir / "coil.kdf";
    writeSmallModel(model);
    start({model.string()});
    calls().clear();
    clickTool("draw");
    EXPECT_EQ(calls(), std::vector<std::string>{"DrawMeshWireframe"});
    w->HScroll1.visible = w->VScroll1.visible = true;
    choose("mnuFit");
    EXPECT_FALSE(w->HScroll1.visible);
    EXPECT_FALSE(w->VScroll1.visible);
    EXPECT_EQ(w->txtScale.text(), prepost::singleText(store.view.zoom));
}

// Each case resets the zoom to 1000, so the limit is 1000 × 1000 = 1000000. That value passes,
// while 1000000.5, zero, a negative number and text are refused with one beep each. "250x" is
// accepted as 250, so only its leading number is read.
TEST_F(MainWindowTest, scaleBoxAcceptsUpToAThousandTimesTheZoom)
{
    start();
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"1000000", true}, {"1000000.5", false}, {"0", false}, {"-5", false}, {"abc", false}, {"250x", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        store.view.zoom = 1000;
        const int beeps = host.beeps();
        w->txtScale.setText(c.text);
        ui::focus(w->txtScale);
        ui::pressKey(*w, ui::key::Return);
        EXPECT_EQ(host.beeps() - beeps, c.accepted ? 0 : 1);
        EXPECT_EQ(store.view.zoom, c.accepted ? std::stod(c.text) : 1000.0);
    }
}

// What a zoom typed into the scale box and entered stays there: the next command does not put
// the old zoom back, and a second Enter changes nothing. A refused entry shows the zoom in
// force again.
TEST_F(MainWindowTest, theScaleBoxAlwaysShowsTheZoomInForce)
{
    start();
    store.view.zoom = 1000;
    store.window.txtScale = "1000";
    w->syncFromModel();
    // A null argument presses Enter without retyping, which checks that entering the shown value
    // again changes nothing.
    const auto enter = [&](const char* typed) {
        if (typed)
            w->txtScale.setText(typed);
        ui::focus(w->txtScale);
        ui::pressKey(*w, ui::key::Return);
    };
    // After 250 is entered, running Draw must not restore the earlier 1000, and a refused "abc"
    // puts 250 back in the box.
    enter("250");
    EXPECT_EQ(store.view.zoom, 250);
    choose("mnuDraw");
    EXPECT_EQ(w->txtScale.text(), "250");
    enter(nullptr);
    EXPECT_EQ(store.view.zoom, 250);
    enter("abc");
    EXPECT_EQ(store.view.zoom, 250);
    EXPECT_EQ(w->txtScale.text(), "250");
}

// While a command runs, each progress update shows the bar, the hourglass and the guide
// text on the window at once; when the command is done the pointer is as before.
TEST_F(MainWindowTest, theStatusBarFollowsAProgressWhileTheCommandRuns)
{
    start();
    struct Seen {
        bool barShown;
        double barWidth;
        ui::MousePointer pointer;
        std::string guide;
    };
    std::vector<Seen> seen;
    // The window's own paintNow is wrapped so that each paint also records the bar, pointer and
    // guide text at that moment.
    const auto paint = store.window.paintNow;
    ASSERT_TRUE(paint);
    store.window.paintNow = [&] {
        paint();
        seen.push_back({w->shpTimind.visible, w->shpTimind.width, w->mousePointer, w->lblGuide.caption});
    };
    w->mousePointer = ui::MousePointer::Cross;
    store.window.lblGuide = "節点を順番に選んで下さい";
    store.window.busyPointer = true;
    // The advance of 100 lets the 0.5 update paint, while only 10 more before 0.6 is too short.
    // Clearing busyPointer before the last update makes the final record show the pointer restored
    // to Cross.
    prepost::showProgress(store, 0.0);
    host.advance(100);
    prepost::showProgress(store, 0.5);
    host.advance(10);
    prepost::showProgress(store, 0.6);  // too soon after the last: not painted
    store.window.busyPointer = false;
    prepost::showProgress(store, 0.0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[0].barShown);
    EXPECT_EQ(seen[0].pointer, ui::MousePointer::Hourglass);
    EXPECT_EQ(seen[0].guide, "節点を順番に選んで下さい");
    EXPECT_TRUE(seen[1].barShown);
    EXPECT_NEAR(seen[1].barWidth, 0.5 * 1215, 1e-9);
    EXPECT_EQ(seen[1].pointer, ui::MousePointer::Hourglass);
    EXPECT_EQ(seen[3].pointer, ui::MousePointer::Cross);
    EXPECT_FALSE(seen[3].barShown);
}

// The bar shows the model's progress value, 1215 twips when full, wrapped beyond one; while
// the status bar is disabled the reading's progress service leaves it alone.
TEST_F(MainWindowTest, theProgressBarShowsTheWrappedFraction)
{
    start();
    struct Case { double fraction; bool shown; double width; };
    // 1.2 wraps to 0.2, giving 0.2 × 1215 = 243. Exactly 2.0 shows the full 1215 rather than
    // wrapping to zero. 0.005 leaves the bar hidden with width 0.
    for (const Case c : {Case{1.2, true, 243}, Case{2.0, true, 1215}, Case{0.005, false, 0}}) {
        SCOPED_TRACE(c.fraction);
        prepost::showProgress(store, c.fraction);
        w->syncFromModel();
        EXPECT_EQ(w->shpTimind.visible, c.shown);
        EXPECT_NEAR(w->shpTimind.width, c.width, 1e-9);
    }
    // With the status bar disabled, the reading's progress service leaves the stored progress at
    // 0.0 even when given 0.5.
    store.window.statusEnabled = false;
    w->services().showProgress(store, 0.5);
    EXPECT_EQ(store.window.progress, 0.0);
}

TEST_F(MainWindowTest, upDownStepsTheZoom)
{
    start();
    store.view.zoom = 1000;
    // Each up step multiplies the zoom by 1.2: 1000 → 1200 → 1440 → 1728. A down step multiplies
    // by 0.8, giving 1382.4, which is not an exact reverse of the up step.
    for (int i = 0; i < 3; ++i)
        w->updScale.clickUp();
    EXPECT_NEAR(store.view.zoom, 1728, 1e-9);
    w->updScale.clickDown();
    EXPECT_NEAR(store.view.zoom, 1382.4, 1e-9);
    EXPECT_EQ(w->txtScale.text(), "1382.4");
}

TEST_F(MainWindowTest, splashShowsTheMainWindowAfterTwoSeconds)
{
    // The window is built by hand rather than through start(), so the splash screen's timer alone
    // must load it. Loading happens at exactly 2000 ms and unloads the splash.
    w = std::make_unique<FrmMain>(store, prepost::ProgramEnvironment{programFolder}, settings);
    w->setMessageSink(messages);
    FrmStartUp splash(*w);
    splash.show();
    host.advance(1999);
    EXPECT_FALSE(w->isLoaded());
    host.advance(1);
    EXPECT_TRUE(w->isLoaded());
    EXPECT_FALSE(splash.isLoaded());
    EXPECT_GT(store.materials.count, 0);  // STANDARD.KMF was read at load
}

TEST_F(MainWindowTest, scrollBarsPanByTheirKeptPositionAndFactor)
{
    start();
    // The horizontal pan is (100 − 60) / 0.5 = 80, added to offsetX. The vertical one is (300 −
    // 200) / 2 = 50, taken from offsetY. Each move redraws, recomputes the extent and updates the
    // bars.
    store.view.hScrollPosition = 100;
    store.view.hScrollFactor = 0.5;
    store.view.vScrollPosition = 200;
    store.view.vScrollFactor = 2;
    const double x = store.view.offsetX, y = store.view.offsetY;
    calls().clear();
    w->HScroll1.setValue(60);
    EXPECT_DOUBLE_EQ(store.view.offsetX, x + 80);
    w->VScroll1.setValue(300);
    EXPECT_DOUBLE_EQ(store.view.offsetY, y - 50);
    EXPECT_EQ(calls(), (std::vector<std::string>{"DrawMeshWireframe", "ComputeModelExtent", "UpdateScrollBars",
                                                 "DrawMeshWireframe", "ComputeModelExtent", "UpdateScrollBars"}));
    store.view.scrollUpdating = 1;  // UpdateScrollBars setting the bars: the handlers stay out
    w->HScroll1.setValue(10);
    EXPECT_DOUBLE_EQ(store.view.offsetX, x + 80);
}

TEST_F(MainWindowTest, aLayerToggleDrawsOverThePictureWithoutClearingIt)
{
    start();
    // forget() drops the primitives recorded during start-up, so the check below sees only what
    // the flux toggle drew.
    auto& surface = dynamic_cast<draw::RecordingSurface&>(w->surface());
    surface.forget();
    store.window.setEnabled("mnuFlux", true);
    w->syncFromModel();
    choose("mnuFlux");
    EXPECT_EQ(calls().back(), "DrawFluxArrows");
    EXPECT_EQ(store.displayLayers[9], 1);
    // No Clear primitive means the flux arrows, with layer 9 set, are drawn over the existing
    // picture.
    for (const auto& p : surface.primitives())
        EXPECT_NE(p.kind, draw::Primitive::Kind::Clear);
}

TEST_F(MainWindowTest, f1OpensTheHelpFileOfTheProgramFolder)
{
    start();
    std::vector<std::string> args;
    // The launcher is replaced to capture the arguments and start a one-second shell instead of a
    // viewer. Whether the message-box branch runs depends on whether an opener is found on the
    // machine.
    w->helpOpener.launcher = [&](const fs::path&, const std::vector<std::string>& a) {
        args = a;
        return process::startProgram("/bin/sh", {"-c", "sleep 1"});  // the viewer stays open
    };
    ui::pressKey(*w, ui::key::F1);
    if (host.messageBoxes().empty())  // an opener is on PATH
        EXPECT_EQ(args, std::vector<std::string>{(programFolder / "Vorel.html").string()});
    else
        EXPECT_NE(host.messageBoxes().back().text.find((programFolder / "Vorel.html").string()), std::string::npos);
    EXPECT_EQ(w->menu("mnuManual").shortcut, "F1");
}

// On a machine without a browser the opener tries every viewer it knows and fails after a few
// seconds; the window goes on meanwhile and says so when it ends.
TEST_F(MainWindowTest, f1SaysTheHelpCannotBeShownWhenASlowOpenerFails)
{
    start();
    fs::create_directories(dir / "opener");
    // The fake opener sleeps three seconds and exits with 3. F1 must return within a second with
    // no message yet. Timers then run for up to 15 seconds until a box appears, no sooner than 2.9
    // seconds. The box says the help cannot be shown, names Vorel.html, and leaves no opener
    // running.
    solver::testing::FakeOpener opener(dir / "opener");
    opener.script("sleep 3; exit 3");
    const auto pressed = std::chrono::steady_clock::now();
    ui::pressKey(*w, ui::key::F1);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(1)) << "the window does not wait";
    EXPECT_TRUE(host.messageBoxes().empty());
    ASSERT_TRUE(solver::testing::runTimersUntil(host, [&] { return !host.messageBoxes().empty(); },
                                                std::chrono::seconds(15)));
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(2900)) << "not before it failed";
    EXPECT_NE(host.messageBoxes().back().text.find("ヘルプを表示できません"), std::string::npos);
    EXPECT_NE(host.messageBoxes().back().text.find((programFolder / "Vorel.html").string()), std::string::npos);
    EXPECT_EQ(w->helpOpener.runningCount(), 0u);
}
