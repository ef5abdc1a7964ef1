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
        {"a slash between katakana joins them into one word", "ＫＡＶＲＯ ＭＯＭＥＮＴ  プリ／ポストプロセッサ  Ver. 2.1",
         34, {"ＫＡＶＲＯ ＭＯＭＥＮＴ", "プリ／ポストプロセッサ  Ver. 2.1"}},
        {"a joined word wider than the column breaks after its slash", "プリ／ポストプロセッサ", 16,
         {"プリ／", "ポストプロセッサ"}},
        {"a path after its separators", "/home/user/models/coil.kdf", 12, {"/home/user/", "models/", "coil.kdf"}},
        {"a path's separator stays with the folder before it", "/プロジェクト/モデル/magnet.kdf", 20,
         {"/プロジェクト/", "モデル/magnet.kdf"}},
        {"a number stays whole and a particle stays with its unit", "左余白を49.9823633156966 mmに設定します", 20,
         {"左余白を", "49.9823633156966", "mmに設定します"}},
        {"kana that ends a word never begins a line", "磁気モーメントが計算されていない要素があり、磁束密度を計算できません", 64,
         {"磁気モーメントが計算されていない要素があり、磁束密度を", "計算できません"}},
        {"the bracket's last kana stays with its word", "引数ファイルの形式が正しくないため使いません（ファイルは削除しません）",
         66, {"引数ファイルの形式が正しくないため使いません（ファイルは", "削除しません）"}},
        {"a phrase after a comma may begin with kana", "要素があり、それは正しい", 16, {"要素があり、", "それは正しい"}},
        {"kana wider than the column breaks between kana", "ありがとうございます", 8,
         {"ありがと", "うござい", "ます"}},
        {"a full stop never begins a line, even in a word wider than the column", "体積がありません。", 16,
         {"体積がありませ", "ん。"}},
        {"an opening bracket never ends a line", "上に（または直線）", 6, {"上に", "（また", "は", "直線）"}},
        {"blanks at a break are dropped", "abc   def", 5, {"abc", "def"}},
        {"leading blanks make no empty line", "  ABCDEFGH", 4, {"  AB", "CDEF", "GH"}},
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

TEST(LineBreaks, theWidestParagraphIsTheNarrowestColumnThatBreaksNothing)
{
    const std::string text = "要素の形状が正しくありません\n1 の隣に 2 と 3   \r\n短い";
    const double widest = widestParagraph(text, columns);
    EXPECT_EQ(widest, 28);  // the first paragraph; blanks at a paragraph's end do not count
    EXPECT_EQ(wrapLines(text, widest, columns).size(), 3u);
    EXPECT_GT(wrapLines(text, widest - 1, columns).size(), 3u);
    EXPECT_EQ(widestParagraph("", columns), 0);
}
