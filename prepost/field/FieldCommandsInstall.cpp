#include "prepost/field/FieldCommandsInstall.h"

#include "prepost/field/FieldCommands.h"
#include "prepost/mainwin/FrmMain.h"
#include "prepost/mainwin/LaterCommands.h"

namespace kv::prepost {

void installFieldCommands()
{
    using mainwin::FrmMain;
    mainwin::installCommandHandler("mnuBCal", [](FrmMain& w) { showFieldAtPoint(w.store()); });
    mainwin::installCommandHandler("mnuGraph", [](FrmMain& w) { showGraphConditions(w.store()); });
    mainwin::installCommandHandler("mnuCrossFlux", [](FrmMain& w) {
        // The dialog's Exit cancels the selection on the main window, marks and menus alike.
        showCrossSectionFlux(w.store(), [&w](ModelStore& store) { w.services().cancelSelection(store, w.surface()); });
    });
}

} // namespace kv::prepost
