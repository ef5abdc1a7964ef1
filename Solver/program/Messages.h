#pragma once
// The solver's coded messages: a five-character code, two blanks and a text. Four tables,
// one per caller: the model checks of the stage driver, the model file reader, the model file
// writer and the material files. Every box is titled "KAVRO MOMENT".
//
// The boxes themselves are shown by whoever presents messages for this run (the window, the
// console, or a test's recorder), installed with SetMessagePresenter. Material messages also
// go to the log through the log hook.
#include <functional>
#include <string>
#include <string_view>

namespace kv::solver {

inline constexpr const char* kMessageTitle = "KAVRO MOMENT";

/// Texts (UTF-8) of each table. Out-of-range indexes give an empty text.
std::string ModelMessageText(int index);   ///< 1..4: EA400, EA401, EA402, UA400
std::string ReadErrorText(int index);      ///< 0..75: EA100..EA175
std::string WriteErrorText(int index);     ///< 0..18: EA200..EA218
/// 0..8: UA300..UA305, EA300, UA306, UA307. `name` is a file path (UTF-8) or a material name
/// (UTF-8, or CP932 bytes as the files hold them: text that is not UTF-8 is read as CP932);
/// its first 40 characters are used, trailing blanks removed; head, name and tail are joined
/// without separators.
std::string MaterialMessageText(int index, std::string_view name);

/// Shows one message and returns when the user has confirmed it (a window) or at once
/// (console). Called on the computing thread.
using MessagePresenter = std::function<void(const std::string& text)>;
/// Receives the composed material messages that the log must carry.
using MessageLogHook = std::function<void(const std::string& text)>;

/// Installs the presenter for the whole process; an empty one restores the default, which
/// writes one line to stderr. Returns the previous presenter.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);
/// Installs the log hook (the run's log while it is open, empty otherwise).
MessageLogHook SetMessageLogHook(MessageLogHook hook);

/// Shows the message of the model checks (index 1..4).
void ModelMessageBox(int index);
/// Shows the model file reader's message EA(100 + index).
void ReadErrorBox(int index);
/// Shows the model file writer's message EA(200 + index).
void WriteErrorBox(int index);
/// Shows the message of a reader or writer code ("EA100" to "EA175", "EA200" to "EA218");
/// another code is shown as it is. A `subject` (the file a write failed on, the element a
/// read failed on) follows the text after two blanks.
void CodedMessageBox(std::string_view code, std::string_view subject = {});
/// Shows a material message and hands it to the log hook.
void MaterialMessageBox(int index, std::string_view name);

/// True for texts whose code begins with "EA" (a message that ends the run).
inline bool isErrorMessage(std::string_view text) { return text.substr(0, 2) == "EA"; }

/// Number of "EA" messages shown since the process started (the exit code tells them apart
/// from a clean run).
int ErrorMessagesShown();

} // namespace kv::solver
