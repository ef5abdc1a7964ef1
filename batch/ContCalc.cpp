#include "batch/ContCalc.h"

#include "batch/BatchMessage.h"
#include "batch/FrmMtrl.h"
#include "batch/SolverRun.h"
#include "platform/io/Files.h"
#include "platform/ui/Host.h"

#include <algorithm>

namespace kv::batch {

namespace {

constexpr double kMinOuterWidth = 6870;
constexpr int kKeyF1 = 112;
constexpr double kMinOuterHeight = 1600;

} // namespace

ContCalc::ContCalc(BatchOptions& options, std::vector<std::string> commandLine)
    : Form("Cont_Calc"), programFolder(io::programFolder()), options_(options), commandLine_(std::move(commandLine))
{
    caption = "ソルバの連続起動";
    borderStyle = ui::BorderStyle::Sizable;
    startUpPosition = ui::StartUpPosition::WindowsDefault;
    setClientSize(6750, 3240);

    lstC_Calc_File.move(120, 120, 6495, 2220);
    lstC_Calc_File.multiSelect = ui::MultiSelect::Simple;
    cmdAdd.caption = "追加";
    cmdAdd.move(120, 2760, 1215, 375);
    cmdDel.caption = "削除";
    cmdDel.move(1440, 2760, 1215, 375);
    cmdStart.caption = "連続起動";
    cmdStart.move(2760, 2760, 1215, 375);
    cmdCancel.caption = "キャンセル";
    cmdCancel.isCancel = true;  // Escape presses it
    cmdCancel.move(4080, 2760, 1215, 375);
    chkLog.caption = "ログファイル作成";
    chkLog.move(240, 2400, 1935, 255);  // its caption whole at the default font
    chkDetail.caption = "詳細表示";
    chkDetail.move(2280, 2400, 1695, 255);
    chkQuiet.caption = "非表示";
    chkQuiet.move(4320, 2400, 1695, 255);
    cmdStop.caption = "中止";
    cmdStop.move(4680, 2760, 1335, 375);
    cmdStop.visible = false;
    cmdStop.enabled = false;
    lblCancel.caption = "「計算中」ファイルの計算終了までお待ち下さい";
    lblCancel.move(240, 2400, 3855, 255);
    cmdMatFile.caption = "材質ファイル";
    cmdMatFile.move(5400, 2760, 1215, 375);
    int tab = 0;
    for (ui::Control* c : std::initializer_list<ui::Control*>{&lstC_Calc_File, &cmdAdd, &cmdDel, &cmdStart, &cmdCancel,
                                                                &chkLog, &chkDetail, &chkQuiet, &cmdStop, &lblCancel,
                                                                &cmdMatFile})
        c->tabIndex = tab++;
    Timer1.setInterval(250);
    Timer1.setEnabled(false);

    onLoad = [this] { startUp(); };
    onResize = [this] { layOut(); };
    // F1 anywhere in the window opens the program's help file.
    keyPreview = true;
    onKeyDown = [this](ui::KeyEvent& key) {
        if (key.keyCode == kKeyF1 && key.shift == 0) {
            helpOpener.open(helpFile);
            key.keyCode = 0;
        }
    };
    onQueryUnload = [this](int& cancel, ui::UnloadMode) {
        if (state_.phase != 0) {
            requestStop();
            cancel = 1;
        }
    };
    cmdAdd.onClick = [this] { selectModelFiles(); };
    cmdDel.onClick = [this] { deleteFocusedItem(); };
    lstC_Calc_File.onClick = [this] { cmdDel.enabled = true; };
    cmdStart.onClick = [this] { startBatch(); };
    Timer1.onTimer = [this] { timerTick(); };
    cmdStop.onClick = [this] { requestStop(); };
    cmdCancel.onClick = [this] { unload(); };
    cmdMatFile.onClick = [this] {
        FrmMtrl dialog(options_);
        dialog.showModal();
    };
}

void ContCalc::showButtons(bool idle)
{
    for (ui::Control* c : std::initializer_list<ui::Control*>{&chkLog, &chkDetail, &chkQuiet, &cmdAdd, &cmdDel,
                                                                &cmdStart, &cmdCancel, &cmdMatFile}) {
        c->visible = idle;
        c->enabled = idle;
    }
    cmdStop.visible = !idle;
    cmdStop.enabled = !idle;
}

void ContCalc::Init()
{
    Timer1.setEnabled(false);
    showButtons(true);
    cmdDel.enabled = false;
    cmdStart.enabled = false;
    cmdMatFile.enabled = false;
    lblCancel.visible = false;
    state_.phase = 0;
    state_.stopRequested = false;
    state_.currentItem = 0;
}

void ContCalc::startUp()
{
    // A step that fails is skipped and the next one runs.
    try { Init(); } catch (const std::exception&) {}
    try { helpFile = programFolder / "Ruskel.html"; } catch (const std::exception&) {}
    try {
        checkArgTokens(commandLine_, options_);
        readArg(options_);
    } catch (const ArgumentFileRefused& refused) {
        // Not an argument file (a model given by mistake, say): it is left as it was, and
        // the user is told why its switches are missing.
        showBatchMessage("連続起動", "UL005",
                         std::string(kNotAnArgumentFileText) + "\n" + refused.file().string() + "\n" + refused.reason());
    } catch (const std::exception&) {
    }
    chkLog.setValue(options_.lCount >= 1 ? 1 : 0);
    chkDetail.setValue(options_.dCount >= 1 ? 1 : 0);
    chkQuiet.setValue(options_.qCount >= 1 ? 1 : 0);
    lstC_Calc_File.clear();
    selectModelFiles();
    cmdMatFile.enabled = true;
}

void ContCalc::selectModelFiles()
{
    ui::FileDialogRequest request;
    request.title = "ファイルを開く";
    request.filter = "モデルファイル (*.KDF)|*.KDF|すべてのファイル (*.*)|*.*";
    request.multiSelect = true;
    request.hideReadOnly = true;
    // Shown again and again until the user cancels; any dialog failure ends it like a cancel.
    for (;;) {
        std::optional<ui::FileDialogResult> answer;
        try {
            answer = ui::host().fileDialog(request);
        } catch (const std::exception&) {
            break;
        }
        if (!answer)
            break;
        for (const auto& path : answer->paths)
            lstC_Calc_File.addItem(path);
    }
    if (lstC_Calc_File.listCount() > 0)
        cmdStart.enabled = true;
}

void ContCalc::deleteFocusedItem()
{
    ui::ListBox& list = lstC_Calc_File;
    const int p = list.listIndex();
    if (p < 0 || list.listCount() == 0) {
        cmdDel.enabled = false;
        return;
    }
    list.removeItem(p);
    if (list.listCount() > 0) {
        list.setSelected(std::min(p, list.listCount() - 1), true);
        cmdStart.enabled = true;
    } else {
        cmdStart.enabled = false;
        cmdDel.enabled = false;
    }
}

void ContCalc::startBatch()
{
    if (lstC_Calc_File.listCount() == 0)
        return;
    showButtons(false);
    state_.stopRequested = false;
    const auto switches = optionSwitches(chkLog.value() == 1, chkDetail.value() == 1, chkQuiet.value() == 1);
    state_.windowStyle = chkQuiet.value() == 1 ? 6 : 1;
    state_.argumentFile.clear();
    // A material path the argument file cannot carry would reach the solver as other files
    // or switches: the batch does not start.
    for (const auto& m : options_.materialFiles) {
        if (const auto fault = materialPathFault(m)) {
            Init();
            cmdStart.enabled = true;
            cmdMatFile.enabled = true;
            showBatchMessage("連続起動", "UL004", std::string(kUnpassableMaterialText) + "\n" + m + "\n" + *fault);
            return;
        }
    }
    if (!options_.materialFiles.empty()) {
        try {
            state_.argumentFile = writeSolverArgumentFile(switches, options_.materialFiles);
        } catch (const std::exception&) {
            // Without the argument file the solver would run without the chosen materials.
            Init();
            cmdStart.enabled = true;
            cmdMatFile.enabled = true;
            showBatchMessage("連続起動", "UL002", "一時ファイルを作成できないため計算を開始できません");
            return;
        }
    }
    state_.switches = batchSwitches(switches, state_.argumentFile);
    state_.phase = 1;
    Timer1.setEnabled(true);
}

void ContCalc::timerTick()
{
    try {
        switch (state_.phase) {
        case 1:
            state_.currentItem = 1;
            state_.phase = 2;
            startItem(1);
            break;
        case 2: {
            const std::optional<int> exitCode = state_.solver.hasEnded();
            if (!exitCode)
                return;  // still running
            markCurrentFinished(*exitCode);
            if (state_.stopRequested || state_.currentItem >= lstC_Calc_File.listCount()) {
                endBatch();
                return;
            }
            ++state_.currentItem;
            startItem(state_.currentItem);
            break;
        }
        default: break;
        }
    } catch (const ui::UnexpectedInteraction&) {
        throw;
    } catch (const std::exception&) {
        // A failing step leaves the state as it was; the next tick tries again.
    }
}

void ContCalc::markCurrentFinished(int exitCode)
{
    // The solver's exit code tells a completed run from one an error message ended or the
    // user stopped, so that a failed model is never shown as solved.
    const int i = state_.currentItem - 1;
    lstC_Calc_File.setList(i, modelPathOfItem(lstC_Calc_File.list(i)) + finishedSuffix(exitCode));
}

void ContCalc::startItem(int position)
{
    const int i = position - 1;
    const std::string model = modelPathOfItem(lstC_Calc_File.list(i));
    lstC_Calc_File.setList(i, model + std::string(kRunningSuffix));
    const auto program = solverProgram(programFolder);
    try {
        state_.solver = process::startProgram(program, solverArguments(model, state_.switches));
    } catch (const process::SpawnError& e) {
        // Nothing runs to be watched: the item stays unrun and the batch ends here, so the
        // window does not wait for a solver that never started.
        lstC_Calc_File.setList(i, model);
        endBatch();
        showBatchMessage("連続起動", "UL003",
                         "ソルバを起動できません\n" + program.string() + "\n" + mainwin::startFailureReason(e.error()));
    }
}

void ContCalc::endBatch()
{
    Init();
    cmdDel.enabled = false;
    cmdStart.enabled = true;
    cmdMatFile.enabled = true;
    Timer1.setEnabled(false);
    if (!state_.argumentFile.empty()) {
        io::deleteFile(state_.argumentFile);
        state_.argumentFile.clear();
    }
}

void ContCalc::requestStop()
{
    lblCancel.visible = true;
    state_.stopRequested = true;
}

void ContCalc::layOut()
{
    if (height() < kMinOuterHeight || width() < kMinOuterWidth) {
        setOuterSize(std::max(width(), kMinOuterWidth), std::max(height(), kMinOuterHeight));
        return;  // the size just set raised Resize again and laid out
    }
    const double w = clientWidth(), h = clientHeight();
    lstC_Calc_File.width = std::max(0.0, w - 2 * lstC_Calc_File.left);
    lstC_Calc_File.height = std::max(0.0, h - lstC_Calc_File.top - 900);
    for (ui::CheckBox* c : {&chkLog, &chkDetail, &chkQuiet})
        c->top = h - 840;
    for (ui::CommandButton* b : {&cmdAdd, &cmdDel, &cmdStart, &cmdCancel, &cmdStop, &cmdMatFile})
        b->top = h - 480;
    cmdStop.left = (width() - cmdStop.width) * 0.5;
}

} // namespace kv::batch
