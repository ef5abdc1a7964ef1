#include "prepost/view/FrmSelect.h"

#include "platform/text/Numbers.h"

#include <cmath>
#include <string>

namespace kv::prepost {

namespace {

constexpr const char* kGroupsLabel = "表示するグループ";
constexpr const char* kMaterialsLabel = "表示する材質";

} // namespace

FrmSelect::FrmSelect(ModelStore& store, std::function<void(ModelStore&)> buildSymmetryImages)
    : Form("frmSelect"), store_(store), buildSymmetryImages_(std::move(buildSymmetryImages))
{
    caption = "要素の選択表示";
    borderStyle = ui::BorderStyle::FixedDialog;
    controlBox = false;
    minButton = maxButton = false;
    setClientSize(5160, 4200);

    optNoselect.move(240, 180, 2640, 300);
    optNoselect.caption = "選択表示を行わない";
    optGroupsel.move(240, 540, 2640, 300);
    optGroupsel.caption = "グループ毎に選択";
    optPropsel.move(240, 900, 2640, 300);
    optPropsel.caption = "材質毎に選択";
    lblGrpr.move(240, 1380, 2640, 285);
    lstSel.move(240, 1680, 3120, 2280);
    lstSel.multiSelect = ui::MultiSelect::Simple;
    Command1.move(3600, 1680, 1300, 420);
    Command1.caption = "Ok";
    Command1.isDefault = true;
    Command2.move(3600, 2280, 1300, 420);
    Command2.caption = "Cancel";
    Command2.isCancel = true;

    optNoselect.onClick = [this] {
        lstSel.enabled = lblGrpr.enabled = false;
        invalidateForSelectiveDisplay(store_);
    };
    optGroupsel.onClick = [this] {
        lblGrpr.caption = kGroupsLabel;
        fillGroups();
        lstSel.enabled = lblGrpr.enabled = true;
        invalidateForSelectiveDisplay(store_);
    };
    optPropsel.onClick = [this] {
        lblGrpr.caption = kMaterialsLabel;
        fillMaterials();
        lstSel.enabled = lblGrpr.enabled = true;
        invalidateForSelectiveDisplay(store_);
    };
    lstSel.onClick = [this] {
        if (!filling_)
            invalidateForSelectiveDisplay(store_);
    };
    onLoad = [this] { onLoadForm(); };
    Command1.onClick = [this] { onOk(); };
    Command2.onClick = [this] { unload(); };
}

void FrmSelect::fillGroups()
{
    filling_ = true;
    lstSel.clear();
    const auto& flags = store_.selective.groupFlags;
    for (std::int32_t g = 1; g <= groups_.bound; ++g) {
        if (!groups_.present[static_cast<std::size_t>(g)])
            continue;
        lstSel.addItem(std::to_string(g));
        if (static_cast<std::size_t>(g) < flags.size() && flags[static_cast<std::size_t>(g)] == 1)
            lstSel.setSelected(lstSel.listCount() - 1, true);
    }
    filling_ = false;
}

void FrmSelect::fillMaterials()
{
    filling_ = true;
    lstSel.clear();
    const auto& flags = store_.selective.materialFlags;
    const MaterialList& list = store_.materials;
    for (std::int32_t m = 1; m <= materials_.bound; ++m) {
        if (!materials_.present[static_cast<std::size_t>(m)])
            continue;
        // A material number beyond the list has no name to show or choose by.
        if (m > list.count || static_cast<std::size_t>(m) >= list.name.size())
            continue;
        lstSel.addItem(list.name[static_cast<std::size_t>(m)]);
        if (static_cast<std::size_t>(m) < flags.size() && flags[static_cast<std::size_t>(m)] == 1)
            lstSel.setSelected(lstSel.listCount() - 1, true);
    }
    filling_ = false;
}

void FrmSelect::onLoadForm()
{
    SelectiveDisplay& sel = store_.selective;
    groups_ = presentGroups(store_);
    materials_ = presentMaterials(store_);
    resizeFlags(sel.groupFlags, groups_.bound);
    resizeFlags(sel.materialFlags, materials_.bound);
    lstSel.clear();
    lblGrpr.caption = sel.mode == 2 ? kMaterialsLabel : kGroupsLabel;
    // Selecting the mode's option runs its handler, which fills and enables the list.
    switch (sel.mode) {
    case 1: optGroupsel.setValue(true); break;
    case 2: optPropsel.setValue(true); break;
    default: optNoselect.setValue(true); break;
    }
}

void FrmSelect::onOk()
{
    SelectiveDisplay& sel = store_.selective;
    ElementTable& t = store_.elements;
    if (optNoselect.value()) {
        for (std::int32_t e = 1; e <= t.count; ++e)
            t.displayed[static_cast<std::size_t>(e)] = 1;
        sel.mode = 0;
    } else if (optGroupsel.value()) {
        std::fill(sel.groupFlags.begin(), sel.groupFlags.end(), std::int16_t{0});
        for (int i = 0; i < lstSel.listCount(); ++i) {
            if (!lstSel.selected(i))
                continue;
            const double g = std::nearbyint(text::leadingNumber(lstSel.list(i)));
            if (g >= 1 && g < static_cast<double>(sel.groupFlags.size()))
                sel.groupFlags[static_cast<std::size_t>(g)] = 1;
        }
        sel.mode = 1;
        sel.groupFlagCount = lstSel.selCount();
        applyDisplayedFlags(store_);
    } else if (optPropsel.value()) {
        std::fill(sel.materialFlags.begin(), sel.materialFlags.end(), std::int16_t{0});
        const MaterialList& list = store_.materials;
        for (int i = 0; i < lstSel.listCount(); ++i) {
            if (!lstSel.selected(i))
                continue;
            for (std::int32_t m = 1; m <= list.count && static_cast<std::size_t>(m) < list.name.size(); ++m)
                if (list.name[static_cast<std::size_t>(m)] == lstSel.list(i)) {
                    if (static_cast<std::size_t>(m) < sel.materialFlags.size())
                        sel.materialFlags[static_cast<std::size_t>(m)] = 1;
                    break;
                }
        }
        sel.mode = 2;
        sel.materialFlagCount = lstSel.selCount();
        applyDisplayedFlags(store_);
    }
    if (store_.draw.wholeSymmetricModel == 1 && buildSymmetryImages_)
        buildSymmetryImages_(store_);
    unload();
}

void showSelectiveDisplayDialog(ModelStore& store, std::function<void(ModelStore&)> buildSymmetryImages)
{
    FrmSelect dialog(store, std::move(buildSymmetryImages));
    dialog.showModal();
}

} // namespace kv::prepost
