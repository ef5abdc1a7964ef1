#pragma once
// The field at one typed point: H (A/m) and B (T) component by component.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "prepost/field/FieldRequestPacking.h"
#include "prepost/model/ModelStore.h"

namespace kv::prepost {

class FrmBCal : public ui::Form {
public:
    /// The window reads and locates in `store`, which outlives it.
    explicit FrmBCal(ModelStore& store);

    ui::Label lblPosx{*this, "lblPosx"}, lblPosY{*this, "lblPosY"}, lblPosZ{*this, "lblPosZ"};
    ui::TextBox txtPosX{*this, "txtPosX"}, txtPosY{*this, "txtPosY"}, txtPosZ{*this, "txtPosZ"};
    ui::Label lblUnitX{*this, "lblUnitX"}, lblUnitY{*this, "lblUnitY"}, lblUnitZ{*this, "lblUnitZ"};
    ui::Label lblField{*this, "lblField"};
    ui::Label lblCaptionX{*this, "lblCaptionX"}, lblCaptionY{*this, "lblCaptionY"}, lblCaptionZ{*this, "lblCaptionZ"};
    ui::Label lblHx{*this, "lblHx"}, lblHy{*this, "lblHy"}, lblHz{*this, "lblHz"};
    ui::Label lblFlux{*this, "lblFlux"};
    ui::Label lblCaptionX2{*this, "lblCaptionX2"}, lblCaptionY2{*this, "lblCaptionY2"},
        lblCaptionZ2{*this, "lblCaptionZ2"};
    ui::Label lblBx{*this, "lblBx"}, lblBy{*this, "lblBy"}, lblBz{*this, "lblBz"};
    ui::CommandButton cmdCalc{*this, "cmdCalc"}, cmdExit{*this, "cmdExit"};
    /// Shown (the window growing to hold it) while the field leaves the model's magnetised
    /// parts out: kSourcesOnlyNote.
    ui::Label lblNote{*this, "lblNote"};

    /// The request packed at the last activation (for tests); unusable when not packed.
    const FieldRequest& request() const { return request_; }
    bool isPacked() const { return packed_; }

private:
    void handleActivate();
    void onCalc();
    void clearLabels(bool field);
    void showNote(bool shown);

    ModelStore& store_;
    FieldRequest request_;
    bool packed_ = false;
};

} // namespace kv::prepost
