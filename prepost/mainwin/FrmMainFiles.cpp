// frmMain's file commands: new, open, open recent, save and save as, reading and writing the
// model with the window's progress and messages, and placing the solver's log beside the model.
#include "prepost/mainwin/FrmMain.h"

#include "platform/io/AtomicFile.h"
#include "platform/io/BinaryStream.h"
#include "platform/io/Files.h"
#include "platform/ui/Host.h"
#include "prepost/mainwin/FrmMainParts.h"
#include "prepost/mainwin/Question.h"
#include "prepost/mainwin/Redraw.h"
#include "prepost/mainwin/SolveFiles.h"
#include "prepost/model/MaterialList.h"
#include "prepost/model/ModelFile.h"
#include "prepost/model/RecentFiles.h"

#include <fstream>
#include <optional>

namespace kv::mainwin {

namespace fs = std::filesystem;
using prepost::kMainCaption;
using prepost::ModelStore;

namespace frmmain {

bool isReadableFile(const fs::path& p)
{
    std::error_code ec;
    if (!fs::is_regular_file(p, ec))
        return false;
    std::ifstream in(p, std::ios::binary);
    return static_cast<bool>(in);
}

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace frmmain

using namespace frmmain;

namespace {

constexpr const char* kFilter = "KAVRO Data Files (*.kdf)|*.kdf|All Files (*.*)|*.*";
constexpr const char* kDiscardNew = "モデルが変更されています。保存せずに新しく作成しますか。";
constexpr const char* kDiscardOpen = "モデルが変更されています。保存せずに新しいモデルを読み込みますか。";
constexpr const char* kWriting = "ファイル書き込み中";
constexpr const char* kWriteFailedText = "ファイルの書き込みに失敗しました";

/// Puts the file `from` in place of `to` in one step and removes `from`; the failure (which
/// leaves `to` as it was and `from` in place) otherwise. `from` may lie on another file system
/// (the temporary folder).
std::optional<std::string> moveFileOver(const fs::path& from, const fs::path& to)
{
    try {
        const io::BinaryReader content = io::BinaryReader::fromFile(from);
        io::writeFileAtomically(to, content.data());
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    io::deleteFile(from);
    return std::nullopt;
}

/// The read host of the window: progress in the status bar, images and the picture through
/// the drawing services.
class WindowReadHost : public prepost::ModelReadHost {
public:
    explicit WindowReadHost(FrmMain& w) : w_(w) {}
    void showProgress(double value) override
    {
        w_.services().showProgress(w_.store(), value);
        w_.paintNow();
    }
    void buildSymmetryImages(ModelStore& store) override { w_.services().buildSymmetryImages(store); }
    void drawLoadedModel(ModelStore& store) override { prepost::fullRedraw(store, w_.services(), w_.surface()); }

private:
    FrmMain& w_;
};

} // namespace

bool FrmMain::askDiscard(const char* code, const char* question)
{
    if (store_.file.modelModified != 1)
        return true;
    if (!askQuestion(code, question))
        return false;
    store_.file.modelModified = 0;
    return true;
}

void FrmMain::deletePendingLog()
{
    if (store_.file.pendingLogFlag != 1)
        return;
    io::deleteFile(trimmed(store_.file.pendingLogPath));
    store_.file.pendingLogFlag = 0;
    store_.file.pendingLogPath.clear();
}

std::string FrmMain::logBesideModel() const
{
    // The log must not take the place of the model (a model named "*.LOG") or of a material
    // file the run read.
    std::vector<std::string> materialFiles;
    const auto& m = store_.materialFiles;
    for (std::int32_t i = 1; i <= m.userFileCount && static_cast<std::size_t>(i) < m.userFiles.size(); ++i)
        materialFiles.push_back(m.userFiles[static_cast<std::size_t>(i)]);
    for (std::int32_t i = 1; i <= m.modelFileCount && static_cast<std::size_t>(i) < m.modelFiles.size(); ++i)
        materialFiles.push_back(m.modelFiles[static_cast<std::size_t>(i)]);
    return prepost::logPathBesideModel(trimmed(store_.file.modelPath), materialFiles);
}

void FrmMain::showWriteFailure(const char* code, const std::string& detail)
{
    messages().show({code, std::string(kWriteFailedText) + (detail.empty() ? "" : "\n" + detail), prepost::kFileCaption});
}

bool FrmMain::movePendingLogBesideModel(const char* failureCode)
{
    if (store_.file.pendingLogFlag != 1)
        return true;
    const std::string pending = trimmed(store_.file.pendingLogPath);
    if (const auto failure = moveFileOver(pending, logBesideModel())) {
        // The log stays pending, so that a later save can still place it and exit removes it.
        showWriteFailure(failureCode, *failure);
        return false;
    }
    store_.file.pendingLogFlag = 0;
    store_.file.pendingLogPath.clear();
    return true;
}

bool FrmMain::placeSolverLog(const std::string& solverLog)
{
    if (trimmed(store_.file.modelPath).empty()) {
        deletePendingLog();
        if (io::fileExists(solverLog)) {
            store_.file.pendingLogFlag = 1;
            store_.file.pendingLogPath = solverLog;
        }
        return true;
    }
    return !moveFileOver(solverLog, logBesideModel());
}

bool FrmMain::readInto(const fs::path& path, bool rebuildMaterials, bool usersFile)
{
    WindowReadHost readHost(*this);
    prepost::ModelFileContext ctx{messages(), env_, &readHost, {}};
    ctx.failureNamesFile = usersFile;
    mousePointer = ui::MousePointer::Hourglass;
    return rebuildMaterials ? prepost::openModelFile(store_, path, ctx) : prepost::readModelFile(store_, path, ctx);
}

bool FrmMain::readShowingProgress(const fs::path& path, const char* unreadableCode, bool rebuildMaterials)
{
    store_.window.lblGuide = kReading;
    paintNow();
    bool ok = false;
    if (!isReadableFile(path))
        messages().show(
            {unreadableCode, prepost::failureText(prepost::kReadFailed, path.string()), prepost::kFileCaption});
    else
        ok = readInto(path, rebuildMaterials, true);
    finishRead(ok);
    return ok;
}

void FrmMain::finishRead(bool opened)
{
    store_.window.txtScale = prepost::singleText(store_.view.zoom);  // a model file brings its own zoom
    services_.cancelSelection(store_, surface());
    updateExtentAndScrollBars();
    store_.window.lblGuide.clear();
    mousePointer = ui::MousePointer::Default;
    // A model the view would show as a dot, or not at all (a file without a stored view
    // opens in the start-up view, made for a model of some hundred metres), is fitted; so is
    // a model just opened that the view shows only in part (a view stored by a larger window,
    // or the last model's). The solver's results keep the view the user had.
    const prepost::WindowGeometry g = geometry();
    if (prepost::modelLostFromView(store_, g) || (opened && !prepost::modelWhollyInView(store_, g)))
        fit();
}

prepost::ModelWriteResult FrmMain::writeTo(const std::string& path)
{
    const prepost::ModelFileContext ctx{messages(), env_, nullptr, {}};
    return prepost::writeModelFile(store_, path, ctx);
}

void FrmMain::newModel()
{
    if (!askDiscard("IK106", kDiscardNew))
        return;
    deletePendingLog();
    try {
        prepost::newModel(store_, env_, messages());
    } catch (const std::exception&) {
        return;  // an error during New ends it without a message
    }
    mousePointer = ui::MousePointer::Default;
    store_.file.modelPath.clear();
    caption = kMainCaption;
    surface().cls();
}

void FrmMain::openModel()
{
    ruleA();
    if (!askDiscard("IK105", kDiscardOpen))
        return;
    deletePendingLog();
    ui::FileDialogRequest req;
    req.title = "ファイルを開く";
    req.filter = kFilter;
    req.fileMustExist = req.pathMustExist = req.hideReadOnly = true;
    const auto chosen = ui::host().fileDialog(req);
    if (!chosen || chosen->paths.empty())
        return;
    const std::string path = prepost::absoluteFilePath(chosen->paths.front());
    lastDialogName_ = path;
    caption = path;
    mousePointer = ui::MousePointer::Hourglass;
    if (!readShowingProgress(path, "UK500", true)) {
        // The model and its path stay as they were: a later Save must not overwrite the file
        // that failed with the old model.
        caption = store_.file.modelPath.empty() ? std::string(kMainCaption) : store_.file.modelPath;
        if (store_.file.modelModified == 1)
            caption += "*";
        return;
    }
    store_.file.modelPath = path;
    prepost::changeToFileFolder(path);
    prepost::updateRecentFileList(store_, path);
}

void FrmMain::openRecent(int n)
{
    ruleA();
    if (!askDiscard("IK107", kDiscardOpen))
        return;
    deletePendingLog();
    if (n < 1 || n > store_.recent.count || static_cast<std::size_t>(n) >= store_.recent.paths.size())
        return;
    // An entry stored relative (by an older version) is read from the current folder; the
    // model then takes the absolute path, which replaces the entry.
    const std::string stored = store_.recent.paths[static_cast<std::size_t>(n)];
    const std::string path = prepost::absoluteFilePath(stored);
    mousePointer = ui::MousePointer::Hourglass;
    if (!readShowingProgress(path, "UK585", true))
        return;
    caption = path;
    store_.file.modelPath = path;
    if (path != stored)
        prepost::removeRecentEntry(store_, n);
    prepost::updateRecentFileList(store_, path);
}

void FrmMain::save()
{
    if (trimmed(store_.file.modelPath).empty()) {
        saveAs();
        return;
    }
    store_.window.lblGuide = kWriting;
    if (store_.file.modelModified == 1)
        caption = store_.file.modelPath;
    syncFromModel();
    const prepost::ModelWriteResult written = writeTo(store_.file.modelPath);
    if (written) {
        movePendingLogBesideModel("UK601");
    } else {
        if (store_.file.modelModified == 1)
            caption = store_.file.modelPath + "*";
        if (!written.fileError.empty())
            showWriteFailure("UK601", written.fileError);
    }
    store_.window.lblGuide.clear();
    mousePointer = ui::MousePointer::Default;
}

void FrmMain::saveAs()
{
    ruleA();
    ui::FileDialogRequest req;
    req.save = true;
    req.title = "名前を付けて保存";
    req.filter = kFilter;
    req.overwritePrompt = req.hideReadOnly = true;
    req.defaultExt = "kdf";
    req.fileName = prepost::proposeSaveName(lastDialogName_);
    const auto chosen = ui::host().fileDialog(req);
    if (!chosen || chosen->paths.empty())
        return;
    const std::string path = prepost::absoluteFilePath(chosen->paths.front());
    lastDialogName_ = path;
    caption = path;
    mousePointer = ui::MousePointer::Hourglass;
    store_.window.lblGuide = kWriting;
    paintNow();
    const prepost::ModelWriteResult written = writeTo(path);
    if (written) {
        store_.file.modelPath = path;
        prepost::updateRecentFileList(store_, path);
        movePendingLogBesideModel("UK600");
        prepost::changeToFileFolder(path);
    } else {
        caption = (store_.file.modelPath.empty() ? std::string(kMainCaption) : store_.file.modelPath) +
                  (store_.file.modelModified == 1 ? "*" : "");
        if (!written.fileError.empty())
            showWriteFailure("UK600", written.fileError);
    }
    store_.window.lblGuide.clear();
    mousePointer = ui::MousePointer::Default;
}

} // namespace kv::mainwin
