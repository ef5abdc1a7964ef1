#pragma once
// A toolkit-free picture: what the clipboard, bitmap files, image lists and region copies
// pass around. Pixels row by row from the top-left corner, each a Color (red in the low byte).
#include "platform/draw/Color.h"

#include <vector>

namespace kv::draw {

struct Image {
    int width = 0;   ///< pixels
    int height = 0;  ///< pixels
    std::vector<Color> pixels;  ///< width * height entries, row-major from the top

    Image() = default;
    Image(int w, int h, Color fill = white) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    bool isNull() const { return width <= 0 || height <= 0; }
    Color at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    Color& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
};

} // namespace kv::draw
