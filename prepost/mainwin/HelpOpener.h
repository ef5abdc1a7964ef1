#pragma once
// The help command of a window: a help file opened with the desktop's opener, which is
// watched to its end on a timer of the window, so the window never waits for it and a
// failure is said however long the opener took to give up.
#include "platform/process/Process.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kv::mainwin {

/// Starts a program with arguments (no shell) and hands back the running child; throws
/// (process::SpawnError) when it cannot be started. Replaceable so tests can start a
/// stand-in instead of a real viewer.
using Launcher =
    std::function<process::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args)>;

/// How often a running opener is looked at, ms.
inline constexpr int kOpenerPollMs = 200;

/// Why the desktop's opener did not show a help file.
struct OpenerFailure {
    enum class Kind {
        NotOnPath,   ///< no xdg-open on PATH
        NotStarted,  ///< it could not be started; `code` is the system's error number (0: none given)
        Failed,      ///< it ended with a failure; `code` is its exit code (128 + a signal's number)
    };
    Kind kind;
    int code = 0;
};

/// The system's reason a program could not be started (an errno value), in the user's
/// words; empty for 0, when the system gave none.
std::string startFailureReason(int error);

/// The message of a help file the opener did not show, in Japanese as every text the user
/// reads: that the help cannot be shown, the file, and which program failed and how.
std::string helpNotShownText(const std::filesystem::path& file, const OpenerFailure& why);

/// Opens help files for one window and watches each opener it started until it ends.
class HelpOpener {
public:
    /// Adds the watching timer to `window` (stopped while no opener runs). A member of the
    /// window: it goes with it, and an opener still running then is reaped in the background
    /// without a message.
    explicit HelpOpener(ui::Form& window);
    HelpOpener(const HelpOpener&) = delete;
    HelpOpener& operator=(const HelpOpener&) = delete;

    /// Opens `file` with the desktop's opener (xdg-open found on PATH, given the file as one
    /// argument). A missing file, no opener on PATH or an opener that cannot be started is
    /// said at once. Otherwise the opener is watched: when it ends with a failure (a non-zero
    /// exit code, or ended by a signal) a message box says the help cannot be shown and names
    /// the file; an opener that succeeds, or still runs as the viewer, says nothing.
    void open(const std::filesystem::path& file);

    /// Openers started and not yet seen to end.
    std::size_t runningCount() const { return running_.size(); }

    /// Starts the opener; process::startProgram unless a test replaces it.
    Launcher launcher;

private:
    void poll();

    struct Running {
        process::ChildProcess opener;
        std::filesystem::path file;
    };
    ui::Timer timer_;
    std::vector<Running> running_;
};

} // namespace kv::mainwin
