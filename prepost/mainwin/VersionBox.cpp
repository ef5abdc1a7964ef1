#include "prepost/mainwin/VersionBox.h"

#include "platform/process/Process.h"
#include "platform/ui/Host.h"
#include "prepost/mainwin/FrmInf.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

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

void startDetached(const std::filesystem::path& program, const std::vector<std::string>& args)
{
    // The handle goes out of scope at once: the process layer reaps the opener when it ends.
    process::startProgram(program, args);
}

void helpMissing(const std::filesystem::path& file)
{
    ui::msgBox("ヘルプファイルが見つかりません。\r" + file.string(), ui::MsgButtons::Ok, "KAVRO Moment", 0,
               ui::MsgIcon::Exclamation);
}

} // namespace

void showVersionBox()
{
    FrmInf inf;
    inf.lblInfNo.caption = versionCode;
    inf.lblInf.caption = versionText;
    inf.caption = "バージョン情報";
    inf.showModal();
}

std::filesystem::path helpFilePath(const std::filesystem::path& programFolder) { return programFolder / "Vorel.html"; }

void openHelpContents(const std::filesystem::path& programFolder, const Launcher& launch)
{
    openHelpFile(helpFilePath(programFolder), launch);
}

void openHelpFile(const std::filesystem::path& file, const Launcher& launch)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        helpMissing(file);
        return;
    }
    const std::filesystem::path opener = findOpener();
    try {
        if (opener.empty())
            throw process::SpawnError("xdg-open is not on PATH", ENOENT);
        (launch ? launch : Launcher(startDetached))(opener, {file.string()});
    } catch (const std::exception& e) {
        ui::msgBox("ヘルプを表示できません。\r" + std::string(e.what()), ui::MsgButtons::Ok, "KAVRO Moment", 0,
                   ui::MsgIcon::Exclamation);
    }
}

} // namespace kv::mainwin
