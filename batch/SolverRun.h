#pragma once
// How the batch controller hands one model to the solver: the item texts of the model list,
// the switches of a batch, the temporary argument file that carries the material files, and
// the argument vector of one solver start. No user interface here.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv::batch {

/// Status suffixes of a list item: four blanks and three characters each.
inline constexpr std::string_view kRunningSuffix = "    計算中";
inline constexpr std::string_view kDoneSuffix = "    計算済";

/// The model path of a list item: its text without a status suffix. The path itself is kept
/// whole (blanks at its ends included), whatever its length.
std::string modelPathOfItem(std::string_view itemText);

/// The switches the option boxes give, in the order log, detail, minimised.
std::vector<std::string> optionSwitches(bool log, bool detail, bool quiet);
/// The same switches as the first line of an argument file: " -L -D -Q" (each with its
/// leading blank), empty without options.
std::string optionsLine(const std::vector<std::string>& switches);

/// Writes the argument file of a batch in the temporary folder (prefix "PP4"): the options
/// line when there is one, then one quoted "-U" line per material file, CR LF line ends.
/// Throws std::runtime_error when the file cannot be made or written (none is left then).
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
