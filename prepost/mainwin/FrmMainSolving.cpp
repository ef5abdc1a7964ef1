// frmMain's solving: the model solved now by the solver program while the window waits, in
// the background by the batch controller, and the material editor started.
#include "prepost/mainwin/FrmMain.h"

#include "platform/io/Files.h"
#include "platform/ui/Host.h"
#include "prepost/mainwin/SolveFiles.h"

#include <fstream>

namespace kv::mainwin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSolvingGuide = "磁気モーメント計算中";

} // namespace

bool FrmMain::waitForSolver(process::ChildProcess& child)
{
    // A short sleep between looks keeps the machine free for the solver; the events in
    // between keep the window painted and let the close box ask to stop.
    solver_ = &child;
    while (!child.hasEnded()) {
        ui::host().sleepMs(solverPollMs);
        ui::host().doEvents();
    }
    solver_ = nullptr;
    return true;
}

void FrmMain::solveNow()
{
    mousePointer = ui::MousePointer::Hourglass;
    const std::int16_t modifiedBefore = store_.file.modelModified;
    const fs::path t1 = io::makeTempFile("PP2");
    const fs::path t2 = io::makeTempFile("PP2");
    auto removeTemps = [&] {
        io::deleteFile(t1);
        io::deleteFile(t2);
    };
    auto fail = [&](const char* code) {
        store_.file.modelModified = modifiedBefore;
        store_.window.lblGuide.clear();
        syncFromModel();
        messages().show({code, kSolveFailed, kSolveCaption});
        mousePointer = ui::MousePointer::Default;
    };
    if (!io::fileExists(t1) || !io::fileExists(t2) || t1 == t2) {
        removeTemps();
        fail("UK006");
        return;
    }
    store_.window.lblGuide = kSolvingGuide;
    paintNow();

    // The copy is written with the model's own writer; the write clears the modified mark,
    // which belongs to the model file, not to the copy.
    const prepost::ModelWriteResult written = writeTo(t1.string());
    store_.file.modelModified = modifiedBefore;
    if (!written) {
        removeTemps();
        if (!written.fileError.empty()) {
            fail("UK007");
            return;
        }
        store_.window.lblGuide.clear();
        mousePointer = ui::MousePointer::Default;
        return;  // the writer has reported the record it could not write
    }
    const bool logWanted = store_.app.solverLogWanted > 0;
    std::vector<std::string> userFiles;
    for (std::int32_t i = 1; i <= store_.materialFiles.userFileCount &&
                             static_cast<std::size_t>(i) < store_.materialFiles.userFiles.size();
         ++i)
        userFiles.push_back(store_.materialFiles.userFiles[static_cast<std::size_t>(i)]);
    const prepost::SolverArgumentFile args =
        prepost::solverArgumentFileText(t1.string(), prepost::solverTitle(store_.file.modelPath),
                                        store_.app.solverDetailWanted > 0, logWanted, userFiles);
    if (!args.refused.empty()) {
        removeTemps();
        store_.window.lblGuide.clear();
        syncFromModel();
        messages().show({"UK008", "ファイル名に使えない文字（\"、改行など）が含まれているか、長すぎます: " + args.refused,
                         kSolveCaption});
        mousePointer = ui::MousePointer::Default;
        return;
    }
    {
        std::ofstream out(t2, std::ios::binary | std::ios::trunc);
        out << args.text;
        out.close();
        if (!out) {
            removeTemps();
            fail("UK007");
            return;
        }
    }
    const std::string solverLog = prepost::logPathFor(t1.string());

    process::ChildProcess child;
    try {
        child = process::startProgram(env_.programFolder / prepost::kSolverProgram, {"-I" + t2.string()});
    } catch (const process::SpawnError&) {
        removeTemps();
        fail("UK007");
        return;
    }
    solving_ = true;
    stopAsked_ = false;
    syncFromModel();
    waitForSolver(child);
    solving_ = false;
    const std::optional<int> rc = child.hasEnded();

    // A run that failed or was stopped leaves the model in memory and its mark as they were;
    // no results are read back. The log of a failed run says why it failed: it is kept
    // beside the model (or pending for an unnamed one). A stopped run keeps no log.
    const bool stopped = stopAsked_ || (rc && *rc == 2);
    if (!rc || *rc != 0 || stopAsked_) {
        removeTemps();
        if (stopped || !logWanted || !placeSolverLog(solverLog))
            io::deleteFile(solverLog);
        store_.file.modelModified = modifiedBefore;
        store_.window.lblGuide.clear();
        syncFromModel();
        if (!stopAsked_ && rc && *rc != 2)
            messages().show({"UK007", kSolveFailed, kSolveCaption});
        mousePointer = ui::MousePointer::Default;
        return;
    }
    const bool read = readInto(t1, false, false);
    store_.file.modelModified = modifiedBefore;
    removeTemps();
    if (!read) {
        if (!logWanted || !placeSolverLog(solverLog))
            io::deleteFile(solverLog);
        finishRead(false);
        syncFromModel();
        return;  // the reader has reported; the model is as it was
    }
    const bool logMissing = logWanted && !placeSolverLog(solverLog);
    if (logMissing)
        io::deleteFile(solverLog);  // nothing may stay behind in the temporary folder
    finishRead(false);
    mousePointer = ui::MousePointer::Cross;
    markModelModified();
    syncFromModel();
    if (logMissing)
        messages().show({"UK007", kSolveFailed, kSolveCaption});
}

void FrmMain::solveInBackground()
{
    ruleA();
    const fs::path program = env_.programFolder / prepost::kBatchProgram;
    std::vector<std::string> args{"-Q"};
    fs::path list;
    if (store_.materialFiles.userFileCount > 0) {
        std::vector<std::string> files;
        for (std::int32_t i = 1; i <= store_.materialFiles.userFileCount &&
                                 static_cast<std::size_t>(i) < store_.materialFiles.userFiles.size();
             ++i)
            files.push_back(store_.materialFiles.userFiles[static_cast<std::size_t>(i)]);
        const prepost::SolverArgumentFile text = prepost::batchMaterialListText(files);
        if (!text.refused.empty()) {
            messages().show({"UK008", "ファイル名に使えない文字（\"、改行など）が含まれているか、長すぎます: " +
                                          text.refused,
                             kSolveCaption});
            return;
        }
        list = io::makeTempFile("PP3");
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out << text.text;
        out.close();
        if (!out || !io::fileExists(list)) {
            io::deleteFile(list);
            messages().show({"UK009", "バックグランド計算を開始できませんでした", kSolveCaption});
            return;
        }
        args = {"-Q", "-K", "-I" + list.string()};
    }
    try {
        process::startProgram(program, args);
    } catch (const process::SpawnError&) {
        if (!list.empty())
            io::deleteFile(list);
        messages().show({"UK009", "バックグランド計算を開始できませんでした", kSolveCaption});
    }
}

void FrmMain::startMaterialEditor()
{
    ruleA();
    try {
        process::startProgram(env_.programFolder / prepost::kMaterialEditorProgram, {});
    } catch (const process::SpawnError&) {
        messages().show({"UK010", "材質ファイルエディタを起動できませんでした", kSolveCaption});
    }
}

} // namespace kv::mainwin
