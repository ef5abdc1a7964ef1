#include "prepost/mainwin/ToolbarIcons.h"

#include <cmath>
#include <cstdlib>

namespace kv::mainwin {

namespace {

constexpr int kSize = 16;
// The button face shows through where nothing is drawn.
constexpr draw::Color kFace = draw::rgb(240, 240, 240);

struct Canvas {
    draw::Image image{kSize, kSize, kFace};
    void dot(int x, int y, draw::Color c)
    {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize)
            image.at(x, y) = c;
    }
    void line(int x0, int y0, int x1, int y1, draw::Color c)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            dot(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    void frame(int x0, int y0, int x1, int y1, draw::Color c)
    {
        line(x0, y0, x1, y0, c);
        line(x1, y0, x1, y1, c);
        line(x1, y1, x0, y1, c);
        line(x0, y1, x0, y0, c);
    }
    void fill(int x0, int y0, int x1, int y1, draw::Color c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                dot(x, y, c);
    }
    void disc(double cx, double cy, double r, draw::Color c)
    {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (std::hypot(x - cx, y - cy) <= r)
                    dot(x, y, c);
    }
};

constexpr draw::Color black = draw::black, white = draw::white;
constexpr draw::Color red = draw::rgb(192, 0, 0), blue = draw::rgb(0, 0, 160), navy = draw::rgb(0, 0, 128);
constexpr draw::Color yellow = draw::rgb(230, 190, 60), grey = draw::rgb(128, 128, 128), green = draw::rgb(0, 128, 0);

} // namespace

void addToolbarIcons(ui::ImageList& list)
{
    Canvas c;
    c.fill(3, 2, 12, 13, grey);  // a door with an arrow out
    c.fill(4, 3, 11, 12, white);
    c.line(6, 8, 14, 8, red);
    c.line(12, 6, 14, 8, red);
    c.line(12, 10, 14, 8, red);
    list.add("close", c.image);

    c = {};
    c.fill(1, 4, 6, 5, yellow);  // a folder
    c.fill(1, 6, 14, 13, yellow);
    c.frame(1, 6, 14, 13, draw::rgb(150, 110, 0));
    list.add("open", c.image);

    c = {};
    c.fill(2, 2, 13, 13, blue);  // a disk
    c.fill(4, 2, 11, 6, white);
    c.fill(5, 9, 10, 13, grey);
    list.add("save", c.image);

    c = {};
    c.fill(4, 1, 11, 5, white);  // a printer
    c.frame(4, 1, 11, 5, black);
    c.fill(1, 6, 14, 11, grey);
    c.fill(4, 10, 11, 14, white);
    c.frame(4, 10, 11, 14, black);
    list.add("print", c.image);

    c = {};
    c.disc(7.5, 7.5, 3.5, navy);  // a node
    c.line(1, 14, 5, 10, grey);
    list.add("nodecre", c.image);

    c = {};
    c.frame(2, 5, 10, 13, black);  // a brick element
    c.line(2, 5, 5, 2, black);
    c.line(10, 5, 13, 2, black);
    c.line(10, 13, 13, 10, black);
    c.line(5, 2, 13, 2, black);
    c.line(13, 2, 13, 10, black);
    list.add("elemcre", c.image);

    c = {};
    c.frame(1, 1, 8, 8, black);  // two squares
    c.fill(6, 6, 14, 14, white);
    c.frame(6, 6, 14, 14, blue);
    list.add("copy", c.image);

    c = {};
    c.line(2, 13, 12, 3, black);  // a pencil stroke on a wire frame
    c.line(3, 13, 13, 3, black);
    c.dot(2, 14, red);
    c.frame(1, 1, 14, 14, green);
    list.add("draw", c.image);

    c = {};
    for (int i = 1; i <= 14; i += 3) {  // a dashed zoom window
        c.line(i, 2, std::min(i + 1, 14), 2, black);
        c.line(i, 13, std::min(i + 1, 14), 13, black);
        c.line(2, i, 2, std::min(i + 1, 14), black);
        c.line(13, i, 13, std::min(i + 1, 14), black);
    }
    c.disc(7.5, 7.5, 2, blue);
    list.add("wind", c.image);

    c = {};
    c.line(2, 13, 13, 2, navy);  // an arrow
    c.line(13, 2, 8, 3, navy);
    c.line(13, 2, 12, 7, navy);
    c.line(2, 12, 12, 2, navy);
    list.add("moment", c.image);

    c = {};
    c.disc(7.5, 7.5, 6.5, blue);  // help: a blue disc with a question mark
    c.line(5, 5, 6, 4, white);
    c.line(6, 4, 9, 4, white);
    c.line(9, 4, 10, 5, white);
    c.line(10, 5, 10, 6, white);
    c.line(10, 6, 8, 8, white);
    c.line(8, 8, 8, 9, white);
    c.dot(8, 11, white);
    list.add("hlp", c.image);
}

} // namespace kv::mainwin
