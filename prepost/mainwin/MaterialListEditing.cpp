#include "prepost/mainwin/MaterialListEditing.h"

namespace kv::mainwin {

void materialListClicked(const MaterialListControls& c)
{
    const int at = c.lstMaterial.listIndex();
    const int count = c.lstMaterial.listCount();
    c.cmdMatDel.enabled = true;
    c.cmdMatInsert.enabled = true;
    c.cmdUp.enabled = at >= 1;
    c.cmdDown.enabled = at >= 0 && at < count - 1;
    if (count > 0 && at >= 0)
        c.lstMaterial.toolTipText = c.lstMaterial.list(at);
}

void deleteSelectedMaterial(const MaterialListControls& c)
{
    ui::ListBox& list = c.lstMaterial;
    const int at = list.listIndex();
    if (at < 0 || at >= list.listCount())
        return;
    list.removeItem(at);
    if (list.listCount() > 0) {
        list.setListIndex(at < list.listCount() ? at : at - 1);
        return;
    }
    c.cmdMatDel.enabled = false;
    c.cmdUp.enabled = false;
    c.cmdDown.enabled = false;
    list.enabled = false;
}

namespace {

void moveSelected(const MaterialListControls& c, int step)
{
    ui::ListBox& list = c.lstMaterial;
    const int from = list.listIndex();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= list.listCount())
        return;
    const std::string text = list.list(from);
    list.removeItem(from);
    list.addItem(text, to);
    list.setListIndex(to);
}

} // namespace

void moveSelectedMaterialUp(const MaterialListControls& c) { moveSelected(c, -1); }
void moveSelectedMaterialDown(const MaterialListControls& c) { moveSelected(c, +1); }

int addPosition(const MaterialListControls& c) { return c.lstMaterial.listCount() + 1; }
int insertPosition(const MaterialListControls& c) { return c.lstMaterial.listIndex() + 1; }

void connectMaterialListButtons(const MaterialListControls& c, std::function<void(int)> matFileAdd)
{
    c.lstMaterial.onClick = [c] { materialListClicked(c); };
    c.cmdMatDel.onClick = [c] { deleteSelectedMaterial(c); };
    c.cmdUp.onClick = [c] { moveSelectedMaterialUp(c); };
    c.cmdDown.onClick = [c] { moveSelectedMaterialDown(c); };
    c.cmdMatAdd.onClick = [c, matFileAdd] { matFileAdd(addPosition(c)); };
    c.cmdMatInsert.onClick = [c, matFileAdd] { matFileAdd(insertPosition(c)); };
}

} // namespace kv::mainwin
