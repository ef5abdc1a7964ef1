#include "prepost/field/GraphTokens.h"

#include <cstdio>

namespace kv::prepost {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII case folding is safe on UTF-8: the placeholder's bytes never occur inside a
// multibyte character.
std::size_t findNoCase(std::string_view text, std::string_view what, std::size_t from)
{
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && lower(text[i + k]) == lower(what[k]))
            ++k;
        if (k == what.size())
            return i;
    }
    return std::string_view::npos;
}

template <class Make>
std::string replaceAll(std::string text, std::string_view placeholder, Make make)
{
    for (std::size_t at = findNoCase(text, placeholder, 0); at != std::string::npos;) {
        const std::string by = make();
        text.replace(at, placeholder.size(), by);
        at = findNoCase(text, placeholder, at + by.size());
    }
    return text;
}

bool isBlank(char c) { return c == ' '; }

} // namespace

std::string graphLongDate(const text::LocalDateTime& t)
{
    return std::to_string(t.year) + "年" + std::to_string(t.month) + "月" + std::to_string(t.day) + "日";
}

std::string graphTime(const text::LocalDateTime& t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

std::string GraphTokens(std::string_view text, const GraphTokenSources& sources)
{
    std::string s(text);
    s = replaceAll(std::move(s), "{%File}", [&] { return sources.mainCaption; });
    s = replaceAll(std::move(s), "{%Date}", [&] { return graphLongDate(sources.now()); });
    s = replaceAll(std::move(s), "{%Time}", [&] { return graphTime(sources.now()); });
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string graphTextField(std::string_view utf8)
{
    std::size_t chars = 0, i = 0;
    while (i < utf8.size() && chars < kGraphTextChars) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        i += b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        ++chars;
    }
    std::string field(utf8.substr(0, std::min(i, utf8.size())));
    field.append(kGraphTextChars - chars, ' ');
    return field;
}

} // namespace kv::prepost
