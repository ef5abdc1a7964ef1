#include "platform/ui/Host.h"

namespace kv::ui {

namespace {
Host* current = nullptr;
}

Host& host()
{
    if (!current)
        throw std::logic_error("no user-interface host is installed");
    return *current;
}

bool hasHost() { return current != nullptr; }

HostScope::HostScope(Host& h) : previous_(current) { current = &h; }
HostScope::~HostScope() { current = previous_; }

std::vector<MsgResult> MessageBoxRequest::results() const
{
    switch (buttons) {
    case MsgButtons::Ok: return {MsgResult::Ok};
    case MsgButtons::OkCancel: return {MsgResult::Ok, MsgResult::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore};
    case MsgButtons::YesNoCancel: return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    case MsgButtons::YesNo: return {MsgResult::Yes, MsgResult::No};
    case MsgButtons::RetryCancel: return {MsgResult::Retry, MsgResult::Cancel};
    }
    return {MsgResult::Ok};
}

MsgResult MessageBoxRequest::defaultResult() const
{
    const auto r = results();
    return r[std::size_t(defaultButton) < r.size() ? defaultButton : 0];
}

std::optional<MsgResult> MessageBoxRequest::escapeResult() const
{
    for (MsgResult r : results())
        if (r == MsgResult::Cancel)
            return r;
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return std::nullopt;
}

MsgResult msgBox(const std::string& text, MsgButtons buttons, const std::string& title, int defaultButton, MsgIcon icon)
{
    return host().messageBox({text, title, buttons, icon, defaultButton});
}

} // namespace kv::ui
