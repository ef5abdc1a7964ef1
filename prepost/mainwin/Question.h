#pragma once
// The Yes/No question before unsaved changes are discarded: the system's message box with
// the code in front of the text and No as the default button.
#include <string>

namespace kv::mainwin {

/// The title of every question.
inline constexpr const char* questionTitle = "KAVRO Moment";

/// Asks `question` headed by `code` (the code, two carriage returns, the question); true
/// for Yes. Enter gives No.
bool askQuestion(const std::string& code, const std::string& question);

} // namespace kv::mainwin
