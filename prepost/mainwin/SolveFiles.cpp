#include "prepost/mainwin/SolveFiles.h"

#include "Solver/modelfile/LogPath.h"
#include "platform/text/Cp932.h"

#include <system_error>

namespace kv::prepost {

namespace {

std::string trimBlanks(std::string_view s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

/// Position of the extension dot of the file name, npos when it has none.
std::string::size_type extensionDot(const std::string& path)
{
    const auto slash = path.rfind('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = path.rfind('.');
    return dot == std::string::npos || dot < nameStart ? std::string::npos : dot;
}

} // namespace

std::string commandLinePath(std::string_view raw)
{
    const std::string line = trimBlanks(raw);
    if (line.empty())
        return {};
    const auto q = line.find('"');
    if (q != std::string::npos && q + 1 < line.size()) {
        const auto q2 = line.find('"', q + 1);
        return q2 == std::string::npos ? line : line.substr(q + 1, q2 - q - 1);
    }
    if (q != std::string::npos)  // the only quote is the last character
        return line.substr(0, q);
    const auto end = line.find_first_of(" \r\n");
    return end == std::string::npos ? line : line.substr(0, end);
}

std::string commandLinePath(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return {};
    if (arguments.front().find('"') == std::string::npos)
        return trimBlanks(arguments.front());
    std::string line;
    for (const auto& a : arguments)
        line += (line.empty() ? "" : " ") + a;
    return commandLinePath(std::string_view(line));
}

std::string absoluteFilePath(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    std::filesystem::path out;
    for (const auto& part : full)
        if (part != "." && !part.empty())
            out /= part;
    return out.string();
}

std::string proposeSaveName(const std::string& lastName)
{
    // Nothing to propose before the first save: ".KDF" alone would be saved as a hidden file.
    if (lastName.empty())
        return {};
    const auto dot = extensionDot(lastName);
    if (dot == std::string::npos)
        return lastName + ".KDF";
    return lastName.substr(0, dot) + ".kdf";
}

void changeToFileFolder(const std::string& raw)
{
    const std::string path = trimBlanks(raw);
    const auto slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos)
        return;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    std::error_code ec;
    std::filesystem::current_path(folder, ec);  // any error leaves the folder as it was
}

std::string logPathFor(const std::string& modelPath) { return solver::LogPathFor(modelPath); }

std::string logPathBesideModel(const std::string& modelPath, const std::vector<std::string>& materialFiles)
{
    std::vector<std::string> read{modelPath};
    read.insert(read.end(), materialFiles.begin(), materialFiles.end());
    return solver::LogPathAvoiding(solver::LogPathFor(modelPath), read);
}

std::string solverTitle(const std::string& modelPath)
{
    const auto slash = modelPath.rfind('/');
    if (modelPath.empty() || slash == std::string::npos)
        return "KAVRO-MOMENT";
    return modelPath.substr(slash + 1);
}

std::optional<std::string> quotedArgumentLine(std::string_view switchText, std::string_view value)
{
    for (const char c : value)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
    std::string line = "\"";
    line += switchText;
    line += value;
    line += '"';
    if (text::displayWidth(line) > kArgumentLineColumns)
        return std::nullopt;
    return line;
}

SolverArgumentFile solverArgumentFileText(const std::string& modelCopy, const std::string& title, bool detail,
                                          bool log, const std::vector<std::string>& userMaterialFiles)
{
    SolverArgumentFile out;
    const auto model = quotedArgumentLine("-F", modelCopy);
    if (!model) {
        out.refused = modelCopy;
        return out;
    }
    out.text = *model + "\r\n";
    // The title only names the solver's window: characters it could not carry are dropped
    // rather than refusing the run.
    std::string safeTitle;
    for (const char c : title)
        if (c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            safeTitle += c;
    const auto titleLine = quotedArgumentLine("-T", safeTitle);
    out.text += (titleLine ? *titleLine : std::string("\"-TKAVRO-MOMENT\"")) + "\r\n";
    if (detail)
        out.text += "-D\r\n";
    if (log)
        out.text += "-L\r\n";
    const SolverArgumentFile materials = batchMaterialListText(userMaterialFiles);
    if (!materials.refused.empty()) {
        out.text.clear();
        out.refused = materials.refused;
        return out;
    }
    out.text += materials.text;
    return out;
}

SolverArgumentFile batchMaterialListText(const std::vector<std::string>& userMaterialFiles)
{
    SolverArgumentFile out;
    for (const auto& file : userMaterialFiles) {
        const auto line = quotedArgumentLine("-U", file);
        if (!line) {
            out.text.clear();
            out.refused = file;
            return out;
        }
        out.text += *line + "\r\n";
    }
    return out;
}

} // namespace kv::prepost
