#include "prepost/view/ScrollBars.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace kv::prepost {

namespace {

constexpr double fullScale = 32767.0;

// The integer conversion of a bar property, half to even, when the product exceeds 1;
// `otherwise` when it does not.
int roundedAboveOne(double x, int otherwise)
{
    if (!(x > 1.0))
        return otherwise;
    return text::roundToInt16(x).value_or(32767);
}

/// Clears the scroll-updating flag however updateScrollBars ends.
struct UpdatingFlag {
    explicit UpdatingFlag(std::int16_t& f) : flag(f) { flag = 1; }
    ~UpdatingFlag() { flag = 0; }
    std::int16_t& flag;
};

void apply(const ScrollBarSettings& s, ui::ScrollBar& bar, double& factor, double& position)
{
    if (!s.needed) {
        bar.visible = false;
        bar.enabled = false;
        return;
    }
    bar.min = 0;
    bar.max = 32767;
    bar.largeChange = s.largeChange;
    bar.smallChange = s.smallChange;
    factor = s.factor;
    position = s.position;
    bar.setValue(s.value);
    bar.visible = true;
    bar.enabled = true;
}

} // namespace

ScrollBarSettings computeScrollBar(double lo, double hi, double areaLo, double areaHi, bool vertical)
{
    ScrollBarSettings s;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(areaLo) || !std::isfinite(areaHi))
        return s;
    const bool lowOut = lo < areaLo;
    const bool highOut = hi > areaHi;
    if (!lowOut && !highOut)
        return s;
    double origin = 0;
    if (lowOut && highOut) {
        s.factor = fullScale / (hi - lo);
        origin = lo;
    } else if (lowOut) {
        s.factor = fullScale / (areaHi - lo);
        origin = lo;
    } else {
        s.factor = fullScale / (hi - areaLo);
        origin = areaLo;
    }
    const double centre = (areaLo + areaHi) * 0.5;
    const double position = (centre - origin) * s.factor;
    const std::optional<std::int16_t> value = text::roundToInt16(position);
    if (!std::isfinite(s.factor) || !value)
        return ScrollBarSettings{};
    s.needed = true;
    s.largeChange = roundedAboveOne((areaHi - areaLo) * s.factor, vertical && lowOut && !highOut ? 2 : 1);
    s.smallChange = roundedAboveOne(s.largeChange * 0.15, 1);
    s.value = std::clamp<int>(*value, 0, 32767);
    // With only the high side out the stored position is the whole number the bar holds.
    s.position = (highOut && !lowOut) ? s.value : position;
    return s;
}

ScrollBarPair scrollBarsFor(const ModelStore& store)
{
    const WindowMetrics& m = store.window.metrics;
    const double toolbar = store.app.toolbarShown ? m.toolbarHeight : 0.0;
    const double status = store.app.statusBarShown ? m.statusHeight : 0.0;
    // The main window's scale starts at (0, 0) and is never changed.
    const double left = 0, right = m.scaleWidth;
    const double top = toolbar, bottom = m.scaleHeight - status;

    const ViewState& v = store.view;
    const auto& x = v.projectedExtent;
    const double x1 = v.zoom * x[0] + v.offsetX, x2 = v.zoom * x[1] + v.offsetX;
    const double y1 = v.offsetY - v.zoom * x[3], y2 = v.offsetY - v.zoom * x[2];
    return {computeScrollBar(x1, x2, left, right, false), computeScrollBar(y1, y2, top, bottom, true)};
}

void updateScrollBars(ModelStore& store, ui::ScrollBar& HScroll1, ui::ScrollBar& VScroll1)
{
    UpdatingFlag updating(store.view.scrollUpdating);
    const WindowMetrics& m = store.window.metrics;
    const double toolbar = store.app.toolbarShown ? m.toolbarHeight : 0.0;
    const double status = store.app.statusBarShown ? m.statusHeight : 0.0;
    ViewState& v = store.view;
    const ScrollBarPair bars = scrollBarsFor(store);
    apply(bars.horizontal, HScroll1, v.hScrollFactor, v.hScrollPosition);
    apply(bars.vertical, VScroll1, v.vScrollFactor, v.vScrollPosition);

    HScroll1.top = m.scaleHeight - status - HScroll1.height;
    HScroll1.width = VScroll1.visible ? m.scaleWidth - VScroll1.width : m.scaleWidth;
    VScroll1.top = toolbar;
    VScroll1.left = m.scaleWidth - VScroll1.width;
    VScroll1.height = m.scaleHeight - toolbar - status - (HScroll1.visible ? HScroll1.height : 0.0);
}

} // namespace kv::prepost
