#include "prepost/mainwin/VersionBox.h"

#include "prepost/windowapi/FrmInf.h"

namespace kv::mainwin {

void showVersionBox()
{
    prepost::FrmInf inf;
    inf.lblInfNo.caption = prepost::versionCode;
    inf.lblInf.caption = versionText;
    inf.caption = "バージョン情報";
    inf.showModal();
}

std::filesystem::path helpFilePath(const std::filesystem::path& programFolder) { return programFolder / "Vorel.html"; }

} // namespace kv::mainwin
