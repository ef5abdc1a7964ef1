/*
 * Draws a result vector as a small wire pyramid centred on its point, and the three model axes as
 * lines clipped to the drawing surface. Both drawing routines run their body through runTrapped
 * with their own routine message, and first check the view with viewProblem, throwing DrawFailure
 * rather than drawing through an unusable view. drawAxes relies on clipAxis, which works only in
 * window coordinates and returns the visible piece of an endless line, or nothing.
 */
#include "prepost/view/ArrowAndAxes.h"

#include <cmath>
#include <optional>

namespace kv::prepost {

namespace {

// Routine name and message codes handed to runTrapped, one set per drawing routine.
constexpr RoutineMessage kArrowMessage{"ベクトルの描画", "UK165", "UK166"};
constexpr RoutineMessage kAxesMessage{"座標軸の描画", "UK167", "UK168"};

bool finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

void drawArrow(const ModelStore& store, const Canvas& canvas, const Point3& v, const Point3& p)
{
    // A vector or point that is not a number is a degenerate input like the zero vector.
    if (!finite(v) || !finite(p))
        return;
    runTrapped(canvas, kArrowMessage, [&] {
        if (const auto problem = viewProblem(store.view))
            throw DrawFailure(*problem);
        draw::Surface& s = canvas.surface;
        const draw::Color c = s.foreColor;
        // r is the vector's length in the xy plane; together with length it gives the angle from z
        // (sinT, cosT) and the azimuth (sinP, cosP).
        const double r2 = v.x * v.x + v.y * v.y;
        const double r = std::sqrt(r2);
        const double length = std::sqrt(v.z * v.z + r2);
        if (length == 0)
            return;
        // A vector along z has no azimuth; the defaults give e1 = (1,0,0) and e2 = (0,1,0), still
        // at right angles to it.
        double sinT = 0, cosT = 1, sinP = 0, cosP = 1;
        if (r2 != 0) {
            sinT = r / length;
            cosT = v.z / length;
            sinP = v.y / r;
            cosP = v.x / r;
        }
        // e1 and e2 are unit vectors at right angles to v. For v = (0.5,0,0): e1 = (0,0,-1), e2 =
        // (0,1,0) and d = 0.05, with the base square 0.25 behind p and the tip 0.25 ahead, so the
        // arrow is centred on p.
        const Point3 e1{cosT * cosP, cosT * sinP, -sinT};
        const Point3 e2{-sinP, cosP, 0};
        const double d = 0.1 * length;
        const Point3 base{p.x - 0.5 * v.x, p.y - 0.5 * v.y, p.z - 0.5 * v.z};
        const Point3 tip{p.x + 0.5 * v.x, p.y + 0.5 * v.y, p.z + 0.5 * v.z};
        const auto corner = [&](double s1, double s2) {
            return Point3{base.x + d * (s1 * e1.x + s2 * e2.x), base.y + d * (s1 * e1.y + s2 * e2.y),
                          base.z + d * (s1 * e1.z + s2 * e2.z)};
        };
        const auto window = [&](const Point3& q) { return toSingle(modelToWindow(store.view, q.x, q.y, q.z)); };
        const WindowPoint q1 = window(corner(1, -1)), q2 = window(corner(1, 1)), q3 = window(corner(-1, 1)),
                          q4 = window(corner(-1, -1)), t = window(tip);
        // Eight segments: the base square q1 to q4, then an edge from each corner to the tip (q1
        // and q2 in one run, q3 and q4 in another).
        s.line(q1.x, q1.y, q2.x, q2.y, c);
        s.lineTo(q3.x, q3.y, c);
        s.lineTo(q4.x, q4.y, c);
        s.lineTo(q1.x, q1.y, c);
        s.lineTo(t.x, t.y, c);
        s.lineTo(q2.x, q2.y, c);
        s.line(q3.x, q3.y, t.x, t.y, c);
        s.lineTo(q4.x, q4.y, c);
    });
}

// Clips the line through o with window direction (a,b) to 0..w by 0..h. Its heights y0 at x = 0
// and y1 at x = w are each classed below (past h), inside or above (under 0), and the pair picks
// which edges the segment joins. Example: w = h = 100, o = (50,50), a = 1, b = 2 gives slope -2,
// y0 = 150 (below) and y1 = -50 (above), so the segment runs from (25,100) to (75,0).
std::optional<AxisSegment> clipAxis(double a, double b, WindowPoint o, double w, double h)
{
    if (a == 0 && b == 0)
        return std::nullopt;
    const float wS = static_cast<float>(w), hS = static_cast<float>(h);
    // A vertical line is shown only when its x lies strictly inside the width.
    if (a == 0) {
        const float ox = static_cast<float>(o.x);
        if (0 < o.x && ox < wS)
            return AxisSegment{{o.x, 0}, {o.x, h}};
        return std::nullopt;
    }
    const double slope = -b / a;
    const double y0 = o.y - slope * o.x;
    const double y1 = y0 + slope * w;
    // Y0 and Y1 meet H in single precision, 0 in double.
    const float y0S = static_cast<float>(y0), y1S = static_cast<float>(y1);
    const auto below = [&](double, float yS) { return yS > hS; };
    const auto inside = [&](double y, float yS) { return 0 < y && yS < hS; };
    const auto above = [&](double y) { return y < 0; };
    const auto xTop = [&] { return o.x - (-a / b) * o.y; };
    const auto xBottom = [&] { return xTop() + (-a / b) * h; };
    // Pairs with no branch, such as both ends on one side or a height exactly at 0 or h, give
    // nothing. xTop and xBottom are reached only when b is non-zero, since b = 0 makes y0 equal
    // y1.
    if (below(y0, y0S)) {
        if (inside(y1, y1S))
            return AxisSegment{{xBottom(), h}, {w, y1}};
        if (above(y1))
            return AxisSegment{{xBottom(), h}, {xTop(), 0}};
    } else if (inside(y0, y0S)) {
        if (below(y1, y1S))
            return AxisSegment{{0, y0}, {xBottom(), h}};
        if (inside(y1, y1S))
            return AxisSegment{{0, y0}, {w, y1}};
        if (above(y1))
            return AxisSegment{{0, y0}, {xTop(), 0}};
    } else if (above(y0)) {
        if (inside(y1, y1S))
            return AxisSegment{{xTop(), 0}, {w, y1}};
        if (below(y1, y1S))
            return AxisSegment{{xTop(), 0}, {xBottom(), h}};
    }
    return std::nullopt;
}

void drawAxes(const ModelStore& store, const Canvas& canvas)
{
    runTrapped(canvas, kAxesMessage, [&] {
        if (const auto problem = viewProblem(store.view))
            throw DrawFailure(*problem);
        draw::Surface& s = canvas.surface;
        // A page gets the copy pen; on the window the surface's current draw mode is kept.
        if (canvas.isPage())
            s.drawMode = draw::DrawMode::CopyPen;
        const auto colour = static_cast<draw::Color>(store.colours.axis);
        const WindowPoint origin{store.view.offsetX, store.view.offsetY};
        // Column k of the view matrix's first two rows is model axis k's direction on the window.
        for (int k = 0; k < 3; ++k) {
            const double a = store.view.matrix[0][static_cast<std::size_t>(k)];
            const double b = store.view.matrix[1][static_cast<std::size_t>(k)];
            const auto seg = clipAxis(a, b, origin, s.scaleWidth(), s.scaleHeight());
            if (!seg)
                continue;
            const WindowPoint from = toSingle(seg->from), to = toSingle(seg->to);
            s.line(from.x, from.y, to.x, to.y, colour);
        }
    });
}

} // namespace kv::prepost
