#pragma once
// The picture of the drawing area handed to other programs, pixel for pixel as the screen
// shows it: copied to the clipboard, or written as a Windows bitmap file. Pure logic over a
// drawing surface; the commands are in PrintCommands.
#include "platform/draw/Image.h"
#include "platform/draw/Surface.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace kv::prepost {

/// The part of the main window's client area the model is drawn in, pixels.
struct CopyRegion {
    int x = 0, y = 0, cx = 0, cy = 0;
    friend bool operator==(const CopyRegion&, const CopyRegion&) = default;
};

/// The sizes that bound the drawing area, twips: the client area, the scroll bars (0 when
/// hidden), the toolbar and the status bar's inner height (0 when hidden).
struct DrawingAreaBars {
    double clientW = 0, clientH = 0;
    double vScrollW = 0, hScrollH = 0;
    double toolbarH = 0, statusH = 0;
};

/// The region of the drawing area: below the toolbar, left of the vertical bar, above the
/// horizontal bar and the status bar; each size rounded to whole pixels, halves to even.
CopyRegion drawingAreaRegion(const DrawingAreaBars& bars, double twipsPerPixelX = draw::screenTwipsPerPixel,
                             double twipsPerPixelY = draw::screenTwipsPerPixel);

/// The pixels of the region on the window's persistent picture, clipped to the surface;
/// nothing when nothing is left or the surface keeps no pixels.
std::optional<draw::Image> copyDrawingArea(const draw::Surface& window, const CopyRegion& region);

/// A picture as the bytes of a Windows bitmap file: 24 bits per pixel, rows bottom-up,
/// each padded to 4 bytes.
std::vector<unsigned char> bitmapFileBytes(const draw::Image& image);

/// Writes a bitmap file in one step (a temporary file beside it renamed over it); false when
/// it cannot be written, the old file then staying as it was.
bool writeBitmapFile(const draw::Image& image, const std::filesystem::path& path);

} // namespace kv::prepost
