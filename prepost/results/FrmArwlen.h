#pragma once
// The arrow-scale dialog frmArwlen ("表示スケールの設定"): the seven arrow length factors and
// the starts and steps of the moment-magnitude and permeability contour scales, with "Auto"
// proposals from the results. Ok checks the rows in order ("UK910" to "UK920"), stores what
// changed and reports a change through the store's ExchangeFlag.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "prepost/model/ModelStore.h"

#include <array>
#include <string>

namespace kv::prepost {

/// One row checked by Ok: the value it edits, what it accepts and its message.
struct ScaleRowCheck {
    const char* code;     ///< "UK910".."UK920"
    const char* text;     ///< the message text
    bool allowsZero;      ///< starts accept 0 (≥ 0); factors and steps need > 0
};

/// The checks of the eleven rows, in the order Ok applies them.
extern const std::array<ScaleRowCheck, 11> kScaleRowChecks;
/// The caption of the dialog's messages.
inline constexpr const char* kScaleMessageCaption = "表示スケール";

/// True when a value typed into a row passes its check: finite and > 0, or ≥ 0 for a start.
bool scaleValueAccepted(const ScaleRowCheck& row, double value);

class FrmArwlen : public ui::Form {
public:
    /// The store must outlive the dialog.
    explicit FrmArwlen(ModelStore& store);

    ui::Label Label1{*this, "Label1"}, Label2{*this, "Label2"}, Label3{*this, "Label3"}, Label4{*this, "Label4"},
        Label5{*this, "Label5"}, Label6{*this, "Label6"}, Label7{*this, "Label7"}, Label8{*this, "Label8"},
        Label9{*this, "Label9"};
    ui::TextBox txtMom{*this, "txtMom"}, txtFlux{*this, "txtFlux"}, txtCur{*this, "txtCur"}, txtMag{*this, "txtMag"},
        txtFor{*this, "txtFor"}, txtEMFor{*this, "txtEMFor"}, txtMMFor{*this, "txtMMFor"},
        txtBabs0{*this, "txtBabs0"}, txtBabsdelta{*this, "txtBabsdelta"}, txtPerm0{*this, "txtPerm0"},
        txtPermdelta{*this, "txtPermdelta"};
    ui::Label lblUnitMom{*this, "lblUnitMom"}, lblUnitFlux{*this, "lblUnitFlux"}, lblUnitCur{*this, "lblUnitCur"},
        lblUnitMag{*this, "lblUnitMag"}, lblUnitFor{*this, "lblUnitFor"}, lblUnitEMFor{*this, "lblUnitEMFor"},
        lblUnitMMFor{*this, "lblUnitMMFor"}, lblUnitBabs0{*this, "lblUnitBabs0"},
        lblUnitBabsdelta{*this, "lblUnitBabsdelta"}, lblUnitPerm0{*this, "lblUnitPerm0"},
        lblUnitPermdelta{*this, "lblUnitPermdelta"}, lblPermFrom{*this, "lblPermFrom"},
        lblPermStep{*this, "lblPermStep"};
    ui::CommandButton cmdMomAuto{*this, "cmdMomAuto"}, cmdBAuto{*this, "cmdBAuto"},
        cmdCurrentAuto{*this, "cmdCurrentAuto"}, cmdMagAuto{*this, "cmdMagAuto"}, cmdForceAuto{*this, "cmdForceAuto"},
        cmdEMForceAuto{*this, "cmdEMForceAuto"}, cmdMMForceAuto{*this, "cmdMMForceAuto"},
        cmdBAbsAuto{*this, "cmdBAbsAuto"}, cmdPermAuto{*this, "cmdPermAuto"};
    ui::CommandButton Command1{*this, "Command1"}, Command2{*this, "Command2"};

    /// The eleven boxes in the order of kScaleRowChecks.
    std::array<ui::TextBox*, 11> boxes();

private:
    void onLoad();
    void onOk();
    void autoArrow(ui::TextBox& box, const VectorSet& v, bool perGroup);
    void autoContour(ui::TextBox& start, ui::TextBox& step, bool moment);
    std::array<double*, 11> values();

    ModelStore& store_;
};

/// Shows frmArwlen modally; true when Ok stored a changed value (ExchangeFlag 1).
bool showArrowScaleDialog(ModelStore& store);

} // namespace kv::prepost
