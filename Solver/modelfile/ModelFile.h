#pragma once
// What the model data file reader and writer share: the outcome they report and the fixed
// texts of the format.
#include <string>
#include <string_view>

namespace kv::solver {

/// The outcome of reading or writing the model data file.
/// errorFlag 0: success. errorFlag 1: failure; `code` is the message code to show ("EA1nn"
/// reading, "EA2nn" or "EA100" writing), and empty only for the one failure that has no
/// message (the carry-over file cannot be created). `detail` says what failed where, for the
/// log and for tests; it is never shown in place of the coded message.
struct ModelFileStatus {
    int errorFlag = 0;
    std::string code;
    std::string detail;
    /// The file a write failure concerns, shown with the coded message so that the user
    /// knows which file could not be written; empty for read failures.
    std::string file;
    /// What a read failure concerns within the file (the element at fault), shown with the
    /// coded message; empty for most failures.
    std::string where;

    bool ok() const { return errorFlag == 0; }
    static ModelFileStatus failure(int codeNumber, std::string detail, std::string file = {})
    {
        return {1, "EA" + std::to_string(codeNumber), std::move(detail), std::move(file), {}};
    }
};

/// The identification text of HEAD (50 bytes, compared in full).
inline constexpr std::string_view kModelIdentText = "MAGNETIC FIELD ANALIZING PROGRAM KAVRO BY K.VANTOR";
/// The prefix of the carry-over temporary file.
inline constexpr std::string_view kCarryOverPrefix = "$Fa";

} // namespace kv::solver
