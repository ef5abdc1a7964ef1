#include "platform/draw/Surface.h"

#include "platform/text/Cp932.h"

#include <cassert>
#include <cmath>

namespace kv::draw {

double Surface::scaleWidth() const { return custom_ ? scaleWidth_ : widthPx() * twipsPerPixelX(); }
double Surface::scaleHeight() const { return custom_ ? scaleHeight_ : heightPx() * twipsPerPixelY(); }

void Surface::setScale(double left, double top, double width, double height)
{
    assert(width != 0 && height != 0);
    scaleLeft_ = left;
    scaleTop_ = top;
    scaleWidth_ = width;
    scaleHeight_ = height;
    custom_ = true;
}

void Surface::resetScale()
{
    scaleLeft_ = scaleTop_ = 0;
    custom_ = false;
}

void Surface::setLinearMapping(double k, double offsetXTwips, double offsetYTwips)
{
    assert(k > 0);
    // device twips = offset + k * user  <=>  user = (device twips - offset) / k
    setScale(-offsetXTwips / k, -offsetYTwips / k, widthPx() * twipsPerPixelX() / k,
             heightPx() * twipsPerPixelY() / k);
}

double Surface::toDeviceX(double x) const
{
    const double w = scaleWidth();
    return w == 0 ? 0 : (x - scaleLeft_) * widthPx() / w;
}
double Surface::toDeviceY(double y) const
{
    const double h = scaleHeight();
    return h == 0 ? 0 : (y - scaleTop_) * heightPx() / h;
}
double Surface::toUserX(double px) const
{
    return widthPx() == 0 ? scaleLeft_ : scaleLeft_ + px * scaleWidth() / widthPx();
}
double Surface::toUserY(double py) const
{
    return heightPx() == 0 ? scaleTop_ : scaleTop_ + py * scaleHeight() / heightPx();
}
double Surface::lengthToDeviceX(double len) const
{
    const double w = scaleWidth();
    return w == 0 ? 0 : std::abs(len * widthPx() / w);
}

void Surface::cls()
{
    doClear(backColor);
    currentX = scaleLeft_;
    currentY = scaleTop_;
}

void Surface::line(double x1, double y1, double x2, double y2, std::optional<Color> color)
{
    Pen p = pen();
    if (color)
        p.color = *color;
    doLine({x1, y1}, {x2, y2}, p);
    currentX = x2;
    currentY = y2;
}

void Surface::lineTo(double x, double y, std::optional<Color> color) { line(currentX, currentY, x, y, color); }

void Surface::box(double x1, double y1, double x2, double y2, std::optional<Color> color, bool solid)
{
    Pen p = pen();
    if (color)
        p.color = *color;
    const Fill f = solid ? Fill{true, p.color} : fill();
    doRect({x1, y1}, {x2, y2}, p, f);
    currentX = x2;
    currentY = y2;
}

void Surface::pset(double x, double y, std::optional<Color> color)
{
    Pen p = pen();
    if (color)
        p.color = *color;
    doPoint({x, y}, p);
    currentX = x;
    currentY = y;
}

void Surface::circle(double x, double y, double r, std::optional<Color> color)
{
    Pen p = pen();
    if (color)
        p.color = *color;
    doCircle({x, y}, r, p, fill());
    currentX = x;
    currentY = y;
}

void Surface::polygonPx(std::span<const PointPx> points)
{
    if (points.size() >= 2)
        doPolygonPx(points, pen(), fill());
}

void Surface::print(std::string_view text)
{
    doText({currentX, currentY}, text, font, foreColor);
    currentX = scaleLeft_;
    currentY += textHeight(text.empty() ? std::string_view("X") : text);
}

double Surface::textWidth(std::string_view text) const
{
    const double w = scaleWidth();
    return widthPx() == 0 ? 0 : measureTextPx(text, font).x * std::abs(w) / widthPx();
}

double Surface::textHeight(std::string_view text) const
{
    const double h = scaleHeight();
    return heightPx() == 0 ? 0 : measureTextPx(text, font).y * std::abs(h) / heightPx();
}

std::optional<Color> Surface::point(double x, double y) const
{
    const int px = int(std::floor(toDeviceX(x)));
    const int py = int(std::floor(toDeviceY(y)));
    if (px < 0 || py < 0 || px >= widthPx() || py >= heightPx())
        return std::nullopt;
    return pixelAt(px, py);
}

PointF estimateTextPx(std::string_view utf8, const Font& font, double pixelsPerPoint)
{
    const double em = font.sizePt * pixelsPerPoint;
    double ems = 0;
    std::size_t lines = 1;
    std::size_t lineStart = 0;
    double widest = 0;
    for (std::size_t i = 0; i <= utf8.size(); ++i) {
        if (i == utf8.size() || utf8[i] == '\n') {
            ems = double(text::displayWidth(utf8.substr(lineStart, i - lineStart))) / 2.0;
            widest = std::max(widest, ems);
            if (i < utf8.size())
                ++lines;
            lineStart = i + 1;
        }
    }
    return {widest * em, double(lines) * 1.2 * em};
}

} // namespace kv::draw
