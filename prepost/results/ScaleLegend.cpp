#include "prepost/results/ScaleLegend.h"

#include "prepost/field/AxisScaling.h"

#include <cmath>

namespace kv::prepost {

const std::array<LegendRowLayout, 7> kLegendRows{{
    {ArrowQuantity::Moment, "磁気モーメント", "A/m~2", "A/m^2", 120, 300, 620},
    {ArrowQuantity::Flux, "磁束密度", "T", "T", 480, 660, 980},
    {ArrowQuantity::Current, "電流", "A", "A", 840, 1020, 1340},
    {ArrowQuantity::Magnet, "初期磁化", "T", "T", 1200, 1380, 1700},
    {ArrowQuantity::Force, "力", "N", "N", 1560, 1740, 2060},
    {ArrowQuantity::EMForce, "電磁力", "N", "N", 1920, 2100, 2420},
    {ArrowQuantity::MMForce, "磁気力", "N", "N", 2280, 2460, 2780},
}};

std::optional<LegendRowValue> legendRowValue(const ModelStore& store, ArrowQuantity q, double pageScale)
{
    const double f = lengthFactorOf(store.scales, q);
    if (vectorsOf(store.results, q).count <= 0 || !(f > 0))
        return std::nullopt;
    // A zoom or factor of 0, or one beyond the double range, gives no finite value to show.
    const double v = pageScale * kLegendArrowTwips / (store.view.zoom * f);
    if (!(v > 0) || !std::isfinite(v))
        return std::nullopt;
    const double values[2] = {0.0, v};
    const double x = AutoScaleAxis(values).maximum;
    if (!std::isfinite(x))
        return std::nullopt;
    return LegendRowValue{x, f * x};
}

std::optional<LegendBarValue> legendBarValue(const ModelStore& store, LegendBar bar)
{
    const bool moment = bar == LegendBar::MomentMagnitude;
    const std::int32_t count = moment ? store.results.moment.count : store.results.permeability.count;
    const double start = moment ? store.scales.momentContourStart : store.scales.permeabilityContourStart;
    const double step = moment ? store.scales.momentContourStep : store.scales.permeabilityContourStep;
    if (count <= 0 || !(step > 0) || !std::isfinite(step) || !std::isfinite(start))
        return std::nullopt;
    return LegendBarValue{start, step};
}

void DrawLegendArrow(draw::Surface& s, double zoom, double length, Colour colour, double x, double y)
{
    s.foreColor = static_cast<draw::Color>(colour);
    const double d = zoom * length;
    if (!std::isfinite(d) || d == 0 || !std::isfinite(x) || !std::isfinite(y))
        return;
    constexpr double c = 0.0707106781186548;  // 0.1 / √2
    const double x0 = x + d / 2, y0 = y - d / 2;
    const double x1 = x - (0.5 + c) * d, y1 = y + (0.5 - c) * d;
    const double x2 = x - (0.5 - c) * d, y2 = y + (0.5 + c) * d;
    s.line(x0, y0, x1, y1);
    s.line(x1, y1, x2, y2);
    s.line(x2, y2, x0, y0);
}

} // namespace kv::prepost
