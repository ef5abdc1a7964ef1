// The coded message tables and where messages go: the presenter, and for material messages
// the log.
#include "Solver/program/Messages.h"

#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kv::solver;

namespace {

// ReadErrorText turns a table index into a message whose code is EA1 plus the index as two digits,
// so 21 gives EA121. Many rows share the same message body. The rows listed here sample the table
// up to index 75.
TEST(MessageTables, ReaderCodesByTableRow)
{
    struct Case {
        int index;
        const char* text;
    } cases[] = {
        {0, "EA100  ファイルが開けません"},
        {1, "EA101  データが読み込めません"},
        {3, "EA103  ファイルフォーマットが異常です"},
        {4, "EA104  データに異常が見つかりました"},
        {21, "EA121  データに異常が見つかりました"},
        {25, "EA125  データに異常が見つかりました"},
        {26, "EA126  データが読み込めません"},
        {32, "EA132  このファイルは他のプログラムによって作られたものです"},
        {35, "EA135  このファイルは他のバージョンよって作られたものです"},
        {37, "EA137  このファイルは他のバージョンよって作られたものです"},
        {43, "EA143  ファイルフォーマットが異常です"},
        {44, "EA144  データが読み込めません"},
        {45, "EA145  ファイルフォーマットが異常です"},
        {52, "EA152  データが読み込めません"},
        {60, "EA160  データが読み込めません"},
        {61, "EA161  ファイルフォーマットが異常です"},
        {65, "EA165  データが読み込めません"},
        {69, "EA169  ファイルの読み込みに失敗しました"},
        {72, "EA172  ファイルの読み込みに失敗しました"},
        {74, "EA174  ファイルフォーマットが異常です"},
        {75, "EA175  体積または面積のない要素があります"},
    };
    // Streaming the index with each check names the failing row, because several rows expect
    // identical message bodies.
    for (const Case& c : cases)
        EXPECT_EQ(ReadErrorText(c.index), c.text) << c.index;
    // 76 is one past the last row checked and -1 is one below the first. Both ends outside the
    // table give an empty string.
    EXPECT_EQ(ReadErrorText(76), "");
    EXPECT_EQ(ReadErrorText(-1), "");
}

// Writer codes run EA200 plus the index through 18, and 19 gives empty. Model messages start at 1,
// so n maps to EA399 plus n for 1 to 3. Message 4 switches to a UA code.
TEST(MessageTables, WriterModelAndMaterialTexts)
{
    EXPECT_EQ(WriteErrorText(0), "EA200  ファイルが開けません");
    EXPECT_EQ(WriteErrorText(1), "EA201  ファイルの書き込みに失敗しました");
    EXPECT_EQ(WriteErrorText(18), "EA218  ファイルの書き込みに失敗しました");
    EXPECT_EQ(WriteErrorText(19), "");
    EXPECT_EQ(ModelMessageText(1), "EA400  節点がありません");
    EXPECT_EQ(ModelMessageText(2), "EA401  要素がありません");
    EXPECT_EQ(ModelMessageText(3), "EA402  磁場のソースがありません");
    EXPECT_EQ(ModelMessageText(4), "UA400  磁気モーメント未計算です。スキップ指定を無視します。");

    // Material messages are not numbered by offset: 0 gives UA300, 3 gives UA303, 6 gives EA300, 7
    // gives UA306 and 8 gives UA307. Trailing blanks of the name are dropped, so "ABC.KMF   "
    // appears as ABC.KMF.
    EXPECT_EQ(MaterialMessageText(0, "   "), "UA300  標準材質データファイルが見つかりません");
    EXPECT_EQ(MaterialMessageText(3, "ABC.KMF   "), "UA303  材質データファイルABC.KMFが開けません");
    EXPECT_EQ(MaterialMessageText(6, "IRON"), "EA300  材質IRONのデータが異常です");
    EXPECT_EQ(MaterialMessageText(8, "X"), "UA307  材質Xのデータが異常です");
    // Names are cut to 40 characters; CP932 names are read as such.
    const std::string longName(45, 'n');
    // A 45-character name keeps only its first 40 characters.
    EXPECT_EQ(MaterialMessageText(7, longName), "UA306  材質" + std::string(40, 'n') + "のデータが異常です");
    // The name is passed as CP932 bytes with trailing blanks. The message shows the same
    // characters as the literal, with the blanks dropped.
    EXPECT_EQ(MaterialMessageText(7, kv::text::utf8ToCp932("電磁鋼板  ")), "UA306  材質電磁鋼板のデータが異常です");
}

TEST(MessageRouting, PresenterShowsAndMaterialMessagesReachTheLog)
{
    std::vector<std::string> shown, logged;
    // Both hooks capture local vectors by reference. The previous hooks are therefore restored
    // before the test ends, so no later message writes into destroyed vectors.
    auto oldPresenter = SetMessagePresenter([&](const std::string& t) { shown.push_back(t); });
    auto oldHook = SetMessageLogHook([&](const std::string& t) { logged.push_back(t); });
    // The error count is not reset between tests, so only the difference from this starting value
    // is checked.
    const int errorsBefore = ErrorMessagesShown();
    ReadErrorBox(21);
    WriteErrorBox(1);
    ModelMessageBox(4);
    MaterialMessageBox(3, "ABC.KMF");
    // A bare code is looked up in the tables: EA152 yields reader row 52 and EA216 yields writer
    // row 16.
    CodedMessageBox("EA152");
    CodedMessageBox("EA216");
    SetMessagePresenter(std::move(oldPresenter));
    SetMessageLogHook(std::move(oldHook));
    EXPECT_EQ(shown, (std::vector<std::string>{"EA121  データに異常が見つかりました", "EA201  ファイルの書き込みに失敗しました",
                                               ModelMessageText(4), "UA303  材質データファイルABC.KMFが開けません",
                                               "EA152  データが読み込めません", "EA216  ファイルの書き込みに失敗しました"}));
    // Of the six messages shown, only the material one also reaches the log hook.
    EXPECT_EQ(logged, std::vector<std::string>{"UA303  材質データファイルABC.KMFが開けません"});
    // The count matches the four EA-coded messages among the six. UA400 and UA303 do not add to
    // it.
    EXPECT_EQ(ErrorMessagesShown() - errorsBefore, 4);
}

} // namespace
