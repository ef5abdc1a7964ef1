#include "prepost/field/FieldCommands.h"

#include "platform/ui/Control.h"
#include "prepost/field/FrmBCal.h"
#include "prepost/field/FrmCrossSection.h"
#include "prepost/field/FrmGraphCond.h"
#include "prepost/field/GraphLinePick.h"
#include "prepost/mainwin/FrmInf.h"

namespace kv::prepost {

void ShowFieldAtPoint(ModelStore& store)
{
    FrmBCal dialog(store); // a fresh window each time: boxes at "0", labels empty
    dialog.showModal();
}

void ShowGraphConditions(ModelStore& store) { ShowGraphConditions(store, GraphLineInputs{}, "Cancel"); }

void ShowGraphConditions(ModelStore& store, const GraphLineInputs& inputs, const std::string& cancelCaption)
{
    FrmGraphCond dialog(store);
    dialog.cmdCancel.caption = cancelCaption;
    dialog.setInputs(inputs);
    dialog.showModal();
}

void StartGraphLine(ModelStore& store) { StartGraphLinePick(store); }

bool GraphLineMouseUp(ModelStore& store, int button, std::span<const std::int32_t> picked)
{
    if (!InGraphLinePick(store))
        return false;
    const GraphPickStep step =
        button == ui::button::Right ? GraphLinePickRightClick(store) : GraphLinePickClick(store, picked);
    if (step.message)
        mainwin::showMessage(step.message->caption, step.message->code, step.message->text);
    if (step.openDialog)
        ShowGraphConditions(store, *step.openDialog, "Close");
    return true;
}

void ShowCrossSectionFlux(ModelStore& store, std::function<void(ModelStore&)> cancelSelection)
{
    if (store.selection.pickedNodeCount <= 2)
        return;
    FrmCrossSection dialog(store, std::move(cancelSelection));
    dialog.showModal();
}

} // namespace kv::prepost
