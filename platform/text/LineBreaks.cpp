#include "platform/text/LineBreaks.h"

#include <algorithm>

namespace kv::text {

namespace {

/// What a character is to the line breaking.
enum class Kind {
    Blank,      ///< a break may follow it; dropped at the end of a line
    Katakana,   ///< no break between two of them
    Ideograph,  ///< no break between two of them
    Latin,      ///< letters, digits and ASCII signs: no break between two of them
    Opening,    ///< never ends a line
    Closing,    ///< never begins a line
    Other,      ///< hiragana and other signs: a break may come before and after
};

struct Char {
    std::size_t at, size;  ///< bytes in the text
    char32_t code;
    Kind kind;
};

bool among(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

Kind kindOf(char32_t c)
{
    if (c == U' ' || c == U'\t' || c == 0x3000)
        return Kind::Blank;
    // Small hiragana and its iteration marks lean on what comes before. (The small katakana,
    // the prolonged sound mark and the ideographs' iteration mark belong to their words.)
    if (among(c, U"ぁぃぅぇぉっゃゅょゎゕゖゝゞ"))
        return Kind::Closing;
    if (among(c, U"、。，．・：；！？）」』】〕〉》］｝〙〗”’／＼"))
        return Kind::Closing;
    if (among(c, U"（「『【〔〈《［｛〘〖“‘"))
        return Kind::Opening;
    if ((c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FE) || (c >= 0xFF66 && c <= 0xFF9F))
        return Kind::Katakana;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0x3005 && c <= 0x3007))
        return Kind::Ideograph;
    if ((c > 0x20 && c < 0x7F) || (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        return Kind::Latin;
    return Kind::Other;
}

// The characters of a paragraph; a byte that starts no valid sequence stands for itself.
std::vector<Char> charsOf(std::string_view s)
{
    std::vector<Char> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (i + n > s.size())
            n = 1;
        char32_t code = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k)
            code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back({i, n, code, kindOf(code)});
        i += n;
    }
    return out;
}

bool isWord(Kind k) { return k == Kind::Katakana || k == Kind::Ideograph || k == Kind::Latin; }

// Whether a line may break between two neighbouring characters.
bool breakBetween(const Char& a, const Char& b)
{
    if (b.kind == Kind::Blank)
        return false;  // the blank goes with the line before the break
    if (a.kind == Kind::Blank)
        return true;
    if (a.kind == Kind::Opening || b.kind == Kind::Closing)
        return false;
    // A path breaks after its separators.
    if (a.kind == Kind::Latin && (a.code == U'/' || a.code == U'\\'))
        return b.code != U'/' && b.code != U'\\';
    return !(isWord(a.kind) && a.kind == b.kind);
}

std::string_view trimBlanksRight(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (s.size() >= 3 && s.substr(s.size() - 3) == "\xE3\x80\x80")  // U+3000
        s.remove_suffix(3);
    return s;
}

// Breaks one paragraph (no line ends in it) into lines.
void wrapParagraph(std::string_view p, double width, const TextWidth& widthOf, std::vector<std::string>& lines)
{
    const std::vector<Char> chars = charsOf(p);
    // Pieces that stay whole: [start, end) in characters.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < chars.size(); ++i)
        if (breakBetween(chars[i], chars[i + 1])) {
            pieces.emplace_back(start, i + 1);
            start = i + 1;
        }
    pieces.emplace_back(start, chars.size());

    const auto bytes = [&](std::size_t from, std::size_t to) {
        const std::size_t a = from < chars.size() ? chars[from].at : p.size();
        const std::size_t b = to < chars.size() ? chars[to].at : p.size();
        return p.substr(a, b - a);
    };
    const auto fits = [&](std::size_t from, std::size_t to) { return widthOf(trimBlanksRight(bytes(from, to))) <= width; };

    std::size_t lineStart = 0;
    for (const auto& [from, to] : pieces) {
        if (fits(lineStart, to))
            continue;
        // The piece does not fit after what the line holds: the line ends before it.
        if (from > lineStart && !trimBlanksRight(bytes(lineStart, from)).empty()) {
            lines.emplace_back(trimBlanksRight(bytes(lineStart, from)));
            lineStart = from;
            if (fits(lineStart, to))
                continue;
        }
        // A word wider than the column: as many of its characters as fit, at least one.
        while (!fits(lineStart, to)) {
            std::size_t end = lineStart + 1;
            while (end < to && fits(lineStart, end + 1))
                ++end;
            lines.emplace_back(trimBlanksRight(bytes(lineStart, end)));
            lineStart = end;
            if (lineStart >= to)
                break;
        }
    }
    lines.emplace_back(trimBlanksRight(bytes(lineStart, chars.size())));
}

} // namespace

std::vector<std::string> wrapLines(std::string_view utf8, double width, const TextWidth& widthOf)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = utf8.find_first_of("\r\n", at);
        wrapParagraph(utf8.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at), width, widthOf,
                      lines);
        if (end == std::string_view::npos)
            return lines;
        at = end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

} // namespace kv::text
