#include "batch/SolverRun.h"

#include "platform/io/Files.h"
#include "platform/text/Cp932.h"

#include <fstream>
#include <stdexcept>

namespace kv::batch {

std::string finishedSuffix(int exitCode)
{
    switch (exitCode) {
    case 0: return std::string(kDoneSuffix);
    case 1: return std::string(kFailedSuffix);
    case 2: return std::string(kStoppedSuffix);
    default: return std::string(kFailedSuffix) + " (終了コード " + std::to_string(exitCode) + ")";
    }
}

std::string modelPathOfItem(std::string_view itemText)
{
    for (std::string_view suffix : {kRunningSuffix, kDoneSuffix, kFailedSuffix, kStoppedSuffix})
        if (itemText.ends_with(suffix))
            return std::string(itemText.substr(0, itemText.size() - suffix.size()));
    // A failure with an unusual exit code: the suffix runs to the end after its marker.
    if (itemText.ends_with(")")) {
        const std::string marker = std::string(kFailedSuffix) + " (終了コード ";
        if (const auto at = itemText.rfind(marker); at != std::string_view::npos) {
            const std::string_view code = itemText.substr(at + marker.size(), itemText.size() - 1 - at - marker.size());
            if (!code.empty() && code.find_first_not_of("-0123456789") == std::string_view::npos)
                return std::string(itemText.substr(0, at));
        }
    }
    return std::string(itemText);
}

std::vector<std::string> optionSwitches(bool log, bool detail, bool quiet)
{
    std::vector<std::string> switches;
    if (log)
        switches.emplace_back("-L");
    if (detail)
        switches.emplace_back("-D");
    if (quiet)
        switches.emplace_back("-Q");
    return switches;
}

std::string optionsLine(const std::vector<std::string>& switches)
{
    std::string line;
    for (const auto& s : switches)
        line += " " + s;
    return line;
}

std::optional<std::string> materialPathFault(std::string_view path)
{
    if (path.find('"') != std::string_view::npos)
        return "ダブルクォート (\") を含んでいます";
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "改行やタブなどの制御文字を含んでいます";
    if (!path.empty() && path.back() == ' ')
        return "末尾が空白です";
    // The whole line, quotes included, must reach the solver uncut.
    if (text::displayWidth(path) + 4 > kArgumentLineColumns)
        return "長すぎます (" + std::to_string(kArgumentLineColumns - 4) + " 桁まで)";
    return std::nullopt;
}

std::filesystem::path writeSolverArgumentFile(const std::vector<std::string>& switches,
                                              const std::vector<std::string>& materialFiles)
{
    for (const auto& m : materialFiles)
        if (const auto fault = materialPathFault(m))
            throw std::invalid_argument(m + ": " + *fault);
    const std::filesystem::path file = io::makeTempFile("PP4");
    // The fixed fallback name means no unique file was made: writing it would take over a
    // file another batch may hold.
    if (file.filename() == "PP4000.TMP" || !io::fileExists(file))
        throw std::runtime_error("no temporary file could be made in " + io::tempFolder().string());
    std::string text;
    if (const std::string line = optionsLine(switches); !line.empty())
        text += line + "\r\n";
    for (const auto& m : materialFiles)
        text += "\"-U" + m + "\"\r\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        io::deleteFile(file);
        throw std::runtime_error("cannot write " + file.string());
    }
    return file;
}

std::vector<std::string> batchSwitches(const std::vector<std::string>& optionSwitches,
                                       const std::filesystem::path& argumentFile)
{
    if (argumentFile.empty())
        return optionSwitches;
    return {"-I" + argumentFile.string()};
}

std::filesystem::path solverProgram(const std::filesystem::path& programFolder)
{
    return programFolder / "Torvane";
}

std::vector<std::string> solverArguments(const std::string& modelPath, const std::vector<std::string>& switches)
{
    std::vector<std::string> args{"-F" + modelPath};
    args.insert(args.end(), switches.begin(), switches.end());
    return args;
}

} // namespace kv::batch
