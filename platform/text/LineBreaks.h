#pragma once
// Breaking a text into lines for a column of a given width, the way Japanese text is set:
// between words, never inside one. Japanese has no blanks between words, so a word here is a
// run of one kind of character that reads as a unit: katakana (a loan word such as
// "モーメント", with a full-width slash or middle dot between two of them: "プリ／ポスト"),
// ideographs (a compound such as "絶対値"), or letters and digits (a number, a Latin word, a
// file name); hiragana that follows a word goes with it ("要素が", "計算できません"), so a line
// never begins with the ending or particle of the word before it. A closing bracket, a comma
// or full stop and the small kana never begin a line, and an opening bracket never ends one.
// Only a word wider than the column itself is broken inside: first where a looser rule allows
// (between its kana, after its slash), and a run of one kind between characters.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::text {

/// The width of a piece of text in whatever unit the column's width is given in.
using TextWidth = std::function<double(std::string_view utf8)>;

/// The lines of a UTF-8 text set in a column `width` wide. Each paragraph (ended by "\n",
/// "\r\n" or "\r") starts a new line and is filled line by line with as many words as fit,
/// measured by `widthOf`; a word wider than the column is broken inside, at least one
/// character to a line. Blanks at a break end the line before it and are dropped. An empty
/// paragraph gives an empty line.
std::vector<std::string> wrapLines(std::string_view utf8, double width, const TextWidth& widthOf);

/// The width of the text's widest paragraph set on one line (blanks at its end left out): the
/// narrowest column that holds every paragraph without a break.
double widestParagraph(std::string_view utf8, const TextWidth& widthOf);

} // namespace kv::text
