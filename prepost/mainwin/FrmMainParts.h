#pragma once
// Inside frmMain: what the files of the main window (FrmMain.cpp and FrmMain*.cpp, each
// holding one concern of the class) share. Not for callers outside the window.
#include <filesystem>
#include <string>

namespace kv::mainwin::frmmain {

/// The guide text while a model file is read.
inline constexpr const char* kReading = "ファイル読み込み中";

/// Toolbar keys and the menu items whose handlers they run.
struct ToolKey {
    const char* key;
    const char* menu;
};
inline constexpr ToolKey kToolKeys[] = {{"close", "mnuPstop"},  {"open", "mnuOpen"},       {"save", "mnuSave"},
                                 {"print", "mnuPrint"},  {"nodecre", "mnuNodecri"}, {"elemcre", "mnuElemcri"},
                                 {"copy", "mnuCgo"},     {"draw", "mnuDraw"},       {"wind", "mnuWindow"},
                                 {"moment", "mnuMomdisp"}, {"hlp", "mnuManual"}};


/// Counts a command of the window as running for its lifetime.
class CommandScope {
public:
    explicit CommandScope(int& depth) : depth_(depth) { ++depth_; }
    ~CommandScope() { --depth_; }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    int& depth_;
};

/// True for a regular file that can be opened for reading.
bool isReadableFile(const std::filesystem::path& p);

/// `s` without its leading and trailing spaces.
std::string trimmed(const std::string& s);

} // namespace kv::mainwin::frmmain
