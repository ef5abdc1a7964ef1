#pragma once
// The OpenMP runtime's settings that the solver chooses itself when the user has not: how many
// threads a team has, and how long a waiting thread spins before it sleeps. The spin count has
// no call: the runtime reads it from the environment as it loads, before any code of the
// program runs, and the C library hands the environment over only after that; so the program
// starts itself again with it set, from its pre-initialisation hook. The team size is set by
// the thread that runs the stages (the OpenMP build of OpenBLAS shares the runtime's threads
// and takes the same count).
#include <cstddef>

namespace kv::solver {

/// Spins a thread waiting at a synchronisation makes before it sleeps (the runtime's own
/// default keeps a thread spinning for milliseconds). A third of a millisecond or so covers the
/// waits of a team whose threads all run (a tenth of that let the threads fall asleep between
/// the steps of a quiet machine's solves, a third slower); a thread the machine's other work
/// has taken off its processor is then waited for asleep, leaving the processors to it and to
/// that other work.
inline constexpr long kWaitSpins = 20000;

/// One environment entry to add, "NAME=value".
struct RuntimeSetting {
    char entry[40] = {};
};

/// The settings `environment` (a NULL-terminated list of "NAME=value") leaves open:
/// GOMP_SPINCOUNT unless OMP_WAIT_POLICY or GOMP_SPINCOUNT is there. Written into `out`;
/// returns how many. (The team size is set where the stages run: BeginAdaptiveTeams.)
std::size_t ThreadRuntimeSettings(const char* const* environment, RuntimeSetting (&out)[1]);

/// Team sizes that follow the machine. BeginAdaptiveTeams, in the thread that runs the
/// stages, sets its teams to the count the user gave (OMP_NUM_THREADS), which then stands, or
/// else to the processors this process may use (affinity mask and CPU quota). Without a
/// count from the user, AdaptTeams, called by that thread between parallel phases, then sizes
/// the next teams from the last fifth of a second or so (TeamForLoad): a thread beyond the
/// processors the team has had shares one with other work and holds up every synchronisation
/// of its team while it waits for it. Elsewhere (another thread, inside a parallel region, or
/// before BeginAdaptiveTeams) AdaptTeams does nothing.
void BeginAdaptiveTeams();
void AdaptTeams();

/// One window of the machine as the process saw it, in processors' worth (seconds per
/// second): the processor time its threads had, the time they wanted (had, plus waited for a
/// processor), and the idle time of the processors it may use.
struct WindowLoad {
    double running = 0.0, wanted = 0.0, idle = 0.0;
};

/// The next team size for a team of `team` threads after window `w`: the processors it had
/// while it wanted them (its size times the share of its wanted time it got, to the nearest
/// whole), plus the whole idle processors beyond those its own sleeping threads leave idle;
/// from 1 to `ceiling`.
int TeamForLoad(int team, const WindowLoad& w, int ceiling);

/// When the environment leaves settings open, starts this program again (same process, same
/// arguments) with them added; returns only when there is nothing to add or the restart
/// failed. Uses no C++ run-time
/// state and no heap: it runs from the pre-initialisation hook, before the C library's own
/// initialiser.
void RestartWithThreadRuntime(int argc, char** argv, char** environment);

} // namespace kv::solver
