#pragma once
// The main window on the headless host with the view's real picking, a recorded drawing
// area and a model placed so that window positions are easy to read: the view looks down
// the z axis at 10000 twips per metre with (0, 0, 0) at window (1000, 3000), so node
// (x, y, z) sits at (1000 + 10000 x, 3000 − 10000 y) whatever its z.
#include "platform/draw/RecordingSurface.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"
#include "prepost/mainwin/FrmMain.h"
#include "prepost/mainwin/PickMachine.h"
#include "prepost/mainwin/PickSequences.h"
#include "prepost/mainwin/tests/MainWindowFixture.h"
#include "prepost/model/SettingsStore.h"
#include "prepost/model/tests/StoreAppend.h"
#include "prepost/view/Picking.h"
#include "prepost/windowapi/CommandRegistry.h"
#include "prepost/windowapi/PickTargets.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

namespace kv::mainwin::testing {

inline constexpr double kZoom = 10000, kOriginX = 1000, kOriginY = 3000;

/// The main window with the view's picking services only (the other services record), at
/// zoom kZoom with the model origin at (kOriginX, kOriginY), and no pick targets.
struct PickTest : MainWindowTest {
    prepost::PickTargets savedTargets = prepost::pickTargets();

    PickTest()
    {
        prepost::pickTargets() = prepost::PickTargets{};
        prepost::DrawServices sv;
        sv.pickNodes = prepost::pickNodes;
        sv.pickElements = prepost::pickElements;
        sv.boxSelectNodes = prepost::boxSelectNodes;
        sv.boxSelectElements = prepost::boxSelectElements;
        sv.cancelSelection = prepost::cancelSelection;
        start({}, sv);
        store.view.zoom = kZoom;
        store.view.offsetX = kOriginX;
        store.view.offsetY = kOriginY;
        recording().forget();
    }
    ~PickTest() override
    {
        w.reset();  // before the targets it may hold go
        prepost::pickTargets() = savedTargets;
    }

    draw::RecordingSurface& recording() { return dynamic_cast<draw::RecordingSurface&>(w->surface()); }

    /// Appends a live node; returns its number.
    std::int32_t addNode(double x, double y, double z = 0) { return prepost::test::appendNode(store.nodes, {x, y, z}); }
    /// Appends a live displayed element of a group with its centre at (x, y, z).
    std::int32_t addElement(double x, double y, double z, std::int32_t group)
    {
        const std::int32_t e = prepost::test::appendElement(store.elements, 1, group, 0);
        store.elements.centre[static_cast<std::size_t>(e)] = {x, y, z};
        return e;
    }
    static double wx(double x) { return kOriginX + kZoom * x; }
    static double wy(double y) { return kOriginY - kZoom * y; }

    void click(double x, double y, int button = ui::button::Left)
    {
        ui::mouseDown(*w, button, x, y);
        ui::mouseUp(*w, button, x, y);
    }
    /// A click on the window position of a model point.
    void clickAt(double mx, double my, int button = ui::button::Left) { click(wx(mx), wy(my), button); }
    void rightClick() { click(wx(0), wy(0), ui::button::Right); }
    void drag(double x1, double y1, double x2, double y2, int button = ui::button::Left)
    {
        ui::mouseDown(*w, button, x1, y1);
        ui::mouseMove(*w, button, (x1 + x2) / 2, (y1 + y2) / 2);
        ui::mouseMove(*w, button, x2, y2);
        ui::mouseUp(*w, button, x2, y2);
    }
    std::int16_t mode() const { return store.selection.mouseMode; }
    std::vector<std::int32_t> pickedNodes() const
    {
        const auto& s = store.selection;
        return {s.pickedNodes.begin() + 1, s.pickedNodes.begin() + 1 + s.pickedNodeCount};
    }
    std::vector<std::int32_t> pickedElements() const
    {
        const auto& s = store.selection;
        return {s.pickedElements.begin() + 1, s.pickedElements.begin() + 1 + s.pickedElementCount};
    }
    /// Circles drawn in the window's background colour (erased marks), as window points.
    std::vector<std::pair<double, double>> erasedCircles()
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& p : recording().primitives())
            if (p.kind == draw::Primitive::Kind::Circle && p.pen.color == w->surface().backColor)
                out.emplace_back(p.points[0].x, p.points[0].y);
        return out;
    }
};

/// Restores the later commands this test file installs.
struct CommandTableGuard {
    ~CommandTableGuard()
    {
        for (const char* m : {"mnuWindow", "mnuScale", "mnuElemcri", "mnuTrans", "mnuMirror", "mnuRotate",
                              "mnuCurrentin", "mnuMagin", "mnuBound", "mnuGraphCond"})
            prepost::installCommandHandler(m, {});
    }
};

} // namespace kv::mainwin::testing
