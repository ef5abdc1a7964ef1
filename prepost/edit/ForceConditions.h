#pragma once
// Force conditions: the force-kind dialog frmForsel (which kinds are wanted, the magnetic-
// force division count) and the force-condition dialog frmForcon (the target and source
// groups or materials of one kind). frmForsel is opened only from the analysis-condition
// dialog, whose Ok finally keeps what was set here and whose Cancel undoes it.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "prepost/edit/SourcesContext.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kv::prepost {

enum class ForceKind { Total = 0, Electromagnetic = 1, Magnetic = 2 };

/// The committed record of a kind in AnalysisConditions.
ForceCondition& committedForce(AnalysisConditions& a, ForceKind kind);
/// The caption frmForcon gets for a kind.
const char* forceConditionCaption(ForceKind kind);

/// frmForcon: shows and writes the dialog copy (ForceConditionWork).
class FrmForcon : public ui::Form {
public:
    explicit FrmForcon(SourcesContext ctx);

    ui::Frame frmGroup{*this, "frmGroup"};
    ui::OptionButton optGroupGroup{*this, "optGroupGroup", &frmGroup};
    ui::OptionButton optGroupProperty{*this, "optGroupProperty", &frmGroup};
    ui::ListBox lstGroup{*this, "lstGroup", &frmGroup};
    ui::Frame frmSource{*this, "frmSource"};
    ui::OptionButton optSourceGroup{*this, "optSourceGroup", &frmSource};
    ui::OptionButton optSourceProperty{*this, "optSourceProperty", &frmSource};
    ui::ListBox lstSource{*this, "lstSource", &frmSource};
    ui::CommandButton Command1{*this, "Command1"}, Command2{*this, "Command2"};

private:
    void rebuild(ui::ListBox& list, bool byMaterial, const GroupList& chosen);
    void takeList(const ui::ListBox& list, bool byMaterial, GroupList& into) const;
    void onOk();

    SourcesContext ctx_;
};

/// frmForsel: works on the three working records (ForceConditionEdit) and on the working
/// division count that the analysis-condition dialog owns.
class FrmForsel : public ui::Form {
public:
    FrmForsel(SourcesContext ctx, std::int32_t& workingDivisions);

    ui::CheckBox chkEMForce{*this, "chkEMForce"}, chkMMForce{*this, "chkMMForce"}, chkForce{*this, "chkForce"};
    ui::CommandButton cmdEMF{*this, "cmdEMF"}, cmdMMF{*this, "cmdMMF"}, cmdForce{*this, "cmdForce"};
    ui::Label lblDivision{*this, "lblDivision"};
    ui::TextBox txtDivision{*this, "txtDivision"};
    ui::CommandButton cmdOk{*this, "cmdOk"}, cmdCansel{*this, "cmdCansel"};

private:
    void fill();
    void editKind(ForceKind kind);
    void commit();

    SourcesContext ctx_;
    std::int32_t& workingDivisions_;
};

} // namespace kv::prepost
