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
    Hiragana,   ///< goes with the word before it
    SmallKana,  ///< small hiragana and the kana iteration marks: never begins a line
    Opening,    ///< never ends a line
    Closing,    ///< never begins a line
    Other,      ///< other signs: a break may come before and after
};

/// How welcome a line break is between two characters.
enum class Break {
    Word,   ///< between two words: where lines are broken
    Loose,  ///< inside a word made of several runs: only when the word is wider than the column
    None,   ///< inside a run: only when the run itself is wider than the column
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
    // (The small katakana, the prolonged sound mark and the ideographs' iteration mark belong
    // to their words.)
    if (among(c, U"ぁぃぅぇぉっゃゅょゎゕゖゝゞ"))
        return Kind::SmallKana;
    if (among(c, U"、。，．・：；！？）」』】〕〉》］｝〙〗”’／＼〜"))
        return Kind::Closing;
    if (among(c, U"（「『【〔〈《［｛〘〖“‘"))
        return Kind::Opening;
    if (c >= 0x3041 && c <= 0x3096)
        return Kind::Hiragana;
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

bool isRun(Kind k) { return k == Kind::Katakana || k == Kind::Ideograph || k == Kind::Latin; }

bool isLetter(Kind k) { return isRun(k) || k == Kind::Hiragana || k == Kind::SmallKana; }

// A comma, full stop or other sign that ends a phrase: what follows it starts a new one.
bool endsPhrase(char32_t c) { return among(c, U"、。，．：；！？"); }

// How welcome a break is before chars[i] (i >= 1).
Break breakBefore(const std::vector<Char>& chars, std::size_t i)
{
    const Char& a = chars[i - 1];
    const Char& b = chars[i];
    if (b.kind == Kind::Blank)
        return Break::None;  // the blank goes with the line before the break
    if (a.kind == Kind::Blank)
        return Break::Word;
    if (a.kind == Kind::Opening || b.kind == Kind::Closing || b.kind == Kind::SmallKana)
        return Break::None;
    // A path breaks after its separators, never before one.
    if (b.code == U'/' || b.code == U'\\')
        return Break::None;
    if (a.code == U'/' || a.code == U'\\')
        return Break::Word;
    if (isRun(a.kind) && a.kind == b.kind)
        return Break::None;
    // Kana that follows a word is its ending or particle ("ファイルは", "計算できません").
    if (b.kind == Kind::Hiragana && (isLetter(a.kind) || (a.kind == Kind::Closing && !endsPhrase(a.code))))
        return Break::Loose;
    // A slash or middle dot between two katakana joins them into one word ("プリ／ポスト").
    if ((a.code == U'／' || a.code == U'・') && i >= 2 && chars[i - 2].kind == Kind::Katakana &&
        b.kind == Kind::Katakana)
        return Break::Loose;
    return Break::Word;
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
    const std::size_t n = chars.size();
    std::vector<Break> before(n + 1, Break::Word);  // before[i]: a break before chars[i]; n: the end
    for (std::size_t i = 1; i < n; ++i)
        before[i] = breakBefore(chars, i);

    const auto bytes = [&](std::size_t from, std::size_t to) {
        const std::size_t a = from < n ? chars[from].at : p.size();
        const std::size_t b = to < n ? chars[to].at : p.size();
        return trimBlanksRight(p.substr(a, b - a));
    };
    // The farthest break after `from`, up to `limit`, at which the line still fits and that is at
    // least as welcome as `worst`; 0 when there is none. A line of blanks alone is no line.
    const auto farthest = [&](std::size_t from, std::size_t limit, Break worst) {
        std::size_t best = 0;
        for (std::size_t e = from + 1; e <= limit; ++e) {
            const std::string_view line = bytes(from, e);
            if (before[e] > worst || line.empty())
                continue;
            if (widthOf(line) > width)
                break;
            best = e;
        }
        return best;
    };

    if (n == 0) {
        lines.emplace_back();
        return;
    }
    std::size_t start = 0;
    do {
        std::size_t end = farthest(start, n, Break::Word);
        if (end == 0) {
            // The line's first word is wider than the column: broken inside, where the looser
            // rule allows first, else between characters, at least one to a line.
            std::size_t wordEnd = start + 1;
            while (wordEnd < n && (before[wordEnd] != Break::Word || bytes(start, wordEnd).empty()))
                ++wordEnd;
            end = farthest(start, wordEnd, Break::Loose);
            if (end == 0)
                end = std::max(start + 1, farthest(start, wordEnd, Break::None));
        }
        lines.emplace_back(bytes(start, end));
        start = end;
    } while (start < n);
}

// Calls `paragraph` for each paragraph of the text, in order.
template <class F>
void forEachParagraph(std::string_view utf8, F&& paragraph)
{
    std::size_t at = 0;
    while (true) {
        const std::size_t end = utf8.find_first_of("\r\n", at);
        paragraph(utf8.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return;
        at = end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

} // namespace

std::vector<std::string> wrapLines(std::string_view utf8, double width, const TextWidth& widthOf)
{
    std::vector<std::string> lines;
    forEachParagraph(utf8, [&](std::string_view p) { wrapParagraph(p, width, widthOf, lines); });
    return lines;
}

double widestParagraph(std::string_view utf8, const TextWidth& widthOf)
{
    double widest = 0;
    forEachParagraph(utf8, [&](std::string_view p) { widest = std::max(widest, widthOf(trimBlanksRight(p))); });
    return widest;
}

} // namespace kv::text
