#include "platform/draw/RecordingSurface.h"

namespace kv::draw {

void RecordingSurface::copyRegionPx(int srcX, int srcY, int w, int h, int dstX, int dstY)
{
    Primitive p{.kind = Primitive::Kind::CopyRegion};
    p.points = {{double(srcX), double(srcY)}, {double(w), double(h)}, {double(dstX), double(dstY)}};
    list_.push_back(std::move(p));
}

void RecordingSurface::drawImagePx(const Image& image, int x, int y)
{
    Primitive p{.kind = Primitive::Kind::Image};
    p.points = {{double(x), double(y)}, {double(image.width), double(image.height)}};
    list_.push_back(std::move(p));
}

void RecordingSurface::doClear(Color c) { list_.push_back({.kind = Primitive::Kind::Clear, .color = c}); }

void RecordingSurface::doLine(PointF a, PointF b, const Pen& pen)
{
    list_.push_back({.kind = Primitive::Kind::Line, .points = {a, b}, .pen = pen});
}

void RecordingSurface::doRect(PointF a, PointF b, const Pen& pen, const Fill& fill)
{
    list_.push_back({.kind = Primitive::Kind::Rect, .points = {a, b}, .pen = pen, .fill = fill});
}

void RecordingSurface::doPoint(PointF p, const Pen& pen)
{
    list_.push_back({.kind = Primitive::Kind::Point, .points = {p}, .pen = pen});
}

void RecordingSurface::doCircle(PointF centre, double radius, const Pen& pen, const Fill& fill)
{
    list_.push_back({.kind = Primitive::Kind::Circle, .points = {centre}, .radius = radius, .pen = pen, .fill = fill});
}

void RecordingSurface::doPolygonPx(std::span<const PointPx> points, const Pen& pen, const Fill& fill)
{
    Primitive p{.kind = Primitive::Kind::Polygon, .pen = pen, .fill = fill};
    for (const PointPx& q : points)
        p.points.push_back({double(q.x), double(q.y)});
    list_.push_back(std::move(p));
}

void RecordingSurface::doText(PointF at, std::string_view text, const Font& font, Color color)
{
    list_.push_back({.kind = Primitive::Kind::Text, .points = {at}, .color = color, .text = std::string(text), .font = font});
}

PointF RecordingSurface::measureTextPx(std::string_view text, const Font& font) const
{
    return estimateTextPx(text, font, 20.0 / tpp_);  // a point is 20 twips
}

} // namespace kv::draw
