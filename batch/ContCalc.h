#pragma once
// The batch controller's window: a list of model files solved one after another. Each model
// is handed to the solver program of the program folder as a separate process; a 250 ms
// timer watches it until it has ended, marks the item by the solver's exit code (done,
// failed or stopped) and starts the next. The controller never ends a solver: Stop (and a
// refused close) lets the running one finish and starts no further model.
#include "batch/BatchOptions.h"
#include "platform/process/Process.h"
#include "prepost/mainwin/HelpOpener.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kv::batch {

/// The window's own state; zero when the window is made.
struct BatchRunState {
    int phase = 0;             ///< 0 idle, 1 started and no solver yet, 2 the current item's solver started
    bool stopRequested = false;
    int currentItem = 0;       ///< 1-based list position of the item started last
    process::ChildProcess solver;
    int windowStyle = 1;       ///< 1 normal, 6 minimised (the solver gets "-Q" for it)
    std::vector<std::string> switches;   ///< after the model on every solver start of the batch
    std::filesystem::path argumentFile;  ///< the batch's own argument file, empty when none
};

class ContCalc : public ui::Form {
public:
    /// `commandLine`: the program's arguments after its name, each one token.
    ContCalc(BatchOptions& options, std::vector<std::string> commandLine);

    ui::ListBox lstC_Calc_File{*this, "lstC_Calc_File"};
    ui::CommandButton cmdAdd{*this, "cmdAdd"}, cmdDel{*this, "cmdDel"};
    ui::CommandButton cmdStart{*this, "cmdStart"}, cmdCancel{*this, "cmdCancel"};
    ui::CheckBox chkLog{*this, "chkLog"}, chkDetail{*this, "chkDetail"}, chkQuiet{*this, "chkQuiet"};
    ui::CommandButton cmdStop{*this, "cmdStop"};
    ui::Label lblCancel{*this, "lblCancel"};
    ui::CommandButton cmdMatFile{*this, "cmdMatFile"};
    ui::Timer Timer1{*this, "Timer1"};

    /// Where the solver program is looked for; the program's own folder unless changed.
    std::filesystem::path programFolder;
    /// The help file the platform opens on F1.
    std::filesystem::path helpFile;
    /// Opens the help file on F1 and watches the viewer's opener (its launcher replaceable by tests).
    mainwin::HelpOpener helpOpener{*this};

    const BatchRunState& runState() const { return state_; }
    /// Puts the window into the idle state.
    void Init();

private:
    void startUp();
    void selectModelFiles();
    void deleteFocusedItem();
    void startBatch();
    bool makeArgumentFile();
    void timerTick();
    void startItem(int position);
    void markCurrentFinished(int exitCode);
    void endBatch();
    void requestStop();
    void layOut();
    void showButtons(bool idle);

    BatchOptions& options_;
    std::vector<std::string> commandLine_;
    BatchRunState state_;
};

} // namespace kv::batch
