#pragma once
// The list-editing buttons of the material-file dialogs: the start-up user material files and
// the model's own material files of the pre/post-processor, and the batch controller's list.
// Each dialog declares its own controls and connects them here, so the three dialogs edit
// their lists with one set of handlers. Choosing and checking a new file (MatFileAdd) stays
// with each dialog.
#include "platform/ui/Controls.h"
#include "platform/ui/Lists.h"

#include <functional>

namespace kv::mainwin {

/// The controls of a material-file dialog that the shared handlers touch.
struct MaterialListControls {
    ui::ListBox& lstMaterial;
    ui::CommandButton& cmdUp;
    ui::CommandButton& cmdDown;
    ui::CommandButton& cmdMatAdd;
    ui::CommandButton& cmdMatInsert;
    ui::CommandButton& cmdMatDel;
};

/// Click of the list: Delete and Insert become usable, Up unless the first entry is selected,
/// Down unless the last one is; the tool tip shows the selected entry's text.
void materialListClicked(const MaterialListControls& c);
/// Delete: removes the selected entry and selects the one now at its place (or the one
/// before it when the last was removed); an emptied list disables Delete, Up, Down and
/// itself, leaving Insert as it was.
void deleteSelectedMaterial(const MaterialListControls& c);
/// Up / Down: the selected entry changes places with its neighbour and stays selected.
void moveSelectedMaterialUp(const MaterialListControls& c);
void moveSelectedMaterialDown(const MaterialListControls& c);

/// The 1-based position Add and Insert pass to MatFileAdd: after the last entry, and at the
/// selected entry (0 when none is selected, which the dialog's MatFileAdd must refuse).
int addPosition(const MaterialListControls& c);
int insertPosition(const MaterialListControls& c);

/// Connects the list's Click and the five buttons; Add and Insert call `matFileAdd` with
/// their position.
void connectMaterialListButtons(const MaterialListControls& c, std::function<void(int)> matFileAdd);

} // namespace kv::mainwin
