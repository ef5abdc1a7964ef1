#include "prepost/view/Progress.h"
#include "prepost/model/Defaults.h"

#include <cmath>

namespace kv::prepost {

ProgressShape progressShape(double fraction)
{
    const double x = wrapProgress(fraction);
    if (x == 0.0)
        return {};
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
