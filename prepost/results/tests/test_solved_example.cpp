// The shipped example (an electromagnet with its armature's magnetic force asked for),
// solved by the real Torvane and opened as the program opens it: the force window's totals
// against the force record read straight from the solved file, and the result commands in
// the main window on the headless host.
#include "prepost/results/ForceTotals.h"
#include "prepost/results/FrmArwlen.h"
#include "prepost/results/FrmForceInf.h"
#include "prepost/results/FrmVectLengDisp.h"
#include "prepost/results/ResultsCommands.h"

#include "platform/draw/RecordingSurface.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"
#include "prepost/mainwin/FrmMain.h"
#include "prepost/model/SettingsStore.h"
#include "prepost/windowapi/CommandRegistry.h"
#include "prepost/windowapi/FrmInf.h"
#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace kv::prepost {
namespace {

namespace fs = std::filesystem;

/// The shipped example, solved for each test.
class SolvedExample : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per test: ctest runs the tests of this suite in parallel processes.
        model_ = test::solveShippedExample(test::freshResultsFolder()).value_or(fs::path{});
        ASSERT_FALSE(model_.empty()) << "the shipped example could not be solved";
        host.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
        ASSERT_TRUE(test::openSolvedModel(store, model_, sink)) << (sink.messages.empty() ? "" : sink.codes().back());
    }
    fs::path model_;
    ui::HeadlessHost host;
    ui::HostScope scope{host};
    RecordingMessageSink sink;
    ModelStore store;
};

TEST_F(SolvedExample, forceWindowTotalsEqualTheSolversForceRecordToEveryPrintedDigit)
{
    // The analysis asked for the magnetic force on the armature (group 6) only.
    EXPECT_EQ(store.analysis.totalForceResults.present, 0);
    EXPECT_EQ(store.analysis.emForceResults.present, 0);
    ASSERT_EQ(store.analysis.mmForceResults.present, 1);
    ASSERT_EQ(store.analysis.mmForceResults.groups.count, 1);
    EXPECT_EQ(store.analysis.mmForceResults.groups.list[1], 6);

    // Independent route: the MGFC record read from the file's bytes, summed here, with the
    // torque about (0.01, -0.02, 0.03) from the element centres.
    const auto record = test::readVectorRecord(model_, "MGFC");
    ASSERT_FALSE(record.empty());
    const Point3 o{0.01, -0.02, 0.03};
    double want[6] = {};
    int counted = 0;
    for (const auto& [e, f] : record) {
        if (e < 1 || e > store.elements.count || store.elements.group[static_cast<std::size_t>(e)] != 6)
            continue;
        ++counted;
        const Point3 c = store.elements.centre[static_cast<std::size_t>(e)];
        const double d[3] = {c.x - o.x, c.y - o.y, c.z - o.z};
        want[0] += f[0];
        want[1] += f[1];
        want[2] += f[2];
        want[3] += d[1] * f[2] - d[2] * f[1];
        want[4] += d[2] * f[0] - d[0] * f[2];
        want[5] += d[0] * f[1] - d[1] * f[0];
    }
    EXPECT_EQ(counted, 16);  // the 4 x 4 armature plate
    EXPECT_GT(std::fabs(want[2]), 0.0);  // the armature is pulled towards the core

    host.respondTo<FrmForceInf>("frmForceInf", [&](FrmForceInf& f) {
        EXPECT_FALSE(f.optForce.enabled);
        EXPECT_FALSE(f.optEMForce.enabled);
        EXPECT_TRUE(f.optMMForce.value());
        EXPECT_EQ(f.grdForce.textMatrix(0, 0), "グループ");
        EXPECT_EQ(f.grdForce.textMatrix(1, 0), "6");
        f.txtTQX.setText("0.01");
        f.txtTQY.setText("-0.02");
        f.txtTQZ.setText("0.03");
        f.Command2.press();
        ui::Label* totals[6] = {&f.lblFx, &f.lblFy, &f.lblFz, &f.lblTx, &f.lblTy, &f.lblTz};
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(totals[k]->caption, forceText(want[k]));
            // One group: its row shows the same digits as the totals.
            EXPECT_EQ(f.grdForce.textMatrix(1, k + 1), totals[k]->caption);
        }
        f.Command1.press();
    });
    showForceResults(store);
}

TEST_F(SolvedExample, theSolversLogNamesTheForceTargetsTheWindowLists)
{
    fs::path log = model_;
    log.replace_extension(".LOG");
    ASSERT_TRUE(fs::exists(log)) << log;
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("磁気力の計算範囲 ： グループ"), std::string::npos);
}

// ---- the services the main window calls ---------------------------------------------

// A model of `count` live, shown elements in group 1, every arrow scale 1, for the arrow layers.
ModelStore shownElementsAtUnitScales(std::int32_t count)
{
    ModelStore store;
    store.view.zoom = 1000;
    store.elements.resize(count);
    store.elements.count = count;
    for (std::int32_t e = 1; e <= count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        store.elements.live[k] = store.elements.displayed[k] = 1;
        store.elements.group[k] = 1;
    }
    store.scales = {1, 1, 1, 1, 1, 1, 1};
    return store;
}

TEST(ResultServices, eachServiceDrawsItsOwnQuantityInItsColourOnWindowAndPage)
{
    // One element, each quantity given in turn with a distinct colour: the service of a
    // layer must draw that quantity and no other.
    struct Case {
        const char* name;
        DrawService DrawServices::*service;
        VectorSet ResultSets::*set;
        Colour ColourSettings::*colour;
    };
    const Case cases[] = {
        {"moment", &DrawServices::drawMomentArrows, &ResultSets::moment, &ColourSettings::moment},
        {"current", &DrawServices::drawCurrentArrows, &ResultSets::current, &ColourSettings::current},
        {"force", &DrawServices::drawForceArrows, &ResultSets::totalForce, &ColourSettings::force},
        {"flux", &DrawServices::drawFluxArrows, &ResultSets::flux, &ColourSettings::flux},
        {"magnet", &DrawServices::drawMagnetArrows, &ResultSets::magnet, &ColourSettings::magnet},
        {"em force", &DrawServices::drawEMForceArrows, &ResultSets::emForce, &ColourSettings::emForce},
        {"mm force", &DrawServices::drawMMForceArrows, &ResultSets::mmForce, &ColourSettings::mmForce},
    };
    RecordingMessageSink sink;
    DrawServices services;
    installResultsDrawServices(services, &sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelStore store = shownElementsAtUnitScales(1);
        store.colours.*(c.colour) = rgb(1, 2, 3);
        test::setVector(store.results.*(c.set), 1, {0.5, 0, 0});
        store.resultsValid = 1;  // the results are this model's
        for (const Case& other : cases) {
            draw::RecordingSurface surface(100, 100);
            (services.*(other.service))(store, surface, other.service == c.service ? DrawTarget::Page : DrawTarget::Window);
            EXPECT_EQ(surface.primitives().size(), other.service == c.service ? 8u : 0u) << other.name;
            for (const auto& p : surface.primitives())
                EXPECT_EQ(p.pen.color, draw::rgb(1, 2, 3));
        }
    }
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(services.calls->empty());  // nothing fell through to a recording default
}

TEST(ResultServices, resultLayersDrawNothingOfResultsThatAreNotTheModels)
{
    // Element 2 stands where the model was edited after its solve: the stored results are
    // another mesh's, whether the edit cleared the flag or a file kept it set over an entry
    // for an element that is gone. The sources' layers still draw.
    struct Case {
        const char* name;
        std::int16_t flag;
        bool secondElementLive;
    };
    const Case cases[] = {{"flag cleared by an edit", 0, true}, {"an entry for a deleted element", 1, false}};
    struct Layer {
        const char* name;
        DrawService DrawServices::*service;
        bool fromSources;
    };
    const Layer layers[] = {{"moment", &DrawServices::drawMomentArrows, false},
                            {"flux", &DrawServices::drawFluxArrows, false},
                            {"force", &DrawServices::drawForceArrows, false},
                            {"em force", &DrawServices::drawEMForceArrows, false},
                            {"mm force", &DrawServices::drawMMForceArrows, false},
                            {"current", &DrawServices::drawCurrentArrows, true},
                            {"magnet", &DrawServices::drawMagnetArrows, true}};
    RecordingMessageSink sink;
    DrawServices services;
    installResultsDrawServices(services, &sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelStore store = shownElementsAtUnitScales(2);
        store.elements.live[2] = c.secondElementLive ? 1 : 0;
        for (VectorSet* v : {&store.results.moment, &store.results.flux, &store.results.totalForce,
                             &store.results.emForce, &store.results.mmForce})
            for (std::int32_t e : {1, 2})
                test::setVector(*v, e, {0.5, 0, 0});
        test::setVector(store.results.current, 1, {0.5, 0, 0});
        test::setVector(store.results.magnet, 1, {0.5, 0, 0});
        store.resultsValid = c.flag;
        for (const Layer& l : layers) {
            for (DrawTarget target : {DrawTarget::Window, DrawTarget::Page}) {
                draw::RecordingSurface surface(100, 100);
                (services.*(l.service))(store, surface, target);
                EXPECT_EQ(surface.primitives().empty(), !l.fromSources) << l.name;
            }
        }
    }
    EXPECT_TRUE(sink.messages.empty());
}

// ---- the result commands in the main window -------------------------------------------

/// The main window on the headless host with the result commands and services installed;
/// the command table is global, so the handlers are taken away again at the end.
class ResultCommands : public SolvedExample {
protected:
    void SetUp() override
    {
        SolvedExample::SetUp();
        installResultsCommands();
        DrawServices services;
        installResultsDrawServices(services, &sink);
        w = std::make_unique<mainwin::FrmMain>(store, ProgramEnvironment{KV_BIN_DIR}, settings, services);
        w->setMessageSink(sink);
        w->arguments = {model_.string()};  // the window starts afresh and reads the model
        w->show();
        ASSERT_GT(store.results.flux.count, 0);
    }
    void TearDown() override
    {
        if (w)
            w->store().window.setChecked("mnuVectLengDisp", false);
        closeScaleLegendWindow();
        w.reset();
        prepost::setMessagePointerOwner(nullptr);
        for (const char* m : {"mnuArwlen", "mnuVectLengDisp", "mnuForceInfo"})
            prepost::installCommandHandler(m, {});
    }
    MemorySettingsStore settings;
    std::unique_ptr<mainwin::FrmMain> w;
};

TEST_F(ResultCommands, theThreeCommandsAreReachableAndOpenTheirWindows)
{
    for (const char* m : {"mnuArwlen", "mnuVectLengDisp", "mnuForceInfo"})
        EXPECT_TRUE(prepost::commandAvailable(m)) << m;
    EXPECT_TRUE(w->menu("mnuArwlen").enabled);
    EXPECT_TRUE(w->menu("mnuForceInfo").enabled);  // the magnetic force is in the file

    // The legend: the item opens and checks it; choosing it again brings it back, open.
    ui::choose(w->menu("mnuVectLengDisp"));
    ASSERT_NE(scaleLegendWindow(), nullptr);
    EXPECT_TRUE(scaleLegendWindow()->isLoaded());
    EXPECT_TRUE(w->menu("mnuVectLengDisp").checked);
    EXPECT_NE(scaleLegendWindow()->lblFluxCOE.caption, "");
    FrmVectLengDisp* open = scaleLegendWindow();
    open->hide();  // as if lost from sight
    ui::choose(w->menu("mnuVectLengDisp"));
    EXPECT_EQ(scaleLegendWindow(), open);
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(w->menu("mnuVectLengDisp").checked);

    // Its own Close button closes it and clears the check in the menu.
    scaleLegendWindow()->Command1.press();
    EXPECT_FALSE(w->menu("mnuVectLengDisp").checked);

    host.respondTo<FrmForceInf>("frmForceInf", [](FrmForceInf& f) { f.Command1.press(); });
    ui::choose(w->menu("mnuForceInfo"));
    EXPECT_EQ(host.modalLog().back(), "frmForceInf");
}

TEST_F(ResultCommands, theForceTableOfResultsThatAreNotTheModelsIsRefused)
{
    // Reached with the item still offered (the flag cleared behind the menus' back): the
    // table of another mesh's forces is not shown.
    store.resultsValid = 0;
    w->syncFromModel();
    ASSERT_TRUE(w->menu("mnuForceInfo").enabled);
    const std::size_t shown = host.modalLog().size();
    ui::choose(w->menu("mnuForceInfo"));
    EXPECT_EQ(host.modalLog().size(), shown);
}

TEST_F(ResultCommands, aChangedScaleRedrawsAndRefillsAnOpenLegend)
{
    ui::choose(w->menu("mnuVectLengDisp"));
    const std::string before = scaleLegendWindow()->lblFluxCOE.caption;
    auto& calls = *w->services().calls;
    calls.clear();
    host.respondTo<FrmArwlen>("frmArwlen", [](FrmArwlen& d) {
        d.txtFlux.setText("1");
        d.Command1.press();
    });
    ui::choose(w->menu("mnuArwlen"));
    EXPECT_EQ(store.scales.fluxArrow, 1.0);
    EXPECT_FALSE(calls.empty());  // the full redraw ran its (recording) model picture
    EXPECT_NE(scaleLegendWindow()->lblFluxCOE.caption, before);

    // Cancel: nothing redrawn.
    calls.clear();
    host.respondTo<FrmArwlen>("frmArwlen", [](FrmArwlen& d) { d.Command2.press(); });
    ui::choose(w->menu("mnuArwlen"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ResultCommands, layerTogglesDrawTheArrowsWithoutAMessage)
{
    ui::choose(w->menu("mnuFit"));
    for (const char* item : {"mnuMomdisp", "mnuFlux", "mnuCurrdisp", "mnuMMForceDisp"}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(w->menu(item).enabled);
        ui::choose(w->menu(item));
        EXPECT_TRUE(w->menu(item).checked);
    }
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
} // namespace kv::prepost
