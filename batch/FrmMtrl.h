#pragma once
// The batch controller's material-file dialog: edits the material files of the batch
// options that every later batch passes to the solver. Top entry: lowest priority.
#include "batch/BatchOptions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "prepost/mainwin/MaterialListEditing.h"

namespace kv::batch {

class FrmMtrl : public ui::Form {
public:
    explicit FrmMtrl(BatchOptions& options);

    ui::Label Label1{*this, "Label1"};
    ui::ListBox lstMaterial{*this, "lstMaterial"};
    ui::Label Label2{*this, "Label2"}, Label4{*this, "Label4"}, Label5{*this, "Label5"};
    ui::Label Label6{*this, "Label6"}, Label7{*this, "Label7"}, Label3{*this, "Label3"};
    ui::CommandButton cmdUp{*this, "cmdUp"}, cmdDown{*this, "cmdDown"};
    ui::CommandButton cmdMatAdd{*this, "cmdMatAdd"}, cmdMatInsert{*this, "cmdMatInsert"};
    ui::CommandButton cmdMatDel{*this, "cmdMatDel"};
    ui::CommandButton cmdOk{*this, "cmdOk"}, cmdCancel{*this, "cmdCancel"};

    /// Asks for a material file and puts it at the 1-based position `indexNumb`, unless the
    /// list already holds it (message UL000); a position the list cannot take gives UL001, a
    /// path the solver's argument file cannot carry (materialPathFault) UL004.
    void MatFileAdd(int indexNumb);

private:
    void loadList();
    void storeList();
    mainwin::MaterialListControls listControls();

    BatchOptions& options_;
};

} // namespace kv::batch
