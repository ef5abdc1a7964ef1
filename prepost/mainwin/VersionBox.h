#pragma once
// The version box and the help command of the main window's Help menu.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kv::mainwin {

/// The version text of the version box.
inline constexpr const char* versionText = "ＫＡＶＲＯ ＭＯＭＥＮＴ  プリ／ポストプロセッサ  Ver. 2.1";

/// Shows the version box (code "IK101", caption "バージョン情報") modally. The caller has
/// already ended any pick sequence and reset the pointer, as every menu command does.
void showVersionBox();

/// The help file of the program folder that the help command opens.
std::filesystem::path helpFilePath(const std::filesystem::path& programFolder);

/// Starts a program with arguments and does not wait for it; throws on failure. Replaceable
/// so tests see the call instead of a real viewer starting.
using Launcher = std::function<void(const std::filesystem::path& program, const std::vector<std::string>& args)>;

/// Opens the help file's contents with the desktop's opener (xdg-open found on PATH, given
/// the file as one argument; no shell). When the file is missing, or no opener can be
/// started, a message box says so. `launch` defaults to starting the program for real.
void openHelpContents(const std::filesystem::path& programFolder, const Launcher& launch = {});

/// Opens one help file as openHelpContents does (the batch controller's F1 help).
void openHelpFile(const std::filesystem::path& file, const Launcher& launch = {});

} // namespace kv::mainwin
