#pragma once
// Colours as the forms and drawing routines keep them: 24-bit RGB in one integer with red
// in the low byte (0x00BBGGRR), so &H800080 is red 128, blue 128.
#include <cstdint>

namespace kv::draw {

using Color = std::uint32_t;

/// Packs red, green and blue (0-255 each) into a Color.
constexpr Color rgb(int r, int g, int b)
{
    return Color(r & 0xFF) | Color(g & 0xFF) << 8 | Color(b & 0xFF) << 16;
}
constexpr int red(Color c) { return int(c & 0xFF); }
constexpr int green(Color c) { return int(c >> 8 & 0xFF); }
constexpr int blue(Color c) { return int(c >> 16 & 0xFF); }

inline constexpr Color black = 0x000000;
inline constexpr Color white = 0xFFFFFF;

} // namespace kv::draw
