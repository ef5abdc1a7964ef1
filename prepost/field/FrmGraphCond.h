#pragma once
// The conditions of the field along a line: start and end point, division count, analysis
// direction and the quantity; Ok computes the graph and hands it to the graph window.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "prepost/field/FieldRequestPacking.h"
#include "prepost/field/GraphWindowSeam.h"
#include "prepost/model/ModelStore.h"

namespace kv::prepost {

class FrmGraphCond : public ui::Form {
public:
    explicit FrmGraphCond(ModelStore& store);

    ui::TextBox txtStartX{*this, "txtStartX"}, txtStartY{*this, "txtStartY"}, txtStartZ{*this, "txtStartZ"};
    ui::TextBox txtStopX{*this, "txtStopX"}, txtStopY{*this, "txtStopY"}, txtStopZ{*this, "txtStopZ"};
    ui::TextBox txtPointNumb{*this, "txtPointNumb"};
    ui::TextBox txtVectX{*this, "txtVectX"}, txtVectY{*this, "txtVectY"}, txtVectZ{*this, "txtVectZ"};
    ui::OptionButton optH{*this, "optH"}, optB{*this, "optB"};
    ui::CommandButton cmdGraph{*this, "cmdGraph"}, cmdCancel{*this, "cmdCancel"};
    ui::Label lblStart{*this, "lblStart"}, lblStop{*this, "lblStop"}, lblPointNumb{*this, "lblPointNumb"},
        lblVect{*this, "lblVect"};

    /// Fills the boxes as an opener does (all nine coordinate boxes, the count, the option).
    void setInputs(const GraphLineInputs& in);
    /// The boxes as typed.
    GraphLineInputs inputs() const;

private:
    void onOk();

    ModelStore& store_;
    FieldRequest request_;
    // The fixed "X", "Y", "Z" and "m" labels beside the coordinate boxes.
    std::vector<std::unique_ptr<ui::Label>> axisLabels_;
};

} // namespace kv::prepost
