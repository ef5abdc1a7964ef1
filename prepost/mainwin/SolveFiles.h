#pragma once
// The file names and texts of the main window's file and solver commands: the model path of
// the command line, the Save As proposal, the current folder, where a solver log lies, and
// the argument files handed to the solver and the batch controller. No user interface here.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::prepost {

/// The model path of the program's command line (trimmed of blanks): from the first double
/// quote to the next one (the rest of the line without a second), the line without a single
/// trailing double quote, or else the text before the first blank, CR or LF.
std::string commandLinePath(std::string_view line);
/// The same for arguments the shell has already split: a first argument without a double
/// quote is the path whole (blanks and all, trimmed at its ends); otherwise the arguments,
/// joined by blanks, are read as one command line.
std::string commandLinePath(const std::vector<std::string>& arguments);

/// A file path as the model's path, caption and recent entry take it: absolute against the
/// current folder (which Open and Save As move, so a relative path would name another file
/// later), without "." steps. ".." steps stay as written, since a link may stand before them.
/// Empty stays empty; a current folder that cannot be read leaves the path as it is.
std::string absoluteFilePath(const std::string& path);

/// Save As proposes a name from the dialog's last one: without an extension on the file
/// name, the name followed by ".KDF"; otherwise the extension replaced by ".kdf" (dots in
/// folder names do not count).
std::string proposeSaveName(const std::string& lastName);

/// Makes the folder of `path` the current folder; a path without a folder, or any error,
/// changes nothing.
void changeToFileFolder(const std::string& path);

/// Where the solver writes the log of a model: the path with the file name's extension
/// replaced by ".LOG" (appended when it has none). Dots in folder names do not count.
std::string logPathFor(const std::string& modelPath);

/// Where the log of a run goes beside the named model: logPathFor(modelPath), unless that
/// is the model itself (a model named "*.LOG") or one of its material files; then
/// "<name>-1.LOG", "<name>-2.LOG", ..., as the solver does for a model it is given.
std::string logPathBesideModel(const std::string& modelPath, const std::vector<std::string>& materialFiles);

/// The solver's window title for a model: the file name, "KAVRO-MOMENT" for an unnamed model.
std::string solverTitle(const std::string& modelPath);

/// The longest argument-file line the solver reads whole, in display columns.
inline constexpr std::size_t kArgumentLineColumns = 256;

/// One quoted line of an argument file: a double quote, the switch, the value, a double quote.
/// Nothing when the solver's tokenizer could not read the value back whole: a double quote
/// or a control character in it, or a line longer than the solver reads.
std::optional<std::string> quotedArgumentLine(std::string_view switchText, std::string_view value);

/// The argument file of a solve-now run, CR LF line ends; or the first path that cannot be
/// written safely in `refused`.
struct SolverArgumentFile {
    std::string text;
    std::string refused;  ///< non-empty: nothing may be written
};
SolverArgumentFile solverArgumentFileText(const std::string& modelCopy, const std::string& title, bool detail,
                                          bool log, const std::vector<std::string>& userMaterialFiles);

/// The list file of background solving: one quoted "-U" line per start-up material file.
SolverArgumentFile batchMaterialListText(const std::vector<std::string>& userMaterialFiles);

} // namespace kv::prepost
