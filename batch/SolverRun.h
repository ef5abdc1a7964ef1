#pragma once
// How the batch controller hands one model to the solver: the item texts of the model list,
// the switches of a batch, the temporary argument file that carries the material files, and
// the argument vector of one solver start. No user interface here.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::batch {

/// Status suffixes of a list item, each after four blanks: running, and the three ends of a
/// solver run told apart by its exit code (0 completed, 1 ended by an error message, 2
/// stopped by the user).
inline constexpr std::string_view kRunningSuffix = "    計算中";
inline constexpr std::string_view kDoneSuffix = "    計算済";
inline constexpr std::string_view kFailedSuffix = "    計算失敗";
inline constexpr std::string_view kStoppedSuffix = "    計算中止";

/// The suffix of an item whose solver ended with `exitCode`: done for 0, stopped for 2,
/// failed for 1. Any other code (a crash, a signal: 128 + its number) is a failure that
/// names the code, "    計算失敗 (終了コード 134)".
std::string finishedSuffix(int exitCode);

/// The model path of a list item: its text without a status suffix. The path itself is kept
/// whole (blanks at its ends included), whatever its length.
std::string modelPathOfItem(std::string_view itemText);

/// The switches the option boxes give, in the order log, detail, minimised.
std::vector<std::string> optionSwitches(bool log, bool detail, bool quiet);
/// The same switches as the first line of an argument file: " -L -D -Q" (each with its
/// leading blank), empty without options.
std::string optionsLine(const std::vector<std::string>& switches);

/// Longest argument-file line the solver reads whole, in display columns (a full-width
/// character counts two); the solver cuts longer lines.
inline constexpr std::size_t kArgumentLineColumns = 256;

/// Why a material file path cannot travel in the argument file, or nullopt when it can. The
/// solver reads a quoted token up to the next double quote, splits lines at line breaks,
/// reads a tab as a blank, drops blanks at the end of a value and cuts a line after
/// kArgumentLineColumns: a path holding a double quote or a control character, ending in a
/// blank, or too long for its line would reach the solver as another file or as other
/// switches. The reason is a Japanese sentence for the user.
std::optional<std::string> materialPathFault(std::string_view path);

/// Writes the argument file of a batch in the temporary folder (prefix "PP4"): the options
/// line when there is one, then one quoted "-U" line per material file, CR LF line ends.
/// Throws std::invalid_argument, before making any file, when a material path has a
/// materialPathFault; std::runtime_error when the file cannot be made or written (none is
/// left then).
std::filesystem::path writeSolverArgumentFile(const std::vector<std::string>& switches,
                                              const std::vector<std::string>& materialFiles);

/// What each solver start of a batch receives after the model: the option switches, or,
/// when the batch has an argument file, the single "-I" switch naming it (whole).
std::vector<std::string> batchSwitches(const std::vector<std::string>& optionSwitches,
                                       const std::filesystem::path& argumentFile);

/// The solver program of a program folder.
std::filesystem::path solverProgram(const std::filesystem::path& programFolder);
/// The argument vector of one solver start: the model (as "-F" and the whole path, so that
/// no path is ever read as a switch), then the batch's switches.
std::vector<std::string> solverArguments(const std::string& modelPath, const std::vector<std::string>& switches);

} // namespace kv::batch
