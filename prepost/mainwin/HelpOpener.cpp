#include "prepost/mainwin/HelpOpener.h"

#include "platform/ui/Host.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace kv::mainwin {

namespace {

// The desktop's opener on PATH, empty when there is none.
std::filesystem::path findOpener()
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / "xdg-open";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

void helpMissing(const std::filesystem::path& file)
{
    ui::msgBox("ヘルプファイルが見つかりません。\r" + file.string(), ui::MsgButtons::Ok, "KAVRO Moment", 0,
               ui::MsgIcon::Exclamation);
}

void helpNotShown(const std::filesystem::path& file, const OpenerFailure& why)
{
    ui::msgBox(helpNotShownText(file, why), ui::MsgButtons::Ok, "KAVRO Moment", 0, ui::MsgIcon::Exclamation);
}

// The reason after a colon, or nothing when the system gave none.
std::string startErrorText(int error)
{
    const std::string reason = startFailureReason(error);
    return reason.empty() ? reason : "：" + reason;
}

} // namespace

std::string startFailureReason(int error)
{
    switch (error) {
    case 0: return "";
    case ENOENT: return "ファイルがありません";
    case EACCES: return "実行が許可されていません";
    case ENOEXEC: return "実行できる形式ではありません";
    default: return "エラー番号 " + std::to_string(error);
    }
}

std::string helpNotShownText(const std::filesystem::path& file, const OpenerFailure& why)
{
    std::string reason;
    switch (why.kind) {
    case OpenerFailure::Kind::NotOnPath: reason = "ヘルプを開く xdg-open が見つかりません"; break;
    case OpenerFailure::Kind::NotStarted:
        reason = "ヘルプを開く xdg-open を起動できません" + startErrorText(why.code);
        break;
    case OpenerFailure::Kind::Failed:
        reason = "xdg-open が終了コード " + std::to_string(why.code) + " で終了しました";
        break;
    }
    return "ヘルプを表示できません。\r" + file.string() + "\r（" + reason + "）";
}

HelpOpener::HelpOpener(ui::Form& window) : timer_(window, "tmrHelp")
{
    timer_.setInterval(kOpenerPollMs);
    timer_.setEnabled(false);
    timer_.onTimer = [this] { poll(); };
}

void HelpOpener::open(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        helpMissing(file);
        return;
    }
    const std::filesystem::path opener = findOpener();
    if (opener.empty()) {
        helpNotShown(file, {OpenerFailure::Kind::NotOnPath});
        return;
    }
    try {
        process::ChildProcess child = launcher ? launcher(opener, {file.string()})
                                               : process::startProgram(opener, {file.string()});
        running_.push_back({std::move(child), file});
    } catch (const std::exception& e) {
        const auto* spawn = dynamic_cast<const process::SpawnError*>(&e);
        helpNotShown(file, {OpenerFailure::Kind::NotStarted, spawn ? spawn->error() : 0});
        return;
    }
    timer_.setEnabled(true);
}

void HelpOpener::poll()
{
    // The ended ones leave the list before any message shows: a box's own event loop may
    // run this timer again.
    std::vector<std::pair<std::filesystem::path, int>> failed;
    for (auto it = running_.begin(); it != running_.end();) {
        const std::optional<int> code = it->opener.hasEnded();
        if (!code) {
            ++it;
            continue;
        }
        // -1: the child was reaped elsewhere and its code is lost; that is no failure seen.
        if (*code > 0)
            failed.emplace_back(it->file, *code);
        it = running_.erase(it);
    }
    if (running_.empty())
        timer_.setEnabled(false);
    for (const auto& [file, code] : failed)
        helpNotShown(file, {OpenerFailure::Kind::Failed, code});
}

} // namespace kv::mainwin
