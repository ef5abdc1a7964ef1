#pragma once
// The selective-display dialog "要素の選択表示": all elements, or only those of the groups or
// the materials chosen in the list. Ok writes the SelectiveDisplay and every element's
// displayed flag; it does not redraw. Choosing an option or clicking the list already drops
// the derived drawing data, so Cancel keeps the settings but not the caches.
#include "prepost/model/ModelStore.h"
#include "prepost/view/SelectiveDisplay.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"

#include <functional>

namespace kv::prepost {

class FrmSelect : public ui::Form {
public:
    /// Borrows the store for the dialog's lifetime; `buildSymmetryImages` makes the images
    /// follow the new displayed flags when the whole symmetric model is shown.
    FrmSelect(ModelStore& store, std::function<void(ModelStore&)> buildSymmetryImages);

    ui::OptionButton optNoselect{*this, "optNoselect"};
    ui::OptionButton optGroupsel{*this, "optGroupsel"};
    ui::OptionButton optPropsel{*this, "optPropsel"};
    ui::Label lblGrpr{*this, "lblGrpr"};
    ui::ListBox lstSel{*this, "lstSel"};
    ui::CommandButton Command1{*this, "Command1"};  ///< Ok, the default button
    ui::CommandButton Command2{*this, "Command2"};  ///< Cancel

private:
    void onLoadForm();
    void onOk();
    void fillGroups();
    void fillMaterials();

    ModelStore& store_;
    std::function<void(ModelStore&)> buildSymmetryImages_;
    PresentNumbers groups_, materials_;
    bool filling_ = false;
};

/// mnuSeldisp: shows the dialog modally; nothing runs after it closes.
void showSelectiveDisplayDialog(ModelStore& store, std::function<void(ModelStore&)> buildSymmetryImages);

} // namespace kv::prepost
