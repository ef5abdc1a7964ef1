#include "prepost/field/GraphCommands.h"

#include "prepost/field/FieldCommands.h"
#include "prepost/field/FrmGraph.h"
#include "prepost/field/GraphWindowSeam.h"
#include "prepost/mainwin/FrmMain.h"
#include "prepost/mainwin/LaterCommands.h"

namespace kv::prepost {

void installGraphCommands()
{
    setShowGraph([](ModelStore& store, const GraphShowRequest& request) {
        FrmGraph window(store, request);
        window.present();
    });
    const mainwin::LaterCommand* graph = mainwin::laterCommand("mnuGraph");
    if (graph && !graph->handler)
        mainwin::installCommandHandler("mnuGraph", [](mainwin::FrmMain& m) { showGraphConditions(m.store()); });
}

} // namespace kv::prepost
