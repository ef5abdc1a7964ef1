#pragma once
// The analysis-condition dialog frmAnlcon "解析条件": skip, flux-density output, linear
// calculation, iteration limit and convergence value, and through "力の計算..." the force
// conditions. Its Ok stores everything (force conditions and division count included) and
// marks the model modified; its Cancel leaves the store as it was when it opened, force
// conditions included. A linear calculation keeps the stored convergence value: it is
// shown (disabled) and written back unchanged.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "prepost/edit/SourcesContext.h"

#include <array>
#include <memory>
#include <vector>

namespace kv::prepost {

class FrmAnlcon : public ui::Form {
public:
    explicit FrmAnlcon(SourcesContext ctx);

    ui::Frame Frame1{*this, "Frame1"};
    ui::OptionButton optTwodim{*this, "optTwodim", &Frame1}, optThreedim{*this, "optThreedim", &Frame1};
    ui::Frame Frame2{*this, "Frame2"};
    ui::OptionButton optIem{*this, "optIem", &Frame2}, optFem{*this, "optFem", &Frame2};
    ui::CheckBox chkSkip{*this, "chkSkip"}, chkFlux{*this, "chkFlux"}, chkLinear{*this, "chkLinear"};
    ui::TextBox txtIterationMax{*this, "txtIterationMax"};
    ui::CheckBox chkIterationAuto{*this, "chkIterationAuto"};
    ui::TextBox txtIterationRadious{*this, "txtIterationRadious"};
    ui::CommandButton cmdForce{*this, "cmdForce"};
    ui::CommandButton Command1{*this, "Command1"}, Command2{*this, "Command2"};

    /// The division count that the force-kind dialog shows and writes until this Ok.
    std::int32_t workingDivisions() const { return workingDivisions_; }

private:
    void fill();
    void showConvergence();
    void linearSwitched();
    void commit();
    void openForceKinds();

    SourcesContext ctx_;
    std::int32_t workingDivisions_ = 10;
    std::array<ForceCondition, 3> forcesAtOpen_{};  ///< total, electromagnetic, magnetic
    bool filling_ = false;
    bool committed_ = false;
    std::vector<std::unique_ptr<ui::Label>> labels_;
};

} // namespace kv::prepost
