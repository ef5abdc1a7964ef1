#include "Solver/program/Messages.h"

#include "platform/text/Cp932.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace kv::solver {
namespace {

constexpr const char* kCannotOpen = "ファイルが開けません";
constexpr const char* kCannotRead = "データが読み込めません";
constexpr const char* kBadFormat = "ファイルフォーマットが異常です";
constexpr const char* kBadData = "データに異常が見つかりました";
constexpr const char* kOtherProgram = "このファイルは他のプログラムによって作られたものです";
constexpr const char* kOtherVersion = "このファイルは他のバージョンよって作られたものです";
constexpr const char* kReadFailed = "ファイルの読み込みに失敗しました";
constexpr const char* kWriteFailed = "ファイルの書き込みに失敗しました";

/// Text of the reader's code EA(100 + i), without the code.
const char* readErrorBody(int i)
{
    const int code = 100 + i;
    if (code == 100)
        return kCannotOpen;
    if (code == 101)
        return kCannotRead;
    if (code <= 103)
        return kBadFormat;
    if (code <= 125)
        return kBadData;
    if (code >= 144 && code <= 160)
        return code % 2 == 0 ? kCannotRead : kBadFormat;
    if (code >= 169 && code <= 172)
        return kReadFailed;
    if (code == 175)
        return "体積または面積のない要素があります";
    switch (code) {
    case 126: case 128: case 138: case 141: case 142: case 165: case 167:
        return kCannotRead;
    case 132: case 134: case 136:
        return kOtherProgram;
    case 135: case 137:
        return kOtherVersion;
    default:
        return kBadFormat; // 127, 129-131, 133, 139, 140, 143, 161-164, 166, 168, 173, 174
    }
}

std::string withCode(const char* prefix, int number, std::string_view body)
{
    char code[16];
    std::snprintf(code, sizeof code, "%s%03d  ", prefix, number);
    return code + std::string(body);
}

struct MaterialRow {
    const char* head;
    const char* tail;
};
constexpr std::array<MaterialRow, 9> kMaterialRows{{
    {"UA300  標準材質データファイルが見つかりません", ""},
    {"UA301  ファイルフォーマットが異常です", ""},
    {"UA302  ファイルフォーマットが異常です", ""},
    {"UA303  材質データファイル", "が開けません"},
    {"UA304  材質データファイル", "のフォーマットが異常です"},
    {"UA305  材質データファイル", "のフォーマットが異常です"},
    {"EA300  材質", "のデータが異常です"},
    {"UA306  材質", "のデータが異常です"},
    {"UA307  材質", "のデータが異常です"},
}};

/// The first `chars` characters of a UTF-8 text, counted as the file's code page counts
/// them (one per character, whatever its width).
std::string firstChars(std::string_view utf8, std::size_t chars)
{
    std::size_t i = 0, n = 0;
    while (i < utf8.size() && n < chars) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        ++n;
    }
    return std::string(utf8.substr(0, std::min(i, utf8.size())));
}

bool isValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

std::string trimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

std::mutex gHookMutex;
MessagePresenter gPresenter;
MessageLogHook gLogHook;
std::atomic<int> gErrorsShown{0};

void present(const std::string& text)
{
    if (isErrorMessage(text))
        ++gErrorsShown;
    MessagePresenter presenter;
    {
        std::lock_guard lock(gHookMutex);
        presenter = gPresenter;
    }
    if (presenter)
        presenter(text);
    else
        std::fprintf(stderr, "%s: %s\n", kMessageTitle, text.c_str());
}

} // namespace

std::string ModelMessageText(int index)
{
    switch (index) {
    case 1: return "EA400  節点がありません";
    case 2: return "EA401  要素がありません";
    case 3: return "EA402  磁場のソースがありません";
    case 4: return "UA400  磁気モーメント未計算です。スキップ指定を無視します。";
    default: return {};
    }
}

std::string ReadErrorText(int index)
{
    if (index < 0 || index > 75)
        return {};
    return withCode("EA", 100 + index, readErrorBody(index));
}

std::string WriteErrorText(int index)
{
    if (index < 0 || index > 18)
        return {};
    return withCode("EA", 200 + index, index == 0 ? kCannotOpen : kWriteFailed);
}

std::string MaterialMessageText(int index, std::string_view name)
{
    if (index < 0 || index >= static_cast<int>(kMaterialRows.size()))
        return {};
    const MaterialRow& row = kMaterialRows[static_cast<std::size_t>(index)];
    // Material names arrive as the files hold them (CP932), paths as UTF-8.
    const std::string utf8 = isValidUtf8(name) ? std::string(name) : text::cp932ToUtf8(name);
    return row.head + trimRight(firstChars(utf8, 40)) + row.tail;
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter)
{
    std::lock_guard lock(gHookMutex);
    return std::exchange(gPresenter, std::move(presenter));
}

MessageLogHook SetMessageLogHook(MessageLogHook hook)
{
    std::lock_guard lock(gHookMutex);
    return std::exchange(gLogHook, std::move(hook));
}

int ErrorMessagesShown() { return gErrorsShown.load(); }

void ModelMessageBox(int index) { present(ModelMessageText(index)); }
void ReadErrorBox(int index) { present(ReadErrorText(index)); }
void WriteErrorBox(int index) { present(WriteErrorText(index)); }

void CodedMessageBox(std::string_view code, std::string_view subject)
{
    int number = -1;
    if (code.size() == 5 && code.substr(0, 2) == "EA" &&
        code.find_first_not_of("0123456789", 2) == std::string_view::npos)
        number = std::stoi(std::string(code.substr(2)));
    std::string text;
    if (number >= 100 && number <= 175)
        text = ReadErrorText(number - 100);
    else if (number >= 200 && number <= 218)
        text = WriteErrorText(number - 200);
    if (text.empty())
        text = std::string(code);
    if (!subject.empty())
        text += "  " + std::string(subject);
    present(text);
}

void MaterialMessageBox(int index, std::string_view name)
{
    const std::string text = MaterialMessageText(index, name);
    present(text);
    MessageLogHook hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gLogHook;
    }
    if (hook)
        hook(text);
}

} // namespace kv::solver
