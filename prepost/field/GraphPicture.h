#pragma once
// The picture of the field graph: which part of the graph window it takes, and the picture
// as a Windows bitmap file written directly (24 bits per pixel, rows bottom-up).
#include "platform/draw/Image.h"

#include <filesystem>
#include <string>

namespace kv::prepost {

/// A block of device pixels.
struct PixelArea {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelArea&, const PixelArea&) = default;
};

/// The graph's picture area: left and top 300 twips, width W − 120 − 1600 and height
/// H − 405 − 1100 twips (W, H the window's outer size), each turned into pixels by the
/// screen's twips per pixel, halves to the even neighbour.
PixelArea graphPictureArea(double outerWidthTwips, double outerHeightTwips, double twipsPerPixelX,
                           double twipsPerPixelY);

/// The bytes of a BMP file of `image`: BITMAPFILEHEADER, BITMAPINFOHEADER (24 bits, no
/// compression, 96 dpi), rows from the bottom, each padded to 4 bytes. An empty image gives
/// an empty text.
std::string encodeBmp(const draw::Image& image);

/// Writes `image` as a BMP file at `path`, replacing it in one step. False on failure or for
/// an empty image.
bool writeBmpFile(const draw::Image& image, const std::filesystem::path& path);

} // namespace kv::prepost
