#include "prepost/view/ViewDrawServices.h"

#include "prepost/view/ArrowAndAxes.h"
#include "prepost/view/DrawCanvas.h"
#include "prepost/view/MeshWireframe.h"
#include "prepost/view/ModelExtent.h"
#include "prepost/view/Picking.h"
#include "prepost/view/ScrollBars.h"
#include "prepost/view/ViewTransform.h"

namespace kv::prepost {

namespace {

/// Clears the scroll-updating flag however the update ends.
struct UpdatingFlag {
    explicit UpdatingFlag(std::int16_t& f) : flag(f) { flag = 1; }
    ~UpdatingFlag() { flag = 0; }
    std::int16_t& flag;
};

/// One bar of the main window from its settings; a bar that is not needed is hidden and
/// keeps its last factor and position, as the view's own update does.
void setBar(const ScrollBarSettings& s, bool& visible, int& value, int& small, int& large, double& factor,
            double& position, double& storedFactor, double& storedPosition)
{
    visible = s.needed;
    if (!s.needed)
        return;
    value = s.value;
    small = s.smallChange;
    large = s.largeChange;
    factor = storedFactor = s.factor;
    position = storedPosition = s.position;
}

} // namespace

void installViewDrawServices(DrawServices& services, MessageSink& messages)
{
    MessageSink* sink = &messages;
    const auto canvasDrawing = [sink](void (*routine)(const ModelStore&, const Canvas&)) {
        return [sink, routine](ModelStore& store, draw::Surface& surface, DrawTarget target) {
            routine(store, Canvas{surface, target, *sink});
        };
    };
    services.drawMeshWireframe = canvasDrawing(&drawMeshWireframe);
    services.drawAxes = canvasDrawing(&drawAxes);

    services.cancelSelection = [](ModelStore& store, draw::Surface& window) { cancelSelection(store, window); };
    services.computeModelExtent = [](ModelStore& store) { computeModelExtent(store); };
    services.updateScrollBars = [](ModelStore& store, const WindowGeometry& g, ScrollBarState& bars) {
        UpdatingFlag updating(store.view.scrollUpdating);
        // The window's size as the view reads it; the toolbar and status heights count only
        // while shown, which the geometry already says.
        auto& m = store.window.metrics;
        m.scaleWidth = g.width;
        m.scaleHeight = g.height;
        if (store.app.toolbarShown)
            m.toolbarHeight = g.toolbar;
        if (store.app.statusBarShown)
            m.statusHeight = g.status;
        const ScrollBarPair s = scrollBarsFor(store);
        ViewState& v = store.view;
        setBar(s.horizontal, bars.hVisible, bars.hValue, bars.hSmallChange, bars.hLargeChange, bars.hFactor,
               bars.hPosition, v.hScrollFactor, v.hScrollPosition);
        setBar(s.vertical, bars.vVisible, bars.vValue, bars.vSmallChange, bars.vLargeChange, bars.vFactor,
               bars.vPosition, v.vScrollFactor, v.vScrollPosition);
    };
    services.pickElements = [](ModelStore& store, draw::Surface& window, double x, double y) {
        return pickElements(store, window, x, y);
    };
    services.pickNodes = [](ModelStore& store, draw::Surface& window, double x, double y) {
        return pickNodes(store, window, x, y);
    };
    services.boxSelectElements = [](ModelStore& store, draw::Surface& window) { return boxSelectElements(store, window); };
    services.boxSelectNodes = [](ModelStore& store, draw::Surface& window) { return boxSelectNodes(store, window); };
    services.nodeToWindow = [](const ModelStore& store, std::int32_t n) { return nodeToWindow(store, n); };
    services.elementCentreToWindow = [](const ModelStore& store, std::int32_t e) {
        return elementCentreToWindow(store, e);
    };
    services.projectX = [](const ModelStore& store, const Point3& p) { return projectX(store.view, p.x, p.y, p.z); };
    services.projectY = [](const ModelStore& store, const Point3& p) { return projectY(store.view, p.x, p.y, p.z); };
}

} // namespace kv::prepost
