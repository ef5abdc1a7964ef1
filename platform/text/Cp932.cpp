/*
 * Converts text between CP932 and UTF-8 one unit at a time through iconv, so that a unit iconv
 * refuses can be handled alone. Going to UTF-8, such a byte becomes a kept-byte private-use
 * character, and going back that character becomes its byte again; any other unconvertible
 * character throws TextError. Each direction holds its own thread_local iconv handle, reset before
 * every unit. The field helpers count and cut CP932 text by lead bytes alone, and displayWidth
 * measures a UTF-8 character by the length of its CP932 form.
 */
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <optional>

namespace kv::text {
namespace {

// Owns one iconv descriptor; copying is deleted so it is closed exactly once.
struct IconvHandle {
    iconv_t cd;
    IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from))
    {
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw TextError(std::string("no converter from ") + from + " to " + to);
    }
    ~IconvHandle() { iconv_close(cd); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
};

// Converts one unit (a character or a lead/trail pair); returns false when iconv refuses it.
bool convertUnit(iconv_t cd, std::string_view in, std::string& out)
{
    // Called with null buffers, iconv returns to its initial state, so an earlier failed unit
    // leaves nothing behind.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[16];
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    // A unit also counts as refused when iconv stops without consuming all of it, so a lead/trail
    // pair is never converted only in part.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0)
        return false;
    out.append(buf, static_cast<std::size_t>(dst - buf));
    return true;
}

std::size_t utf8Length(std::uint8_t b)
{
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 0;
}

// Bytes without a mapping are kept as U+F780..U+F7FF (private use; CP932's own private-use
// characters lie at U+E000..U+E757), so that a text read from a file is written back byte
// for byte.
constexpr char32_t kKeptByteBase = 0xF700;

void appendKeptByte(std::string& out, std::uint8_t b)
{
    // Byte 0x80 gives U+F780, written as EF 9E 80; byte 0xFF gives U+F7FF, written as EF 9F BF.
    const char32_t cp = kKeptByteBase + b;
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

/// The byte a three-byte UTF-8 character keeps, if it is one of the kept bytes.
std::optional<char> keptByte(std::string_view unit)
{
    if (unit.size() != 3)
        return std::nullopt;
    const auto b0 = static_cast<std::uint8_t>(unit[0]), b1 = static_cast<std::uint8_t>(unit[1]),
               b2 = static_cast<std::uint8_t>(unit[2]);
    const char32_t cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (static_cast<char32_t>(b1 & 0x3F) << 6) | (b2 & 0x3F);
    if (cp < kKeptByteBase + 0x80 || cp > kKeptByteBase + 0xFF)
        return std::nullopt;
    return static_cast<char>(cp - kKeptByteBase);
}

} // namespace

std::string cp932ToUtf8(std::string_view cp932)
{
    // thread_local gives each thread its own descriptor, since an iconv descriptor carries
    // conversion state between calls.
    thread_local IconvHandle cd("UTF-8", "CP932");
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    for (std::size_t i = 0; i < cp932.size();) {
        const auto b = static_cast<std::uint8_t>(cp932[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // A lead byte with a byte after it is tried as a pair; a lead byte in the last position,
        // or any other byte, is tried alone.
        const std::size_t n = (isCp932LeadByte(b) && i + 1 < cp932.size()) ? 2 : 1;
        if (convertUnit(cd.cd, cp932.substr(i, n), out)) {
            i += n;
        } else {
            // Only the first byte is kept: a trail that is no trail is a character of its own.
            appendKeptByte(out, b);
            ++i;
        }
    }
    return out;
}

std::string utf8ToCp932(std::string_view utf8)
{
    thread_local IconvHandle cd("CP932", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const std::size_t n = utf8Length(b);
        if (n == 0 || i + n > utf8.size())
            throw TextError("not valid UTF-8: \"" + std::string(utf8) + "\"");
        // Checked before iconv, so a kept-byte character always becomes its original byte,
        // whatever iconv would make of it.
        if (const auto kept = keptByte(utf8.substr(i, n))) {
            out.push_back(*kept);
            i += n;
            continue;
        }
        if (!convertUnit(cd.cd, utf8.substr(i, n), out))
            throw TextError("the character \"" + std::string(utf8.substr(i, n)) + "\" in \"" + std::string(utf8) +
                            "\" has no form in the CP932 code page");
        i += n;
    }
    return out;
}

std::size_t cp932CharCount(std::string_view cp932)
{
    std::size_t chars = 0;
    // A lead byte in the last position steps past the end and still counts as one character:
    // {0x82} gives 1.
    for (std::size_t i = 0; i < cp932.size(); ++chars)
        i += isCp932LeadByte(static_cast<std::uint8_t>(cp932[i])) ? 2 : 1;
    return chars;
}

std::size_t cp932PrefixBytes(std::string_view cp932, std::size_t chars)
{
    std::size_t i = 0;
    for (std::size_t c = 0; c < chars && i < cp932.size(); ++c) {
        const std::size_t n = isCp932LeadByte(static_cast<std::uint8_t>(cp932[i])) ? 2 : 1;
        if (i + n > cp932.size())
            break; // a lone lead byte at the end is not a whole character
        i += n;
    }
    return i;
}

std::size_t displayWidth(std::string_view utf8)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        std::size_t n = utf8Length(b);
        // An invalid or truncated sequence is taken as one byte and one column, and the scan
        // resumes at the next byte.
        if (n == 0 || i + n > utf8.size())
            n = 1;
        if (n == 1) {
            width += 1;
        } else {
            std::string cp;
            // Converts this one character; a TextError (no CP932 form) is caught here, so the
            // width falls back to 2 columns.
            const bool ok = [&] {
                try {
                    cp = utf8ToCp932(utf8.substr(i, n));
                    return true;
                } catch (const TextError&) {
                    return false;
                }
            }();
            // Half-width katakana are one byte in CP932 and one column wide.
            width += ok ? cp.size() : 2;
        }
        i += n;
    }
    return width;
}

std::string padToWidth(std::string_view utf8, std::size_t width, bool alignRight)
{
    const std::size_t w = displayWidth(utf8);
    if (w >= width)
        return std::string(utf8);
    const std::string pad(width - w, ' ');
    return alignRight ? pad + std::string(utf8) : std::string(utf8) + pad;
}

std::string fixedField(std::string_view cp932, std::size_t chars, char pad)
{
    // The pad count comes from the characters actually kept: "AB" followed by a lone lead byte,
    // with chars 4, keeps "AB" and adds two pads.
    const std::size_t keep = cp932PrefixBytes(cp932, chars);
    std::string out(cp932.substr(0, keep));
    out.append(chars - cp932CharCount(out), pad);
    return out;
}

std::string trimField(std::string_view cp932)
{
    // Walked from the front: from the back a trail byte cannot be told from a character.
    std::size_t end = 0;
    for (std::size_t i = 0; i < cp932.size();) {
        const auto b = static_cast<std::uint8_t>(cp932[i]);
        // A lead byte in the last position has no trail, so it is taken as a one-byte character.
        const std::size_t n = isCp932LeadByte(b) ? std::min<std::size_t>(2, cp932.size() - i) : 1;
        // A double-byte unit always moves the end past it, even when its trail is a blank or NUL;
        // a single byte does so only when it is neither.
        if (n == 2 || (b != ' ' && b != 0))
            end = i + n;
        i += n;
    }
    return std::string(cp932.substr(0, end));
}

std::string trimBytes(std::string_view bytes)
{
    std::size_t end = bytes.size();
    // Trims byte by byte from the back, with no regard for lead bytes.
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    return std::string(bytes.substr(0, end));
}

} // namespace kv::text
