#pragma once
// The drawing surface that every picture routine draws on: a window's client area, a
// picture box, a bitmap or a printer page. It keeps the drawing state the routines set
// (colours, pen, fill, draw mode, current position, scale) and maps user coordinates onto
// device pixels; implementations only turn each primitive into pixels or records.
#include "platform/draw/Color.h"
#include "platform/draw/Image.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kv::draw {

/// Twips per pixel of the screen (96 dpi); windows and their controls are laid out in it.
inline constexpr double screenTwipsPerPixel = 15.0;

/// Line pattern of pens one pixel wide (wider pens always draw solid), numbered as the forms number it.
enum class DrawStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Transparent = 5, InsideSolid = 6 };

/// How a pen combines with what is already there, numbered as the forms number it: 13 plain
/// copy, 7 exclusive-or (drawing the same thing twice restores the pixels), 6 invert.
enum class DrawMode { Blackness = 1, Invert = 6, XorPen = 7, CopyPen = 13, Whiteness = 16 };

/// Interior of closed figures: 0 solid in the fill colour, 1 transparent (only these two are used).
enum class FillStyle { Solid = 0, Transparent = 1 };

struct PointF {
    double x = 0, y = 0;
    bool operator==(const PointF&) const = default;
};
struct PointPx {
    int x = 0, y = 0;
    bool operator==(const PointPx&) const = default;
};

/// A type face; sizes in points.
struct Font {
    std::string name = "IPAexGothic";
    double sizePt = 9;
    bool bold = false;
    bool italic = false;
    int weight = 400;  ///< 400 normal, 700 bold, 900 heavy; `bold` forces at least 700
    bool operator==(const Font&) const = default;
};

/// What the pen looks like at the moment a primitive is drawn.
struct Pen {
    Color color = black;
    int widthPx = 1;
    DrawStyle style = DrawStyle::Solid;
    DrawMode mode = DrawMode::CopyPen;
    bool operator==(const Pen&) const = default;
};

/// The interior of a closed figure; `filled` false leaves it untouched.
struct Fill {
    bool filled = false;
    Color color = black;
    bool operator==(const Fill&) const = default;
};

/// A drawing surface with the forms' drawing semantics. User coordinates run from
/// (scaleLeft, scaleTop) over (scaleWidth, scaleHeight) across the device's width and height;
/// by default they are twips with the origin at the top-left corner. A negative scale
/// height turns y upwards. Not thread-safe: one user-interface thread draws.
class Surface {
public:
    virtual ~Surface() = default;

    // ---- device --------------------------------------------------------------------
    /// Drawable width and height in device pixels.
    virtual int widthPx() const = 0;
    virtual int heightPx() const = 0;
    /// Twips per device pixel: 15 on the screen, 1440 / dpi on a printer page.
    virtual double twipsPerPixelX() const { return screenTwipsPerPixel; }
    virtual double twipsPerPixelY() const { return screenTwipsPerPixel; }

    // ---- state ---------------------------------------------------------------------
    Color foreColor = black;  ///< pen and text colour
    Color backColor = white;  ///< what cls() clears to
    Color fillColor = black;
    FillStyle fillStyle = FillStyle::Transparent;
    int drawWidth = 1;  ///< pen width in pixels
    DrawStyle drawStyle = DrawStyle::Solid;
    DrawMode drawMode = DrawMode::CopyPen;
    Font font;
    double currentX = 0, currentY = 0;  ///< user units; lines from "the current position" start here

    /// The pen of the current state.
    Pen pen() const { return {foreColor, drawWidth, drawStyle, drawMode}; }
    /// The fill of the current state.
    Fill fill() const { return {fillStyle == FillStyle::Solid, fillColor}; }

    // ---- scale ---------------------------------------------------------------------
    double scaleLeft() const { return scaleLeft_; }
    double scaleTop() const { return scaleTop_; }
    double scaleWidth() const;
    double scaleHeight() const;
    /// A custom scale: the device spans (left, top) to (left + width, top + height). Width
    /// and height must not be 0.
    void setScale(double left, double top, double width, double height);
    /// Back to twips with the origin at the top-left corner, following the device's size.
    void resetScale();
    /// A linear mapping in device twips: device position = offset + k * user position.
    /// Printing uses it to put drawing-area twips onto the page. k must be positive.
    void setLinearMapping(double k, double offsetXTwips, double offsetYTwips);
    bool hasCustomScale() const { return custom_; }

    double toDeviceX(double x) const;
    double toDeviceY(double y) const;
    double toUserX(double px) const;
    double toUserY(double py) const;
    /// Horizontal user length as device pixels (circle radii are measured along x).
    double lengthToDeviceX(double len) const;

    // ---- drawing in user coordinates ------------------------------------------------
    /// Clears to the back colour and moves the current position to the scale's top-left.
    void cls();
    /// A line from (x1, y1) to (x2, y2) in `color` (the fore colour when omitted); the end
    /// becomes the current position.
    void line(double x1, double y1, double x2, double y2, std::optional<Color> color = {});
    /// A line from the current position to (x, y), which becomes the current position.
    void lineTo(double x, double y, std::optional<Color> color = {});
    /// A rectangle with corners (x1, y1) and (x2, y2), outlined in `color` (or the fore
    /// colour); `solid` fills it with the same colour, otherwise the fill state applies.
    void box(double x1, double y1, double x2, double y2, std::optional<Color> color = {}, bool solid = false);
    /// One pixel-sized point (as wide as the pen); it becomes the current position.
    void pset(double x, double y, std::optional<Color> color = {});
    /// A circle about (x, y) with radius `r` in horizontal user units, outlined in `color`
    /// (or the fore colour) and filled by the fill state; the centre becomes the current position.
    void circle(double x, double y, double r, std::optional<Color> color = {});
    /// A polygon given in device pixels, outlined with the pen and filled by the fill state.
    void polygonPx(std::span<const PointPx> points);
    /// Text at the current position in the font and fore colour; afterwards the current
    /// position moves to the start of the next line (x back to the scale's left edge).
    void print(std::string_view text);
    /// Width and height of `text` in the current font, in user units.
    double textWidth(std::string_view text) const;
    double textHeight(std::string_view text) const;
    /// The colour at a point, or nothing outside the surface or where the surface keeps no pixels.
    std::optional<Color> point(double x, double y) const;

    // ---- batches --------------------------------------------------------------------
    /// Marks the start of many primitives in a row (a whole picture): a surface may keep
    /// its painter open until the matching endBatch, instead of opening one per primitive.
    /// Batches nest; what is drawn is the same with or without them.
    void beginBatch()
    {
        if (batchDepth_++ == 0)
            doBeginBatch();
    }
    void endBatch()
    {
        if (batchDepth_ > 0 && --batchDepth_ == 0)
            doEndBatch();
    }
    bool inBatch() const { return batchDepth_ > 0; }

    // ---- pixels ---------------------------------------------------------------------
    /// Copies a block of device pixels within the surface.
    virtual void copyRegionPx(int srcX, int srcY, int w, int h, int dstX, int dstY) = 0;
    /// The pixels of a block; an empty image where the surface keeps no pixels.
    virtual Image grabPx(int x, int y, int w, int h) const = 0;
    /// Draws an image with its top-left corner at a device pixel.
    virtual void drawImagePx(const Image& image, int x, int y) = 0;
    /// Changes the device size, keeping what is drawn (persistent pictures).
    virtual void resizePx(int w, int h) = 0;

protected:
    // Implementations receive user coordinates with the pen and fill of the moment and map
    // them with toDeviceX/Y; the state above is already applied.
    virtual void doClear(Color c) = 0;
    virtual void doLine(PointF a, PointF b, const Pen& pen) = 0;
    virtual void doRect(PointF a, PointF b, const Pen& pen, const Fill& fill) = 0;
    virtual void doPoint(PointF p, const Pen& pen) = 0;
    virtual void doCircle(PointF centre, double radius, const Pen& pen, const Fill& fill) = 0;
    virtual void doPolygonPx(std::span<const PointPx> points, const Pen& pen, const Fill& fill) = 0;
    virtual void doText(PointF at, std::string_view text, const Font& font, Color color) = 0;
    /// Text extent in device pixels.
    virtual PointF measureTextPx(std::string_view text, const Font& font) const = 0;
    virtual std::optional<Color> pixelAt(int x, int y) const = 0;
    /// Start and end of the outermost batch; surfaces without a painter to keep do nothing.
    virtual void doBeginBatch() {}
    virtual void doEndBatch() {}

private:
    int batchDepth_ = 0;
    double scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 0, scaleHeight_ = 0;
    bool custom_ = false;
};

/// Keeps a batch open on a surface for its scope.
class SurfaceBatch {
public:
    explicit SurfaceBatch(Surface& s) : s_(s) { s_.beginBatch(); }
    ~SurfaceBatch() { s_.endBatch(); }
    SurfaceBatch(const SurfaceBatch&) = delete;
    SurfaceBatch& operator=(const SurfaceBatch&) = delete;

private:
    Surface& s_;
};

/// Text extent that needs no toolkit: full-width characters one em wide, others half an em,
/// one line 1.2 em high (an em = the point size at `pixelsPerPoint`). Used where no real
/// font engine is at hand.
PointF estimateTextPx(std::string_view utf8, const Font& font, double pixelsPerPoint);

} // namespace kv::draw
