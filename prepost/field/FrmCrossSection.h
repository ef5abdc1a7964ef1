#pragma once
// The flux through the polygon of the picked nodes, and the mean flux density over it.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "prepost/field/FieldRequestPacking.h"
#include "prepost/model/ModelStore.h"

#include <functional>
#include <memory>
#include <vector>

namespace kv::prepost {

class FrmCrossSection : public ui::Form {
public:
    /// `cancelSelection` is the main window's CancelSelection (pick marks erased, pick
    /// lists emptied), run by Exit.
    FrmCrossSection(ModelStore& store, std::function<void(ModelStore&)> cancelSelection);

    ui::TextBox txtNDiv{*this, "txtNDiv"};
    ui::Label lblCrossSectionFlux{*this, "lblCrossSectionFlux"};
    ui::Label lblBx{*this, "lblBx"}, lblBy{*this, "lblBy"}, lblBz{*this, "lblBz"};
    ui::Label lblWarning{*this, "lblWarning"};
    ui::Shape shpProgress{*this, "shpProgress"};
    ui::PictureBox pctProgress{*this, "pctProgress"};
    ui::CommandButton cmdCalc{*this, "cmdCalc"}, cmdClose{*this, "cmdClose"};
    /// Shown (the window growing to hold it) while the field leaves the model's magnetised
    /// parts out: kSourcesOnlyNote.
    ui::Label lblNote{*this, "lblNote"};

    /// The corner list taken at loading (node numbers in pick order).
    const std::vector<std::int32_t>& corners() const { return corners_; }

private:
    void handleLoad();
    void onCalc();
    void onExit();
    void endProgress();
    void showNote(bool shown);

    ModelStore& store_;
    std::function<void(ModelStore&)> cancelSelection_;
    FieldRequest request_;
    bool packed_ = false;
    std::vector<std::int32_t> corners_;
    std::vector<std::unique_ptr<ui::Label>> fixedLabels_;
};

} // namespace kv::prepost
