#include "prepost/field/GraphPicture.h"

#include "prepost/field/GraphDataFile.h"

#include <cmath>
#include <cstdint>

namespace kv::prepost {
namespace {

int toPixels(double twips, double twipsPerPixel)
{
    return static_cast<int>(std::nearbyint(twips / twipsPerPixel)); // the default rounding: halves to even
}

void put16(std::string& s, std::uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(v >> (8 * i) & 0xFF);
}

} // namespace

PixelArea graphPictureArea(double w, double h, double tppX, double tppY)
{
    return {toPixels(300, tppX), toPixels(300, tppY), toPixels(w - 120 - 1600, tppX), toPixels(h - 405 - 1100, tppY)};
}

std::string encodeBmp(const draw::Image& image)
{
    if (image.isNull() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        return {};
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) / 4 * 4;
    const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    const std::uint32_t headers = 14 + 40;
    std::string s;
    s.reserve(headers + dataBytes);
    s += "BM";
    put32(s, headers + dataBytes);
    put32(s, 0);
    put32(s, headers);
    put32(s, 40);
    put32(s, static_cast<std::uint32_t>(image.width));
    put32(s, static_cast<std::uint32_t>(image.height)); // positive: rows bottom-up
    put16(s, 1);
    put16(s, 24);
    put32(s, 0); // BI_RGB
    put32(s, dataBytes);
    put32(s, 3780); // 96 dpi in pixels per metre
    put32(s, 3780);
    put32(s, 0);
    put32(s, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t start = s.size();
        for (int x = 0; x < image.width; ++x) {
            const draw::Color c = image.at(x, y);
            s += static_cast<char>(draw::blue(c));
            s += static_cast<char>(draw::green(c));
            s += static_cast<char>(draw::red(c));
        }
        s.append(rowBytes - (s.size() - start), '\0');
    }
    return s;
}

bool writeBmpFile(const draw::Image& image, const std::filesystem::path& path)
{
    const std::string bytes = encodeBmp(image);
    return !bytes.empty() && writeGraphFile(path, bytes);
}

} // namespace kv::prepost
