#pragma once
// What one run of the solver knows about itself: the switches and paths of the command line
// and argument file, the start time and the stage bookkeeping. Filled by ParseCommandLine
// before the computing thread starts; afterwards only the computing thread changes it
// (model path when it had to ask for one, stage, times).
#include <array>
#include <string>
#include <vector>

namespace kv::solver {

/// Local date and time, seconds resolution.
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime CurrentLocalTime();

/// Values of the stage bookkeeping: what work is going on, so the stop handler knows which
/// files may exist (0 reading, 1 set-up and source field, 2 matrix, 3 solution, 4 results
/// and flux, 5 em force, 6 magnetic force, 7 total force, 8 rewrite and extras, 9 log,
/// 10 finished: a stop request is ignored from here on).
inline constexpr int kStageFinished = 10;

struct RunState {
    // Switches.
    bool modelNamed = false;        ///< a model path was named and exists
    bool writeLog = false;          ///< -L
    bool detailed = false;          ///< -D
    bool startMinimised = false;    ///< -Q
    bool pointListWanted = false;   ///< -B
    bool fieldDialogWanted = false; ///< -C
    bool argumentFileGiven = false; ///< -I named a file that exists
    bool titleGiven = false;        ///< -T
    bool deleteArgumentFile = false; ///< -K
    // Paths (UTF-8).
    std::string modelPath;
    std::string logPath;
    std::string programFolder;      ///< no trailing '/'
    std::string pointListPath;
    std::string argumentFilePath;   ///< last -I value (command line or argument file)
    std::string argumentFileRead;   ///< the argument file actually read; the only one -K deletes
    std::string titleText;          ///< at most 50 characters
    std::vector<std::string> materialFiles; ///< -U files that exist, completed, in order
    LocalTime startTime;
    int slotCount = 2;              ///< 34 with -D

    // Stage bookkeeping (computing thread).
    int stage = 0; ///< computing thread only
    std::array<double, 9> stageTime{}; ///< [1..8] seconds per listed stage
    double totalTime = 0.0;
};

} // namespace kv::solver
