#include "prepost/view/Progress.h"

#include <cmath>

namespace kv::prepost {

ProgressShape progressShape(double fraction)
{
    if (!std::isfinite(fraction) || !(fraction > 0.01))
        return {};
    // Taking 1 off while above 1 leaves a value in (0, 1]; fmod does it in one step, and
    // an exact whole number stays full rather than empty.
    double x = fraction;
    if (x > 1) {
        x = std::fmod(x, 1.0);
        if (x == 0)
            x = 1;
    }
    return {true, x * kProgressFullWidth};
}

void showProgress(ModelStore& store, const ui::Control& pctStatus, ui::Shape& shpTimind, double fraction)
{
    const ProgressShape shape = progressShape(fraction);
    store.window.progress = shape.visible ? shape.widthTwips / kProgressFullWidth : 0.0;
    if (!pctStatus.enabled)
        return;
    shpTimind.visible = shape.visible;
    shpTimind.width = shape.widthTwips;
}

} // namespace kv::prepost
