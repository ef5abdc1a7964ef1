#pragma once
// Service routines of the solver that touch the system: the lap clock of the stage times and
// the naming of temporary files.
#include <chrono>
#include <filesystem>
#include <string_view>

namespace kv::solver {

/// The lap clock of the stage times: seconds since the previous lap (the first lap counts
/// from construction). A steady clock, so a change of the system time never gives a
/// negative or huge stage time. One per run, used by the computing thread only.
class LapClock {
public:
    double lap()
    {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - previous_).count();
        previous_ = now;
        return seconds;
    }

private:
    std::chrono::steady_clock::time_point previous_ = std::chrono::steady_clock::now();
};

/// Creates a new, empty temporary file named from the three-character `prefix`
/// ("$Fa" carry-over, "$Fb" matrix scratch, "$Fc" convergence history, "$Fd" point-list
/// scratch) and ending ".TMP", in $TMPDIR, else /tmp, else the program folder, and returns
/// its path. When no unique file can be made the result is the folder, the prefix and
/// "000.TMP", and no file is created: the caller's own open then reports the failure.
std::filesystem::path TempFileName(std::string_view prefix);

} // namespace kv::solver
