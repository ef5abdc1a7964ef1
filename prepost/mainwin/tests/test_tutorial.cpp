// The help's first model ("はじめてのモデル" in prepost/mainwin/help/Vorel.html), followed step
// by step through the program's own commands on the headless host: the menu paths, dialog
// entries, buttons and node clicks are read from the help file itself, and the model is
// solved by the real solver of the program folder. Change the help and this test together;
// when they drift apart, this fails.
#include "prepost/mainwin/tests/ProgramWindowFixture.h"
#include "prepost/edit/AnalysisConditions.h"
#include "prepost/edit/EditDialogs.h"
#include "prepost/edit/ForceConditions.h"
#include "prepost/edit/GroupSources.h"
#include "prepost/field/FieldLibrary.h"
#include "prepost/field/FrmGraph.h"
#include "prepost/field/FrmGraphCond.h"
#include "prepost/mainwin/PickSequences.h"
#include "prepost/mainwin/main/Vorel04Program.h"
#include "prepost/results/FrmArwlen.h"
#include "prepost/results/FrmForceInf.h"
#include "prepost/view/FrmViewpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace kv;
using namespace kv::mainwin;
namespace fs = std::filesystem;

namespace {

// The help file is read from the source tree rather than the program folder, so the test always
// follows the help that sits beside this code.
const fs::path kHelpFile = fs::path(KV_SOURCE_DIR) / "prepost" / "mainwin" / "help" / "Vorel.html";

/// The help file and the parts of it that a user follows: typed entries (<kbd data-entry>),
/// tables by id, menu paths (<span class="menu">) and buttons (<span class="button">).
struct HelpFile {
    std::string html;

    // Reads the whole file as bytes into html. A missing file leaves html empty, and every later
    // lookup then fails or finds nothing.
    HelpFile()
    {
        std::ifstream in(kHelpFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        html = s.str();
    }
    // Returns the text between <kbd data-entry="key"> and </kbd>, taking the first match only. The
    // key goes into the regex unescaped, and the entry text may hold no '<'. A missing entry
    // records a non-fatal failure and returns an empty string.
    std::string entry(const std::string& key) const
    {
        std::smatch m;
        const std::regex re("<kbd data-entry=\"" + key + "\">([^<]*)</kbd>");
        if (!std::regex_search(html, m, re)) {
            ADD_FAILURE() << "the help gives no entry " << key;
            return {};
        }
        return m[1];
    }
    /// The data rows of a table: the texts of its <td> cells, row by row.
    std::vector<std::vector<std::string>> table(const std::string& id) const
    {
        // The table must open with exactly <table id="id">, with no other attributes.
        const std::size_t start = html.find("<table id=\"" + id + "\">");
        if (start == std::string::npos) {
            ADD_FAILURE() << "the help has no table " << id;
            return {};
        }
        // If no closing </table> follows, find gives npos, and substr then clamps the body to the
        // end of the file.
        const std::string body = html.substr(start, html.find("</table>", start) - start);
        std::vector<std::vector<std::string>> rows;
        // With std::regex's default grammar '.' does not match a newline, so each <tr>…</tr> must
        // sit on one line of the help. A cell's text may hold no markup.
        const std::regex row("<tr>(.*?)</tr>"), cell("<td[^>]*>([^<]*)</td>");
        for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator(); ++r) {
            const std::string text = (*r)[1];
            std::vector<std::string> cells;
            for (auto c = std::sregex_iterator(text.begin(), text.end(), cell); c != std::sregex_iterator(); ++c)
                cells.push_back((*c)[1]);
            // Rows without <td> cells, such as a header row of <th>, are skipped, so row 0 of the
            // result is the first data row.
            if (!cells.empty())
                rows.push_back(cells);
        }
        return rows;
    }
    // Collects capture group 1 of every match of pattern, in file order. The pattern must
    // therefore have at least one group.
    std::vector<std::string> all(const std::string& pattern) const
    {
        std::vector<std::string> out;
        const std::regex re(pattern);
        for (auto m = std::sregex_iterator(html.begin(), html.end(), re); m != std::sregex_iterator(); ++m)
            out.push_back((*m)[1]);
        return out;
    }
    bool namesMenu(const std::string& path) const
    {
        return html.find("<span class=\"menu\">" + path + "</span>") != std::string::npos;
    }
    bool namesButton(const std::string& caption) const
    {
        return html.find("<span class=\"button\">" + caption + "</span>") != std::string::npos;
    }
    bool says(const std::string& text) const { return html.find(text) != std::string::npos; }
};

double number(const std::string& s) { return std::stod(s); }

// Reads whitespace-separated integers and stops at the first token that is not one. For example,
// "1 2 4 3" gives {1, 2, 4, 3}.
std::vector<std::int32_t> numbers(const std::string& s)
{
    std::vector<std::int32_t> out;
    std::istringstream in(s);
    for (std::int32_t n; in >> n;)
        out.push_back(n);
    return out;
}

/// The menu path as the window shows it: "編集(E) → 要素の作成(E)...".
std::string menuPath(const ui::Menu& m)
{
    // Builds the path from the item upwards, prefixing each parent's caption with " → ", so the
    // result reads from the top menu down.
    std::string path = m.plainCaption();
    for (const ui::Menu* p = m.parent(); p; p = p->parent())
        path = p->plainCaption() + " → " + path;
    return path;
}

// Trims spaces only, not tabs. For example, "  N38 " gives "N38", and an all-space string gives
// "".
std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

/// The program's window (ProgramWindowFixture.h) and the help file it follows.
struct Tutorial : kv::mainwin::testing::ProgramWindowTest {
    HelpFile help;

    // The program is started once for each test, so every TEST_F begins from a fresh window and
    // store.
    Tutorial() { startProgram(); }

    /// Opens the menus on the way, as a user does, and chooses the item the help names.
    void choose(const std::string& item)
    {
        // The menu path is checked against the help before choosing, so an item the help does not
        // name fails the test but is still chosen.
        ui::Menu& m = w->menu(item);
        EXPECT_TRUE(help.namesMenu(menuPath(m))) << "the help does not name " << menuPath(m);
        ProgramWindowTest::choose(item);
    }
    void press(ui::CommandButton& b)
    {
        EXPECT_TRUE(help.namesButton(b.caption)) << "the help does not name the button " << b.caption;
        EXPECT_TRUE(b.enabled && b.visible) << b.caption;
        ui::click(b);
    }
    void tick(ui::CheckBox& c)
    {
        EXPECT_TRUE(help.says("「" + c.caption + "」")) << c.caption;
        // A click toggles the box, so it is clicked only while unchecked and an already-ticked box
        // stays ticked.
        if (c.value() == 0)
            ui::click(c);
    }
    template <class F>
    F& loaded(const std::string& name)
    {
        // Returns the first loaded form with this name, cast to F. A wrong F throws std::bad_cast,
        // and a form that is not loaded throws runtime_error.
        for (ui::Form* f : host.loadedForms())
            if (f->name() == name)
                return dynamic_cast<F&>(*f);
        throw std::runtime_error(name + " is not loaded");
    }

    // ---- the walk-through's steps ---------------------------------------------------------
    void newModelAndView()
    {
        choose("mnuNewModel");
        choose("mnuView");
        // frmViewpoint is expected to be loaded after choosing mnuView. The angles are typed from
        // the help and checked in the store only after OK and Close.
        auto& view = loaded<prepost::FrmViewpoint>("frmViewpoint");
        view.Text1.setText(help.entry("view-x"));
        view.Text2.setText(help.entry("view-y"));
        view.Text3.setText(help.entry("view-z"));
        press(view.cmdOk);
        press(view.cmdClose);
        EXPECT_EQ(store.view.angleX, number(help.entry("view-x")));
        EXPECT_EQ(store.view.angleZ, number(help.entry("view-z")));
    }
    void typeNodes()
    {
        const auto rows = help.table("tutorial-nodes");
        ASSERT_FALSE(rows.empty());
        // The response is registered before the menu opens the dialog. One showing of the dialog
        // enters every row: Command3 after each row but the last, and Command1 after the last.
        host.respondTo<prepost::FrmNodein>("frmNodein", [&](prepost::FrmNodein& d) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                // The rows must be numbered 1, 2, … in order, since each row's number is compared
                // with the dialog's next number and with the status bar count.
                EXPECT_EQ(d.Label5.caption, rows[r][0]) << "the dialog's next number";
                d.Text1.setText(rows[r][1]);
                d.Text2.setText(rows[r][2]);
                d.Text3.setText(rows[r][3]);
                press(r + 1 < rows.size() ? d.Command3 : d.Command1);
                // The status bar counts each node as it is made.
                EXPECT_EQ(w->lblNodenum.caption, rows[r][0]);
            }
        });
        choose("mnuNodecri");
        ASSERT_EQ(store.nodes.count, static_cast<std::int32_t>(rows.size()));
        for (const auto& row : rows) {
            // Node coordinates are indexed by the number in the table's first column, not by row
            // position.
            const auto n = static_cast<std::size_t>(std::stoi(row[0]));
            EXPECT_EQ(store.nodes.x[n], number(row[1]));
            EXPECT_EQ(store.nodes.y[n], number(row[2]));
            EXPECT_EQ(store.nodes.z[n], number(row[3]));
        }
        // mnuFit is chosen after the nodes exist, so the fit has a model extent to work from.
        choose("mnuFit");
    }
    void makeElements()
    {
        const auto rows = help.table("tutorial-elements");
        ASSERT_FALSE(rows.empty());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& row = rows[r];
            // A new response is registered for each element, because each choice of mnuElemcri
            // shows the dialog once before its nodes are clicked.
            host.respondTo<prepost::FrmElemcon>("frmElemcon", [&](prepost::FrmElemcon& d) {
                bool typeFound = false;
                // The element type is picked by matching the option caption to the table's type
                // column. With no break, the last matching option is the one left clicked.
                for (ui::OptionButton* o : {&d.optType1, &d.optType2, &d.optType3, &d.optType4, &d.optType5,
                                            &d.optType6, &d.optType7, &d.optType8})
                    if (o->caption == row[1]) {
                        ui::click(*o);
                        typeFound = true;
                    }
                EXPECT_TRUE(typeFound) << row[1];
                d.Text1.setText(row[2]);
                // Material list items are compared after trimming spaces. An ASSERT failure here
                // returns only from the lambda, not from makeElements.
                int material = -1;
                for (int i = 0; i < d.Combo1.listCount(); ++i)
                    if (trimmed(d.Combo1.list(i)) == row[3])
                        material = i;
                ASSERT_GE(material, 0) << row[3] << " is not in the material list";
                d.Combo1.setListIndex(material);
                press(d.Command1);
            });
            choose("mnuElemcri");
            EXPECT_EQ(w->lblGuide.caption, kGuideElementNodes);
            EXPECT_TRUE(help.says(kGuideElementNodes));
            for (std::int32_t n : numbers(row[4]))
                clickNode(n);
            // After the row's last node is clicked, the element count must be r + 1. The element
            // is therefore made by the node clicks alone, without another dialog.
            EXPECT_EQ(store.elements.count, static_cast<std::int32_t>(r + 1)) << "element " << row[0];
            // The streamed text is evaluated only when the expectation fails, so front() is never
            // called on an empty list.
            EXPECT_TRUE(messages.messages.empty()) << messages.codes().front() << " " << messages.messages.front().text;
        }
        // A right click ends element picking, after which the mouse mode must be back to
        // selecting.
        rightClick();
        EXPECT_EQ(store.selection.mouseMode, ModeSelect);
        EXPECT_EQ(w->lblElemnum.caption, std::to_string(rows.size()));
    }
    void magnetise()
    {
        host.respondTo<prepost::FrmCurmagin>("frmCurmagin", [&](prepost::FrmCurmagin& d) {
            EXPECT_EQ(d.caption, "初期磁化の入力");
            d.txtGroup.setText(help.entry("magnet-group"));
            d.txtX.setText(help.entry("magnet-x"));
            d.txtY.setText(help.entry("magnet-y"));
            d.txtZ.setText(help.entry("magnet-z"));
            press(d.Command1);
        });
        choose("mnuMagin");
        rightClick();
        // The group number from the help indexes the magnetisation arrays directly. A present
        // entry of 1 marks that group as given.
        const auto g = static_cast<std::size_t>(std::stoi(help.entry("magnet-group")));
        const auto& m = store.results.magnet;
        ASSERT_GT(m.present.size(), g);
        EXPECT_EQ(m.present[g], 1);
        EXPECT_EQ(m.z[g], number(help.entry("magnet-z")));
    }
    void askForTheForce()
    {
        // Selects every list item whose text equals text; the assignment inside setSelected also
        // records that a match was found.
        const auto select = [&](ui::ListBox& list, const std::string& text) {
            bool found = false;
            for (int i = 0; i < list.listCount(); ++i)
                if (list.list(i) == text)
                    list.setSelected(i, found = true);
            EXPECT_TRUE(found) << text;
        };
        // All three dialog responses are registered before mnuAnlcon is chosen, so each dialog is
        // answered by its own handler whenever it opens.
        host.respondTo<prepost::FrmAnlcon>("frmAnlcon", [&](prepost::FrmAnlcon& d) {
            tick(d.chkFlux);
            press(d.cmdForce);
            press(d.Command1);
        });
        host.respondTo<prepost::FrmForsel>("frmForsel", [&](prepost::FrmForsel& d) {
            tick(d.chkForce);
            press(d.cmdForce);
            press(d.cmdOk);
        });
        host.respondTo<prepost::FrmForcon>("frmForcon", [&](prepost::FrmForcon& d) {
            // The help must hold the phrase built from the frame's caption and the option's
            // caption in its quotation marks, so renaming either caption breaks this check.
            EXPECT_TRUE(help.says("「" + d.frmGroup.caption + "」を「" + d.optGroupGroup.caption + "」"));
            ui::click(d.optGroupGroup);
            select(d.lstGroup, help.entry("force-target"));
            ui::click(d.optSourceGroup);
            select(d.lstSource, help.entry("force-source"));
            press(d.Command1);
        });
        choose("mnuAnlcon");
        EXPECT_EQ(store.analysis.totalForce.wanted, 1);
    }
    void saveAndSolve()
    {
        // dir is the fixture's folder; the file dialog is answered in advance with this path
        // before Save As is chosen.
        const fs::path model = dir / "magnet.kdf";
        host.respondToFileDialog(ui::FileDialogResult{{model.string()}, 1});
        choose("mnuNamedsave");
        ASSERT_TRUE(fs::exists(model));
        // The immediate-solve item must be enabled by this point, since it is disabled at start-up
        // and for a new model.
        ASSERT_TRUE(w->menu("mnuSolverImmediate").enabled);
        choose("mnuSolverImmediate");
        ASSERT_TRUE(messages.messages.empty()) << messages.codes().front() << " " << messages.messages.front().text;
        // The trailing '*' is the unsaved-changes mark: solving changes the model after it was
        // saved.
        EXPECT_EQ(w->caption.back(), '*');
    }
};

// Returns the largest vector length over entries 1..count whose present flag is 1. Entries beyond
// present's size are skipped, and with none present the result is 0. For example, (3, 4, 0) gives
// 5.
double largest(const prepost::VectorSet& v)
{
    double m = 0;
    for (std::int32_t k = 1; k <= v.count; ++k)
        if (static_cast<std::size_t>(k) < v.present.size() && v.present[static_cast<std::size_t>(k)] == 1)
            m = std::max(m, std::hypot(v.x[static_cast<std::size_t>(k)], v.y[static_cast<std::size_t>(k)],
                                       v.z[static_cast<std::size_t>(k)]));
    return m;
}

} // namespace

TEST_F(Tutorial, theFirstModelIsBuiltSolvedAndShownAsTheHelpSays)
{
    // Each step may stop early through an ASSERT, which returns only from that step. Hence
    // HasFatalFailure is checked before any results are read.
    newModelAndView();
    typeNodes();
    makeElements();
    magnetise();
    askForTheForce();
    saveAndSolve();
    ASSERT_FALSE(HasFatalFailure());

    // The magnet magnetises the steel the same way up.
    const auto& moment = store.results.moment;
    // Entries 1 and 2 are the magnet and the steel. Both z components must be positive, meaning
    // both point the same way.
    ASSERT_EQ(moment.count, 2);
    EXPECT_GT(moment.z[1], 5e5);  // A/m: a sintered magnet
    EXPECT_GT(moment.z[2], 0.0);

    // Arrows: the start-up scales do not suit this model (the help says so); Auto does.
    choose("mnuMomdisp");
    choose("mnuFlux");
    choose("mnuForcedisp");
    for (const char* item : {"mnuMomdisp", "mnuFlux", "mnuForcedisp"})
        EXPECT_TRUE(w->menu(item).checked) << item;
    const double size = 0.045;  // m, the model's height
    // An arrow suits the model when factor × largest value lies between 10% and 200% of the
    // height, that is between 0.0045 m and 0.09 m. For example, 1e-7 × 6e5 gives 0.06, which
    // suits.
    const auto suits = [size](double factor, double largestValue) {
        const double arrow = factor * largestValue;
        return arrow > 0.1 * size && arrow < 2 * size;
    };
    // The force scale is not checked here; it is checked only after Auto.
    EXPECT_FALSE(suits(store.scales.momentArrow, largest(store.results.moment)));
    EXPECT_FALSE(suits(store.scales.fluxArrow, largest(store.results.flux)));
    EXPECT_FALSE(suits(store.scales.magnetArrow, largest(store.results.magnet)));
    host.respondTo<prepost::FrmArwlen>("frmArwlen", [&](prepost::FrmArwlen& d) {
        press(d.cmdMomAuto);
        press(d.cmdBAuto);
        press(d.cmdMagAuto);
        press(d.cmdForceAuto);
        press(d.Command1);
    });
    choose("mnuArwlen");
    EXPECT_TRUE(suits(store.scales.momentArrow, largest(store.results.moment)));
    EXPECT_TRUE(suits(store.scales.fluxArrow, largest(store.results.flux)));
    EXPECT_TRUE(suits(store.scales.forceArrow, largest(store.results.totalForce)));
    EXPECT_TRUE(suits(store.scales.magnetArrow, largest(store.results.magnet)));

    // The force table: the steel (group 2) is pulled down onto the magnet.
    host.respondTo<prepost::FrmForceInf>("frmForceInf", [&](prepost::FrmForceInf& d) {
        EXPECT_TRUE(help.says("「" + d.optForce.caption + "」を選ぶ"));
        ui::click(d.optForce);
        const ui::Grid& g = d.grdForce;
        int fz = -1;
        // The Fz column is located by its header in row 0, in either case. If both match, the
        // later column wins.
        for (int c = 0; c < g.cols(); ++c)
            if (g.textMatrix(0, c).find("FZ") != std::string::npos || g.textMatrix(0, c).find("Fz") != std::string::npos)
                fz = c;
        ASSERT_GE(fz, 0);
        ASSERT_GE(g.rows(), 2);
        // Row 1 of the grid must be the force target group from the help, and its Fz must be below
        // -1 N, meaning it is pulled downwards.
        EXPECT_EQ(trimmed(g.textMatrix(1, 0)), help.entry("force-target"));
        EXPECT_LT(std::stod(g.textMatrix(1, fz)), -1.0) << g.textMatrix(1, fz);  // N
        press(d.Command1);
    });
    choose("mnuForceInfo");

    // The graph of Bz along the axis through both blocks.
    bool graphShown = false;
    // This dialog only sets the line and the component, then closes with Cancel. The graph itself
    // appears after the right click below.
    host.respondTo<prepost::FrmGraphCond>("frmGraphCond", [&](prepost::FrmGraphCond& d) {
        d.txtStartX.setText(help.entry("graph-start-x"));
        d.txtStartY.setText(help.entry("graph-start-y"));
        d.txtStartZ.setText(help.entry("graph-start-z"));
        d.txtStopX.setText(help.entry("graph-stop-x"));
        d.txtStopY.setText(help.entry("graph-stop-y"));
        d.txtStopZ.setText(help.entry("graph-stop-z"));
        d.txtPointNumb.setText(help.entry("graph-divisions"));
        d.txtVectX.setText(help.entry("graph-vect-x"));
        d.txtVectY.setText(help.entry("graph-vect-y"));
        d.txtVectZ.setText(help.entry("graph-vect-z"));
        EXPECT_TRUE(help.says("「" + d.optB.caption + "」を選んで"));
        ui::click(d.optB);
        press(d.cmdGraph);
        press(d.cmdCancel);
    });
    host.respondTo<prepost::FrmGraph>("frmGraph", [&](prepost::FrmGraph& d) {
        graphShown = true;
        const auto& g = store.graph;
        // The point count is divisions + 1, because both ends of the line are included. For
        // example, 20 divisions give 21 points.
        EXPECT_EQ(g.dataCount, std::stoi(help.entry("graph-divisions")) + 1);
        // Inside the magnet and inside the steel the flux runs upwards; below the magnet it
        // comes back down outside, so on the axis it is still upwards but weaker.
        double inMagnet = 0, inSteel = 0;
        // Graph data are 1-based. Points within 0.6 mm of z = 0.01 m and z = 0.035 m are read as
        // inside the magnet and inside the steel respectively.
        for (std::int32_t k = 1; k <= g.dataCount; ++k) {
            const double z = g.dataX[static_cast<std::size_t>(k)], b = g.dataY[static_cast<std::size_t>(k)];
            if (std::fabs(z - 0.01) < 0.0006)
                inMagnet = b;
            if (std::fabs(z - 0.035) < 0.0006)
                inSteel = b;
        }
        EXPECT_GT(inMagnet, 0.2);  // T
        EXPECT_GT(inSteel, 0.05);
        // Under the graph, the model's path as the window's title shows it: solved and not
        // saved since, with the unsaved mark.
        EXPECT_EQ(d.lblCaption.caption, w->caption);
        EXPECT_EQ(d.lblCaption.caption, store.file.modelPath + "*");
        EXPECT_TRUE(help.says("メインウィンドウのタイトルと同じくモデルファイルのパス（保存していない変更があるときは末尾に「*」）"));
        ui::click(d.cmdOk);
    });
    choose("mnuGraphCond");
    // After the conditions dialog, the status bar asks for the graph's start point. The right
    // click accepts the entered numbers, and the graph is then shown.
    EXPECT_EQ(w->lblGuide.caption, "グラフ始点：右クリックで数値入力");
    EXPECT_TRUE(help.says("「グラフ始点：右クリックで数値入力」"));
    rightClick();
    EXPECT_TRUE(graphShown);
    EXPECT_TRUE(messages.messages.empty()) << messages.codes().front() << " " << messages.messages.front().text;
    // Every response registered in the test must have been used, so a dialog the help describes
    // but the program never opened fails here.
    EXPECT_TRUE(host.allResponsesUsed());
}

// The help warns that picking the corners round a face gives UK146 with its reason.
TEST_F(Tutorial, cornersPickedRoundAFaceAreRefusedAsTheHelpWarns)
{
    newModelAndView();
    typeNodes();
    ASSERT_FALSE(HasFatalFailure());
    // The dialog is accepted with its defaults; only the node order matters to this test.
    host.respondTo<prepost::FrmElemcon>("frmElemcon", [&](prepost::FrmElemcon& d) { press(d.Command1); });
    choose("mnuElemcri");
    // The nodes are clicked going round each face (1, 2, 4, 3 and then 5, 6, 8, 7) instead of in
    // the order the tutorial table gives. The program must refuse this order.
    for (std::int32_t n : {1, 2, 4, 3, 5, 6, 8, 7})
        clickNode(n);
    EXPECT_EQ(store.elements.count, 0);
    ASSERT_EQ(messages.codes(), std::vector<std::string>{"UK146"});
    const std::string& text = messages.messages.front().text;
    // Only the message's first line is quoted in the help, after its code.
    EXPECT_TRUE(help.says("「UK146 " + text.substr(0, text.find('\n')) + "」")) << text;
    EXPECT_NE(text.find("1→2→4→3"), std::string::npos) << text;
    // The refused pick leaves no picked nodes behind.
    EXPECT_EQ(store.selection.pickedNodeCount, 0);
}

// The help menu's items for one picked node or element do what the help's menu reference says:
// greyed while none is picked; for several, the notice it quotes, in the status bar when it
// shows, else as a message; for one, the dialog, after which nothing is picked.
TEST_F(Tutorial, theHelpMenusItemsForOnePickDoWhatTheHelpSays)
{
    newModelAndView();
    typeNodes();
    makeElements();
    ASSERT_FALSE(HasFatalFailure());
    struct Item {
        const char* menu;
        const char* dialog;
        std::function<void(std::int32_t)> pick;
    };
    // Clicks at the element's centre, converted to window coordinates, with a press and release of
    // the left button.
    const auto clickElement = [&](std::int32_t e) {
        const prepost::WindowPoint p = w->services().elementCentreToWindow(store, e);
        ui::mouseDown(*w, ui::button::Left, p.x, p.y);
        ui::mouseUp(*w, ui::button::Left, p.x, p.y);
    };
    const Item items[] = {{"mnuNodepos", "frmNodeinf", [&](std::int32_t n) { clickNode(n); }},
                          {"mnuElemhlp", "frmEleinf", clickElement}};
    for (const Item& item : items) {
        ui::Menu& m = w->menu(item.menu);
        SCOPED_TRACE(menuPath(m));
        std::smatch said;
        // Parentheses and dots in the caption are escaped so that a caption such as "…(E)..."
        // matches literally. The pattern [\s\S] lets the entry span lines.
        const std::regex entry("<dt>" + std::regex_replace(m.plainCaption(), std::regex("[().]"), "\\$&") +
                               "</dt><dd>([\\s\\S]*?)</dd>");
        ASSERT_TRUE(std::regex_search(help.html, said, entry)) << "the help's reference has no entry";
        const std::string text = said[1];

        // mnuCcnsl clears the picks, after which the item must be greyed.
        ProgramWindowTest::choose("mnuCcnsl");
        EXPECT_FALSE(m.enabled) << "nothing picked";
        EXPECT_NE(text.find("選んでいないときは灰色"), std::string::npos) << text;

        // Two picks give the several-picked case, which the help's quoted notice describes.
        item.pick(1);
        item.pick(2);
        ASSERT_TRUE(m.enabled);
        std::smatch quoted;
        ASSERT_TRUE(std::regex_search(text, quoted, std::regex("2 つ以上選んでいるときは「(.*?)」"))) << text;
        // The notice goes to the status bar when it is shown and to a message otherwise. Both
        // states are tried, with the guide and messages cleared first so each pass sees only its
        // own output.
        for (const bool bar : {true, false}) {
            store.app.statusBarShown = bar ? 1 : 0;
            store.window.lblGuide.clear();
            messages.messages.clear();
            ProgramWindowTest::choose(item.menu);
            if (bar) {
                EXPECT_EQ(w->lblGuide.caption, quoted[1]);
                EXPECT_TRUE(messages.messages.empty());
            } else {
                ASSERT_EQ(messages.messages.size(), 1u);
                EXPECT_EQ(messages.messages[0].text, quoted[1]);
            }
        }

        ProgramWindowTest::choose("mnuCcnsl");
        item.pick(1);
        bool shown = false;
        // Any form with the dialog's name counts as shown; it is unloaded at once so the menu
        // command returns.
        host.respondTo(item.dialog, [&](ui::Form& d) {
            shown = true;
            d.unload();
        });
        ProgramWindowTest::choose(item.menu);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(m.enabled) << "the selection is cancelled after the dialog";
    }
    // The status bar flag is set back to shown, the state it had before the loop changed it.
    store.app.statusBarShown = 1;
}

// Every menu path the help names, and every item its menu reference lists, is one the main
// window shows; every item of the window's menus is in the reference.
TEST_F(Tutorial, everyMenuTheHelpNamesIsOneTheWindowShows)
{
    std::map<std::string, const ui::Menu*> paths;
    std::map<std::string, std::vector<std::string>> itemsOf;  // top menu → its items
    // Hidden items and separators are skipped along with everything under them. Only direct
    // children of a top menu go into itemsOf.
    std::function<void(const ui::Menu&)> walk = [&](const ui::Menu& m) {
        if (m.isSeparator() || !m.visible)
            return;
        paths[menuPath(m)] = &m;
        if (m.parent() && !m.parent()->parent())
            itemsOf[m.parent()->plainCaption()].push_back(m.plainCaption());
        for (const ui::Menu* i : m.items())
            walk(*i);
    };
    for (const ui::Menu* top : w->menus())
        walk(*top);
    // Every menu path the help marks up must be one of the visible paths found by the walk.
    for (const std::string& p : help.all("<span class=\"menu\">([^<]*)</span>"))
        EXPECT_TRUE(paths.count(p)) << "the help names a menu the window does not have: " << p;

    // Each <dl data-menu="top"> is the reference for one top menu. Its <dt> terms must be exactly
    // that menu's visible items, checked in both directions.
    const std::regex list("<dl data-menu=\"([^\"]*)\">([\\s\\S]*?)</dl>"), term("<dt>([^<]*)</dt>");
    std::set<std::string> documented;
    for (auto m = std::sregex_iterator(help.html.begin(), help.html.end(), list); m != std::sregex_iterator(); ++m) {
        const std::string top = (*m)[1], body = (*m)[2];
        documented.insert(top);
        // operator[] inserts an empty list for a documented top menu that has no visible items, so
        // every one of its terms then fails.
        const auto& items = itemsOf[top];
        std::set<std::string> listed;
        for (auto t = std::sregex_iterator(body.begin(), body.end(), term); t != std::sregex_iterator(); ++t) {
            listed.insert((*t)[1]);
            EXPECT_NE(std::find(items.begin(), items.end(), (*t)[1]), items.end())
                << top << " has no item " << (*t)[1];
        }
        for (const std::string& i : items)
            EXPECT_TRUE(listed.count(i)) << "the help's " << top << " reference leaves out " << i;
    }
    // Every top menu with at least one visible item needs its own reference list in the help.
    for (const auto& [top, items] : itemsOf)
        EXPECT_TRUE(documented.count(top)) << "the help has no reference of the menu " << top;
}
