#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

using namespace kv::text;

TEST(Cp932, RoundTripsMixedText)
{
    const std::string utf8 = "鉄心ABC材料 ｱ";
    const std::string cp = utf8ToCp932(utf8);
    EXPECT_EQ(cp.size(), 4u + 3u + 4u + 1u + 1u); // half-width katakana is one byte
    EXPECT_EQ(cp932ToUtf8(cp), utf8);
    EXPECT_EQ(cp932CharCount(cp), 9u);
}

TEST(Cp932, BytesWithoutAMappingComeBackUnchanged)
{
    // A damaged name: an undefined single byte, a lead byte with no proper trail, a lead
    // byte at the very end. Read and written again, the field keeps its bytes.
    for (const std::string& cp : {std::string("IRON\xFD"), std::string("A\x81 B"), std::string("\xA0\x80x"),
                                 std::string("AB\x82")}) {
        SCOPED_TRACE(cp);
        const std::string utf8 = cp932ToUtf8(cp);
        EXPECT_EQ(utf8ToCp932(utf8), cp);
        EXPECT_EQ(cp932ToUtf8(utf8ToCp932(utf8)), utf8);
    }
}

TEST(Cp932, CharacterWithoutCp932FormIsAClearError)
{
    try {
        utf8ToCp932("ok \xF0\x9F\x98\x80"); // an emoji
        FAIL() << "expected TextError";
    } catch (const TextError& e) {
        EXPECT_NE(std::string(e.what()).find("CP932"), std::string::npos);
    }
}

TEST(Cp932, FixedFieldCutsAtCharacterBoundaryAndPads)
{
    const std::string cp = utf8ToCp932("磁石AB"); // 2+2+1+1 bytes, 4 characters
    EXPECT_EQ(fixedField(cp, 6), cp + "  ");
    EXPECT_EQ(fixedField(cp, 1), cp.substr(0, 2)); // never half a character
    EXPECT_EQ(fixedField(cp, 3), cp.substr(0, 5));
    EXPECT_EQ(fixedField("a/b", 5, '\0'), std::string("a/b\0\0", 5));
    EXPECT_EQ(trimField(std::string("ab  \0\0", 6)), "ab");
}

// A lead byte takes the byte after it as the field reader does, even a NUL or a blank, which
// are no trail bytes: trimming never splits that pair, so a field read, shown as UTF-8 and
// written back reads as the same text again (before, a NUL behind a lead byte was trimmed,
// the lone lead byte dropped on writing and NULs before it trimmed at the next read).
TEST(Cp932, TrimFieldNeverSplitsALeadByteFromTheByteAfterIt)
{
    const std::string leadNul("\x81\0", 2);
    const std::string nuls("\0\0", 2);
    struct Case {
        const char* name;
        std::string field, trimmed;
    };
    const Case cases[] = {
        {"blanks and NULs", "ab  " + nuls, "ab"},
        {"lead byte and NUL at the end", "ab" + leadNul + "   ", "ab" + leadNul},
        {"NULs before the pair", "ab" + nuls + leadNul + "  ", "ab" + nuls + leadNul},
        {"lead byte and blank", "ab\x81   ", "ab\x81 "},
        {"the pair inside", "ab" + leadNul + "cd ", "ab" + leadNul + "cd"},
        {"double-byte characters", utf8ToCp932("磁石") + "  ", utf8ToCp932("磁石")},
        {"the pair alone", leadNul + nuls, leadNul},
        {"all blank", "    ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimField(c.field), c.trimmed);
        const std::size_t chars = cp932CharCount(c.field);
        const std::string written = fixedField(utf8ToCp932(cp932ToUtf8(trimField(c.field))), chars);
        EXPECT_EQ(cp932CharCount(written), chars);
        EXPECT_EQ(trimField(written), c.trimmed) << "the text written is the text read";
    }
    // Byte fields (paths) are trimmed byte by byte.
    EXPECT_EQ(trimBytes("a/b\x81" + nuls), "a/b\x81");
    EXPECT_EQ(trimBytes("a/b  " + nuls), "a/b");
}

TEST(Cp932, DisplayWidthCountsFullWidthAsTwo)
{
    EXPECT_EQ(displayWidth("abc"), 3u);
    EXPECT_EQ(displayWidth("鉄a"), 3u);
    EXPECT_EQ(padToWidth("鉄", 4), "鉄  ");
    EXPECT_EQ(padToWidth("x", 3, true), "  x");
}
