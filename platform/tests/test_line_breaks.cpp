#include "platform/text/LineBreaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kv::text;

namespace {

// A monospaced measure: a full-width character (three UTF-8 bytes here) two columns, any
// other one.
double columns(std::string_view s)
{
    double n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        n += len == 3 ? 2 : 1;
        i += len;
    }
    return n;
}

} // namespace

TEST(LineBreaks, wordsStayWholeAndTheLineBreaksBetweenThem)
{
    struct Case {
        const char* name;
        std::string text;
        double width;  ///< columns
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a loan word and a compound", "磁気モーメント絶対値", 14, {"磁気モーメント", "絶対値"}},
        {"every word on a line of its own", "磁気モーメント絶対値", 12, {"磁気", "モーメント", "絶対値"}},
        {"after a slash, never inside a word", "ＫＡＶＲＯ ＭＯＭＥＮＴ  プリ／ポストプロセッサ  Ver. 2.1", 34,
         {"ＫＡＶＲＯ ＭＯＭＥＮＴ  プリ／", "ポストプロセッサ  Ver. 2.1"}},
        {"a path after its separators", "/home/user/models/coil.kdf", 12, {"/home/user/", "models/", "coil.kdf"}},
        {"a number stays whole", "左余白を49.9823633156966 mmに設定します", 20,
         {"左余白を", "49.9823633156966 mm", "に設定します"}},
        {"a full stop never begins a line", "体積がありません。", 16, {"体積がありませ", "ん。"}},
        {"an opening bracket never ends a line", "上に（または直線）", 6, {"上に", "（また", "は", "直線）"}},
        {"blanks at a break are dropped", "abc   def", 5, {"abc", "def"}},
        {"a word wider than the column is cut", "ABCDEFGHIJ", 4, {"ABCD", "EFGH", "IJ"}},
        {"a long word after a short one starts a new line", "ab ABCDEFGH", 4, {"ab", "ABCD", "EFGH"}},
        {"line ends of every kind start lines", "a\r\nb\rc\n\nd", 10, {"a", "b", "c", "", "d"}},
        {"a text that fits is one line", "要素の形状が正しくありません", 40, {"要素の形状が正しくありません"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = wrapLines(c.text, c.width, columns);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines) {
            EXPECT_LE(columns(line), c.width) << line;
        }
    }
}
