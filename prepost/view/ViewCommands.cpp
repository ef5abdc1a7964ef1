#include "prepost/view/ViewCommands.h"

#include "prepost/mainwin/FrmMain.h"
#include "prepost/mainwin/LaterCommands.h"
#include "prepost/view/FrmDrawopt.h"
#include "prepost/view/FrmSelect.h"
#include "prepost/view/FrmViewpoint.h"

#include <map>
#include <memory>

namespace kv::prepost {

namespace {

/// The modeless view-angle windows, one per main window. A main window lives for the whole
/// run in the program; tests that make several close theirs (exit unloads it) before the next.
std::map<mainwin::FrmMain*, std::unique_ptr<FrmViewpoint>>& viewpointDialogs()
{
    static std::map<mainwin::FrmMain*, std::unique_ptr<FrmViewpoint>> dialogs;
    return dialogs;
}

std::function<void(ModelStore&)> symmetryBuilder(mainwin::FrmMain& w)
{
    return [&w](ModelStore& store) { w.services().buildSymmetryImages(store); };
}

} // namespace

FrmViewpoint& viewpointDialogOf(mainwin::FrmMain& w)
{
    auto& slot = viewpointDialogs()[&w];
    if (!slot || &slot->store() != &w.store()) {
        ViewpointHooks hooks;
        hooks.redraw = [&w] { w.redraw(); };
        hooks.extentChanged = [&w] { w.updateExtentAndScrollBars(); };
        slot = std::make_unique<FrmViewpoint>(w.store(), std::move(hooks));
        // Closing the window by its own button unticks mnuView: show that in the menu at once.
        slot->onUnload = [own = slot->onUnload, &w](int& cancel) {
            if (own)
                own(cancel);
            if (cancel == 0 && !w.exited())
                w.syncFromModel();
        };
    }
    return *slot;
}

void installViewCommands()
{
    using mainwin::FrmMain;
    mainwin::installCommandHandler("mnuView", [](FrmMain& w) { toggleViewpointDialog(w.store(), viewpointDialogOf(w)); });
    mainwin::installCommandHandler("mnuDrawopt", [](FrmMain& w) { showDrawOptionsDialog(w.store(), symmetryBuilder(w)); });
    mainwin::installCommandHandler("mnuSeldisp",
                                   [](FrmMain& w) { showSelectiveDisplayDialog(w.store(), symmetryBuilder(w)); });
}

} // namespace kv::prepost
