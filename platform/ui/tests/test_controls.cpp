// Controls: values set from code raise the user's events, and the user's actions.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UserInput.h"

#include <gtest/gtest.h>

using namespace kv::ui;

// Two groups: two options on the form itself and two inside a frame.
struct OptionsForm : Form {
    Frame Frame1{*this, "Frame1"};
    OptionButton optA{*this, "optA"}, optB{*this, "optB"};
    OptionButton optC{*this, "optC", &Frame1}, optD{*this, "optD", &Frame1};
    std::vector<std::string> clicks;
    OptionsForm() : Form("frmOptions")
    {
        for (OptionButton* o : {&optA, &optB, &optC, &optD})
            o->onClick = [this, o] { clicks.push_back(o->name()); };
    }
};

TEST(Controls, optionButtonSetFromCodeRaisesClickAndClearsOnlyItsGroup)
{
    OptionsForm f;
    f.optA.setValue(true);
    f.optC.setValue(true);
    f.optB.setValue(true);
    EXPECT_EQ(f.clicks, (std::vector<std::string>{"optA", "optC", "optB"}));
    EXPECT_FALSE(f.optA.value());
    EXPECT_TRUE(f.optB.value());
    EXPECT_TRUE(f.optC.value());  // the frame is another group
    f.optB.setValue(true);        // choosing the chosen one again still raises Click
    EXPECT_EQ(f.clicks.back(), "optB");
    EXPECT_EQ(f.clicks.size(), 4u);
    f.optB.setValue(false);  // clearing raises nothing
    EXPECT_EQ(f.clicks.size(), 4u);
    click(f.optD);
    EXPECT_EQ(f.clicks.back(), "optD");
    EXPECT_FALSE(f.optC.value());
}

TEST(Controls, checkBoxRaisesClickOnChangeFromCodeAndToggleByUser)
{
    Form f("frm");
    CheckBox chk{f, "chk"};
    int clicks = 0;
    chk.onClick = [&] { ++clicks; };
    chk.setValue(1);
    chk.setValue(1);
    EXPECT_EQ(clicks, 1);
    chk.setValue(2);
    click(chk);  // greyed goes to checked
    EXPECT_EQ(chk.value(), 1);
    click(chk);
    EXPECT_EQ(chk.value(), 0);
    chk.enabled = false;
    click(chk);
    EXPECT_EQ(chk.value(), 0);
    EXPECT_EQ(clicks, 4);
}

TEST(Controls, scrollBarValueStaysBetweenMinAndMaxEitherWayRound)
{
    struct Case { const char* name; int min, max, set, expected; int lineDown; };
    const Case cases[] = {
        {"normal range clamps high", 0, 360, 500, 360, 358},
        {"normal range clamps low", 0, 360, -5, 0, 0},
        {"reversed range", 100, 0, 150, 100, 100},  // towards Max is downwards in value
        {"reversed range low", 100, 0, -1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f("frm");
        ScrollBar bar{f, "HScroll1", false};
        bar.min = c.min;
        bar.max = c.max;
        int changes = 0, scrolls = 0;
        bar.onChange = [&] { ++changes; };
        bar.onScroll = [&] { ++scrolls; };
        bar.setValue(c.set);
        EXPECT_EQ(bar.value(), c.expected);
        bar.stepLine(+1);
        bar.stepLine(-1);
        bar.stepLine(-1);
        EXPECT_EQ(bar.value(), c.lineDown);
        const int before = changes;
        bar.trackThumb(50);
        EXPECT_EQ(scrolls, 1);
        EXPECT_EQ(changes, before);
    }
}

TEST(Controls, listBoxKeepsItsChoiceThroughInsertsAndRemovals)
{
    Form f("frmMtrl");
    ListBox lst{f, "lstMaterial"};
    int clicks = 0;
    lst.onClick = [&] { ++clicks; };
    lst.addItem("b");
    lst.addItem("d");
    lst.setListIndex(1);
    EXPECT_EQ(clicks, 1);
    lst.addItem("a", 0);  // before the chosen entry: it moves down
    lst.addItem("c", 2);
    EXPECT_EQ(lst.listIndex(), 2 + 1);
    EXPECT_EQ(lst.list(lst.listIndex()), "d");
    EXPECT_TRUE(lst.selected(3));
    lst.removeItem(0);
    EXPECT_EQ(lst.list(lst.listIndex()), "d");
    lst.removeItem(lst.listIndex());
    EXPECT_EQ(lst.listIndex(), -1);
    EXPECT_EQ(lst.listCount(), 2);
    EXPECT_EQ(clicks, 1);  // adding and removing raise nothing
}

TEST(Controls, simpleMultiSelectListTogglesOnEachClick)
{
    Form f("Cont_Calc");
    ListBox lst{f, "lstC_Calc_File"};
    lst.multiSelect = MultiSelect::Simple;
    for (const char* s : {"a.kdf", "b.kdf", "c.kdf"})
        lst.addItem(s);
    lst.clickItem(0);
    lst.clickItem(2);
    lst.clickItem(0);
    EXPECT_FALSE(lst.selected(0));
    EXPECT_TRUE(lst.selected(2));
    EXPECT_EQ(lst.selCount(), 1);
    EXPECT_EQ(lst.listIndex(), 0);  // the focused entry, selected or not
    lst.setSelected(1, true);
    EXPECT_EQ(lst.selCount(), 2);
}

TEST(Controls, dropDownListTextFollowsTheChosenEntry)
{
    Form f("frmElemcon");
    ComboBox cbo{f, "Combo1"};
    cbo.style = ComboStyle::DropDownList;
    int clicks = 0, changes = 0;
    cbo.onClick = [&] { ++clicks; };
    cbo.onChange = [&] { ++changes; };
    cbo.addItem("IRON");
    cbo.addItem("AIR");
    cbo.setListIndex(1);
    EXPECT_EQ(cbo.text(), "AIR");
    cbo.removeItem(1);
    EXPECT_EQ(cbo.text(), "");
    EXPECT_EQ(cbo.listIndex(), -1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 0);
}

TEST(Controls, gridKeepsCellsWhenResizedAndRaisesSelChange)
{
    Form f("frmForceInf");
    Grid grd{f, "grdForce"};
    grd.setCols(7);
    grd.setRows(3);
    grd.setTextMatrix(0, 6, "Tz");
    grd.setTextMatrix(2, 1, "1.5");
    grd.setRows(5);
    EXPECT_EQ(grd.textMatrix(0, 6), "Tz");
    EXPECT_EQ(grd.textMatrix(2, 1), "1.5");
    int sel = 0;
    grd.onSelChange = [&] { ++sel; };
    grd.setRow(4);
    grd.clickCell(1, 2);
    EXPECT_EQ(sel, 2);
    EXPECT_EQ(grd.row(), 1);
    EXPECT_EQ(grd.col(), 2);
}

TEST(Controls, upDownStepsAndStaysInRange)
{
    Form f("frmMain");
    UpDown upd{f, "updScale"};
    upd.min = 0;
    upd.max = 2;
    std::vector<std::string> log;
    upd.onUpClick = [&] { log.push_back("up"); };
    upd.onDownClick = [&] { log.push_back("down"); };
    upd.onChange = [&] { log.push_back("change"); };
    upd.clickUp();
    upd.clickUp();
    upd.clickUp();  // at Max: no change, still UpClick
    upd.clickDown();
    EXPECT_EQ(log, (std::vector<std::string>{"change", "up", "change", "up", "up", "change", "down"}));
    EXPECT_EQ(upd.value(), 1);
}

TEST(Controls, keysGoToTheDefaultAndCancelButtonsOrToTheTextBox)
{
    HeadlessHost h;
    HostScope scope(h);
    Form f("frmScale");
    TextBox txt{f, "Text1"};
    CommandButton ok{f, "Command1"}, cancel{f, "Command2"};
    std::vector<std::string> log;
    txt.onKeyPress = [&](int& a) { log.push_back("keypress " + std::to_string(a)); };
    txt.onChange = [&] { log.push_back("change " + txt.text()); };
    ok.onClick = [&] { log.push_back("ok"); };
    cancel.onClick = [&] { log.push_back("cancel"); };
    typeText(txt, "1.5");
    pressKey(f, key::Return);  // no default button yet: the box sees character 13
    ok.isDefault = true;
    cancel.isCancel = true;
    txt.setFocus();
    pressKey(f, key::Return);
    pressKey(f, key::Escape);
    const std::vector<std::string> expected = {"keypress 49", "change 1", "keypress 46", "change 1.", "keypress 53",
                                               "change 1.5", "keypress 13", "ok", "cancel"};
    EXPECT_EQ(log, expected);
}

TEST(Controls, keyPreviewLetsTheFormSwallowKeys)
{
    Form f("frm");
    TextBox txt{f, "Text1"};
    f.keyPreview = true;
    f.onKeyPress = [](int& a) {
        if (a == 'x')
            a = 0;
    };
    typeText(txt, "axb");
    EXPECT_EQ(txt.text(), "ab");
    txt.locked = true;
    typeText(txt, "c");
    EXPECT_EQ(txt.text(), "ab");
}

TEST(Controls, focusMovesWithLostAndGotFocus)
{
    Form f("frm");
    TextBox a{f, "a"}, b{f, "b"};
    std::vector<std::string> log;
    a.onLostFocus = [&] { log.push_back("a lost"); };
    b.onGotFocus = [&] { log.push_back("b got"); };
    focus(a);
    focus(b);
    EXPECT_EQ(log, (std::vector<std::string>{"a lost", "b got"}));
    EXPECT_TRUE(b.hasFocus());
}

TEST(Controls, timersRunOnTheVirtualClockButNotDuringBlockingWaits)
{
    HeadlessHost h;
    HostScope scope(h);
    Form f("frmStartUp");
    Timer t1{f, "Timer1"}, t2{f, "Timer2"};
    t1.setInterval(250);
    t2.setInterval(400);
    std::vector<std::pair<std::string, std::int64_t>> log;
    t1.onTimer = [&] { log.emplace_back("t1", h.nowMs()); };
    t2.onTimer = [&] {
        log.emplace_back("t2", h.nowMs());
        t2.setEnabled(false);
    };
    h.advance(100);  // not loaded: nothing runs
    EXPECT_TRUE(log.empty());
    f.load();  // periods count from the load (t = 100)
    h.advance(600);
    const std::vector<std::pair<std::string, std::int64_t>> expected = {{"t1", 350}, {"t2", 500}, {"t1", 600}};
    EXPECT_EQ(log, expected);
    h.sleepMs(1000);  // blocked: the missed periods run afterwards as one
    EXPECT_EQ(log.size(), 3u);
    h.doEvents();
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log.back(), (std::pair<std::string, std::int64_t>{"t1", 1700}));
    h.advance(250);
    EXPECT_EQ(log.back(), (std::pair<std::string, std::int64_t>{"t1", 1950}));
}

TEST(Controls, menusKeepAccessKeysAndGrowArraysAtRunTime)
{
    Form f("frmMain");
    Menu mnuFile{f, "mnuFile", "ファイル(&F)"};
    Menu mnuOpen{mnuFile, "mnuOpen", "開く(&O)...", "Ctrl+O"};
    Menu mnuFileArray0{mnuFile, "mnuFileArray", "-"};
    mnuFileArray0.index = 0;
    Menu mnuPstop{mnuFile, "mnuPstop", "終了(&X)"};
    EXPECT_EQ(mnuOpen.accessKey(), 'O');
    EXPECT_EQ(mnuOpen.plainCaption(), "開く(O)...");
    Menu& one = mnuFile.addItem("mnuFileArray", 1, "&1 a.kdf", &mnuFileArray0);
    mnuFile.addItem("mnuFileArray", 2, "&2 b.kdf", &one);
    std::vector<std::string> order;
    for (Menu* m : mnuFile.items())
        order.push_back(m->name() + (m->index >= 0 ? std::to_string(m->index) : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"mnuOpen", "mnuFileArray0", "mnuFileArray1", "mnuFileArray2", "mnuPstop"}));
    mnuFile.removeItem(one);
    EXPECT_EQ(mnuFile.item("mnuFileArray", 1), nullptr);
    EXPECT_NE(mnuFile.item("mnuFileArray", 2), nullptr);
    int clicks = 0;
    mnuOpen.onClick = [&] { ++clicks; };
    mnuFile.enabled = false;
    choose(mnuOpen);
    mnuFile.enabled = true;
    choose(mnuOpen);
    EXPECT_EQ(clicks, 1);
}

TEST(Controls, toolbarLaysOutButtonsSeparatorsAndPlaceholders)
{
    Form f("frmMain");
    Toolbar bar{f, "Toolbar1"};
    bar.addSeparator();
    bar.addButton("close", ToolButtonStyle::Default, "close", "終了");
    bar.addButton("scale", ToolButtonStyle::Placeholder, {}, {}, {}, 1500);
    bar.addButton("hlp", ToolButtonStyle::Default, "hlp", "ヘルプ");
    EXPECT_DOUBLE_EQ(bar.button("scale")->left, bar.button("close")->left + bar.buttonWidth);
    EXPECT_DOUBLE_EQ(bar.button("hlp")->left, bar.button("scale")->left + 1500);
    std::string clicked;
    bar.onButtonClick = [&](ToolButton& b) { clicked = b.key; };
    bar.clickButton(*bar.button("hlp"));
    EXPECT_EQ(clicked, "hlp");
}

TEST(Controls, pictureBoxSurfaceFollowsItsSizeAndKeepsItsScale)
{
    Form f("frmPreview");
    PictureBox pctPreView{f, "pctPreView"};
    pctPreView.move(0, 0, 1560, 1560);
    EXPECT_EQ(pctPreView.surface().widthPx(), 100);  // less the 2-pixel border on each side
    pctPreView.surface().setScale(0, 0, 1000, 1000);
    pctPreView.width = 3060;
    EXPECT_EQ(pctPreView.surface().widthPx(), 200);
    EXPECT_DOUBLE_EQ(pctPreView.surface().scaleWidth(), 1000);
    EXPECT_DOUBLE_EQ(pctPreView.surface().toDeviceX(500), 100);
}
