#pragma once
// The version box of the main window's Help menu, and where its help file lies.
#include <filesystem>

namespace kv::mainwin {

/// The version text of the version box.
inline constexpr const char* versionText = "ＫＡＶＲＯ ＭＯＭＥＮＴ  プリ／ポストプロセッサ  Ver. 2.1";

/// Shows the version box (code "IK101", caption "バージョン情報") modally. The caller has
/// already ended any pick sequence and reset the pointer, as every menu command does.
void showVersionBox();

/// The help file of the program folder that the help command opens.
std::filesystem::path helpFilePath(const std::filesystem::path& programFolder);

} // namespace kv::mainwin
