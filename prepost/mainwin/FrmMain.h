#pragma once
// The pre/post-processor's main window frmMain: its menus, toolbar, scale box, status bar and
// scroll bars, the load step with the command-line model, the file commands, solving through
// the solver program, the layer toggles, redraw and fit, and the exit. The model lives in the
// store; the window mirrors the store's MainWindowModel after every command.
#include "platform/process/Process.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "prepost/mainwin/HelpOpener.h"
#include "prepost/mainwin/VersionBox.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelFile.h"
#include "prepost/model/ModelStore.h"
#include "prepost/model/SettingsStore.h"
#include "prepost/windowapi/DrawServices.h"
#include "prepost/windowapi/FrmInf.h"
#include "prepost/windowapi/MainWindow.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::mainwin {

inline constexpr const char* kSolveCaption = "磁気モーメント計算";
inline constexpr const char* kSolveFailed = "磁気モーメント計算が失敗しました";

class PickMachine;

class FrmMain : public prepost::MainWindow {
public:
    /// The store, the settings and the services must outlive the window.
    FrmMain(prepost::ModelStore& store, prepost::ProgramEnvironment env, prepost::SettingsStore& settings,
            prepost::DrawServices services = {});
    ~FrmMain() override;

    // ---- controls ----------------------------------------------------------------------
    ui::Toolbar Toolbar1{*this, "Toolbar1"};
    ui::TextBox txtScale2{*this, "txtScale2", &Toolbar1};
    ui::TextBox txtScale{*this, "txtScale", &Toolbar1};
    ui::UpDown updScale{*this, "updScale", &Toolbar1};
    ui::PictureBox pctStatus{*this, "pctStatus"};
    ui::Label Label1{*this, "Label1", &pctStatus};
    ui::Label lblElemnum{*this, "lblElemnum", &pctStatus};
    ui::Label Label2{*this, "Label2", &pctStatus};
    ui::Label lblNodenum{*this, "lblNodenum", &pctStatus};
    ui::Label lblGuide{*this, "lblGuide", &pctStatus};
    ui::Shape Shape1{*this, "Shape1", &pctStatus};
    ui::Shape shpTimind{*this, "shpTimind", &pctStatus};
    ui::ScrollBar HScroll1{*this, "HScroll1", false};
    ui::ScrollBar VScroll1{*this, "VScroll1", true};
    /// Covers the corner between the two bars, where the picture must not show.
    ui::PictureBox pctCorner{*this, "pctCorner"};
    /// Redraws the picture once a resize of the window has come to rest.
    ui::Timer tmrResize{*this, "tmrResize"};

    /// A menu item by control name (top menus, items, submenus); throws when there is none.
    ui::Menu& menu(const std::string& name) const;
    /// The item of the recent-file array with index n (1..), nullptr when there is none.
    ui::Menu* recentItem(int n) const;

    // ---- set up by the program (or a test) before showing ------------------------------
    /// The program's arguments: the model they name is opened at load.
    std::vector<std::string> arguments;
    /// Where coded messages go (the message box unless replaced).
    void setMessageSink(prepost::MessageSink& sink) { messages_ = &sink; }
    prepost::MessageSink& messages() override { return *messages_; }
    /// Writes the settings store to its file (exit, after the lists were saved).
    std::function<void()> flushSettings;
    /// The program ends (the exit ran).
    std::function<void()> onExit;
    /// How often the wait for the solver looks at its process, ms.
    int solverPollMs = 50;
    /// Opens the help file and watches the viewer's opener (its launcher replaceable by tests).
    HelpOpener helpOpener{*this};

    prepost::ModelStore& store() override { return store_; }
    prepost::DrawServices& services() override { return services_; }
    const prepost::ProgramEnvironment& environment() const override { return env_; }
    prepost::SettingsStore& settingsStore() { return settings_; }
    /// Lays the bars, scroll bars and drawing area out again (a bar was shown or hidden).
    void relayout() { layoutForResize(); }
    bool exited() const override { return exited_; }
    bool solving() const { return solving_; }
    /// W, H, T and S of the client area as it is now.
    prepost::WindowGeometry geometry() const;

    // ---- commands (the Click handlers) ---------------------------------------------------
    void newModel();
    void openModel();
    void openRecent(int n);
    void save();
    void saveAs();
    void solveNow();
    void solveInBackground();
    void startMaterialEditor();
    /// mnuPstop and the toolbar's "close": asks when modified, then ends the program.
    void exitProgram();
    void redraw() override;
    void fit();
    void cancelSelection();
    /// Rule C: an arrow layer's item toggled.
    void toggleArrowLayer(const std::string& item);
    /// Rule D: mnuBabs or mnuPerm toggled.
    void toggleContour(const std::string& item);
    void showHelp();
    void showVersion();
    /// Appends "*" to the caption once, when the model becomes modified.
    void markModelModified() override;
    /// Runs the handler a toolbar button's key names, whatever the item's enabled state.
    void runToolbarKey(const std::string& key);

    /// Brings the controls in line with the store (menus, labels, scale box, recent items).
    void syncFromModel() override;
    /// Brings the controls in line with the store and paints the window now, while a command
    /// still runs (the store's paintNow hook; at most every 40 ms while a progress bar runs).
    void paintNow();
    /// Runs ComputeModelExtent and UpdateScrollBars and shows the bars as they left them.
    void updateExtentAndScrollBars() override;

    /// The mouse on the drawing area: rubber band and pick sequences.
    PickMachine& pickMachine() { return *picks_; }

private:
    struct Menus;
    void createMenus();
    void createToolbar();
    void connectEvents();
    void onLoadStep();
    void layoutForResize();
    /// The corner box shown exactly while both scroll bars are.
    void placeCorner();
    /// Asks for a redraw once the size has stayed put for a moment (a drag sends many sizes).
    void redrawWhenResized();
    /// The timer's tick: the redraw, when the size is at rest and no command runs.
    void resizeTick();
    void connectItem(const std::string& name, std::function<void()> handler);
    void runLaterCommand(const std::string& name);
    /// After a command or a mouse step: the picture drawn again when an edit asked for it
    /// (redrawAfterCommand), then the controls brought in line with the store.
    void finishCommand();
    void ruleA();
    bool askDiscard(const char* code, const char* question);
    void deletePendingLog();
    bool movePendingLogBesideModel(const char* failureCode);
    std::string logBesideModel() const;
    bool placeSolverLog(const std::string& solverLog);
    void showWriteFailure(const char* code, const std::string& detail);
    /// Reads the model file; a failure names it when it is the user's file (not the solver's
    /// temporary copy).
    bool readInto(const std::filesystem::path& path, bool rebuildMaterials, bool usersFile);
    /// The window after a read: selection, extent, bars, guide and pointer. A model the view
    /// loses is fitted, and one `opened` from a file is fitted when the view cuts it.
    void finishRead(bool opened);
    /// Reads the model file with the reading guide shown, `unreadableCode` when it cannot be
    /// opened, and the window brought up to date whatever the outcome; true when it was read.
    bool readShowingProgress(const std::filesystem::path& path, const char* unreadableCode, bool rebuildMaterials);
    prepost::ModelWriteResult writeTo(const std::string& path);
    bool waitForSolver(process::ChildProcess& child);
    void scaleBoxEnter();
    void scaleStep(double factor);
    void scrolled(bool horizontal);
    void queryUnload(int& cancel, ui::UnloadMode mode);
    void syncRecentItems();

    prepost::ModelStore& store_;
    prepost::ProgramEnvironment env_;
    prepost::SettingsStore& settings_;
    prepost::DrawServices services_;
    prepost::MessageBoxSink messageBox_;
    prepost::MessageSink* messages_ = &messageBox_;
    std::vector<std::unique_ptr<ui::Menu>> menus_;
    std::map<std::string, ui::Menu*> menuByName_;
    std::vector<prepost::RecentMenuItem> shownRecent_;
    std::string lastDialogName_;  ///< the common dialog's file name, kept between uses
    bool exited_ = false;
    bool exiting_ = false;
    bool solving_ = false;
    bool stopAsked_ = false;
    bool inUnload_ = false;
    bool laidOut_ = false;
    bool busyShown_ = false;  ///< the hourglass shows for the store's busy pointer
    int commandDepth_ = 0;    ///< commands of this window running (a dialog of one may be open)
    std::int64_t resizedAtMs_ = 0;  ///< the host clock at the last resize that asked for a redraw
    ui::MousePointer pointerBeforeBusy_ = ui::MousePointer::Default;
    std::int64_t lastPaintMs_ = 0;
    bool paintedRunning_ = false;  ///< the last paint showed a running bar
    process::ChildProcess* solver_ = nullptr;
    std::unique_ptr<PickMachine> picks_;
};

/// Installs a command of the main window's own folder (dialogs, printing, pick sequences)
/// that needs the whole window, not only the view the feature parts get; an empty handler
/// disables the command again. False for a name the command registry does not hold.
bool installMainCommand(std::string_view menu, std::function<void(FrmMain&)> handler);

} // namespace kv::mainwin
