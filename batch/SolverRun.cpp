#include "batch/SolverRun.h"

#include "platform/io/Files.h"

#include <fstream>
#include <stdexcept>

namespace kv::batch {

std::string modelPathOfItem(std::string_view itemText)
{
    for (std::string_view suffix : {kRunningSuffix, kDoneSuffix})
        if (itemText.ends_with(suffix))
            return std::string(itemText.substr(0, itemText.size() - suffix.size()));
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

std::filesystem::path writeSolverArgumentFile(const std::vector<std::string>& switches,
                                              const std::vector<std::string>& materialFiles)
{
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
