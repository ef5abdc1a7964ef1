#pragma once
// Coded messages of the model files, material files and node routines. The text and code are
// the system's own; how they are shown (the message box) is the window layer's business, so
// the model code only hands them to a sink.
#include <string>
#include <vector>

namespace kv::prepost {

/// One message: its code ("UK501", "WK500"), its text and the caption of the box.
struct CodedMessage {
    std::string code;
    std::string text;
    std::string caption;
    friend bool operator==(const CodedMessage&, const CodedMessage&) = default;
};

/// Where the model code reports. The message-box form implements it; a call returns when
/// the user has closed the box.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(const CodedMessage& message) = 0;
};

/// Keeps every message in order (tests, and callers that show them later).
class RecordingMessageSink : public MessageSink {
public:
    void show(const CodedMessage& message) override { messages.push_back(message); }
    std::vector<std::string> codes() const
    {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(m.code);
        return out;
    }
    std::vector<CodedMessage> messages;
};

/// Captions used by the model files and the material list.
inline constexpr const char* kFileCaption = "ファイル";
inline constexpr const char* kMaterialCaption = "材質データ";

/// The common texts of the model-file records.
inline constexpr const char* kReadFailed = "ファイルの読み込みに失敗しました";
inline constexpr const char* kBadFormat = "ファイルフォーマットが異常です";
inline constexpr const char* kBadData = "データに異常が見つかりました";
inline constexpr const char* kUnsupported = "サポートしていないデータが見つかりました";

/// A read failure's text, with the file on a line of its own when one is named.
inline std::string failureText(const std::string& text, const std::string& file)
{
    return file.empty() ? text : text + "\n" + file;
}
inline constexpr const char* kWriteFailed = "ファイルの書き込み失敗しました";
/// A group number above 32767 (the limit of the files and dialogs).
inline constexpr const char* kGroupNumberTooLarge = "グループ番号が大きすぎます（32767まで）";
/// The material records spell their write failure with "に".
inline constexpr const char* kWriteFailedMaterial = "ファイルの書き込みに失敗しました";

} // namespace kv::prepost
