#pragma once
// The placeholders of the graph's title, caption and comment ("{%File}", "{%Date}",
// "{%Time}") and the 80-character fields those texts are stored in.
#include "platform/text/DateTime.h"

#include <functional>
#include <string>
#include <string_view>

namespace kv::prepost {

/// Characters of a stored graph text (title, caption, comment).
inline constexpr std::size_t kGraphTextChars = 80;

/// What the placeholders are replaced by: the main window's caption and a clock, read anew
/// for every replacement.
struct GraphTokenSources {
    std::string mainCaption;
    std::function<text::LocalDateTime()> now = [] { return text::localNow(); };
};

/// The long date of the user's (Japanese) regional settings: "2026年12月14日".
std::string graphLongDate(const text::LocalDateTime& t);
/// The time with the user's separator: "09:05:07".
std::string graphTime(const text::LocalDateTime& t);

/// GraphTokens: every "{%File}" (any case) replaced by the main window's caption, then every
/// "{%Date}" by the long date, then every "{%Time}" by the time; text that a step inserted
/// is not scanned again by that step. Leading and trailing blanks are removed.
std::string GraphTokens(std::string_view text, const GraphTokenSources& sources);

/// A typed text as its stored field: cut to 80 characters or filled with blanks to 80.
std::string graphTextField(std::string_view utf8);

} // namespace kv::prepost
