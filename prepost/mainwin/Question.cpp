#include "prepost/mainwin/Question.h"

#include "platform/ui/Host.h"

namespace kv::mainwin {

bool askQuestion(const std::string& code, const std::string& question)
{
    const ui::MessageBoxRequest q{code + "\r\r" + question, questionTitle, ui::MsgButtons::YesNo,
                                  ui::MsgIcon::None, 1};
    return ui::host().messageBox(q) == ui::MsgResult::Yes;
}

} // namespace kv::mainwin
