#include "prepost/edit/SourcesCommands.h"

#include "prepost/edit/AnalysisConditions.h"
#include "prepost/edit/GroupSources.h"
#include "prepost/edit/SymmetryPlanes.h"
#include "prepost/mainwin/FrmMain.h"
#include "prepost/mainwin/LaterCommands.h"

namespace kv::prepost {
namespace {

/// Starts a pick sequence: its first mode, the crosshair and its guide text.
void startPicks(mainwin::FrmMain& w, std::int16_t mode, const char* guide)
{
    w.store().selection.mouseMode = mode;
    w.mousePointer = ui::MousePointer::Cross;
    w.store().window.lblGuide = guide;
}

void editGroupVectors(mainwin::FrmMain& w, std::int16_t which)
{
    w.store().exchangeFlag = which;
    FrmGrVectEd dialog(sourcesContext(w));
    dialog.showModal();
}

} // namespace

SourcesContext sourcesContext(mainwin::FrmMain& w)
{
    return SourcesContext{w.store(), w.messages(), [&w] { w.markModelModified(); }};
}

void installSourcesCommands()
{
    using mainwin::FrmMain;
    mainwin::installCommandHandler("mnuCurrentin",
                                   [](FrmMain& w) { startPicks(w, 23, "電流方向；右クリックで数値入力"); });
    mainwin::installCommandHandler("mnuMagin", [](FrmMain& w) { startPicks(w, 26, "磁化方向：右クリックで数値入力"); });
    mainwin::installCommandHandler("mnuCurrentedit", [](FrmMain& w) { editGroupVectors(w, 1); });
    mainwin::installCommandHandler("mnuMagedit", [](FrmMain& w) { editGroupVectors(w, 2); });
    mainwin::installCommandHandler("mnuAnlcon", [](FrmMain& w) {
        FrmAnlcon dialog(sourcesContext(w));
        dialog.showModal();
    });
    mainwin::installCommandHandler("mnuBound", [](FrmMain& w) {
        chooseNextPlaneSlot(w.store().symmetry);
        startPicks(w, 29, "３点選択；右クリックで数値入力");
    });
    mainwin::installCommandHandler("mnuMirrored", [](FrmMain& w) {
        FrmMirrorEd dialog(sourcesContext(w));
        dialog.showModal();
    });
}

} // namespace kv::prepost
