#include "platform/ui/Host.h"

#include <filesystem>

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

std::string FileDialogRequest::extensionFor(int chosenFilterIndex) const
{
    // "description|pattern|description|pattern…": the pattern of the chosen filter.
    std::size_t at = 0;
    for (int bar = 0; bar < 2 * chosenFilterIndex - 1 && at != std::string::npos; ++bar) {
        at = filter.find('|', at);
        if (at != std::string::npos)
            ++at;
    }
    if (chosenFilterIndex >= 1 && at != std::string::npos) {
        const std::string pattern = filter.substr(at, filter.find('|', at) - at);
        // One plain extension only: "*.bmp"; not "*.*", nor a list such as "*.kdf;*.KDF".
        if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 &&
            pattern.find_first_of("*?;", 2) == std::string::npos)
            return pattern.substr(2);
    }
    return defaultExt;
}

std::string PrintSetup::proposedPdfFile() const
{
    std::string name = std::filesystem::path(documentName).filename().string();
    if (name.empty())
        name = "print";
    std::error_code ec;
    const std::filesystem::path folder =
        documentFolder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(documentFolder);
    return (folder / (name + ".pdf")).string();
}

void PrintSetup::setDocument(std::string name, std::string folder)
{
    const bool another = name != documentName || folder != documentFolder;
    documentName = std::move(name);
    documentFolder = std::move(folder);
    if (another && !outputFile.empty())
        outputFile = proposedPdfFile();
}

MsgResult msgBox(const std::string& text, MsgButtons buttons, const std::string& title, int defaultButton, MsgIcon icon)
{
    return host().messageBox({text, title, buttons, icon, defaultButton});
}

} // namespace kv::ui
