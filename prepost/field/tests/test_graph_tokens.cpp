// The placeholders of the graph texts and their 80-character fields.
#include "prepost/field/GraphTokens.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::prepost;

namespace {

GraphTokenSources sources(std::string caption)
{
    GraphTokenSources s;
    s.mainCaption = std::move(caption);
    s.now = [] {
        text::LocalDateTime t;
        t.year = 2026, t.month = 3, t.day = 4, t.hour = 5, t.minute = 6, t.second = 7;
        return t;
    };
    return s;
}

} // namespace

TEST(GraphTokens, replacesEachPlaceholderWhateverItsCase)
{
    struct Case {
        const char* name;
        const char* text;
        const char* caption;
        const char* shown;
    };
    const Case cases[] = {
        {"file-twice-any-case", "{%file} / {%FILE}", "/m/a.kdf", "/m/a.kdf / /m/a.kdf"},
        {"date-then-time", "{%Date}{%Time}", "", "2026年3月4日05:06:07"},
        {"default-comment", "{%Date} {%Time} Kavro PRE/POST", "", "2026年3月4日 05:06:07 Kavro PRE/POST"},
        {"no-model-file", "{%File}", "KAVRO MOMENT  プリ／ポストプロセッサ", "KAVRO MOMENT  プリ／ポストプロセッサ"},
        {"modified", "{%File}", "/m/a.kdf*", "/m/a.kdf*"},
        // The inserted caption holds the placeholder itself: it is not replaced again.
        {"caption-holds-placeholder", "[{%File}]", "/m/{%File}.kdf", "[/m/{%File}.kdf]"},
        {"blanks-trimmed", "   磁場分布      ", "", "磁場分布"},
        {"only-blanks", "        ", "", ""},
        {"unfinished", "{%Fil", "x", "{%Fil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GraphTokens(c.text, sources(c.caption)), c.shown);
    }
}

TEST(GraphTokens, readsTheClockForEveryReplacement)
{
    GraphTokenSources s = sources("");
    int reads = 0;
    s.now = [&reads] {
        text::LocalDateTime t;
        t.second = reads++;
        return t;
    };
    EXPECT_EQ(GraphTokens("{%Time} {%time}", s), "00:00:00 00:00:01");
}

TEST(GraphTextField, isCutOrFilledToEightyCharacters)
{
    const std::string short_ = graphTextField("磁場");
    EXPECT_EQ(short_, "磁場" + std::string(78, ' '));
    std::string long_;
    for (int i = 0; i < 90; ++i)
        long_ += "磁";
    std::string cut;
    for (int i = 0; i < 80; ++i)
        cut += "磁";
    EXPECT_EQ(graphTextField(long_), cut);
    EXPECT_EQ(graphTextField(""), std::string(80, ' '));
}
