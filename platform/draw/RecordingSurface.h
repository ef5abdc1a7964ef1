#pragma once
// A surface that keeps a list of the primitives drawn on it, in user coordinates with the
// pen and fill of the moment, so tests compare what a picture routine drew instead of pixels.
#include "platform/draw/Surface.h"

#include <string>
#include <vector>

namespace kv::draw {

/// One recorded primitive. Points are user coordinates, except for polygons (device pixels).
struct Primitive {
    enum class Kind { Clear, Line, Rect, Point, Circle, Polygon, Text, CopyRegion, Image };
    Kind kind = Kind::Line;
    std::vector<PointF> points;  ///< Line, Rect: two corners; Point, Circle, Text: one; Polygon: device pixels
    double radius = 0;           ///< Circle, horizontal user units
    Pen pen;
    Fill fill;
    Color color = black;         ///< Clear: the back colour; Text: the text colour
    std::string text;            ///< Text
    Font font;                   ///< Text
};

/// A surface of a given pixel size that records instead of painting. Text is measured by
/// estimateTextPx. point() returns nothing (no pixels are kept).
class RecordingSurface : public Surface {
public:
    RecordingSurface(int widthPx, int heightPx, double twipsPerPixel = screenTwipsPerPixel)
        : w_(widthPx), h_(heightPx), tpp_(twipsPerPixel) {}

    int widthPx() const override { return w_; }
    int heightPx() const override { return h_; }
    double twipsPerPixelX() const override { return tpp_; }
    double twipsPerPixelY() const override { return tpp_; }

    /// Everything drawn since construction or the last forget().
    const std::vector<Primitive>& primitives() const { return list_; }
    /// Drops the records (a cls() also records a Clear, it does not forget).
    void forget() { list_.clear(); }

    void copyRegionPx(int srcX, int srcY, int w, int h, int dstX, int dstY) override;
    Image grabPx(int x, int y, int w, int h) const override { return {}; }
    void drawImagePx(const Image& image, int x, int y) override;
    void resizePx(int w, int h) override { w_ = w; h_ = h; }

protected:
    void doClear(Color c) override;
    void doLine(PointF a, PointF b, const Pen& pen) override;
    void doRect(PointF a, PointF b, const Pen& pen, const Fill& fill) override;
    void doPoint(PointF p, const Pen& pen) override;
    void doCircle(PointF centre, double radius, const Pen& pen, const Fill& fill) override;
    void doPolygonPx(std::span<const PointPx> points, const Pen& pen, const Fill& fill) override;
    void doText(PointF at, std::string_view text, const Font& font, Color color) override;
    PointF measureTextPx(std::string_view text, const Font& font) const override;
    std::optional<Color> pixelAt(int, int) const override { return std::nullopt; }

private:
    int w_, h_;
    double tpp_;
    std::vector<Primitive> list_;
};

} // namespace kv::draw
