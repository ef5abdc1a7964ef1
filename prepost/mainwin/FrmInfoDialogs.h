#pragma once
// The Help menu's information dialogs: the data and stored results of one picked element
// (frmEleinf) and the coordinates of one picked node (frmNodeinf). The selection decides
// what is shown; after a dialog closes the selection is cancelled.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"

#include <array>
#include <functional>
#include <string>

namespace kv::mainwin {

/// The type name frmEleinf shows for an element type code, empty for an unknown code.
std::string elementTypeName(int type);

/// One result block of frmEleinf: heading, axis labels (none for the permeability) and values.
struct ResultBlock {
    ui::Label* heading;
    std::array<ui::Label*, 3> axes;   ///< nullptr when the block has no axis labels
    std::array<ui::Label*, 3> values; ///< nullptr beyond a scalar's one value
};

class FrmEleinf : public ui::Form {
public:
    /// Fills itself for the first picked element when it loads.
    explicit FrmEleinf(const prepost::ModelStore& store);

    ui::Label Label1{*this, "Label1"}, Label2{*this, "Label2"}, Label3{*this, "Label3"}, Label4{*this, "Label4"};
    ui::Label lblElemnum{*this, "lblElemnum"}, lblGroup{*this, "lblGroup"}, lblProp{*this, "lblProp"};
    ui::Label lbltype{*this, "lbltype"};
    ui::Label lblPermeability1{*this, "lblPermeability1"}, lblPermeability{*this, "lblPermeability"};
    ui::Label lblMoment{*this, "lblMoment"}, lblMom1{*this, "lblMom1"}, lblMom2{*this, "lblMom2"}, lblMom3{*this, "lblMom3"};
    ui::Label lblMomx{*this, "lblMomx"}, lblMomy{*this, "lblMomy"}, lblMomz{*this, "lblMomz"};
    ui::Label lblFluxdensity{*this, "lblFluxdensity"}, lblFlux1{*this, "lblFlux1"}, lblFlux2{*this, "lblFlux2"};
    ui::Label lblFlux3{*this, "lblFlux3"};
    ui::Label lblFlux{*this, "lblFlux"}, lblFluy{*this, "lblFluy"}, lblFluz{*this, "lblFluz"};
    ui::Label lblEMForce{*this, "lblEMForce"}, lblEMForce1{*this, "lblEMForce1"}, lblEMForce2{*this, "lblEMForce2"};
    ui::Label lblEMForce3{*this, "lblEMForce3"};
    ui::Label lblEMForcex{*this, "lblEMForcex"}, lblEMForcey{*this, "lblEMForcey"}, lblEMForcez{*this, "lblEMForcez"};
    ui::Label lblMMForce{*this, "lblMMForce"}, lblMMForce1{*this, "lblMMForce1"}, lblMMForce2{*this, "lblMMForce2"};
    ui::Label lblMMForce3{*this, "lblMMForce3"};
    ui::Label lblMMForcex{*this, "lblMMForcex"}, lblMMForcey{*this, "lblMMForcey"}, lblMMForcez{*this, "lblMMForcez"};
    ui::Label lblForce{*this, "lblForce"}, lblForce1{*this, "lblForce1"}, lblForce2{*this, "lblForce2"};
    ui::Label lblForce3{*this, "lblForce3"};
    ui::Label lblForcex{*this, "lblForcex"}, lblForcey{*this, "lblForcey"}, lblForcez{*this, "lblForcez"};
    ui::CommandButton Command1{*this, "Command1"};

    /// The six result blocks in the order they are filled: moment, permeability, flux
    /// density, electromagnetic, magnetic and total force.
    std::array<ResultBlock, 6> blocks();

private:
    void fill();
    const prepost::ModelStore& store_;
};

class FrmNodeinf : public ui::Form {
public:
    explicit FrmNodeinf(const prepost::ModelStore& store);

    ui::Label Label1{*this, "Label1"}, Label2{*this, "Label2"}, Label3{*this, "Label3"}, Label4{*this, "Label4"};
    ui::Label lblNodenum{*this, "lblNodenum"}, lblNodex{*this, "lblNodex"}, lblNodey{*this, "lblNodey"};
    ui::Label lblNodez{*this, "lblNodez"};
    ui::CommandButton Command1{*this, "Command1"};

private:
    void fill();
    const prepost::ModelStore& store_;
};

/// mnuElemhlp: exactly one picked element shows frmEleinf, then `cancelSelection` runs;
/// otherwise the hint "UK148" (none) or "UK149" (several) goes to the status bar's guide
/// text while the bar is shown, else to the message box, and the selection stays.
void showElementInfo(prepost::ModelStore& store, prepost::MessageSink& messages,
                     const std::function<void()>& cancelSelection);
/// mnuNodepos: the same for one picked node and frmNodeinf ("UK151", "UK152").
void showNodeInfo(prepost::ModelStore& store, prepost::MessageSink& messages,
                  const std::function<void()>& cancelSelection);

} // namespace kv::mainwin
